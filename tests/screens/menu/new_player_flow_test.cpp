// A new player from an empty data folder, the whole way through the real scenes and forms:
// loading screen, main menu, tutorial, level 1 with its free hints, the win, level 2; then the
// game closed mid-level and started again resumes the board. Once through the script runner
// (taps by node path) and once by keyboard alone (arrow keys and Enter).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/startup/device_hooks.h"
#include "engine/components.h"
#include "engine/prefs.h"
#include "engine/script.h"
#include "menu_fixture.h"
#include "platform/desktop.h"
#include "screens/level/game_ui.h"
#include "screens/level/hint_ui.h"
#include "screens/level/item.h"
#include "screens/menu/focus_pause.h"
#include "ui/loading_ui.h"

namespace {

using T = eng::InputEvent::Type;

// One run of the game on a preference file that outlives it, as closing and starting the
// program again would.
class GameRun {
 public:
  explicit GameRun(const std::string& prefsFile) {
    h = std::make_unique<qmtest::Harness>();
    eng::PrefStore::Shared().Open(prefsFile);
    qm::IndexManager::Destory();
    qm::Config::Reset();
    qm::SaveModel::Reset();
    qm::GalleryModel::Reset();
    qm::MenuLinks::Reset();
    qm::InstallMenuScreens();
    qm::InstallLevelScreens();
    qm::MenuLinks::Get().openLevel = [] { qm::GameUI::Create(); };
    qm::MenuLinks::Get().showHint = [](const std::string& text) { qm::HintUI::Create(text); };
    qm::ConnectDeviceHooks();
    qm::RegisterGameScene(h->World());
    qm::RegisterLoadingScene(h->World());
    qm::PauseLevelOnFocusLoss(h->Engine());
    h->LoadScene("Loading");
  }
  ~GameRun() {
    eng::PrefStore::Shared().Flush();
    h.reset();
    qmtest::ForgetGameRun();
  }
  std::unique_ptr<qmtest::Harness> h;
};

class NewPlayer : public ::testing::Test {
 protected:
  std::string Prefs() const { return dir.File("prefs.json"); }
  // Waits (in game frames) until the predicate holds; false after the limit.
  static bool WaitFor(qmtest::Harness& h, const std::function<bool()>& p, double seconds = 20) {
    for (int i = 0; i < seconds * 60; ++i) {
      if (p()) return true;
      h.Frames(1);
    }
    return p();
  }
  static bool Showing(qmtest::Harness& h, const std::string& path) { return h.Active(path); }

  // The keyboard's way to a node: arrow keys towards it until it holds the focus, along the
  // longer distance first, the other way when that comes back to where it has been (gaps in a
  // board make the nearest tile in a column lie past the target's row).
  static bool FocusByKeys(qmtest::Harness& h, eng::Node* target) {
    auto& input = h.Engine().Input();
    std::map<eng::Node*, int> seen;
    for (int step = 0; step < 80; ++step) {
      if (input.FocusVisible() && input.Focused() == target) return true;
      eng::Node* f = input.FocusVisible() ? input.Focused() : nullptr;
      if (!f) {
        h.Driver().Key(T::NavigateDown);  // shows the focus first
        continue;
      }
      h.Engine().Layout();
      const eng::RectF &a = f->ScreenRect(), &b = target->ScreenRect();
      float dx = (b.x + b.w / 2) - (a.x + a.w / 2), dy = (b.y + b.h / 2) - (a.y + a.h / 2);
      bool vertical = std::fabs(dy) > std::fabs(dx);
      if (++seen[f] > 1) vertical = !vertical;
      if (vertical && std::fabs(dy) < a.h / 2) vertical = false;
      if (!vertical && std::fabs(dx) < a.w / 2) vertical = true;
      if (vertical)
        h.Driver().Key(dy > 0 ? T::NavigateDown : T::NavigateUp);
      else
        h.Driver().Key(dx > 0 ? T::NavigateRight : T::NavigateLeft);
    }
    return input.FocusVisible() && input.Focused() == target;
  }

