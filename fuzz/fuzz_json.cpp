// Fuzzes the forgiving JSON accessors (JsonExtention and JsonUtil) over arbitrary parsed JSON:
// every getter, list conversion, array operation and setter on the first nodes of the tree.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/json_extention.h"
#include "core/json_util.h"
#include "fuzz_support.h"

namespace {

using qm::JsonExtention;
using qm::JsonNode;
using qm::JsonUtil;

void Getters(const JsonNode* node, const std::string& key) {
  for (bool require : {true, false}) {
    (void)JsonExtention::GetInt(node, key, require, 7);
    (void)JsonExtention::GetString(node, key, require, "d");
    (void)JsonExtention::GetNode(node, key, require);
    (void)JsonExtention::GetBool(node, key, require, true);
    (void)JsonExtention::GetLong(node, key, require);
  }
  (void)JsonExtention::GetFloat(node, key);
  (void)JsonExtention::ContainsKey(node, key);
  for (bool ignore : {true, false}) {
    (void)JsonUtil::GetJson(node, key, ignore);
    (void)JsonUtil::GetJsonString(node, key, ignore);
    (void)JsonUtil::GetString(node, key, "d", ignore);
    (void)JsonUtil::GetInt(node, key, 7, ignore);
    (void)JsonUtil::GetLong(node, key, 7, ignore);
    (void)JsonUtil::GetBool(node, key, true, ignore);
    (void)JsonUtil::GetFloat(node, key, 1.5f, ignore);
    (void)JsonUtil::GetDouble(node, key, 1.5, ignore);
  }
  (void)JsonUtil::ContainsKey(node, key);
  (void)JsonUtil::GetStrValue(node, key, "d");
}

void Whole(const JsonNode& node) {
  (void)JsonExtention::ToInt(&node);
  (void)JsonExtention::ToStr(&node);
  (void)JsonExtention::ToDouble(&node);
  (void)JsonExtention::ToFloat(&node);
  (void)JsonExtention::TextOf(node);
  (void)JsonExtention::ToList<int32_t>(&node);
  (void)JsonExtention::ToList<int64_t>(&node);
  (void)JsonExtention::ToList<float>(&node);
  (void)JsonExtention::ToList<double>(&node);
  (void)JsonExtention::ToList<bool>(&node);
  (void)JsonExtention::ToList<std::string>(&node);
  (void)JsonExtention::ToList<JsonNode>(&node);
  auto isNumber = [](const JsonNode& e) { return e.is_number(); };
  (void)JsonExtention::FindIndex(&node, isNumber);
  (void)JsonExtention::Find(&node, isNumber);
  (void)JsonExtention::FindAll(&node, isNumber);
  (void)JsonExtention::RemoveAll(&node, isNumber);
  for (int32_t i : {-1, 0, 1, 1000000, -2147483647 - 1}) {
    (void)JsonExtention::RemoveAt(&node, i);
    (void)JsonExtention::GetArrayMember(&node, i);
  }
  if (node.is_array() && !node.empty()) (void)JsonExtention::Remove(&node, node.front());

  // Setters on a copy: every stored number converted to every type, the copy as member of itself.
  JsonNode copy = node;
  (void)JsonExtention::ArrAdd(&copy, JsonNode(1));
  (void)JsonExtention::SetValue(&copy, "k", "text");
  (void)JsonExtention::SetValue(&copy, "k", true);
  (void)JsonExtention::SetValue(&copy, "k", int32_t{5});
  (void)JsonExtention::SetValue(&copy, "k", int64_t{5});
  (void)JsonExtention::SetValue(&copy, "k", node);
  JsonUtil::SetValue(&copy, "u", 1.5f);
  JsonUtil::SetValue(&copy, "u", node);
  JsonUtil::AddUnderDataNode(&copy, "x", int32_t{3});
  if (node.is_number()) {
    double v = node.get<double>();
    for (const char* type : {"int", "long", "float", "double", "other"}) {
      JsonNode target = JsonNode::object();
      (void)JsonExtention::SetValue(&target, "v", v, type);
      (void)JsonExtention::SetValue(&target, "", v, type);
    }
    JsonNode target = JsonNode::object();
    JsonUtil::SetValue(&target, "f", static_cast<float>(JsonExtention::ToFloat(&node)));
  }
  JsonNode merged = JsonNode::object();
  if (node.is_object()) JsonUtil::Union(&merged, node);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qmfuzz::QuietLog();
  auto parsed = JsonExtention::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed) return 0;
  (void)JsonUtil::GetPrettyPrint(*parsed);

  // Breadth first over the first nodes; no recursion of our own over a deep tree.
  std::vector<const JsonNode*> queue{&*parsed};
  for (size_t at = 0; at < queue.size() && at < 48; ++at) {
    const JsonNode& node = *queue[at];
    Whole(node);
    Getters(&node, "");
    Getters(&node, "missing");
    if (node.is_object())
      for (auto it = node.begin(); it != node.end(); ++it) Getters(&node, it.key());
    if (node.is_structured())
      for (const JsonNode& child : node)
        if (queue.size() < 256) queue.push_back(&child);
  }
  Getters(nullptr, "k");
  return 0;
}
