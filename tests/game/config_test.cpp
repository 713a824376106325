// Configuration loading and the typed lookups: level table replay, sizes, themes, bad files.
#include "game/config.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"
#include "support/test_env.h"

namespace qm {
namespace {

// A throwaway resource store holding an index and the files it names; restores the store root.
class ConfigFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    oldRoot_ = eng::Resources::Root();
    eng::Resources::SetRoot(dir_.Path().string());
  }
  void TearDown() override { eng::Resources::SetRoot(oldRoot_); }

  void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories((dir_.Path() / path).parent_path());
    qmtest::WriteFile(dir_.Path() / (path + ".json"), text);
  }
  // Levels whose "level" member is their entry index + 1, so a lookup shows which entry it used.
  static std::string Levels(int n) {
    nlohmann::json j;
    j["level"] = nlohmann::json::array();
    for (int k = 0; k < n; ++k) j["level"].push_back({{"level", k + 1}, {"size", "1"}, {"time", 90}});
    j["size"] = {{"1", {{"row", 8}, {"col", 5}}}, {"2", {{"row", 10}, {"col", 6}}}};
    return j.dump();
  }
  void WriteStandard(int levels) {
    Write("Config/Index/ConfigIndex",
          R"({"Common":"Config/Common","LevelConfig":"Config/LevelConfig","Gallery":"Config/Gallery",
              "Extra":"Config/Extra"})");
    Write("Config/Common",
          R"({"defaultGallery":[1,2],"minGalleryCount":2,"adGold":50,"luckyRewardsGameNum":3,
              "rewardsProbability":[{"gold":10,"probability":5},{"gold":100,"probability":1}]})");
    Write("Config/LevelConfig", Levels(levels));
    Write("Config/Gallery",
          R"({"gallery":[{"id":1,"imgName":"fruit","name":"Fruit","unlockType":"ad","typeCount":20},
                         {"id":2,"imgName":"sea","typeCount":18,"unknownMember":true},
                         {"id":3,"imgName":"toys","unlockType":"pay","gold":300,"typeCount":"many"}]})");
    Write("Config/Extra", R"({"anything":[1,2,3]})");
  }

  qmtest::TempDir dir_;
  std::string oldRoot_;
};

TEST_F(ConfigFixture, LoadsEveryIndexedFileAndMapsRecords) {
  WriteStandard(20);
  eng::LogCapture log;
  Config config;
  EXPECT_TRUE(config.Init().empty());
  EXPECT_EQ(config.GetConfig("Extra")->dump(), R"({"anything":[1,2,3]})");
  ASSERT_NE(config.commonNode(), nullptr);
  EXPECT_EQ(JsonExtention::GetInt(config.commonNode(), "adGold", true, 0), 50);

  auto gallery = config.GetGalleryData();
  ASSERT_EQ(gallery.size(), 3u);
  EXPECT_EQ(gallery[0].name, "Fruit");
  EXPECT_EQ(gallery[0].unlockType, "ad");
  EXPECT_EQ(gallery[1].name, "") << "absent members keep their defaults";
  EXPECT_EQ(gallery[1].gold, 0);
  EXPECT_EQ(gallery[2].gold, 300);
  EXPECT_EQ(gallery[2].typeCount, 0) << "a member of the wrong kind keeps the default";
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "The jsondata is not int:typeCount"));

  auto rewards = config.GetLuckyRewards();
  ASSERT_EQ(rewards.size(), 2u);
  EXPECT_EQ(rewards[1].gold, 100);
  EXPECT_EQ(rewards[1].probability, 1);

  EXPECT_EQ(config.GetLevelSizeConfig().size(), 2u);
  EXPECT_EQ(config.GetLevelSizeConfigById("2").col, 6);
}

