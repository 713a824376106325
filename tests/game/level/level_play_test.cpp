// A level in progress without views: taps, stars, slides, clocks and the bomb, props for gold,
// the outcome, and the in-progress record written and read back at every moment it changes.
#include "game/level/level_play.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/gallery_model.h"
#include "data/save_model.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "game/config.h"
#include "support/test_env.h"

namespace {

using qm::LevelPlay;
using qm::Point;
using qm::SaveModel;

class LevelPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousRoot_ = eng::Resources::Root();
    eng::WallClock::SetSource([] { return eng::WallClock::kUnixEpochTicks; });
    eng::PrefStore::ResetShared();
    SaveModel::Reset();
    SaveModel::goldNotEnoughUI = [this] { ++shortage_; };
    Write("Config/Index/ConfigIndex.json",
          R"({"Common":"Config/Common","Gallery":"Config/Gallery","LevelConfig":"Config/LevelConfig"})");
    WriteCommon(R"({"defaultGallery":[1,2],"minGalleryCount":2})");
    Write("Config/Gallery.json", R"({"gallery":[
      {"id":1,"imgName":"fruit","typeCount":8},{"id":2,"imgName":"animal","typeCount":20},
      {"id":3,"imgName":"shape","typeCount":4}]})");
    // Levels: 1 plain, 2 bomb, 3 cycling slides, 4 slides down, 5 slides left.
    Write("Config/LevelConfig.json", R"({"size":{"1":{"row":4,"col":4},"2":{"row":8,"col":5}},"level":[
      {"level":1,"size":"1","time":90,"haveBomb":false,"moveType":0},
      {"level":2,"size":"1","time":90,"haveBomb":true,"moveType":0},
      {"level":3,"size":"1","time":60,"haveBomb":false,"moveType":5},
      {"level":4,"size":"1","time":60,"haveBomb":false,"moveType":1},
      {"level":5,"size":"1","time":60,"haveBomb":false,"moveType":2},
      {"level":6,"size":"2","time":100,"haveBomb":true,"moveType":5}]})");
    Reload();
  }
  void TearDown() override {
    SaveModel::Reset();
    eng::PrefStore::ResetShared();
    qm::Config::Reset();
    qm::GalleryModel::Reset();
    eng::Resources::SetRoot(previousRoot_);
    eng::WallClock::SetSource(nullptr);
  }
  void Write(const std::string& path, const std::string& text) {
    qmtest::WriteFile(assets_.Path() / path, text);
  }
  void WriteCommon(const std::string& text) { Write("Config/Common.json", text); }
  void Reload() {
    eng::Resources::SetRoot(assets_.Path().string());
    qm::Config::Reset();
    qm::Config::Instance().Init();
    qm::GalleryModel::Reset();
    SaveModel::Reset();
    SaveModel::goldNotEnoughUI = [this] { ++shortage_; };
    SaveModel::GetPlayer();
  }
  static qm::Save& Player() { return SaveModel::GetPlayer(); }
  static qm::CurrentLevel& Rec() { return Player().currentLevel; }

  // Puts a board of the 4 x 4 size into the record for the player's level: a letter is a tile
  // (A = type 1), a lower-case letter the bomb, '.' an empty cell.
  static void SaveBoard(const std::vector<std::string>& rows, int32_t theme = 1) {
    qm::CurrentLevel& c = Rec();
    c.level = Player().level;
    c.galleryId = theme;
    const int C = static_cast<int>(rows[0].size()) + 2;
    c.itemTypeList.assign(static_cast<size_t>((static_cast<int>(rows.size()) + 2) * C), -1);
    for (size_t i = 0; i < rows.size(); ++i) {
      for (size_t j = 0; j < rows[i].size(); ++j) {
        char ch = rows[i][j];
        size_t k = (i + 1) * static_cast<size_t>(C) + j + 1;
        if (ch >= 'A' && ch <= 'Z') c.itemTypeList[k] = ch - 'A' + 1;
        if (ch >= 'a' && ch <= 'z') {
          c.itemTypeList[k] = ch - 'a' + 1;
          c.bobmPos = static_cast<int32_t>(k);
        }
      }
    }
    SaveModel::ForceStorageSave();
  }
  // A level set up the way the level screen does it.
  std::unique_ptr<LevelPlay> Open(int level) {
    Player().level = level;
    LevelPlay::initCurrentLevel();
    auto play = std::make_unique<LevelPlay>(rng_);
    play->onGameOver = [this] { ++gameOvers_; };
    play->Setup();
    return play;
  }
  std::unique_ptr<LevelPlay> OpenWith(int level, const std::vector<std::string>& rows) {
    Player().level = level;
    SaveBoard(rows);
    return Open(level);
  }
  static void Frames(LevelPlay& p, double seconds, bool bombRuns = true) {
    for (int n = static_cast<int>(seconds * 60 + 0.5); n > 0; --n) p.Update(1.0 / 60, bombRuns);
  }
  static LevelPlay::Click Tap(LevelPlay& p, Point a, Point b) {
    p.ClickItem(a);
    return p.ClickItem(b);
  }
  static void AllStarsArrive(LevelPlay& p) {
    while (p.addStarCount() < p.needAddStarCount()) p.OnStarArrived();
  }
  // The record as a new process would read it.
  static qm::CurrentLevel Stored() {
    return qm::FromJson(eng::PrefStore::Shared().GetString("USER_SAVE")).save.currentLevel;
  }

  qmtest::TempDir assets_;
  eng::LogCapture log_;
  eng::Random rng_{11};
  int shortage_ = 0;
  int gameOvers_ = 0;

 private:
  std::string previousRoot_;
};

