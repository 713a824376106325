// The configuration and theme pictures that ship in assets/ are complete and consistent.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/resources.h"
#include "support/test_env.h"

namespace {

using nlohmann::json;

class ShippedData : public ::testing::Test {
 protected:
  void SetUp() override { eng::Resources::SetRoot(qmtest::AssetsDir().string()); }

  // Parses a text resource; fails the test when it is missing or not JSON.
  static json Load(const std::string& path) {
    auto text = eng::Resources::LoadText(path);
    EXPECT_TRUE(text.has_value()) << path;
    if (!text) return json::object();
    json node = json::parse(*text, nullptr, false);
    EXPECT_FALSE(node.is_discarded()) << path << " is not JSON";
    return node.is_discarded() ? json::object() : node;
  }

  static json Config(const std::string& name) {
    json index = Load("Config/Index/ConfigIndex");
    EXPECT_TRUE(index.contains(name) && index[name].is_string()) << name;
    return index.contains(name) ? Load(index[name].get<std::string>()) : json::object();
  }
};

TEST_F(ShippedData, IndexNamesEveryConfigurationTheGameReads) {
  json index = Load("Config/Index/ConfigIndex");
  ASSERT_TRUE(index.is_object());
  for (const char* name : {"Common", "LevelConfig", "Gallery"}) {
    EXPECT_TRUE(Config(name).is_object()) << name;
  }
  EXPECT_TRUE(Load("Config/Index/PrefabPathJson").is_object());
}

TEST_F(ShippedData, LevelTableUsesKnownBoardsWithEvenCellCounts) {
  json levels = Config("LevelConfig");
  const json& sizes = levels["size"];
  ASSERT_TRUE(sizes.is_object());
  for (const char* id : {"1", "2", "3", "4"}) {
    ASSERT_TRUE(sizes.contains(id)) << id;
    int cells = sizes[id]["row"].get<int>() * sizes[id]["col"].get<int>();
    EXPECT_GT(cells, 0) << id;
    EXPECT_EQ(cells % 2, 0) << "board " << id << " cannot be dealt in pairs";
  }
  EXPECT_EQ(sizes.size(), 4u) << "only the four board containers exist";

  const json& list = levels["level"];
  ASSERT_TRUE(list.is_array());
  // Levels past 502 replay from entry 15, so the table must reach beyond 502 entries.
  EXPECT_GT(list.size(), 502u);
  for (size_t k = 0; k < list.size(); ++k) {
    const json& e = list[k];
    SCOPED_TRACE("entry " + std::to_string(k));
    ASSERT_TRUE(e["size"].is_string());
    EXPECT_TRUE(sizes.contains(e["size"].get<std::string>()));
    ASSERT_TRUE(e["time"].is_number_integer());
    EXPECT_GE(e["time"].get<int>(), 30);
    ASSERT_TRUE(e["haveBomb"].is_boolean());
    ASSERT_TRUE(e["moveType"].is_number_integer());
    EXPECT_GE(e["moveType"].get<int>(), 0);
    EXPECT_LE(e["moveType"].get<int>(), 5);
  }
}

TEST_F(ShippedData, EveryThemePictureResolvesThroughTheSpriteIndex) {
  json gallery = Config("Gallery")["gallery"];
  json sprites = Load("Config/Index/SpriteIndex");
  ASSERT_TRUE(gallery.is_array());
  ASSERT_FALSE(gallery.empty());
  std::set<int> ids;
  for (const json& g : gallery) {
    int id = g["id"].get<int>();
    std::string stem = g["imgName"].get<std::string>();
    SCOPED_TRACE(stem);
    EXPECT_TRUE(ids.insert(id).second) << "duplicate theme id " << id;
    EXPECT_FALSE(g["name"].get<std::string>().empty());
    std::string unlock = g["unlockType"].get<std::string>();
    EXPECT_TRUE(unlock == "pay" || unlock == "ad") << unlock;
    EXPECT_GE(g["gold"].get<int>(), 0);
    // The gallery shows six sample pictures of every theme.
    int count = g["typeCount"].get<int>();
    EXPECT_GE(count, 6);
    for (int k = 1; k <= count; ++k) {
      std::string name = "img_" + stem + "_" + std::to_string(k);
      ASSERT_TRUE(sprites.contains(name)) << name;
      EXPECT_NE(eng::Resources::FindFile(sprites[name].get<std::string>(), eng::ResourceKind::Sprite), "")
          << name;
    }
  }
  for (const auto& [name, path] : sprites.items()) {
    EXPECT_NE(eng::Resources::FindFile(path.get<std::string>(), eng::ResourceKind::Sprite), "") << name;
  }
}

TEST_F(ShippedData, CommonValuesFitTheThemeTable) {
  json common = Config("Common");
  std::set<int> ids;
  const json gallery = Config("Gallery")["gallery"];
  for (const json& g : gallery) ids.insert(g["id"].get<int>());

  const json& defaults = common["defaultGallery"];
  ASSERT_TRUE(defaults.is_array());
  ASSERT_FALSE(defaults.empty());
  for (const json& id : defaults) EXPECT_TRUE(ids.count(id.get<int>())) << "unknown default theme " << id;
  // At least one theme must stay in use, and a new player must be able to reach the minimum.
  ASSERT_TRUE(common["minGalleryCount"].is_number_integer());
  EXPECT_GE(common["minGalleryCount"].get<int>(), 1);
  EXPECT_LE(common["minGalleryCount"].get<size_t>(), defaults.size());

  for (const char* key : {"adGold", "luckyRewardsGameNum"}) {
    ASSERT_TRUE(common[key].is_number_integer()) << key;
    EXPECT_GT(common[key].get<int>(), 0) << key;
  }
  const json& rewards = common["rewardsProbability"];
  ASSERT_TRUE(rewards.is_array());
  ASSERT_FALSE(rewards.empty());
  for (const json& r : rewards) {
    EXPECT_GT(r["gold"].get<int>(), 0);
    EXPECT_GT(r["probability"].get<int>(), 0);
  }
}

}  // namespace
