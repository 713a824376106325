// The configuration and theme pictures that ship in assets/ load cleanly and fit together.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/log.h"
#include "engine/resources.h"
#include "game/config.h"
#include "support/test_env.h"

namespace qm {
namespace {

using nlohmann::json;

// Loads the shipped configuration through the game's own loader; every warning it logs on the
// way (a member of the wrong kind, a missing size) is a fault in the data.
class ShippedData : public ::testing::Test {
 protected:
  void SetUp() override {
    oldRoot_ = eng::Resources::Root();
    eng::Resources::SetRoot(qmtest::AssetsDir().string());
    ASSERT_TRUE(config_.Init().empty());
  }
  void TearDown() override {
    for (const auto& e : log_.Entries()) ADD_FAILURE() << "logged: " << e.text;
    eng::Resources::SetRoot(oldRoot_);
  }

  static json LoadRaw(const std::string& path) {
    auto text = eng::Resources::LoadText(path);
    EXPECT_TRUE(text.has_value()) << path;
    json node = text ? json::parse(*text, nullptr, false) : json::object();
    EXPECT_TRUE(node.is_object()) << path;
    return node.is_object() ? node : json::object();
  }

  std::string oldRoot_;
  eng::LogCapture log_;
  Config config_;
};

TEST_F(ShippedData, IndexNamesEveryConfigurationTheGameReads) {
  json index = LoadRaw("Config/Index/ConfigIndex");
  for (const char* name : {"Common", "LevelConfig", "Gallery"}) {
    EXPECT_TRUE(index.contains(name)) << name;
    EXPECT_TRUE(config_.GetConfig(name)->is_object()) << name;
  }
  LoadRaw("Config/Index/PrefabPathJson");
}

TEST_F(ShippedData, EveryLevelIncludingTheReplayUsesAKnownEvenBoard) {
  auto sizes = config_.GetLevelSizeConfig();
  std::set<std::string> ids;
  for (const auto& [id, size] : sizes) {
    ids.insert(id);
    EXPECT_GT(size.row * size.col, 0) << id;
    EXPECT_EQ(size.row * size.col % 2, 0) << "board " << id << " cannot be dealt in pairs";
  }
  // One board container per size identifier.
  EXPECT_EQ(ids, (std::set<std::string>{"1", "2", "3", "4"}));

  // Past level 502 the table replays; walk well beyond one replay cycle.
  ASSERT_GT(config_.GetLevelConfig().size(), 502u);
  for (int level = 1; level <= 1500; ++level) {
    LevelConfig c = config_.GetLevelConfigByLevel(level);
    SCOPED_TRACE("level " + std::to_string(level));
    ASSERT_TRUE(ids.count(c.size)) << c.size;
    EXPECT_GE(c.time, 30);
    EXPECT_GE(c.moveType, 0);
    EXPECT_LE(c.moveType, 5);
  }
}

TEST_F(ShippedData, EveryThemePictureResolvesThroughTheSpriteIndex) {
  auto gallery = config_.GetGalleryData();
  json sprites = LoadRaw("Config/Index/SpriteIndex");
  ASSERT_FALSE(gallery.empty());
  std::set<int> ids;
  for (const GalleryData& g : gallery) {
    SCOPED_TRACE(g.imgName);
    EXPECT_TRUE(ids.insert(g.id).second) << "duplicate theme id " << g.id;
    EXPECT_FALSE(g.name.empty());
    EXPECT_TRUE(g.unlockType == "pay" || g.unlockType == "ad") << g.unlockType;
    EXPECT_GE(g.gold, 0);
    EXPECT_GE(g.typeCount, 6) << "the gallery shows six sample pictures";
    for (int k = 1; k <= g.typeCount; ++k) {
      std::string name = "img_" + g.imgName + "_" + std::to_string(k);
      ASSERT_TRUE(sprites.contains(name) && sprites[name].is_string()) << name;
    }
  }
  for (const auto& [name, path] : sprites.items()) {
    EXPECT_NE(eng::Resources::FindFile(path.get<std::string>(), eng::ResourceKind::Sprite), "") << name;
  }
}

TEST_F(ShippedData, CommonValuesFitTheThemeTable) {
  const JsonNode* common = config_.commonNode();
  ASSERT_NE(common, nullptr);
  std::set<int> ids;
  for (const GalleryData& g : config_.GetGalleryData()) ids.insert(g.id);

  for (const char* key : {"defaultGallery", "minGalleryCount", "adGold", "luckyRewardsGameNum"}) {
    ASSERT_TRUE(common->contains(key)) << key;
  }
  const JsonNode& defaults = (*common)["defaultGallery"];
  ASSERT_TRUE(defaults.is_array());
  ASSERT_FALSE(defaults.empty());
  for (const JsonNode& id : defaults) EXPECT_TRUE(ids.count(id.get<int>())) << "unknown default theme " << id;
  // At least one theme must stay in use, and a new player must be able to reach the minimum.
  ASSERT_TRUE((*common)["minGalleryCount"].is_number_integer());
  EXPECT_GE((*common)["minGalleryCount"].get<int>(), 1);
  EXPECT_LE((*common)["minGalleryCount"].get<size_t>(), defaults.size());

  for (const char* key : {"adGold", "luckyRewardsGameNum"}) {
    ASSERT_TRUE((*common)[key].is_number_integer()) << key;
    EXPECT_GT((*common)[key].get<int>(), 0) << key;
  }
  auto rewards = config_.GetLuckyRewards();
  ASSERT_FALSE(rewards.empty());
  for (const LuckyReward& r : rewards) {
    EXPECT_GT(r.gold, 0);
    EXPECT_GT(r.probability, 0);
  }
}

}  // namespace
}  // namespace qm
