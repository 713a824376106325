// A second small JSON toolbox: member access through the text form, file read and write, merging.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json_extention.h"

namespace qm {

// Lookups here parse a member's text form; failures log errors (unless ignoreError) and give defaults.
class JsonUtil {
 public:
  static JsonNode CreateJsonArray();
  static JsonNode EmptyData();

  // Stores a value as a member; nullptr or a node that cannot hold members stores nothing.
  static void SetValue(JsonNode* node, std::string_view key, int32_t value);
  static void SetValue(JsonNode* node, std::string_view key, std::string_view value);
  static void SetValue(JsonNode* node, std::string_view key, const char* value);
  static void SetValue(JsonNode* node, std::string_view key, float value);
  static void SetValue(JsonNode* node, std::string_view key, bool value);
  static void SetValue(JsonNode* node, std::string_view key, const JsonNode& value);
  // Ensures an object member "data" and stores the value under key in it.
  template <typename T>
  static void AddUnderDataNode(JsonNode* node, std::string_view key, const T& value) {
    JsonNode* data = DataNode(node);
    if (data != nullptr) SetValue(data, key, value);
  }

  // Writes the node's JSON text to path; false when the file cannot be written.
  static bool WriteJson(const std::string& path, const JsonNode& node, bool prettyPrint);
  // Parses the file at path; nullopt when it does not exist or does not parse (the latter logged).
  static std::optional<JsonNode> ReadJson(const std::string& path);

  static const JsonNode* GetJson(const JsonNode* node, std::string_view key, bool ignoreError = false);
  static std::string GetJsonString(const JsonNode* node, std::string_view key, bool ignoreError = false);
  static bool ContainsKey(const JsonNode* node, std::string_view key);
  static std::string GetString(const JsonNode* node, std::string_view key,
                               const std::string& defaultValue = "", bool ignoreError = false);
  static int32_t GetInt(const JsonNode* node, std::string_view key, int32_t defaultValue = 0,
                        bool ignoreError = false);
  static int64_t GetLong(const JsonNode* node, std::string_view key, int64_t defaultValue = 0,
                         bool ignoreError = false);
  static bool GetBool(const JsonNode* node, std::string_view key, bool defaultValue = false,
                      bool ignoreError = false);
  static float GetFloat(const JsonNode* node, std::string_view key, float defaultValue = 0.0f,
                        bool ignoreError = false);
  static double GetDouble(const JsonNode* node, std::string_view key, double defaultValue = 0.0,
                          bool ignoreError = false);
  static std::string GetPrettyPrint(const JsonNode& node);
  static std::string GetStrValue(const JsonNode* node, std::string_view key, const std::string& defaultStr);
  // Copies every member of dst into src, warning before overwriting one src already has.
  static void Union(JsonNode* src, const JsonNode& dst);

 private:
  static JsonNode* DataNode(JsonNode* node);
};

}  // namespace qm
