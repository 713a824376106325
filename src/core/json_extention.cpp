// Forgiving JSON access: defaults and fixed warning texts instead of exceptions.
#include "core/json_extention.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/number_text.h"

namespace qm {
namespace {

constexpr const char* kNull = "The jsondata is null";

void Warn(const char* text, std::string_view tail = {}) {
  std::string line(text);
  line.append(tail);
  eng::Log::Warning(line);
}

bool IsInt32(const JsonNode& n) {
  if (n.is_number_unsigned()) return n.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX);
  if (n.is_number_integer()) {
    int64_t v = n.get<int64_t>();
    return v >= INT32_MIN && v <= INT32_MAX;
  }
  return false;
}

bool IsInt64(const JsonNode& n) {
  if (n.is_number_unsigned()) return n.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX);
  return n.is_number_integer();
}

// Out-of-range doubles saturate and NaN gives 0, where a plain cast would be undefined.
template <typename I>
I SaturatingCast(double v) {
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
  if (v >= static_cast<double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
  return static_cast<I>(v);
}

std::string DoubleText(double v) {
  return eng::ShortestText(v);
}

// Resolves key on node: the node itself for an empty key, the member otherwise (nullptr if absent).
const JsonNode* Member(const JsonNode& node, std::string_view key) {
  if (key.empty()) return &node;
  if (!node.is_object()) return nullptr;
  auto it = node.find(key);
  return it == node.end() ? nullptr : &*it;
}

// Shared head of the Get* family: null and missing-member handling. Returns the member or nullptr.
const JsonNode* Lookup(const JsonNode* node, std::string_view key, bool require) {
  if (node == nullptr) {
    if (require) Warn(kNull);
    return nullptr;
  }
  const JsonNode* m = Member(*node, key);
  if (m == nullptr && require) Warn("The jsondata dont have key:", key);
  return m;
}

const JsonNode* ArrayOrWarn(const JsonNode* array) {
  if (array == nullptr) {
    Warn(kNull);
    return nullptr;
  }
  if (!array->is_array()) {
    Warn("The jsondata is not a Array:", array->dump());
    return nullptr;
  }
  return array;
}

// Where SetValue writes: the node itself for an empty key, else the member (created). nullptr when
// the node cannot hold members.
JsonNode* Slot(JsonNode* node, std::string_view key) {
  if (node == nullptr) {
    Warn(kNull);
    return nullptr;
  }
  if (key.empty()) return node;
  if (node->is_null()) *node = JsonNode::object();
  if (!node->is_object()) {
    Warn("The jsondata is not object:", key);
    return nullptr;
  }
  return &(*node)[std::string(key)];
}

template <typename T>
int32_t Store(JsonNode* node, std::string_view key, T&& value) {
  JsonNode* slot = Slot(node, key);
  if (slot == nullptr) return -1;
  *slot = std::forward<T>(value);
  return 0;
}

}  // namespace

std::string JsonExtention::TextOf(const JsonNode& node) {
  switch (node.type()) {
    case nlohmann::json::value_t::string:
      return node.get<std::string>();
    case nlohmann::json::value_t::boolean:
      return node.get<bool>() ? "True" : "False";
    case nlohmann::json::value_t::number_integer:
      return std::to_string(node.get<int64_t>());
    case nlohmann::json::value_t::number_unsigned:
      return std::to_string(node.get<uint64_t>());
    case nlohmann::json::value_t::number_float:
      return DoubleText(node.get<double>());
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      return "";
    default:
      return node.dump();
  }
}

bool JsonExtention::NestsWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

std::optional<JsonNode> JsonExtention::Parse(std::string_view text) {
  if (!NestsWithin(text)) return std::nullopt;
  JsonNode n = JsonNode::parse(text, nullptr, false);
  if (n.is_discarded()) return std::nullopt;
  return n;
}

int32_t JsonExtention::GetInt(const JsonNode* node, std::string_view key, bool require,
                              int32_t defaultValue) {
  const JsonNode* m = Lookup(node, key, require);
  if (m == nullptr) return defaultValue;
  if (!IsInt32(*m)) {
    if (require) Warn("The jsondata is not int:", key);
    return defaultValue;
  }
  return static_cast<int32_t>(m->get<int64_t>());
}

