// The application root: start-up order and once-only, the back key, the click sound and the
// advertising start.
#include "core/startup/game_manager.h"

#include <gtest/gtest.h>

#include "data/save_model.h"
#include "engine/components.h"
#include "engine/prefs.h"
#include "game/config.h"
#include "support/harness.h"
#include "support/test_env.h"

namespace {

class GameManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qm::Config::Reset();
    qm::SaveModel::Reset();
    auto& s = qm::GameManager::services();
    s = {};
    s.showLobbyView = [this] {
      calls.push_back("lobby");
      // The record exists and is stored before the main menu shows.
      recordBeforeMenu = qm::SaveModel::player != nullptr && !h.Prefs().GetString("USER_SAVE").empty();
      if (qm::SaveModel::player) ownedAtMenu = qm::SaveModel::player->galleryIds;
    };
    s.playBGM = [this](const std::string& clip) { calls.push_back("bgm:" + clip); };
    s.playSingle = [this](const std::string& clip) { calls.push_back("sound:" + clip); };
    qm::RegisterGameScene(h.World());
  }
  void TearDown() override {
    qm::GameManager::services() = {};
    qm::SaveModel::Reset();
    qm::Config::Reset();
  }

  qmtest::Harness h;
  std::vector<std::string> calls;
  bool recordBeforeMenu = false;
  std::vector<int32_t> ownedAtMenu;
};

TEST_F(GameManagerTest, GameSceneStartsOnceInOrder) {
  h.LoadScene("Game");
  ASSERT_TRUE(qm::GameManager::HasInstance());
  EXPECT_TRUE(recordBeforeMenu);
  EXPECT_EQ(qm::SaveModel::GetPlayer().level, 1);
  // The record was reconciled with a loaded configuration: a new player owns the default
  // themes. Loading the record first would have found no configuration and owned nothing.
  EXPECT_FALSE(ownedAtMenu.empty());
  EXPECT_EQ(ownedAtMenu, qm::SaveModel::player->galleryIds);
  EXPECT_NE(h.Prefs().GetString("USER_SAVE").find("\"galleryIds\":[1"), std::string::npos);
  EXPECT_GT(qm::Config::Instance().GetLevelConfig().size(), 502u);
  // Building the scene again, or calling Init again, repeats nothing.
  h.LoadScene("Game");
  qm::GameManager::Instance()->Init();
  EXPECT_EQ(calls, (std::vector<std::string>{"lobby", "bgm:Sound/BGM"}));
  EXPECT_TRUE(qm::GameManager::Instance()->GetNode()->Persistent());
}

// The back key and Ctrl+Q quit the same way: the frame's save point, then the end of the loop.
// What was set but not yet written is in the preference file when the loop ends.
TEST_F(GameManagerTest, BackKeyAndCtrlQQuitAtOnceAfterTheSavePoint) {
  struct Case {
    const char* name;
    std::function<void(qmtest::Harness&)> press;
    bool dialogOpen;  // the back key closes it first
    bool quits;
    bool saved;  // the back key is a save point whether or not it quits
  };
  auto back = [](qmtest::Harness& run) { run.Back(); };
  auto ctrlQ = [](qmtest::Harness& run) { run.Driver().Press("q", true); };
  const Case cases[] = {
      {"back", back, false, true, true},
      {"back over a dialog", back, true, false, true},
      {"ctrl+q", ctrlQ, false, true, true},
      {"ctrl+q over a dialog", ctrlQ, true, true, true},
      {"q alone", [](qmtest::Harness& run) { run.Driver().Press("q"); }, false, false, false},
      {"ctrl+p", [](qmtest::Harness& run) { run.Driver().Press("p", true); }, false, false, false},
  };
  for (const Case& c : cases) {
    qm::GameManager::services().closeTopPopUp = [&c] { return c.dialogOpen; };
    qmtest::TempDir dir;
    {
      qmtest::Harness run;
      eng::PrefStore& store = run.Prefs();
      store.Open(dir.File("prefs.json"));
      store.StartWriter();
      qm::RegisterGameScene(run.World());
      run.LoadScene("Game");
      run.Frames(1);
      store.SetInt("probe", 7);  // set, and not written by its owner
      c.press(run);
      run.Frames(1);
      EXPECT_EQ(run.Engine().QuitRequested(), c.quits) << c.name;
      EXPECT_EQ(run.Log().Contains("quitting"), c.quits) << c.name;
      eng::PrefStore disk;
      disk.Open(dir.File("prefs.json"));
      EXPECT_EQ(disk.GetInt("probe"), c.saved ? 7 : 0) << c.name;
    }
    eng::PrefStore::ResetShared();
    qm::SaveModel::Reset();
    qm::Config::Reset();
  }
}

TEST_F(GameManagerTest, ClickSoundOnlyWhenThePressedElementIsAButton) {
  h.World().RegisterScene("Buttons", [](eng::World& w) {
    w.CreateNode("Hall")->Add<qm::HallController>();
    eng::Node* canvas = w.CreateNode("Canvas");
    canvas->Add<eng::Canvas>();
    eng::Node* button = w.CreateNode("Button", canvas);
    button->rect.anchoredPosition = {0, 300};
    button->rect.sizeDelta = {300, 120};
    button->Add<eng::Image>();
    button->Add<eng::Button>();
    eng::Node* plain = w.CreateNode("Plain", canvas);
    plain->rect.anchoredPosition = {0, -300};
    plain->rect.sizeDelta = {300, 120};
    plain->Add<eng::Image>();
  });
  h.LoadScene("Buttons");
  calls.clear();
  h.Tap("Button");
  h.Tap("Button");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "sound:Sound/click"), 2);
  calls.clear();
  h.Tap("Plain");
  EXPECT_TRUE(calls.empty());
}

TEST_F(GameManagerTest, BannerEveryRunConsentOnlyWhenNotYetAnswered) {
  for (bool known : {false, true}) {
    auto& s = qm::GameManager::services();
    int banners = 0, consents = 0;
    s.initAds = [](std::function<void()> done) { done(); };
    s.showBanner = [&] { ++banners; };
    s.consentKnown = [known] { return known; };
    s.showConsent = [&](std::function<void()> closed) {
      ++consents;
      closed();
    };
    qmtest::Harness run;  // a fresh run
    qm::RegisterGameScene(run.World());
    run.LoadScene("Game");
    run.Frames(1);  // the root starts before its first frame step
    EXPECT_EQ(banners, 1) << "known=" << known;
    EXPECT_EQ(consents, known ? 0 : 1) << "known=" << known;
    qm::SaveModel::Reset();
    qm::Config::Reset();
  }
}

}  // namespace
