// The game's tunable data (levels, board sizes, themes, common values), loaded once from JSON resources.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/json_extention.h"
#include "core/singleton.h"

namespace qm {

// Name of the common values' configuration.
inline constexpr const char* CONST_CONFIG_NODE_COMMON = "Common";

struct LevelConfig {
  int level = 0;
  std::string size;
  int time = 0;
  bool haveBomb = false;
  int moveType = 0;  // 0 none, 1 down, 2 left, 3 up, 4 right, 5 cycling
};

// Board size in tiles, without the rim.
struct LevelSize {
  int row = 8;
  int col = 5;
};

struct GalleryData {
  int id = -1;
  std::string imgName;
  std::string name;
  std::string unlockType;
  int gold = 0;
  int typeCount = 0;
};

struct LuckyReward {
  int gold = 0;
  int probability = 0;
};

// The one configuration of the run, made on first use (Config::Instance()).
class Config : public Singleton<Config> {
 public:
  Config();
  ~Config();
  Config(const Config&) = delete;
  Config& operator=(const Config&) = delete;

  // Drops the instance so the next Instance() starts empty (tests).
  static void Reset() { Destory(); }

  // Loads "Config/Index/ConfigIndex" and every file it names. A file that is missing or does not
  // parse is logged as an error and kept as an empty object. Returns the texts of those errors.
  std::vector<std::string> Init();

  // The "Common" configuration, or nullptr when it was not loaded.
  const JsonNode* commonNode() const;
  // The named configuration; an empty object (and a warning) when there is none. Never nullptr.
  const JsonNode* GetConfig(const std::string& configName) const;

  std::vector<LevelConfig> GetLevelConfig() const;
  // Settings for a player level counting from 1; levels past the table replay it from entry 15.
  LevelConfig GetLevelConfigByLevel(int level) const;
  std::map<std::string, LevelSize> GetLevelSizeConfig() const;
  LevelSize GetLevelSizeConfigById(const std::string& sizeId) const;
  std::vector<GalleryData> GetGalleryData() const;
  // Themes whose id is in ids, in the order of the gallery table.
  std::vector<GalleryData> GetGalleryDataByIds(const std::vector<int>& ids) const;
  // The lucky-reward choices of "Common"/"rewardsProbability".
  std::vector<LuckyReward> GetLuckyRewards() const;

  // Entry index of the level table that serves a level, for a table of n entries; -1 when n is 0.
  static int LevelIndex(int level, int n);

  // Record mapping by member name: members that are absent keep the defaults, members of the wrong
  // kind keep them with a warning.
  static LevelConfig ToLevelConfig(const JsonNode& node);
  static LevelSize ToLevelSize(const JsonNode& node);
  static GalleryData ToGalleryData(const JsonNode& node);
  static LuckyReward ToLuckyReward(const JsonNode& node);

  // One member per configuration file, named as in the index.
  const JsonNode& data() const { return *data_; }
  // Delay before the waiting panel shows; nothing sets it, so the panel shows at once.
  float displayWaitingPanelDelay = 0.0f;

 private:
  std::unique_ptr<JsonNode> data_;
  mutable bool warnedShortTable_ = false;
};

}  // namespace qm