std::string JsonExtention::GetString(const JsonNode* node, std::string_view key, bool require,
                                     const std::string& defaultValue) {
  const JsonNode* m = Lookup(node, key, require);
  if (m == nullptr) return defaultValue;
  if (m->is_string()) return m->get<std::string>();
  Warn("The jsondata is not string:", key);
  if (m->is_null()) return defaultValue;
  return TextOf(*m);
}

const JsonNode* JsonExtention::GetNode(const JsonNode* node, std::string_view key, bool require) {
  return Lookup(node, key, require);
}

JsonNode* JsonExtention::GetNode(JsonNode* node, std::string_view key, bool require) {
  return const_cast<JsonNode*>(Lookup(node, key, require));
}

bool JsonExtention::ContainsKey(const JsonNode* node, std::string_view key) {
  if (node == nullptr) {
    Warn(kNull);
    return false;
  }
  return node->is_object() && node->contains(key);
}

float JsonExtention::GetFloat(const JsonNode* node, std::string_view key) {
  const JsonNode* m = Lookup(node, key, true);
  if (m == nullptr) return 0.0f;
  if (m->is_number_float() || IsInt32(*m)) return m->get<float>();
  Warn("The jsondata is not double:", key);
  return 0.0f;
}

bool JsonExtention::GetBool(const JsonNode* node, std::string_view key, bool require, bool defaultValue) {
  const JsonNode* m = Lookup(node, key, require);
  if (m == nullptr) return defaultValue;
  if (!m->is_boolean()) {
    if (require) Warn("The jsondata is not bool:", key);
    return defaultValue;
  }
  return m->get<bool>();
}

int64_t JsonExtention::GetLong(const JsonNode* node, std::string_view key, bool require) {
  const JsonNode* m = Lookup(node, key, require);
  if (m == nullptr) return 0;
  if (!IsInt64(*m)) {
    if (require) Warn("The jsondata is not long:", key);
    return 0;
  }
  return m->get<int64_t>();
}

int32_t JsonExtention::SetValue(JsonNode* node, std::string_view key, std::string_view value) {
  return Store(node, key, std::string(value));
}
int32_t JsonExtention::SetValue(JsonNode* node, std::string_view key, const char* value) {
  return Store(node, key, std::string(value == nullptr ? "" : value));
}
int32_t JsonExtention::SetValue(JsonNode* node, std::string_view key, bool value) {
  return Store(node, key, value);
}
int32_t JsonExtention::SetValue(JsonNode* node, std::string_view key, const JsonNode& value) {
  return Store(node, key, JsonNode(value));
}
int32_t JsonExtention::SetValue(JsonNode* node, std::string_view key, int32_t value) {
  return Store(node, key, value);
}
int32_t JsonExtention::SetValue(JsonNode* node, std::string_view key, int64_t value) {
  return Store(node, key, value);
}

int32_t JsonExtention::SetValue(JsonNode* node, std::string_view key, double value, std::string_view type) {
  JsonNode converted;
  if (type == "int") {
    converted = SaturatingCast<int32_t>(value);
  } else if (type == "long") {
    converted = SaturatingCast<int64_t>(value);
  } else if (type == "float") {
    converted = static_cast<double>(static_cast<float>(value));
  } else if (type == "double") {
    converted = value;
  } else {
    if (node == nullptr) {
      Warn(kNull);
      return -1;
    }
    Warn("The value unknown: ", DoubleText(value));
    return 0;
  }
  return Store(node, key, std::move(converted));
}

int32_t JsonExtention::FindIndex(const JsonNode* array, const Predicate& predicate) {
  if (array == nullptr || !array->is_array()) return -1;
  for (size_t i = 0; i < array->size(); ++i)
    if (predicate((*array)[i])) return static_cast<int32_t>(i);
  return -1;
}

const JsonNode* JsonExtention::Find(const JsonNode* array, const Predicate& predicate) {
  if (ArrayOrWarn(array) == nullptr) return nullptr;
  for (const JsonNode& e : *array)
    if (predicate(e)) return &e;
  return nullptr;
}

std::optional<JsonNode> JsonExtention::FindAll(const JsonNode* array, const Predicate& predicate) {
  if (ArrayOrWarn(array) == nullptr) return std::nullopt;
  JsonNode out = JsonNode::array();
  for (const JsonNode& e : *array)
    if (predicate(e)) out.push_back(e);
  return out;
}

