// The real binary's designer check and the game's start-up scene.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/prefs.h"
#include "run_app.h"
#include "support/test_env.h"

namespace {

using qmtest::RunApp;

TEST(CheckConfigFlag, ShippedDataPassesAndABrokenCopyNamesEachFault) {
  qmtest::Outcome ok = RunApp("--check-config --assets " + qmtest::AssetsDir().string());
  EXPECT_EQ(ok.code, 0) << ok.output;
  EXPECT_NE(ok.output.find("no faults"), std::string::npos) << ok.output;

  qmtest::TempDir dir;
  std::filesystem::path copy = dir.Path() / "assets";
  std::filesystem::create_directories(copy);
  std::filesystem::copy(qmtest::AssetsDir() / "Config", copy / "Config",
                        std::filesystem::copy_options::recursive);
  std::filesystem::copy(qmtest::AssetsDir() / "Images", copy / "Images",
                        std::filesystem::copy_options::recursive);
  qmtest::WriteFile(copy / "Config/Common.json",
                    R"({"defaultGallery":[1,99],"minGalleryCount":2,"adGold":50,"luckyRewardsGameNum":3,)"
                    R"("rewardsProbability":[{"gold":5,"probability":0}]})");
  std::filesystem::remove(copy / "Images/Themes/ocean/img_ocean_7.png");
  qmtest::Outcome bad = RunApp("--check-config --assets " + copy.string());
  EXPECT_EQ(bad.code, 1) << bad.output;
  for (const char* fault : {"img_ocean_7", "default theme 99 does not exist", "weights sum to 0"})
    EXPECT_NE(bad.output.find(fault), std::string::npos) << fault << "\n" << bad.output;
}

TEST(GameScene, FirstRunCreatesAndStoresThePlayerRecord) {
  qmtest::TempDir dir;
  std::string args =
      "--headless --scene Game --data-dir " + dir.File("data") + " --assets " + qmtest::AssetsDir().string();
  qmtest::Outcome run = RunApp(args);
  ASSERT_EQ(run.code, 0) << run.output;
  eng::PrefStore store;
  store.Open(dir.File("data/prefs.json"));
  std::string record = store.GetString("USER_SAVE");
  EXPECT_EQ(record.rfind(R"({"name":")", 0), 0u) << record;
  EXPECT_NE(record.find(R"("galleryIds":[1,2,3],"currentGalleryIds":[1,2]})"), std::string::npos) << record;

  // A second run keeps the same record.
  ASSERT_EQ(RunApp(args).code, 0);
  eng::PrefStore again;
  again.Open(dir.File("data/prefs.json"));
  EXPECT_EQ(again.GetString("USER_SAVE"), record);

  EXPECT_EQ(RunApp(args + " --scene Nowhere").code, 3);
}

}  // namespace
