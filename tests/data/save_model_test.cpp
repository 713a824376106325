// The player record: its exact stored text, loading old and damaged records, and the gold,
// switch and board-snapshot operations.
#include "data/save_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "data/data_fixture.h"
#include "data/local_save.h"
#include "engine/random.h"
#include "support/kill_after.h"

using qm::SaveModel;

namespace {

std::string NewRecordText(const std::string& name) {
  return R"({"name":")" + name +
         R"(","level":1,"gold":300,"soundSwitch":true,"musicSwitch":true,"notifySwitch":true,)"
         R"("removeAD":false,"bobmGuide":false,"guide":false,"currentLevel":{"level":0,"itemTypeList":[],)"
         R"("bobmPos":-1,"bobmTime":0,"star":0,"levelRemainTime":-1,"galleryId":-1},)"
         R"("galleryIds":[1,2,3],"currentGalleryIds":[1,2]})";
}

// The board snapshot takes the bomb's seconds every time: a default of 0 saved a running bomb
// as spent, and it restarted at its full countdown on resume.
template <typename Grid>
concept SnapshotWithoutSeconds = requires(const Grid& g) {
  SaveModel::ResetItemList(g);
};
static_assert(!SnapshotWithoutSeconds<qm::ItemList>);
static_assert(!SnapshotWithoutSeconds<const qm::ItemList*>);

}  // namespace

class SaveModelTest : public qmtest::DataTest {};

TEST_F(SaveModelTest, FirstStartWritesTheNewRecordByteForByte) {
  SaveModel::DeSerialize();
  const std::string name = SaveModel::player->name;
  EXPECT_EQ(name.size(), 32u);
  EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
  EXPECT_EQ(Stored(), NewRecordText(name));
  SaveModel::CreateSave();
  EXPECT_NE(SaveModel::player->name, name);  // a fresh identity every time
}

TEST_F(SaveModelTest, OlderRecordsGainDefaultsAndLoseUnknownKeys) {
  struct Case {
    const char* stored;
    std::vector<int32_t> owned, inUse;
  } cases[] = {
      // No notifySwitch or currentGalleryIds yet, a theme bought before, a key since retired.
      {R"({"name":"old","level":7,"gold":55,"galleryIds":[4],"retired":{"x":1}})", {4, 1, 2, 3}, {1, 2}},
      // Already using enough themes: the choice stays.
      {R"({"name":"old","level":7,"gold":55,"galleryIds":[4,1],"currentGalleryIds":[4,1]})",
       {4, 1, 2, 3},
       {4, 1}},
      // Using one: topped up with defaults it does not have.
      {R"({"name":"old","level":7,"gold":55,"galleryIds":[2],"currentGalleryIds":[2]})", {2, 1, 3}, {2, 1}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.stored);
    SaveModel::Reset();
    eng::PrefStore::Shared().SetString("USER_SAVE", c.stored);
    SaveModel::DeSerialize();
    const qm::Save& p = *SaveModel::player;
    EXPECT_EQ(p.level, 7);
    EXPECT_EQ(p.gold, 55);
    EXPECT_TRUE(p.notifySwitch);
    EXPECT_EQ(p.galleryIds, c.owned);
    EXPECT_EQ(p.currentGalleryIds, c.inUse);
    EXPECT_EQ(Stored().find("retired"), std::string::npos);
    EXPECT_FALSE(log_.Contains(eng::LogLevel::Error, ""));
  }
}

