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
  // A theme the Spanish table does not name.
  std::string es = qmtest::ReadFile((copy / "Config/Localization/es.json").string());
  es.replace(es.find("\"garden\""), 8, "\"jardin\"");
  qmtest::WriteFile(copy / "Config/Localization/es.json", es);
  qmtest::Outcome bad = RunApp("--check-config --assets " + copy.string());
  EXPECT_EQ(bad.code, 1) << bad.output;
  EXPECT_NE(bad.output.find("configuration under " + copy.string() + ": faults found"), std::string::npos)
      << bad.output;
  for (const char* fault : {"img_ocean_7", "default theme 99 does not exist", "weights sum to 0",
                            "Config/Localization/es: no name for the theme garden"})
    EXPECT_NE(bad.output.find(fault), std::string::npos) << fault << "\n" << bad.output;

  // The shipped assets with the menu and win templates cut short by an interrupted copy (a blank
  // menu, a win that pays nothing) and a font gone.
  std::filesystem::path full = dir.Path() / "full";
  std::filesystem::copy(qmtest::AssetsDir(), full, std::filesystem::copy_options::recursive);
  for (const char* file : {"Prefabs/Menu/MainUI.json", "Prefabs/Popup/WinUI.json"}) {
    std::string text = qmtest::ReadFile(full / file);
    qmtest::WriteFile(full / file, text.substr(0, text.size() / 2));
  }
  std::filesystem::remove(full / "Fonts/QuillmarSans-Bold.ttf");
  qmtest::Outcome cut = RunApp("--check-config --assets " + full.string());
  EXPECT_EQ(cut.code, 1) << cut.output;
  for (const char* fault : {"template MainUI: file \"Prefabs/Menu/MainUI\" does not parse as JSON",
                            "template WinUI: file \"Prefabs/Popup/WinUI\" does not parse as JSON",
                            "Fonts/QuillmarSans-Bold (missing)"})
    EXPECT_NE(cut.output.find(fault), std::string::npos) << fault << "\n" << cut.output;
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

// A resource folder that is not there, or holds no configuration, stops the start with its
// name instead of showing a black screen.
TEST(StartupErrors, MissingOrEmptyResourceFolderStopsWithItsName) {
  qmtest::TempDir dir;
  std::filesystem::create_directories(dir.Path() / "empty/Images");
  const std::string missing = dir.File("nowhere"), empty = (dir.Path() / "empty").string();
  struct Case {
    std::string args, folder, why;
  } cases[] = {
      {"--headless --assets " + missing, missing, "does not exist"},
      {"--check-config --assets " + missing, missing, "does not exist"},
      {"--headless --scene Game --assets " + empty, empty, "holds no Config/"},
      {"--check-config --assets " + empty, empty, "holds no Config/"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.args);
    qmtest::Outcome run = RunApp(c.args + " --data-dir " + dir.File("data"));
    EXPECT_EQ(run.code, 3) << run.output;
    EXPECT_NE(run.output.find("resource folder " + c.folder + " " + c.why), std::string::npos) << run.output;
  }
}

// A data folder that cannot be made: said once, clearly, with the folder; the run plays on in
// memory, and a headless or script run ends non-zero because its saves failed.
TEST(StartupErrors, UnsavableProgressIsSaidOnceAndFailsTheRun) {
  qmtest::TempDir dir;
  qmtest::WriteFile(dir.Path() / "file", "x");
  const std::string data = dir.File("file") + "/data";  // its parent is a file
  qmtest::WriteFile(dir.Path() / "ok.txt", "frames 3\n");
  const std::string common =
      " --headless --scene Game --data-dir " + data + " --assets " + qmtest::AssetsDir().string();
  for (const std::string& extra : {std::string(), " --script " + dir.File("ok.txt")}) {
    SCOPED_TRACE(extra);
    qmtest::Outcome run = RunApp(common + extra);
    EXPECT_EQ(run.code, 4) << run.output;
    const std::string said = "progress cannot be saved in " + data;
    size_t at = run.output.find(said);
    EXPECT_NE(at, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(said, at + 1), std::string::npos) << "said more than once\n" << run.output;
    EXPECT_EQ(run.output.find("[warning]"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("start-up done"), std::string::npos) << run.output;  // played on
  }
}

// A preference file out of reach (here a folder stands in its place, which stops root too) is
// not damaged data: the game says so, plays on in memory, and leaves it as it was.
TEST(StartupErrors, APreferenceFileThatCannotBeOpenedIsLeftAsItIs) {
  qmtest::TempDir dir;
  qmtest::WriteFile(dir.Path() / "data/prefs.json/inside", "kept");
  qmtest::Outcome run = RunApp("--headless --scene Game --data-dir " + dir.File("data") + " --assets " +
                               qmtest::AssetsDir().string());
  EXPECT_EQ(run.code, 4) << run.output;
  EXPECT_NE(run.output.find("cannot be opened (Is a directory)"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("start-up done"), std::string::npos) << run.output;  // played on
  EXPECT_NE(run.output.find("progress was not kept"), std::string::npos) << run.output;
  EXPECT_EQ(qmtest::ReadFile(dir.Path() / "data/prefs.json/inside"), "kept");
  size_t entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path() / "data")) ++entries;
  EXPECT_EQ(entries, 1u);  // nothing kept aside, no temporary file
}

TEST(HelpFlag, SaysWhatTheSeedDoesNotFix) {
  qmtest::Outcome help = RunApp("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.output.find("same seed and taps deal the"), std::string::npos) << help.output;
  EXPECT_NE(help.output.find("stays random"), std::string::npos) << help.output;
}

}  // namespace