TEST_F(LevelPlayTest, AFreshLevelIsDealtSavedAndWaitsForTheFirstMatchToStartTheClock) {
  auto p = Open(1);
  EXPECT_FALSE(p->resumed());
  qm::CurrentLevel s = Stored();
  EXPECT_EQ(s.level, 1);
  EXPECT_EQ(s.itemTypeList.size(), 36u);
  EXPECT_EQ(s.itemTypeList, p->board().Snapshot());
  EXPECT_TRUE(s.galleryId == 1 || s.galleryId == 2);
  EXPECT_EQ(p->galleryId(), s.galleryId);
  EXPECT_EQ(p->levelClock().Text("{0}:{1}"), "01:30");
  EXPECT_FALSE(p->board().canLinkList().empty());
  Frames(*p, 5);
  EXPECT_EQ(p->levelClock().Text("{0}:{1}"), "01:30");
  EXPECT_FALSE(p->IsTiming());

  auto [a, b] = p->board().canLinkList().front();
  ASSERT_EQ(Tap(*p, a, b).kind, LevelPlay::Click::Matched);
  EXPECT_TRUE(p->IsTiming());
  Frames(*p, 1.0 / 60);
  // A fresh record holds -1, so the first running frame saves (the time before that frame).
  EXPECT_EQ(Stored().levelRemainTime, 90);
  Frames(*p, 1);
  EXPECT_EQ(Stored().levelRemainTime, 90);  // less than 2 s moved: no write
  Frames(*p, 1.1);
  EXPECT_EQ(Stored().levelRemainTime, 88);
  EXPECT_EQ(Stored().itemTypeList, p->board().Snapshot());
}

TEST_F(LevelPlayTest, TapsSelectMoveTheSelectionOrMatch) {
  struct Case {
    const char* what;
    std::vector<Point> taps;
    LevelPlay::Click::Kind last;
    std::vector<Point> selection;
  };
  const Case cases[] = {
      {"the same tile twice stays selected", {{1, 1}, {1, 1}}, LevelPlay::Click::Kept, {{1, 1}}},
      {"different pictures: the second is selected", {{1, 1}, {2, 1}}, LevelPlay::Click::Selected, {{2, 1}}},
      {"equal but walled in: the second is selected", {{2, 2}, {3, 3}}, LevelPlay::Click::Selected, {{3, 3}}},
      {"an empty cell is ignored", {{1, 1}, {0, 0}}, LevelPlay::Click::Ignored, {{1, 1}}},
      {"neighbours match", {{1, 1}, {1, 2}}, LevelPlay::Click::Matched, {}},
  };
  for (const Case& c : cases) {
    auto p = OpenWith(1, {"AADB", "EGHF", "FHGE", "BDCC"});
    LevelPlay::Click last;
    for (Point t : c.taps) last = p->ClickItem(t);
    EXPECT_EQ(last.kind, c.last) << c.what;
    EXPECT_EQ(p->clickList(), c.selection) << c.what;
  }
}

