// Autoplay through the real binary: levels end with a line each and a summary, the same seed
// plays the same game, progress is stored, and a broken level screen fails the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs.h"
#include "run_app.h"
#include "support/test_env.h"

namespace {

using qmtest::RunApp;

std::vector<std::string> LevelLines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string l; std::getline(in, l);)
    if (l.rfind("level ", 0) == 0) lines.push_back(l);
  return lines;
}

TEST(AutoplayFlag, PlaysLevelsThroughTheLevelScreenAndStoresTheProgress) {
  qmtest::TempDir dir;
  const std::string args = "--headless --autoplay 4 --seed 3 --assets " + qmtest::AssetsDir().string();
  qmtest::Outcome first = RunApp(args + " --data-dir " + dir.File("a"));
  ASSERT_EQ(first.code, 0) << first.output;
  std::vector<std::string> lines = LevelLines(first.output);
  ASSERT_EQ(lines.size(), 4u) << first.output;
  EXPECT_NE(lines[0].find("size 6x4"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(" win"), std::string::npos) << lines[0];
  EXPECT_NE(first.output.find("autoplay: 4 levels played, 4 won"), std::string::npos) << first.output;

  eng::PrefStore store;
  store.Open(dir.File("a/prefs.json"));
  const std::string record = store.GetString("USER_SAVE");
  EXPECT_NE(record.find(R"(","level":5,"gold":)"), std::string::npos) << record;  // four levels on

  qmtest::Outcome again = RunApp(args + " --data-dir " + dir.File("b"));
  EXPECT_EQ(LevelLines(again.output), lines);  // the same seed plays the same game
}

// A long run from an empty data folder, as a new player: the tutorial, the first bomb level
// with its guide, and clocks that run out between the two taps of a pair (the revive offer
// then covers the board and is answered first).
// Under the sanitizers a level plays some forty times slower: that build plays past the first
// bomb level only; the optimised build plays all two hundred.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kLongRunLevels = 40;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kLongRunLevels = 40;
#else
constexpr int kLongRunLevels = 200;
#endif
#else
constexpr int kLongRunLevels = 200;
#endif

TEST(AutoplayFlag, TwoHundredLevelsFromAnEmptyFolderThroughTheFirstBombLevel) {
  qmtest::TempDir dir;
  const std::string levels = std::to_string(kLongRunLevels);
  qmtest::Outcome run = RunApp("--headless --autoplay " + levels + " --seed 19 --assets " +
                               qmtest::AssetsDir().string() + " --data-dir " + dir.File("data"));
  ASSERT_EQ(run.code, 0) << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
  std::vector<std::string> lines = LevelLines(run.output);
  ASSERT_EQ(lines.size(), static_cast<size_t>(kLongRunLevels));
  const std::string& firstBomb = lines[30];  // level 31, the table's first bomb
  EXPECT_EQ(firstBomb.rfind("level   31", 0), 0u) << firstBomb;
  EXPECT_NE(firstBomb.find("bomb yes"), std::string::npos) << firstBomb;
  EXPECT_NE(firstBomb.find(" win"), std::string::npos) << firstBomb;
  EXPECT_NE(run.output.find("autoplay: " + levels + " levels played"), std::string::npos);
}

TEST(AutoplayFlag, ALevelScreenWithoutTilesFailsTheRun) {
  qmtest::TempDir dir;
  std::filesystem::copy(qmtest::AssetsDir(), dir.Path() / "assets", std::filesystem::copy_options::recursive);
  std::filesystem::remove(dir.Path() / "assets/Prefabs/Game/GameItem.json");
  qmtest::Outcome run = RunApp("--headless --autoplay 2 --seed 1 --assets " +
                               (dir.Path() / "assets").string() + " --data-dir " + dir.File("data"));
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(run.output.find("autoplay FAILED"), std::string::npos) << run.output;
}

TEST(AutoplayFlag, WrongArgumentsAreRefused) {
  struct Case {
    const char* args;
    int code;  // 2 for a bad flag value, like every other flag; 3 for a run that cannot be made
  };
  for (Case c : {Case{"--headless --autoplay 0", 2}, Case{"--headless --autoplay x", 2},
                 Case{"--autoplay 3", 3}, Case{"--headless --autoplay 2 --revive maybe", 2}})
    EXPECT_EQ(RunApp(c.args).code, c.code) << c.args;
}

}  // namespace