TEST_F(SaveModelTest, AddGoldClampsAndOpensTheGainScreenOnRequest) {
  struct Case {
    int32_t start, add;
    bool show;
    int32_t expected;
  } cases[] = {
      {300, -500, false, 0},
      {0, 0, false, 0},
      {100, 50, true, 150},
      {std::numeric_limits<int32_t>::max() - 1, 10, false, std::numeric_limits<int32_t>::max()},
  };
  std::vector<int32_t> shown;
  for (auto& c : cases) {
    SCOPED_TRACE(c.add);
    SaveModel::GetPlayer().gold = c.start;
    SaveModel::getGoldUI = [&](int32_t v) { shown.push_back(v); };
    SaveModel::AddGold(c.add, c.show);
    EXPECT_EQ(SaveModel::player->gold, c.expected);
    EXPECT_NE(Stored().find("\"gold\":" + std::to_string(c.expected) + ","), std::string::npos);
  }
  EXPECT_EQ(shown, (std::vector<int32_t>{50}));
  SaveModel::getGoldUI = nullptr;
  SaveModel::AddGold(5, true);  // no screen set: logged, not a crash
  EXPECT_TRUE(log_.Contains(eng::LogLevel::Info, "Gold-gain screen"));
}

TEST_F(SaveModelTest, UseGoldNeverLeavesANegativeOrWrappedBalance) {
  struct Case {
    int32_t start, use, expected;
    bool warned;
  } cases[] = {
      {300, 100, 200, false},
      {300, 300, 0, false},
      {50, 100, 0, true},  // a caller that skipped CheckGold
      {0, std::numeric_limits<int32_t>::max(), 0, true},
      {std::numeric_limits<int32_t>::max() - 1, -10, std::numeric_limits<int32_t>::max(), false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " - " + std::to_string(c.use));
    log_.Clear();
    SaveModel::GetPlayer().gold = c.start;
    SaveModel::UseGold(c.use);
    EXPECT_EQ(SaveModel::player->gold, c.expected);
    EXPECT_NE(Stored().find("\"gold\":" + std::to_string(c.expected) + ","), std::string::npos);
    EXPECT_EQ(log_.Contains(eng::LogLevel::Warning, "Spent more gold than the player has"), c.warned);
  }
}

TEST_F(SaveModelTest, CheckGoldOpensTheShortageScreenOnlyWhenAskedAndShort) {
  struct Case {
    int32_t gold;
    bool needTip, expected;
    int tips;
  } cases[] = {{99, false, false, 0}, {99, true, false, 1}, {100, false, true, 0}, {100, true, true, 0}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.gold * 10 + c.needTip);
    int tips = 0;
    SaveModel::goldNotEnoughUI = [&] { ++tips; };
    SaveModel::GetPlayer().gold = c.gold;
    EXPECT_EQ(SaveModel::CheckGold(100, c.needTip), c.expected);
    EXPECT_EQ(tips, c.tips);
  }
  SaveModel::goldNotEnoughUI = nullptr;
  EXPECT_FALSE(SaveModel::CheckGold(1000, true));
  EXPECT_TRUE(log_.Contains(eng::LogLevel::Info, "Gold-shortage screen"));
}

TEST_F(SaveModelTest, BoardSnapshotCoversTheRimAndTracksTheBomb) {
  // A 3 x 4 board is a 5 x 6 grid with its rim.
  qm::ItemList grid(5, std::vector<qm::Item>(6));
  for (int x = 1; x <= 3; ++x)
    for (int y = 1; y <= 4; ++y) grid[x][y] = qm::Item{true, {x, y}, x * 10 + y, false, -1};
  grid[2][3].isBomb = true;
  grid[1][1].hasItem = false;  // matched away
  SaveModel::ResetItemList(grid, 23.7f);
  const qm::CurrentLevel& c = SaveModel::player->currentLevel;
  ASSERT_EQ(c.itemTypeList.size(), 30u);
  for (int i = 0; i < 30; ++i) {
    int x = i / 6, y = i % 6;
    bool rim = x == 0 || x == 4 || y == 0 || y == 5;
    if (rim || (x == 1 && y == 1))
      EXPECT_EQ(c.itemTypeList[i], -1) << i;
    else
      EXPECT_EQ(c.itemTypeList[i], x * 10 + y) << i;
  }
  EXPECT_EQ(c.bobmPos, 2 * 6 + 3);
  EXPECT_EQ(c.bobmTime, 23);
  EXPECT_NE(Stored().find("\"bobmPos\":15,\"bobmTime\":23"), std::string::npos);

  // Once the bomb is gone its index goes too, or a resumed board would make another tile a bomb.
  grid[2][3].hasItem = false;
  SaveModel::ResetItemList(grid, 10);
  EXPECT_EQ(SaveModel::player->currentLevel.bobmPos, -1);
  SaveModel::ResetItemList(nullptr, 0);
  EXPECT_TRUE(SaveModel::player->currentLevel.itemTypeList.empty());
  EXPECT_NE(Stored().find("\"itemTypeList\":[]"), std::string::npos);
}