  // Plays the level on show to its win by following the free hints: the hinted pair is tapped
  // (by path through the script runner, or by keys). Returns the number of pairs matched.
  int PlayByHints(qmtest::Harness& h, bool keyboard) {
    eng::ScriptRunner runner(h.Driver(), h.Log());
    int pairs = 0;
    for (int guard = 0; guard < 200; ++guard) {
      qm::GameUI* game = qm::GameUI::Current();
      if (!game || game->play().win()) break;
      if (!WaitFor(
              h, [&] { return game->play().tipPair().has_value() || game->play().win(); }, 8)) {
        ADD_FAILURE() << "no free hint on level " << game->play().nowLevel();
        break;
      }
      if (game->play().win()) break;
      auto [a, b] = *game->play().tipPair();
      eng::Node* first = game->ViewAt(a)->GetNode();
      eng::Node* second = game->ViewAt(b)->GetNode();
      if (keyboard) {
        // The keyboard reaches a tile at its button.
        for (eng::Node* n : {game->ViewAt(a)->uiBtn->GetNode(), game->ViewAt(b)->uiBtn->GetNode()}) {
          EXPECT_TRUE(FocusByKeys(h, n))
              << n->Path() << " focus at "
              << (h.Engine().Input().Focused() ? h.Engine().Input().Focused()->Path() : "none");
          h.Driver().Key(T::KeyEnter);
        }
      } else {
        auto r =
            runner.Run("tap \"" + first->Path() + "\"\ntap \"" + second->Path() + "\"\nwait 0.6\n", "level");
        EXPECT_TRUE(r.ok) << r.message;
      }
      ++pairs;
      h.Seconds(0.6);
    }
    return pairs;
  }

  // The whole path of a new player, by the script runner or by keys.
  void PlayThrough(bool keyboard) {
    auto tapByKeys = [&](qmtest::Harness& h, const std::string& path) {
      eng::Node* n = h.Find(path);
      ASSERT_NE(n, nullptr) << path;
      ASSERT_TRUE(FocusByKeys(h, n)) << path;
      h.Driver().Key(T::KeyEnter);
    };
    {
      GameRun run(Prefs());
      auto& h = *run.h;
      eng::ScriptRunner runner(h.Driver(), h.Log());
      auto press = [&](const std::string& path) {
        if (keyboard) {
          tapByKeys(h, path);
        } else {
          auto r = runner.Run("tap \"" + path + "\"", "flow");
          ASSERT_TRUE(r.ok) << r.message;
        }
        h.Seconds(0.5);
      };
      // The loading screen, then the main menu of a new record.
      EXPECT_TRUE(h.Exists("LoadingScene") || h.Log().Contains("Loading"));
      ASSERT_TRUE(WaitFor(
          h, [&] { return Showing(h, "MainUI"); }, 30));
      h.Seconds(0.5);
      EXPECT_EQ(h.Text("MainUI/TopArea/Gold/Text"), "300");
      EXPECT_FALSE(qm::SaveModel::GetPlayer().guide);
      press("MainUI/PlayBtn");
      ASSERT_TRUE(Showing(h, "NoviceGuide"));
      for (const char* tile :
           {"Step1/Item2", "Step1/Item3", "Step2/Item1", "Step2/Item4", "Step3/Item2", "Step3/Item3"}) {
        press(std::string("NoviceGuide/Board/") + tile);
        h.Seconds(0.8);
      }
      EXPECT_TRUE(h.Active("NoviceGuide/Board/Step4"));
      press("NoviceGuide/OKBtn");
      ASSERT_TRUE(WaitFor(
          h, [] { return qm::GameUI::Current() != nullptr; }, 5));
      EXPECT_EQ(qm::GameUI::Current()->play().nowLevel(), 1);
      // Level 1 hints for free: the gold stays.
      int pairs = PlayByHints(h, keyboard);
      EXPECT_GT(pairs, 3);
      EXPECT_EQ(qm::SaveModel::GetPlayer().level, 2);
      ASSERT_TRUE(WaitFor(
          h, [&] { return Showing(h, "WinUI"); }, 15));
      h.Seconds(0.5);
      EXPECT_GE(qm::SaveModel::GetPlayer().gold, 300);  // no hint was paid for, and the win paid
      eng::Node* next = h.Find("WinUI") ? h.Find("WinUI")->Find("ReStartBtn") : nullptr;
      ASSERT_NE(next, nullptr);
      press(next->Path());
      ASSERT_TRUE(WaitFor(
          h, [] { return qm::GameUI::Current() && qm::GameUI::Current()->play().nowLevel() == 2; }, 5));
      // A few pairs into level 2, then the program closes.
      qm::GameUI* game = qm::GameUI::Current();
      h.Seconds(1);
      game->OnClickHint(true);  // level 2 hints cost gold
      ASSERT_TRUE(game->play().tipPair().has_value());
      auto [a, b] = *game->play().tipPair();
      eng::Node* first = game->ViewAt(a)->GetNode();
      eng::Node* second = game->ViewAt(b)->GetNode();
      if (keyboard) {
        ASSERT_TRUE(FocusByKeys(h, game->ViewAt(a)->uiBtn->GetNode()));
        h.Driver().Key(T::KeyEnter);
        ASSERT_TRUE(FocusByKeys(h, game->ViewAt(b)->uiBtn->GetNode()));
        h.Driver().Key(T::KeyEnter);
      } else {
        ASSERT_TRUE(h.Driver()
                        .TapAt({first->ScreenRect().x + first->ScreenRect().w / 2,
                                first->ScreenRect().y + first->ScreenRect().h / 2})
                        .reached);
        ASSERT_TRUE(h.Driver()
                        .TapAt({second->ScreenRect().x + second->ScreenRect().w / 2,
                                second->ScreenRect().y + second->ScreenRect().h / 2})
                        .reached);
      }
      h.Seconds(1.5);
      // The window goes to the background: the level pauses; the player resumes by choice.
      h.Driver().Key(T::FocusLost);
      h.Seconds(0.5);
      EXPECT_TRUE(Showing(h, "PauseUI"));
      EXPECT_FALSE(game->play().IsTiming());
      h.Driver().Key(T::FocusGained);
      h.Driver().Key(T::FocusLost);  // already paused: no second pause screen
      h.Seconds(0.5);
      EXPECT_EQ(qm::UIManager::GetInstance()->_StaPopUpForms.size(), 1u);
      eng::Node* resume = h.Find("PauseUI")->Find("ContinueBtn");
      ASSERT_NE(resume, nullptr);
      if (keyboard) {
        ASSERT_TRUE(FocusByKeys(h, resume));
        h.Driver().Key(T::KeyEnter);
      } else {
        ASSERT_TRUE(h.Tap(resume->Path()));
      }
      h.Seconds(0.5);
      EXPECT_FALSE(Showing(h, "PauseUI"));
      boardBefore = qm::SaveModel::GetPlayer().currentLevel.itemTypeList;
      int left = 0;
      for (int v : boardBefore) left += v >= 0;
      tilesLeft = left;
      ASSERT_GT(left, 0);
    }
    // Started again: the main menu, and Play resumes the board where it stopped.
    {
      GameRun run(Prefs());
      auto& h = *run.h;
      ASSERT_TRUE(WaitFor(
          h, [&] { return Showing(h, "MainUI"); }, 30));
      h.Seconds(0.5);
      EXPECT_TRUE(qm::SaveModel::GetPlayer().guide);
      if (keyboard)
        tapByKeys(h, "MainUI/PlayBtn");
      else
        ASSERT_TRUE(h.Tap("MainUI/PlayBtn"));
      ASSERT_TRUE(WaitFor(
          h, [] { return qm::GameUI::Current() != nullptr; }, 5));
      h.Seconds(0.5);
      EXPECT_FALSE(Showing(h, "NoviceGuide"));
      qm::GameUI* game = qm::GameUI::Current();
      EXPECT_EQ(game->play().nowLevel(), 2);
      EXPECT_TRUE(game->play().resumed());
      EXPECT_EQ(qm::SaveModel::GetPlayer().currentLevel.itemTypeList, boardBefore);
      int shown = 0;
      for (qm::ItemView* v : game->views())
        if (v && v->GetNode()->ActiveInHierarchy()) ++shown;
      EXPECT_EQ(shown, tilesLeft);
    }
  }