TEST_F(LevelPlayTest, EachPathCellIsOneStarAndTheScoreIsSavedAsEachArrives) {
  // A neighbour pair gives 2 stars; the two Es join by one turn through a 6-cell path.
  auto p = OpenWith(1, {"EAAB", ".DCB", "...E", "DCFF"});
  LevelPlay::Click m = Tap(*p, {1, 2}, {1, 3});
  ASSERT_EQ(m.kind, LevelPlay::Click::Matched);
  EXPECT_EQ(m.match.path.size(), 2u);
  AllStarsArrive(*p);
  EXPECT_EQ(p->score(), 2);
  EXPECT_EQ(Stored().star, 2);
  m = Tap(*p, {1, 1}, {3, 4});
  ASSERT_EQ(m.kind, LevelPlay::Click::Matched);
  EXPECT_EQ(m.match.path.size(), 6u);
  p->OnStarArrived();
  EXPECT_EQ(Stored().star, 3);  // written star by star
  AllStarsArrive(*p);
  EXPECT_EQ(p->score(), 8);
  EXPECT_EQ(Stored().star, 8);
}

TEST_F(LevelPlayTest, TheLastPairEmptiesTheRecordAtOnceAndTheWinWaitsForTheLastStar) {
  auto p = OpenWith(1, {"AA..", "....", "....", "...."});
  ASSERT_EQ(Tap(*p, {1, 1}, {1, 2}).match.finished, true);
  EXPECT_TRUE(p->win());
  EXPECT_TRUE(Stored().itemTypeList.empty());
  EXPECT_EQ(Player().level, 2);
  EXPECT_FALSE(p->OnStarArrived());
  EXPECT_TRUE(p->OnStarArrived());  // the second and last star opens the win screen
  EXPECT_FALSE(p->OnStarArrived());
  EXPECT_EQ(p->ClickItem({1, 3}).kind, LevelPlay::Click::Ignored);
}

TEST_F(LevelPlayTest, AMatchedTileCannotBeSelectedWhileItsViewIsStillLeaving) {
  auto p = OpenWith(4, {"A...", "A...", "BB..", "CC.."});
  ASSERT_EQ(Tap(*p, {1, 1}, {2, 1}).kind, LevelPlay::Click::Matched);
  // The slide is final at once: the cells where the As stood are empty.
  EXPECT_EQ(p->ClickItem({1, 1}).kind, LevelPlay::Click::Ignored);
  EXPECT_EQ(p->ClickItem({2, 1}).kind, LevelPlay::Click::Ignored);
  EXPECT_TRUE(p->clickList().empty());
  EXPECT_EQ(p->ClickItem({3, 1}).kind, LevelPlay::Click::Selected);
}

TEST_F(LevelPlayTest, TheCycleSlidesDownLeftUpRightAndRoundAgain) {
  auto p = OpenWith(3, {"AABB", "CCDD", "EEFF", "GGHH"});
  std::vector<int32_t> modes;
  for (int k = 0; k < 5; ++k) {
    auto [a, b] = p->board().canLinkList().front();
    LevelPlay::Click c = Tap(*p, a, b);
    ASSERT_EQ(c.kind, LevelPlay::Click::Matched);
    modes.push_back(c.match.moveType);
    EXPECT_TRUE(p->board().TilesPaired());
  }
  EXPECT_EQ(modes,
            (std::vector<int32_t>{qm::MOVE_DOWN, qm::MOVE_LEFT, qm::MOVE_UP, qm::MOVE_RIGHT, qm::MOVE_DOWN}));
  // A resumed level starts the cycle from down again.
  auto again = Open(3);
  auto [a, b] = again->board().canLinkList().front();
  EXPECT_EQ(Tap(*again, a, b).match.moveType, qm::MOVE_DOWN);
}

TEST_F(LevelPlayTest, AResumedSlidingLevelKeepsItsEmptyCellsFrozen) {
  // Level 5 slides left. The empty cell at (1, 2) came back from the record: it is never filled,
  // and the tiles to its right jump over it.
  auto p = OpenWith(5, {"A.BC", "ADDE", "BCFF", "EGG."});
  ASSERT_TRUE(p->resumed());
  LevelPlay::Click c = Tap(*p, {1, 1}, {2, 1});
  ASSERT_EQ(c.kind, LevelPlay::Click::Matched);
  EXPECT_EQ(c.match.moveType, qm::MOVE_LEFT);
  auto type = [&](Point q) { return p->board().at(q).hasItem ? p->board().at(q).itemType : -1; };
  EXPECT_EQ(type({1, 1}), 2);  // B jumped the frozen cell
  EXPECT_EQ(p->board().at({1, 2}).itemType, -1);
  EXPECT_FALSE(p->board().at({1, 2}).hasItem);
  EXPECT_EQ(type({1, 3}), 3);
  EXPECT_EQ(type({1, 4}), -1);
  EXPECT_EQ(type({2, 1}), 4);
  EXPECT_EQ(type({2, 3}), 5);
  EXPECT_EQ(c.match.moves.size(), 5u);  // B, C, and row 2's D, D, E
  EXPECT_EQ(Stored().itemTypeList, p->board().Snapshot());
}

