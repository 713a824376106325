// Loading of the configuration index and files, and the typed lookups over them.
#include "game/config.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"

namespace qm {
namespace {

constexpr const char* kIndexPath = "Config/Index/ConfigIndex";
// Levels up to this one read their own entry; later ones replay the table from kReplayFrom.
constexpr int kLastOwnLevel = 502;
constexpr int kReplayFrom = 15;

// Reads a member into a field only when it is there; a member of the wrong kind warns and keeps it.
void Read(const JsonNode& o, const char* key, int& field) {
  if (o.is_object() && o.contains(key)) field = JsonExtention::GetInt(&o, key, true, field);
}
void Read(const JsonNode& o, const char* key, bool& field) {
  if (o.is_object() && o.contains(key)) field = JsonExtention::GetBool(&o, key, true, field);
}
void Read(const JsonNode& o, const char* key, std::string& field) {
  if (o.is_object() && o.contains(key)) field = JsonExtention::GetString(&o, key, true, field);
}

// The named array member of a configuration, or nullptr (warned) when it is missing or no array.
const JsonNode* ArrayMember(const JsonNode* config, const char* key) {
  const JsonNode* arr = JsonExtention::GetNode(config, key, true);
  if (arr != nullptr && !arr->is_array()) {
    eng::Log::Warning(std::string("The jsondata is not a Array:") + arr->dump());
    return nullptr;
  }
  return arr;
}

}  // namespace

Config::Config() : data_(std::make_unique<JsonNode>(JsonNode::object())) {}
Config::~Config() = default;

std::vector<std::string> Config::Init() {
  std::vector<std::string> errors;
  auto fail = [&errors](std::string text) {
    eng::Log::Error(text);
    errors.push_back(std::move(text));
  };
  *data_ = JsonNode::object();
  warnedShortTable_ = false;

  auto indexText = eng::Resources::LoadText(kIndexPath);
  if (!indexText) {
    fail(std::string("can not load config index:") + kIndexPath);
    return errors;
  }
  auto index = JsonExtention::Parse(*indexText);
  if (!index || !index->is_object()) {
    fail(std::string("config index is not a JSON object:") + kIndexPath);
    return errors;
  }
  for (auto it = index->begin(); it != index->end(); ++it) {
    const std::string& name = it.key();
    std::string path = JsonExtention::GetString(&*index, name, true, "");
    JsonNode content = JsonNode::object();
    auto text = path.empty() ? std::nullopt : eng::Resources::LoadText(path);
    if (!text) {
      fail("can not load config file:" + name + " (" + path + ")");
    } else if (auto parsed = JsonExtention::Parse(*text)) {
      content = std::move(*parsed);
    } else {
      fail("config file does not parse:" + name + " (" + path + ")");
    }
    (*data_)[name] = std::move(content);
  }
  return errors;
}

const JsonNode* Config::commonNode() const {
  auto it = data_->find(CONST_CONFIG_NODE_COMMON);
  return it == data_->end() ? nullptr : &*it;
}

const JsonNode* Config::GetConfig(const std::string& configName) const {
  static const JsonNode empty = JsonNode::object();
  auto it = data_->find(configName);
  if (it != data_->end()) return &*it;
  eng::Log::Warning("can not find config:" + configName);
  return &empty;
}

LevelConfig Config::ToLevelConfig(const JsonNode& node) {
  LevelConfig c;
  Read(node, "level", c.level);
  Read(node, "size", c.size);
  Read(node, "time", c.time);
  Read(node, "haveBomb", c.haveBomb);
  Read(node, "moveType", c.moveType);
  return c;
}

LevelSize Config::ToLevelSize(const JsonNode& node) {
  LevelSize s;
  Read(node, "row", s.row);
  Read(node, "col", s.col);
  return s;
}

GalleryData Config::ToGalleryData(const JsonNode& node) {
  GalleryData g;
  Read(node, "id", g.id);
  Read(node, "imgName", g.imgName);
  Read(node, "name", g.name);
  Read(node, "unlockType", g.unlockType);
  Read(node, "gold", g.gold);
  Read(node, "typeCount", g.typeCount);
  return g;
}

LuckyReward Config::ToLuckyReward(const JsonNode& node) {
  LuckyReward r;
  Read(node, "gold", r.gold);
  Read(node, "probability", r.probability);
  return r;
}

std::vector<LevelConfig> Config::GetLevelConfig() const {
  std::vector<LevelConfig> out;
  if (const JsonNode* arr = ArrayMember(GetConfig("LevelConfig"), "level"))
    for (const JsonNode& e : *arr) out.push_back(ToLevelConfig(e));
  return out;
}

int Config::LevelIndex(int level, int n) {
  if (n <= 0) return -1;
  if (level < 1) return 0;
  if (level <= kLastOwnLevel && level <= n) return level - 1;
  if (level > kLastOwnLevel && n > kLastOwnLevel)
    return kReplayFrom + (level - kLastOwnLevel - 1) % (n - kLastOwnLevel);
  // The table is too short for this level: keep replaying it from entry 15 (all of it when it is
  // that short), continuing from where the table ends.
  if (n > kReplayFrom) return kReplayFrom + (level - 1 - kReplayFrom) % (n - kReplayFrom);
  return (level - 1) % n;
}

LevelConfig Config::GetLevelConfigByLevel(int level) const {
  std::vector<LevelConfig> levels = GetLevelConfig();
  int n = static_cast<int>(levels.size());
  if (n == 0) {
    eng::Log::Warning("can not find level config");
    return LevelConfig{};
  }
  bool inTable = level >= 1 && (level <= kLastOwnLevel ? level <= n : n > kLastOwnLevel);
  if (!inTable && !warnedShortTable_) {
    warnedShortTable_ = true;
    eng::Log::Warning("level config table too short for level:" + std::to_string(level));
  }
  return levels[static_cast<size_t>(LevelIndex(level, n))];
}

std::map<std::string, LevelSize> Config::GetLevelSizeConfig() const {
  std::map<std::string, LevelSize> out;
  const JsonNode* sizes = JsonExtention::GetNode(GetConfig("LevelConfig"), "size", true);
  if (sizes != nullptr && sizes->is_object())
    for (auto it = sizes->begin(); it != sizes->end(); ++it) out[it.key()] = ToLevelSize(it.value());
  return out;
}

LevelSize Config::GetLevelSizeConfigById(const std::string& sizeId) const {
  auto sizes = GetLevelSizeConfig();
  auto it = sizes.find(sizeId);
  if (it != sizes.end()) return it->second;
  eng::Log::Warning("can not find current size:" + sizeId);
  return LevelSize{8, 5};
}

std::vector<GalleryData> Config::GetGalleryData() const {
  std::vector<GalleryData> out;
  if (const JsonNode* arr = ArrayMember(GetConfig("Gallery"), "gallery"))
    for (const JsonNode& e : *arr) out.push_back(ToGalleryData(e));
  return out;
}

std::vector<GalleryData> Config::GetGalleryDataByIds(const std::vector<int>& ids) const {
  std::vector<GalleryData> out;
  for (GalleryData& g : GetGalleryData())
    if (std::find(ids.begin(), ids.end(), g.id) != ids.end()) out.push_back(std::move(g));
  return out;
}

std::vector<LuckyReward> Config::GetLuckyRewards() const {
  std::vector<LuckyReward> out;
  if (const JsonNode* arr = ArrayMember(commonNode(), "rewardsProbability"))
    for (const JsonNode& e : *arr) out.push_back(ToLuckyReward(e));
  return out;
}

}  // namespace qm