  qmtest::TempDir dir;
  qm::DeviceDoubles device;
  std::vector<int32_t> boardBefore;
  int tilesLeft = 0;
};

TEST_F(NewPlayer, FromLoadingToLevelTwoAndBackByTheScriptRunner) {
  device.ads.consentSet = true;
  PlayThrough(false);
}

TEST_F(NewPlayer, TheSameByKeyboardAlone) {
  device.ads.consentSet = true;
  PlayThrough(true);
}

// Every program the game starts for a link is reaped as soon as it ends: none waits as a
// zombie under the game while it plays on, until the next link.
TEST_F(NewPlayer, ProgramsStartedForLinksAreReapedWhileTheGamePlaysOn) {
  device.ads.consentSet = true;
  const std::string opener = dir.File("opener.sh");
  qmtest::WriteFile(opener, "#!/bin/sh\necho \"$1\" >> " + dir.File("opened.txt") + "\n");
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  qm::Device::Use(std::make_unique<qm::DesktopUrlOpener>(opener))
      .AllowFilesUnder((qmtest::AssetsDir() / "Docs").string());
  GameRun run(Prefs());
  auto& h = *run.h;
  ASSERT_TRUE(WaitFor(
      h, [&] { return Showing(h, "MainUI"); }, 30));
  h.Seconds(0.5);
  ASSERT_TRUE(h.Tap("MainUI/TopArea/SetBtn"));
  h.Seconds(0.5);
  for (const char* link : {"SettingUI/Panel/PrivacyBtn", "SettingUI/Panel/TermsBtn"}) {
    ASSERT_TRUE(h.Tap(link)) << link;
    // The opener is done in a moment; the game plays on meanwhile.
    for (int i = 0; i < 200 && !std::filesystem::exists(dir.File("opened.txt")); ++i) {
      h.Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(std::filesystem::exists(dir.File("opened.txt"))) << "the opener did not run for " << link;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    h.Seconds(0.5);
    EXPECT_EQ(qmtest::ZombieChildren(), std::vector<int>{}) << "after " << link;
    std::filesystem::remove(dir.File("opened.txt"));
  }
}

}  // namespace