TEST_F(LevelPlayTest, ALevelLeftAndOpenedAgainComesBackWithBoardScoreClockAndBomb) {
  auto p = OpenWith(2, {"AAbB", "DDCC", "EEFF", "GGHH"});
  ASSERT_TRUE(p->resumed());
  EXPECT_EQ(p->bombSeconds(), LevelPlay::TOTAL_TIME);  // bobmTime 0: full fuse
  Tap(*p, {1, 1}, {1, 2});
  AllStarsArrive(*p);
  Frames(*p, 10.5);
  const std::vector<int32_t> board = p->board().Snapshot();
  p.reset();  // home: the record stays

  auto back = Open(2);
  EXPECT_TRUE(back->resumed());
  EXPECT_EQ(back->board().Snapshot(), board);
  EXPECT_EQ(back->score(), 2);
  EXPECT_EQ(back->levelClock().WholeSeconds(), Rec().levelRemainTime);
  EXPECT_NEAR(back->levelClock().WholeSeconds(), 80, 2);
  EXPECT_EQ(back->bombSeconds(), static_cast<float>(Rec().bobmTime));
  EXPECT_NEAR(back->bombSeconds(), 30, 1.5);
  EXPECT_EQ(back->board().BombPos(), Point(1, 3));

  // The stored times of an untouched record: -1 or 0 mean the configured time and a full fuse.
  struct Case {
    int32_t remain, bomb;
    int clock;
    float fuse;
  };
  for (Case c : {Case{57, 23, 57, 23}, Case{-1, 0, 90, 40}, Case{0, -3, 90, 40}}) {
    SaveBoard({"AAbB", "DDCC", "EEFF", "GGHH"});
    Rec().levelRemainTime = c.remain;
    Rec().bobmTime = c.bomb;
    auto q = Open(2);
    EXPECT_EQ(q->levelClock().WholeSeconds(), c.clock);
    EXPECT_EQ(q->bombSeconds(), c.fuse);
  }
}

TEST_F(LevelPlayTest, ASavedBoardThatNoLongerFitsOrPairsIsDealtAfresh) {
  for (std::vector<std::string> rows :
       {std::vector<std::string>{"AAB", "BCC"}, std::vector<std::string>{"AABC", "DDCB", "EEFF", "GGHA"}}) {
    auto p = OpenWith(1, rows);
    EXPECT_FALSE(p->resumed());
    EXPECT_EQ(p->board().TileCount(), 16);
    EXPECT_TRUE(p->board().TilesPaired());
    EXPECT_EQ(Stored().itemTypeList, p->board().Snapshot());
  }
  // A theme no longer owned is replaced, and the types fold into the new theme's range.
  SaveBoard({"AABC", "DDCB", "EEFF", "GGHH"}, 3);
  auto p = Open(1);
  EXPECT_TRUE(p->galleryId() == 1 || p->galleryId() == 2);
  EXPECT_EQ(Stored().galleryId, p->galleryId());
}

TEST_F(LevelPlayTest, TheBombAtZeroEndsTheLevelOnceAndMatchingItInTimeDefusesIt) {
  {
    auto p = OpenWith(2, {"AAbB", "DDCC", "EEFF", "GGHH"});
    int exploded = 0;
    p->onBombExploded = [&] { ++exploded; };
    Frames(*p, 5, false);  // hidden under the guide: the fuse stands still
    EXPECT_EQ(p->bombSeconds(), 40);
    Frames(*p, 10);
    EXPECT_EQ(Stored().bobmTime, 30);  // written whenever it moved by more than a second
    EXPECT_FALSE(p->bombDigitsShown());
    Frames(*p, 21);
    EXPECT_TRUE(p->bombDigitsShown());
    EXPECT_EQ(gameOvers_, 0);
    Frames(*p, 10);
    EXPECT_EQ(exploded, 1);
    EXPECT_EQ(gameOvers_, 1);  // the level clock never started, the bomb alone ends it
    EXPECT_EQ(p->state(), LevelPlay::State::Over);
    EXPECT_TRUE(Stored().itemTypeList.empty());
    EXPECT_EQ(Stored().level, 0);
  }
  {
    gameOvers_ = 0;
    auto p = OpenWith(2, {"AAbB", "DDCC", "EEFF", "GGHH"});
    Frames(*p, 35);
    ASSERT_EQ(Tap(*p, {1, 3}, {1, 4}).kind, LevelPlay::Click::Matched);  // the bomb and its partner
    EXPECT_FALSE(p->board().HasLiveBomb());
    Frames(*p, 20);
    EXPECT_EQ(gameOvers_, 0);
    EXPECT_EQ(Stored().bobmPos, -1);
  }
}