TEST_F(SaveModelTest, NotifySwitchReachesDiskOnlyWithTheNextSave) {
  UseFileStore();
  SaveModel::DeSerialize();
  SaveModel::NotifySwitch(false);
  EXPECT_FALSE(SaveModel::NotifySwitch());
  // The process ends here: the next start reads the old value.
  EXPECT_NE(OnDisk().GetString("USER_SAVE").find("\"notifySwitch\":true"), std::string::npos);
  SaveModel::SoundSwith(false);
  std::string disk = OnDisk().GetString("USER_SAVE");
  EXPECT_NE(disk.find("\"soundSwitch\":false"), std::string::npos);
  EXPECT_NE(disk.find("\"notifySwitch\":false"), std::string::npos);
}

TEST_F(SaveModelTest, UnreadableRecordIsKeptAsideAndAFreshOneStarts) {
  UseFileStore();
  const std::string bad[] = {"{\"name\":\"cut short", "[1,2,3]", "\"just text\""};
  std::string base = std::string(SaveModel::KEY_BAD_SAVE_PREFIX) + std::to_string(kNow);
  std::string keys[] = {base, base + "_1", base + "_2"};  // same second: none overwritten
  for (size_t i = 0; i < std::size(bad); ++i) {
    SCOPED_TRACE(bad[i]);
    SaveModel::Reset();
    eng::PrefStore::Shared().SetString("USER_SAVE", bad[i]);
    SaveModel::DeSerialize();
    EXPECT_EQ(SaveModel::player->gold, 300);
    EXPECT_EQ(Stored(), NewRecordText(SaveModel::player->name));
    EXPECT_TRUE(log_.Contains(eng::LogLevel::Error, "kept aside as " + keys[i]));
  }
  eng::PrefStore disk = OnDisk();
  for (size_t i = 0; i < std::size(bad); ++i) EXPECT_EQ(disk.GetString(keys[i]), bad[i]);
}

TEST_F(SaveModelTest, WrongTypedFieldsKeepDefaultsOthersSurvive) {
  const std::string text =
      R"({"name":"abc","level":"7","gold":500,"soundSwitch":1,"guide":true,)"
      R"("currentLevel":{"level":3,"star":"x","itemTypeList":[1,"a"],"galleryId":2},"galleryIds":[4,"2",null]})";
  eng::PrefStore::Shared().SetString("USER_SAVE", text);
  SaveModel::DeSerialize();
  const qm::Save& p = *SaveModel::player;
  EXPECT_EQ(p.name, "abc");
  EXPECT_EQ(p.level, 1);
  EXPECT_EQ(p.gold, 500);
  EXPECT_TRUE(p.soundSwitch);
  EXPECT_TRUE(p.guide);
  EXPECT_EQ(p.currentLevel.level, 3);
  EXPECT_EQ(p.currentLevel.star, 0);
  EXPECT_TRUE(p.currentLevel.itemTypeList.empty());  // a board with a hole is dealt afresh
  EXPECT_EQ(p.currentLevel.galleryId, 2);
  EXPECT_EQ(p.galleryIds, (std::vector<int32_t>{4, 1, 2, 3}));
  EXPECT_TRUE(log_.Contains(eng::LogLevel::Warning, "level is not an integer"));
  EXPECT_TRUE(log_.Contains(eng::LogLevel::Warning, "currentLevel.star is not an integer"));
  EXPECT_EQ(
      eng::PrefStore::Shared().GetString(std::string(SaveModel::KEY_BAD_SAVE_PREFIX) + std::to_string(kNow)),
      text);
}