TEST_F(ConfigFixture, ThemesByIdsFollowTheGalleryOrder) {
  WriteStandard(20);
  eng::LogCapture log;
  Config config;
  config.Init();
  auto themes = config.GetGalleryDataByIds({3, 1, 99});
  ASSERT_EQ(themes.size(), 2u);
  EXPECT_EQ(themes[0].id, 1);
  EXPECT_EQ(themes[1].id, 3);
}

TEST_F(ConfigFixture, MissingSizeAndConfigGiveDefaultsWithOneWarning) {
  WriteStandard(20);
  Config config;
  config.Init();
  eng::LogCapture log;
  LevelSize s = config.GetLevelSizeConfigById("7");
  EXPECT_EQ(s.row, 8);
  EXPECT_EQ(s.col, 5);
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].text, "can not find current size:7");
  log.Clear();
  EXPECT_EQ(config.GetConfig("Nope")->dump(), "{}");
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "can not find config:Nope"));
}

TEST_F(ConfigFixture, AFileThatDoesNotParseIsAnEmptyConfiguration) {
  WriteStandard(20);
  Write("Config/Gallery", R"({"gallery":[ {"id":1,)");
  eng::LogCapture log;
  Config config;
  auto errors = config.Init();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "config file does not parse:Gallery"));
  EXPECT_EQ(config.GetConfig("Gallery")->dump(), "{}");
  EXPECT_TRUE(config.GetGalleryData().empty());
  EXPECT_EQ(config.GetLevelConfig().size(), 20u) << "the other files still load";
}

TEST_F(ConfigFixture, MissingIndexOrFileIsLoggedNotFatal) {
  eng::LogCapture log;
  Config config;
  EXPECT_EQ(config.Init().size(), 1u);
  EXPECT_EQ(config.commonNode(), nullptr);
  EXPECT_TRUE(config.GetGalleryData().empty());
  EXPECT_EQ(config.GetLevelConfigByLevel(1).time, 0);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "can not find level config"));

  Write("Config/Index/ConfigIndex", R"({"Common":"Config/Missing","Evil":"../../etc/passwd"})");
  EXPECT_EQ(config.Init().size(), 2u);
  EXPECT_EQ(config.commonNode()->dump(), "{}");
}

// Which entry serves a level, for tables of several lengths.
TEST_F(ConfigFixture, LevelTableLookupAndReplay) {
  struct Case {
    int entries;
    int level;
    int entryLevel;  // the "level" member of the entry returned, i.e. its index + 1
  };
  const Case cases[] = {
      {600, 1, 1},
      {600, 502, 502},
      {600, 503, 16},
      {600, 600, 113},
      {600, 601, 16},
      {503, 503, 16},
      {503, 504, 16},
      {502, 502, 502},
      // Tables too short for the level replay from entry 15 (the whole table when shorter).
      {502, 503, 16},
      {502, 504, 17},
      {100, 100, 100},
      {100, 101, 16},
      {100, 186, 16},
      {10, 10, 10},
      {10, 11, 1},
      {10, 503, 3},
      {600, 0, 1},
      {600, -4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("entries " + std::to_string(c.entries) + " level " + std::to_string(c.level));
    WriteStandard(c.entries);
    Config config;
    config.Init();
    eng::LogCapture log;
    EXPECT_EQ(config.GetLevelConfigByLevel(c.level).level, c.entryLevel);
    bool outside = c.level < 1 || (c.level <= 502 ? c.level > c.entries : c.entries <= 502);
    EXPECT_EQ(log.Count("level config table too short"), outside ? 1 : 0);
    config.GetLevelConfigByLevel(c.level);
    EXPECT_LE(log.Count("level config table too short"), 1) << "warned once";
  }
}

TEST(ConfigInstance, ResetGivesAFreshConfiguration) {
  Config& a = Config::Instance();
  a.displayWaitingPanelDelay = 3;
  EXPECT_EQ(&Config::Instance(), &a);
  Config::Reset();
  EXPECT_EQ(Config::Instance().displayWaitingPanelDelay, 0.0f);
}

}  // namespace
}  // namespace qm