TEST_F(LevelPlayTest, ABombGoingOffWhileTheReviveScreenIsOpenDoesNotEndTheLevelTwice) {
  Player().level = 2;
  SaveBoard({"AAbB", "DDCC", "EEFF", "GGHH"});
  Rec().levelRemainTime = 3;
  auto p = Open(2);
  Tap(*p, {1, 1}, {1, 2});  // starts the 3 s clock
  Frames(*p, 4);
  ASSERT_EQ(gameOvers_, 1);
  Player().gold = 777;
  SaveModel::ForceStorageSave();
  const std::string before = eng::PrefStore::Shared().GetString("USER_SAVE");
  Frames(*p, 40);  // the revive screen waits; the bomb runs out meanwhile
  EXPECT_EQ(gameOvers_, 1);
  EXPECT_EQ(eng::PrefStore::Shared().GetString("USER_SAVE"), before);  // nothing written again
  // The revive still works, without the bomb.
  ASSERT_TRUE(p->Revive());
  EXPECT_FALSE(p->board().HasLiveBomb());
  EXPECT_EQ(p->levelClock().WholeSeconds(), 120);
}

TEST_F(LevelPlayTest, ReviveGivesTwoMinutesAndWritesTheLevelBack) {
  Player().level = 1;
  SaveBoard({"AABC", "DDCB", "EEFF", "GGHH"});
  Rec().levelRemainTime = 2;
  auto p = Open(1);
  Tap(*p, {1, 1}, {1, 2});
  AllStarsArrive(*p);
  Frames(*p, 3);
  ASSERT_EQ(p->state(), LevelPlay::State::Over);
  EXPECT_FALSE(p->IsTiming());
  EXPECT_EQ(p->ClickItem({3, 1}).kind, LevelPlay::Click::Ignored);  // the revive screen is up
  ASSERT_TRUE(p->Revive());
  EXPECT_FALSE(p->Revive());
  EXPECT_TRUE(p->IsTiming());
  qm::CurrentLevel s = Stored();
  EXPECT_EQ(s.levelRemainTime, 120);
  EXPECT_EQ(s.level, 1);
  EXPECT_EQ(s.star, 2);
  EXPECT_EQ(s.galleryId, p->galleryId());
  EXPECT_EQ(s.itemTypeList, p->board().Snapshot());
  // Then pause: the clock stops.
  p->StartTiming(false);
  Frames(*p, 5);
  EXPECT_EQ(p->levelClock().WholeSeconds(), 120);
}

TEST_F(LevelPlayTest, RestartDealsTheLevelAfreshWithNoScoreAndTheFullTime) {
  auto p = OpenWith(1, {"AABC", "DDCB", "EEFF", "GGHH"});
  Tap(*p, {1, 1}, {1, 2});
  AllStarsArrive(*p);
  Frames(*p, 6);
  LevelPlay::Restart();
  EXPECT_EQ(Stored().level, -1);
  auto q = Open(1);
  EXPECT_FALSE(q->resumed());
  EXPECT_EQ(q->score(), 0);
  EXPECT_EQ(q->levelClock().WholeSeconds(), 90);
  EXPECT_EQ(q->board().TileCount(), 16);
}