TEST_F(SaveModelTest, LevelSnapshotAndFlagOperationsSave) {
  SaveModel::GetPlayer().currentLevel.star = 9;
  SaveModel::LevelUp();
  SaveModel::ClearCurrentLevel();
  SaveModel::RemoveAD();
  SaveModel::MusicSwith(false);
  EXPECT_EQ(SaveModel::player->level, 2);
  EXPECT_EQ(SaveModel::player->currentLevel.star, 0);
  EXPECT_TRUE(SaveModel::IsGalleryUnlock(3));
  EXPECT_FALSE(SaveModel::IsGalleryUnlock(4));
  EXPECT_NE(Stored().find(R"("level":2,)"), std::string::npos);
  EXPECT_NE(Stored().find(R"("musicSwitch":false,"notifySwitch":true,"removeAD":true)"), std::string::npos);
}

// Damaged texts of every shape: loading never crashes, always ends with a record that writes
// back cleanly, and a text that was not taken as it stood is kept aside byte for byte.
TEST_F(SaveModelTest, MutatedRecordsLoadOrAreKeptAside) {
  SaveModel::GetPlayer().currentLevel.itemTypeList = {-1, 3, 4, -1, 5, 5};
  SaveModel::ForceStorageSave();
  const std::string valid = Stored();
  const char* tokens[] = {"\"", "{", "}", "[", "]", ",", ":", "null", "-1", "1e99", "true", "\"x\"", "\\u00"};
  eng::Random rng(99);
  int keptAside = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string text = valid;
    for (int m = rng.Range(1, 4); m > 0; --m) {
      size_t at = static_cast<size_t>(rng.Range(0, static_cast<int>(text.size())));
      switch (rng.Range(0, 4)) {
        case 0:
          text[at] = static_cast<char>(rng.Range(0, 256));
          break;
        case 1:
          text.erase(at, static_cast<size_t>(rng.Range(1, 8)));
          break;
        case 2:
          text.insert(at, tokens[rng.Range(0, static_cast<int>(std::size(tokens)))]);
          break;
        default:
          text.resize(at);
          break;
      }
    }
    SCOPED_TRACE(text);
    SaveModel::Reset();
    eng::PrefStore::ResetShared();
    eng::PrefStore::Shared().SetString("USER_SAVE", text);
    log_.Clear();
    SaveModel::DeSerialize();
    ASSERT_NE(SaveModel::player, nullptr);
    EXPECT_TRUE(qm::FromJson(Stored()).problems.empty());
    const std::string badKey = std::string(SaveModel::KEY_BAD_SAVE_PREFIX) + std::to_string(kNow);
    if (eng::PrefStore::Shared().HasKey(badKey)) {
      ++keptAside;
      ASSERT_EQ(eng::PrefStore::Shared().GetString(badKey), text);
    } else if (!text.empty()) {
      ASSERT_TRUE(qm::FromJson(text).isRecord);
      ASSERT_TRUE(qm::FromJson(text).problems.empty());
    }
  }
  EXPECT_GT(keptAside, 100);  // the mutations do reach the rescue path
}