std::optional<JsonNode> JsonExtention::Remove(const JsonNode* array, const JsonNode& item) {
  return RemoveAll(array, [&item](const JsonNode& e) { return e == item; });
}

std::optional<JsonNode> JsonExtention::RemoveAll(const JsonNode* array, const Predicate& predicate) {
  if (array == nullptr) {
    Warn(kNull);
    return std::nullopt;
  }
  if (!array->is_array()) return *array;
  JsonNode out = JsonNode::array();
  for (const JsonNode& e : *array)
    if (!predicate(e)) out.push_back(e);
  return out;
}

std::optional<JsonNode> JsonExtention::RemoveAt(const JsonNode* array, int32_t index) {
  if (array == nullptr) {
    Warn(kNull);
    return std::nullopt;
  }
  if (!array->is_array()) return *array;
  JsonNode out = JsonNode::array();
  for (size_t i = 0; i < array->size(); ++i)
    if (static_cast<int64_t>(i) != index) out.push_back((*array)[i]);
  return out;
}

int32_t JsonExtention::ArrAdd(JsonNode* array, const JsonNode& item) {
  if (array == nullptr) {
    Warn(kNull);
    return -1;
  }
  if (!array->is_array()) {
    Warn("The jsondata is not array");
    return -1;
  }
  array->push_back(item);
  return static_cast<int32_t>(array->size());
}

int32_t JsonExtention::ToInt(const JsonNode* node) {
  if (node == nullptr) {
    Warn(kNull);
    return 0;
  }
  return GetInt(node, "", true, 0);
}

std::string JsonExtention::ToStr(const JsonNode* node) {
  if (node == nullptr) {
    Warn(kNull);
    return "";
  }
  return TextOf(*node);
}

double JsonExtention::ToDouble(const JsonNode* node) {
  if (node == nullptr) {
    Warn(kNull);
    return 0.0;
  }
  if (node->is_number()) return node->get<double>();
  Warn("The jsondata is not double:");
  return 0.0;
}

float JsonExtention::ToFloat(const JsonNode* node) {
  return static_cast<float>(ToDouble(node));
}

const JsonNode* JsonExtention::GetArrayMember(const JsonNode* array, int32_t index) {
  if (ArrayOrWarn(array) == nullptr) return nullptr;
  if (index < 0 || static_cast<size_t>(index) >= array->size()) return nullptr;
  return &(*array)[static_cast<size_t>(index)];
}

template <typename T>
std::vector<T> JsonExtention::ToList(const JsonNode* node) {
  std::vector<T> out;
  if (node == nullptr) {
    Warn(kNull);
    return out;
  }
  if (!node->is_object() && !node->is_array()) return out;
  for (const JsonNode& v : *node) {
    if constexpr (std::is_same_v<T, JsonNode>) {
      out.push_back(v);
    } else {
      bool ok;
      if constexpr (std::is_same_v<T, std::string>) {
        ok = v.is_string();
      } else if constexpr (std::is_same_v<T, bool>) {
        ok = v.is_boolean();
      } else if constexpr (std::is_same_v<T, int32_t>) {
        ok = IsInt32(v);
      } else if constexpr (std::is_same_v<T, int64_t>) {
        ok = IsInt64(v);
      } else {
        ok = v.is_number();
      }
      if (ok) {
        out.push_back(v.template get<T>());
      } else {
        Warn("The jsondata can not be listed:", v.dump());
      }
    }
  }
  return out;
}

template std::vector<int32_t> JsonExtention::ToList<int32_t>(const JsonNode*);
template std::vector<int64_t> JsonExtention::ToList<int64_t>(const JsonNode*);
template std::vector<float> JsonExtention::ToList<float>(const JsonNode*);
template std::vector<double> JsonExtention::ToList<double>(const JsonNode*);
template std::vector<bool> JsonExtention::ToList<bool>(const JsonNode*);
template std::vector<std::string> JsonExtention::ToList<std::string>(const JsonNode*);
template std::vector<JsonNode> JsonExtention::ToList<JsonNode>(const JsonNode*);

}  // namespace qm