TEST_F(LevelPlayTest, PropsCostGoldOnlyWhenTheyCanActAndTheGoldCoversThem) {
  struct Case {
    const char* what;
    int gold;
    int prop;  // 0 hint, 1 shuffle, 2 theme
    LevelPlay::Prop result;
    int goldAfter;
    int shortage;
  };
  const Case cases[] = {
      {"hint", 100, 0, LevelPlay::Prop::Done, 0, 0},
      {"hint with 99", 99, 0, LevelPlay::Prop::NoGold, 99, 1},
      {"shuffle", 300, 1, LevelPlay::Prop::Done, 180, 0},
      {"shuffle with 119", 119, 1, LevelPlay::Prop::NoGold, 119, 1},
      {"theme change", 60, 2, LevelPlay::Prop::Done, 0, 0},
      {"theme change with 59", 59, 2, LevelPlay::Prop::NoGold, 59, 1},
  };
  for (const Case& c : cases) {
    shortage_ = 0;
    Player().gold = c.gold;
    auto p = OpenWith(1, {"AABC", "DDCB", "EEFF", "GGHH"});
    const int32_t theme = p->galleryId();
    LevelPlay::Prop r = c.prop == 0   ? p->OnClickHint(true)
                        : c.prop == 1 ? p->OnClickReset()
                                      : p->OnClickImage();
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_EQ(Player().gold, c.goldAfter) << c.what;
    EXPECT_EQ(qm::FromJson(eng::PrefStore::Shared().GetString("USER_SAVE")).save.gold, c.goldAfter) << c.what;
    EXPECT_EQ(shortage_, c.shortage) << c.what;
    EXPECT_EQ(p->tipPair().has_value(), c.prop == 0 && r == LevelPlay::Prop::Done) << c.what;
    EXPECT_EQ(p->galleryId() != theme, c.prop == 2 && r == LevelPlay::Prop::Done) << c.what;
  }
}

TEST_F(LevelPlayTest, AHintShowsALinkablePairOnceUntilTheNextTap) {
  Player().gold = 1000;
  auto p = OpenWith(1, {"AABC", "DDCB", "EEFF", "GGHH"});
  ASSERT_EQ(p->OnClickHint(true), LevelPlay::Prop::Done);
  auto [a, b] = *p->tipPair();
  EXPECT_FALSE(p->board().Link(a, b).empty());
  EXPECT_EQ(p->OnClickHint(true), LevelPlay::Prop::Nothing);
  EXPECT_EQ(Player().gold, 900);
  p->ClickItem({4, 4});
  EXPECT_FALSE(p->tipPair());
  EXPECT_EQ(p->OnClickHint(false), LevelPlay::Prop::Done);  // the free hint of level 1
  EXPECT_EQ(Player().gold, 900);
}

TEST_F(LevelPlayTest, AShuffleMovesThePicturesKeepsTheEmptyCellsAndLeavesAPairThatLinks) {
  Player().gold = 1000;
  auto p = OpenWith(1, {"AAB.", "DDCB", "E.FF", "GGCE"});
  auto count = [](const std::vector<int32_t>& v) {
    std::map<int32_t, int> n;
    for (int32_t t : v) ++n[t];
    return n;
  };
  const std::vector<int32_t> before = p->board().Snapshot();
  ASSERT_EQ(p->OnClickReset(), LevelPlay::Prop::Done);
  const std::vector<int32_t> after = p->board().Snapshot();
  EXPECT_EQ(count(after), count(before));
  EXPECT_NE(after, before);  // paid for: the pictures did move
  for (size_t k = 0; k < before.size(); ++k) EXPECT_EQ(before[k] == -1, after[k] == -1);
  EXPECT_FALSE(p->board().canLinkList().empty());
  EXPECT_EQ(Stored().itemTypeList, after);
}

TEST_F(LevelPlayTest, AThemeChangeNeedsASecondThemeInUseBeforeItTakesGold) {
  Player().gold = 1000;
  auto p = OpenWith(1, {"AABC", "DDCB", "EEFF", "GGHH"});
  const int32_t first = p->galleryId();
  ASSERT_EQ(p->OnClickImage(), LevelPlay::Prop::Done);
  EXPECT_NE(p->galleryId(), first);
  EXPECT_EQ(Stored().galleryId, p->galleryId());
  EXPECT_TRUE(p->board().TilesPaired());  // equal tiles stay equal in the new theme
  EXPECT_TRUE(log_.Contains(eng::LogLevel::Info, "THEME ID: " + std::to_string(p->galleryId())));
  EXPECT_EQ(Player().gold, 940);

  // With one theme in use, the change would buy the same pictures: nothing happens.
  Player().currentGalleryIds = {p->galleryId()};
  qm::GalleryModel::Rebuild();
  EXPECT_EQ(p->OnClickImage(), LevelPlay::Prop::Nothing);
  EXPECT_EQ(Player().gold, 940);
  EXPECT_EQ(shortage_, 0);
}

}  // namespace
