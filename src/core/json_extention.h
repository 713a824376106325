// Forgiving, logged access to JSON nodes: a missing or mistyped member gives the caller's default.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The game's dynamic JSON node. Objects keep their members in insertion order.
using JsonNode = nlohmann::ordered_json;

// Every operation takes the node by pointer; nullptr is "no node" and is logged, never dereferenced.
// An empty key means the node itself.
class JsonExtention {
 public:
  using Predicate = std::function<bool(const JsonNode&)>;

  // The member when it is a 32-bit integer; otherwise defaultValue ("dont have key" / "is not int"
  // logged only when require is set).
  static int32_t GetInt(const JsonNode* node, std::string_view key, bool require = true,
                        int32_t defaultValue = 0);
  // The member when it is a string; another kind gives its text form and always a warning; a missing
  // member gives defaultValue, logged when require is set.
  static std::string GetString(const JsonNode* node, std::string_view key, bool require = true,
                               const std::string& defaultValue = "");
  // The member node, or nullptr ("dont have key" logged when require is set).
  static const JsonNode* GetNode(const JsonNode* node, std::string_view key, bool require = true);
  static JsonNode* GetNode(JsonNode* node, std::string_view key, bool require = true);
  // True when node is an object with the member; nullptr always logs "The jsondata is null".
  static bool ContainsKey(const JsonNode* node, std::string_view key);

  // A double or integer member as float; otherwise 0 and always a warning.
  static float GetFloat(const JsonNode* node, std::string_view key);
  static bool GetBool(const JsonNode* node, std::string_view key, bool require = true,
                      bool defaultValue = false);
  // A 64-bit (or 32-bit) integer member; otherwise 0.
  static int64_t GetLong(const JsonNode* node, std::string_view key, bool require = true);

  // Store a value as a member (an empty key replaces the node itself). Returns -1 for nullptr or a
  // node that cannot hold members, else 0.
  static int32_t SetValue(JsonNode* node, std::string_view key, std::string_view value);
  static int32_t SetValue(JsonNode* node, std::string_view key, const char* value);
  static int32_t SetValue(JsonNode* node, std::string_view key, bool value);
  static int32_t SetValue(JsonNode* node, std::string_view key, const JsonNode& value);
  static int32_t SetValue(JsonNode* node, std::string_view key, int32_t value);
  static int32_t SetValue(JsonNode* node, std::string_view key, int64_t value);
  // Any other number, stored converted to type: "int", "float", "long" or "double" (integers
  // saturate at their range and NaN gives 0); another type logs "The value unknown: " and
  // stores nothing (still returns 0).
  static int32_t SetValue(JsonNode* node, std::string_view key, double value,
                          std::string_view type = "double");

  static int32_t FindIndex(const JsonNode* array, const Predicate& predicate);
  static const JsonNode* Find(const JsonNode* array, const Predicate& predicate);
  // New arrays; nullopt when there is no node (FindAll also for a non-array node).
  static std::optional<JsonNode> FindAll(const JsonNode* array, const Predicate& predicate);
  // New arrays without the matching elements; a non-array node comes back unchanged.
  static std::optional<JsonNode> Remove(const JsonNode* array, const JsonNode& item);
  static std::optional<JsonNode> RemoveAll(const JsonNode* array, const Predicate& predicate);
  static std::optional<JsonNode> RemoveAt(const JsonNode* array, int32_t index);
  // Appends and returns the new count; -1 for another kind.
  static int32_t ArrAdd(JsonNode* array, const JsonNode& item);

  static int32_t ToInt(const JsonNode* node);
  static std::string ToStr(const JsonNode* node);
  static double ToDouble(const JsonNode* node);
  static float ToFloat(const JsonNode* node);

  // The element at index, or nullptr when the node is no array or the index is outside it.
  static const JsonNode* GetArrayMember(const JsonNode* array, int32_t index);
  // The member values (or array elements) read as T, in order; values that do not convert are
  // skipped with a warning. Provided for int32_t, int64_t, float, double, bool, std::string, JsonNode.
  template <typename T>
  static std::vector<T> ToList(const JsonNode* node);

  // Text form: strings as they are, numbers in decimal, booleans "True"/"False", objects and arrays
  // as compact JSON, null as "".
  static std::string TextOf(const JsonNode& node);
  // Deeper than any of our files nests. Copying or printing a tree is recursive in the JSON
  // library, so a damaged file nested thousands deep would exhaust the stack.
  static constexpr int kMaxNesting = 128;
  // True when no array or object in text opens more than maxDepth levels deep (a cheap scan;
  // it does not check that text is JSON).
  static bool NestsWithin(std::string_view text, int maxDepth = kMaxNesting);
  // Parses text; nullopt when it is not JSON or nests deeper than kMaxNesting (the caller
  // decides what to log).
  static std::optional<JsonNode> Parse(std::string_view text);
};

}  // namespace qm