// Whatever operation comes first (a click sound in a scene before "Game", say), the stored
// record is loaded, never replaced by a fresh one.
TEST_F(SaveModelTest, FirstOperationLoadsTheStoredRecordInsteadOfReplacingIt) {
  const std::string stored =
      R"({"name":"keeper","level":50,"gold":900,"soundSwitch":true,"galleryIds":[1,2,4],)"
      R"("currentGalleryIds":[4,2]})";
  qm::ItemList grid(3, std::vector<qm::Item>(3));
  struct Case {
    const char* what;
    std::function<void()> op;
    int32_t level, gold;
  } cases[] = {
      {"SoundSwith", [] { SaveModel::SoundSwith(false); }, 50, 900},
      {"SoundSwith read", [] { SaveModel::SoundSwith(); }, 50, 900},
      {"MusicSwith", [] { SaveModel::MusicSwith(false); }, 50, 900},
      {"NotifySwitch", [] { SaveModel::NotifySwitch(false); }, 50, 900},
      {"AddGold", [] { SaveModel::AddGold(10, false); }, 50, 910},
      {"UseGold", [] { SaveModel::UseGold(100); }, 50, 800},
      {"CheckGold", [] { SaveModel::CheckGold(5, false); }, 50, 900},
      {"LevelUp", [] { SaveModel::LevelUp(); }, 51, 900},
      {"ResetItemList", [&] { SaveModel::ResetItemList(grid, 0); }, 50, 900},
      {"ClearCurrentLevel", [] { SaveModel::ClearCurrentLevel(); }, 50, 900},
      {"IsGalleryUnlock", [] { SaveModel::IsGalleryUnlock(4); }, 50, 900},
      {"RemoveAD", [] { SaveModel::RemoveAD(); }, 50, 900},
      {"CheckSave", [] { SaveModel::CheckSave(); }, 50, 900},
      {"GetPlayer", [] { SaveModel::GetPlayer(); }, 50, 900},
  };
  UseFileStore();
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveModel::Reset();
    eng::PrefStore::Shared().SetString("USER_SAVE", stored);
    eng::PrefStore::Shared().Flush();
    c.op();
    ASSERT_NE(SaveModel::player, nullptr);
    EXPECT_EQ(SaveModel::player->name, "keeper");
    EXPECT_EQ(SaveModel::player->level, c.level);
    EXPECT_EQ(SaveModel::player->gold, c.gold);
    EXPECT_EQ(SaveModel::player->currentGalleryIds, (std::vector<int32_t>{4, 2}));
    qm::SaveReadResult disk = qm::FromJson(OnDisk().GetString("USER_SAVE"));
    EXPECT_EQ(disk.save.name, "keeper");
    EXPECT_EQ(disk.save.level, c.level);
    // Start-up loading afterwards keeps the record, unsaved changes included.
    bool notify = SaveModel::player->notifySwitch;
    SaveModel::DeSerialize();
    EXPECT_EQ(SaveModel::player->name, "keeper");
    EXPECT_EQ(SaveModel::player->notifySwitch, notify);
  }
}

// A "USER_SAVE" of another kind than text is damaged data like any other: kept aside, logged.
TEST_F(SaveModelTest, RecordThatIsNotTextIsKeptAside) {
  UseFileStore();
  const std::string key = std::string(SaveModel::KEY_BAD_SAVE_PREFIX) + std::to_string(kNow);
  eng::PrefStore::Shared().SetInt("USER_SAVE", 50);
  SaveModel::GetPlayer();
  EXPECT_EQ(SaveModel::player->level, 1);
  EXPECT_EQ(Stored(), NewRecordText(SaveModel::player->name));
  EXPECT_TRUE(log_.Contains(eng::LogLevel::Error, "Player record is not text"));
  EXPECT_TRUE(log_.Contains(eng::LogLevel::Error, "kept aside as " + key));
  EXPECT_EQ(OnDisk().GetInt(key), 50);
  EXPECT_TRUE(OnDisk().HasKey(key));
}

