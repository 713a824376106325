// JsonUtil: text-form member access, file read/write and merging of JSON nodes.
#include "core/json_util.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/log.h"
#include "engine/number_text.h"

namespace qm {
namespace {

std::string Trim(std::string s) {
  auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

JsonNode* Slot(JsonNode* node, std::string_view key) {
  if (node == nullptr) return nullptr;
  if (node->is_null()) *node = JsonNode::object();
  if (!node->is_object()) return nullptr;
  return &(*node)[std::string(key)];
}

// The member's text form for the Get* family, logging as the family does; nullopt when absent.
std::optional<std::string> MemberText(const JsonNode* node, std::string_view key, bool ignoreError) {
  if (node == nullptr) {
    if (!ignoreError) eng::Log::Warning("Json data is null");
    return std::nullopt;
  }
  if (!node->is_object() || !node->contains(key)) {
    if (!ignoreError) eng::Log::Warning("Json key not found: " + std::string(key));
    return std::nullopt;
  }
  return JsonExtention::TextOf(node->at(std::string(key)));
}

template <typename T>
T ParseNumber(const JsonNode* node, std::string_view key, T defaultValue, bool ignoreError,
              const char* what) {
  auto text = MemberText(node, key, ignoreError);
  if (!text) return defaultValue;
  T value{};
  const char* end = text->data() + text->size();
  std::from_chars_result res;
  if constexpr (std::is_floating_point_v<T>)
    res = eng::FloatFromChars(text->data(), end, value);
  else
    res = std::from_chars(text->data(), end, value);
  if (res.ec != std::errc() || res.ptr != end) {
    if (!ignoreError) eng::Log::Error(*text + what + std::string(key));
    return defaultValue;
  }
  return value;
}

}  // namespace

JsonNode JsonUtil::CreateJsonArray() {
  return JsonNode::array();
}
JsonNode JsonUtil::EmptyData() {
  return JsonNode::object();
}

void JsonUtil::SetValue(JsonNode* node, std::string_view key, int32_t value) {
  if (JsonNode* s = Slot(node, key)) *s = value;
}
void JsonUtil::SetValue(JsonNode* node, std::string_view key, std::string_view value) {
  if (JsonNode* s = Slot(node, key)) *s = std::string(value);
}
void JsonUtil::SetValue(JsonNode* node, std::string_view key, const char* value) {
  if (value != nullptr) SetValue(node, key, std::string_view(value));
}
void JsonUtil::SetValue(JsonNode* node, std::string_view key, float value) {
  if (JsonNode* s = Slot(node, key)) *s = value;
}
void JsonUtil::SetValue(JsonNode* node, std::string_view key, bool value) {
  if (JsonNode* s = Slot(node, key)) *s = value;
}
void JsonUtil::SetValue(JsonNode* node, std::string_view key, const JsonNode& value) {
  if (JsonNode* s = Slot(node, key)) *s = value;
}

JsonNode* JsonUtil::DataNode(JsonNode* node) {
  JsonNode* data = Slot(node, "data");
  if (data != nullptr && !data->is_object()) *data = JsonNode::object();
  return data;
}

bool JsonUtil::WriteJson(const std::string& path, const JsonNode& node, bool prettyPrint) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << Trim(prettyPrint ? node.dump(4) : node.dump());
  return static_cast<bool>(out);
}

std::optional<JsonNode> JsonUtil::ReadJson(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  auto node = JsonExtention::Parse(Trim(ss.str()));
  if (!node) eng::Log::Error("Json file does not parse: " + path);
  return node;
}

const JsonNode* JsonUtil::GetJson(const JsonNode* node, std::string_view key, bool ignoreError) {
  if (node == nullptr) {
    eng::Log::Error("Json data is null");
    return nullptr;
  }
  if (!node->is_object() || !node->contains(key)) {
    if (!ignoreError) eng::Log::Error("Json key not found: " + std::string(key));
    return nullptr;
  }
  return &node->at(std::string(key));
}

std::string JsonUtil::GetJsonString(const JsonNode* node, std::string_view key, bool ignoreError) {
  const JsonNode* m = GetJson(node, key, ignoreError);
  return m == nullptr ? "" : m->dump();
}

bool JsonUtil::ContainsKey(const JsonNode* node, std::string_view key) {
  return node != nullptr && node->is_object() && node->contains(key);
}

std::string JsonUtil::GetString(const JsonNode* node, std::string_view key, const std::string& defaultValue,
                                bool ignoreError) {
  return MemberText(node, key, ignoreError).value_or(defaultValue);
}

int32_t JsonUtil::GetInt(const JsonNode* node, std::string_view key, int32_t defaultValue, bool ignoreError) {
  return ParseNumber<int32_t>(node, key, defaultValue, ignoreError, " is not a int, key:");
}
int64_t JsonUtil::GetLong(const JsonNode* node, std::string_view key, int64_t defaultValue,
                          bool ignoreError) {
  return ParseNumber<int64_t>(node, key, defaultValue, ignoreError, " is not a long, key:");
}
float JsonUtil::GetFloat(const JsonNode* node, std::string_view key, float defaultValue, bool ignoreError) {
  return ParseNumber<float>(node, key, defaultValue, ignoreError, " is not a float, key:");
}
double JsonUtil::GetDouble(const JsonNode* node, std::string_view key, double defaultValue,
                           bool ignoreError) {
  return ParseNumber<double>(node, key, defaultValue, ignoreError, " is not a double, key:");
}

bool JsonUtil::GetBool(const JsonNode* node, std::string_view key, bool defaultValue, bool ignoreError) {
  auto text = MemberText(node, key, ignoreError);
  if (!text) return defaultValue;
  std::string lower = *text;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "true") return true;
  if (lower == "false") return false;
  if (!ignoreError) eng::Log::Error(*text + " is not a bool, key:" + std::string(key));
  return defaultValue;
}

std::string JsonUtil::GetPrettyPrint(const JsonNode& node) {
  return node.dump(4);
}

std::string JsonUtil::GetStrValue(const JsonNode* node, std::string_view key, const std::string& defaultStr) {
  return MemberText(node, key, true).value_or(defaultStr);
}

void JsonUtil::Union(JsonNode* src, const JsonNode& dst) {
  if (src == nullptr || !dst.is_object()) return;
  if (src->is_null()) *src = JsonNode::object();
  if (!src->is_object()) return;
  for (auto it = dst.begin(); it != dst.end(); ++it) {
    if (src->contains(it.key())) eng::Log::Warning("Duplicated key [" + it.key() + "], Override!");
    (*src)[it.key()] = it.value();
  }
}

}  // namespace qm