// A crash the moment a win, a credit or a purchase has been made loses none of it: the record
// is on disk when the call returns, with the store's writer thread running as in the game. A
// save that is only handed to the writer is, without the wait, still being written when the
// kill comes.
TEST_F(SaveModelTest, ProgressIsOnDiskWhenTheMomentEnds) {
  const std::string start =
      R"({"name":"keeper","level":8,"gold":500,"galleryIds":[1,2,3],"currentGalleryIds":[1,2]})";
  struct Case {
    const char* what;
    std::function<void()> moment;
    int32_t level, gold;
    std::vector<int32_t> owned;
  } cases[] = {
      {"level won",
       [] {
         SaveModel::ClearCurrentLevel();
         SaveModel::LevelUp();
       },
       9,
       500,
       {1, 2, 3}},
      {"gold credited", [] { SaveModel::AddGold(35, false); }, 8, 535, {1, 2, 3}},
      {"theme bought",
       [] {
         SaveModel::UseGold(300);
         qm::GalleryModel::UnlockGallery(4);
       },
       8,
       200,
       {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int round = 0; round < 10; ++round) {
      {
        eng::PrefStore disk;
        disk.Open(StorePath());
        disk.SetString("USER_SAVE", start);
        ASSERT_TRUE(disk.Flush());
      }
      ASSERT_TRUE(qmtest::KillRightAfter([&] {
        SaveModel::Reset();
        UseFileStore();
        eng::PrefStore::Shared().StartWriter();
        SaveModel::DeSerialize();
        c.moment();
        return true;
      })) << "round "
          << round;
      qm::SaveReadResult kept = qm::FromJson(OnDisk().GetString("USER_SAVE"));
      SCOPED_TRACE("round " + std::to_string(round));
      EXPECT_EQ(kept.save.name, "keeper");
      EXPECT_EQ(kept.save.level, c.level);
      EXPECT_EQ(kept.save.gold, c.gold);
      EXPECT_EQ(kept.save.galleryIds, c.owned);
      if (HasFailure()) break;
    }
  }
}

// Numbers below their field's range are raised to the least valid value with one warning each,
// and the text as it was is kept aside like any other damaged record.
TEST_F(SaveModelTest, OutOfRangeNumbersAreRaisedSaidAndTheTextKeptAside) {
  struct Case {
    const char* stored;
    std::vector<const char*> said;  // one warning per value
    int32_t level, gold, snapshotLevel, bobmTime, star, remain, galleryId, bobmPos;
  } cases[] = {
      {R"({"name":"a","level":0,"gold":40})", {"level 0 is below 1; 1 used"}, 1, 40, 0, 0, 0, -1, -1, -1},
      {R"({"name":"a","level":-5,"gold":-20})",
       {"level -5 is below 1; 1 used", "gold -20 is below 0; 0 used"},
       1,
       0,
       0,
       0,
       0,
       -1,
       -1,
       -1},
      {R"({"name":"a","level":12,"gold":9,"currentLevel":{"level":-9,"bobmPos":-4,"bobmTime":-3,)"
       R"("star":-1,"levelRemainTime":-30,"galleryId":-2}})",
       {"currentLevel.level -9 is below -1", "currentLevel.bobmPos -4 is below -1",
        "currentLevel.bobmTime -3 is below 0", "currentLevel.star -1 is below 0",
        "currentLevel.levelRemainTime -30 is below -1", "currentLevel.galleryId -2 is below -1"},
       12,
       9,
       -1,
       0,
       0,
       -1,
       -1,
       -1},
  };
  UseFileStore();
  const std::string badKey = std::string(SaveModel::KEY_BAD_SAVE_PREFIX) + std::to_string(kNow);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    SaveModel::Reset();
    eng::PrefStore::Shared().DeleteAll();
    eng::PrefStore::Shared().SetString("USER_SAVE", c.stored);
    log_.Clear();
    SaveModel::DeSerialize();
    const qm::Save& p = *SaveModel::player;
    EXPECT_EQ(p.level, c.level);
    EXPECT_EQ(p.gold, c.gold);
    const qm::CurrentLevel& l = p.currentLevel;
    EXPECT_EQ(l.level, c.snapshotLevel);
    EXPECT_EQ(l.bobmTime, c.bobmTime);
    EXPECT_EQ(l.star, c.star);
    EXPECT_EQ(l.levelRemainTime, c.remain);
    EXPECT_EQ(l.galleryId, c.galleryId);
    EXPECT_EQ(l.bobmPos, c.bobmPos);
    size_t warnings = 0;
    for (const auto& e : log_.Entries()) warnings += e.level == eng::LogLevel::Warning;
    EXPECT_EQ(warnings, c.said.size());
    for (const char* s : c.said) EXPECT_TRUE(log_.Contains(eng::LogLevel::Warning, s)) << s;
    EXPECT_EQ(OnDisk().GetString(badKey), c.stored);
    EXPECT_TRUE(qm::FromJson(Stored()).problems.empty());  // what is saved now is in range
  }
}
