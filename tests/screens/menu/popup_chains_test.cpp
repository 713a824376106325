// Pop-ups that open another pop-up above themselves, closed all the way down the way a player
// closes them (their close buttons, or the back key): each form stands on the pop-up stack
// once, every close takes one away, and the screen beneath comes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json_extention.h"
#include "core/startup/game_manager.h"
#include "engine/components.h"
#include "menu_fixture.h"
#include "screens/level/game_ui.h"
#include "screens/level/lose_ui.h"
#include "screens/level/win_ui.h"
#include "screens/menu/focus_pause.h"

namespace {

using qmtest::MenuTest;
using Views = std::vector<std::string>;

class PopUpChains : public MenuTest {
 protected:
  // The real start-up: the "Game" scene opens the main menu and watches the back key.
  void StartGame() {
    qm::MenuLinks::Get().openLevel = [] { qm::GameUI::Create(); };
    qm::InstallLevelScreens();
    qm::RegisterGameScene(h->World());
    h->LoadScene("Game");
    Settle();
    ASSERT_TRUE(Showing("MainUI"));
  }
  // The views shown on the pop-up layer, bottom to top, and the stack's entries by form name.
  std::vector<std::string> PopUpViews() const {
    std::vector<std::string> names;
    eng::Node* layer = ui->_CanTransformPopUp;
    for (size_t k = 0; layer && k < layer->ChildCount(); ++k)
      if (eng::Node* v = layer->Child(k);
          !v->IsDestroyed() && v->ActiveInHierarchy() && v->Name() != "PopLayerMask")
        names.push_back(v->Name());
    return names;
  }
  std::vector<std::string> Stack() const {
    std::vector<std::string> names;
    for (auto& f : ui->_StaPopUpForms) names.push_back(f->GetTypeName());
    return names;
  }
  // Brings a node inside a scroll list into view with the wheel, then taps it.
  bool TapInList(eng::Node* node, const std::string& scroll) {
    eng::Node* view = h->Find(scroll);
    if (!node || !view) return false;
    for (int k = 0; k < 40; ++k) {
      h->Engine().Layout();
      const eng::RectF& v = view->ScreenRect();
      const eng::RectF& n = node->ScreenRect();
      if (n.y >= v.y && n.y + n.h <= v.y + v.h) break;
      eng::InputEvent e;
      e.type = eng::InputEvent::Type::PointerMove;  // the wheel turns what the pointer is over
      e.x = v.x + v.w / 2;
      e.y = v.y + v.h / 2;
      h->Engine().Inject(e);
      e.type = eng::InputEvent::Type::Wheel;
      e.wheelY = n.y < v.y ? 1.0f : -1.0f;
      h->Engine().Inject(e);
      h->Frames(1);
    }
    // By its place on screen: the list's entries share one name, so a path cannot tell them.
    h->Engine().Layout();
    const eng::RectF& n = node->ScreenRect();
    eng::Driver::TapResult r = h->Driver().TapAt({n.x + n.w / 2, n.y + n.h / 2});
    if (!r.hit || !r.hit->IsDescendantOf(node))
      ADD_FAILURE() << "the tap met " << (r.hit ? r.hit->Path() : std::string("nothing"));
    return r.hit && r.hit->IsDescendantOf(node);
  }
  // Taps a theme the player cannot afford (the fourth, 300 gold): the coin shop opens above the gallery.
  bool TapATooDearTheme() {
    eng::Node* dear = h->Find("GalleryUI/Panel/Scroll/Content")->Child(3);
    if (!TapInList(dear->Find("ButtonGroup/PayBtn"), "GalleryUI/Panel/Scroll")) return false;
    Settle();
    return true;
  }
  // The gold-gain screen above the gallery, tapped away: the gallery alone is left.
  void TapTheGoldGainAwayBackToTheGallery() {
    ASSERT_TRUE(h->Tap("GetGoldUI"));
    h->Seconds(0.5);
    EXPECT_EQ(PopUpViews(), Views{"GalleryUI"});
    EXPECT_EQ(Stack(), Views{"GalleryUI"});
  }
  // One step down: the close button of the view on top, or the back key.
  bool CloseTop(bool byBackKey, const std::string& view) {
    if (byBackKey)
      h->Back();
    else if (!h->Tap(view + "/Panel/CloseBtn"))
      return false;
    h->Seconds(0.5);
    return true;
  }
};

TEST_F(PopUpChains, ThemesThenTheShopForATooDearThemeCloseAllTheWayDown) {
  StartGame();
  for (bool byBackKey : {false, true}) {
    SCOPED_TRACE(byBackKey ? "back key" : "close buttons");
    qm::SaveModel::GetPlayer().gold = 100;
    ASSERT_TRUE(h->Tap("MainUI/GalleryBtn"));
    Settle();
    ASSERT_TRUE(TapATooDearTheme());
    EXPECT_EQ(PopUpViews(), Views{"GoldNotEnoughUI"});
    EXPECT_EQ(Stack(), (Views{"GalleryUI", "GoldNotEnoughUI"}));

    ASSERT_TRUE(CloseTop(byBackKey, "GoldNotEnoughUI"));
    EXPECT_EQ(PopUpViews(), Views{"GalleryUI"});
    EXPECT_EQ(Stack(), Views{"GalleryUI"}) << "the gallery stands on the stack twice";
    ASSERT_TRUE(CloseTop(byBackKey, "GalleryUI"));
    EXPECT_EQ(PopUpViews(), Views{});
    EXPECT_EQ(Stack(), Views{});
    EXPECT_TRUE(Showing("MainUI"));
    EXPECT_FALSE(h->Engine().QuitRequested());
  }
  h->Back();  // nothing left to close: the back key quits
  h->Frames(1);
  EXPECT_TRUE(h->Engine().QuitRequested());
}

// The shop opened twice above the gallery (closed, then the dear theme tapped again), and the
// gold-gain screen a shop's video opens above the gallery: each closes back to the gallery.
TEST_F(PopUpChains, TheGalleryComesBackUnderEveryPopUpAboveItAndStillCloses) {
  device.ads.videoAnswer = true;
  StartGame();
  qm::SaveModel::GetPlayer().gold = 100;
  ASSERT_TRUE(h->Tap("MainUI/GalleryBtn"));
  Settle();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(TapATooDearTheme());
    ASSERT_EQ(PopUpViews(), Views{"GoldNotEnoughUI"});
    ASSERT_TRUE(CloseTop(false, "GoldNotEnoughUI"));
    EXPECT_EQ(Stack(), Views{"GalleryUI"});
  }
  // The shop's video pays: the shop closes and the gold-gain screen opens above the gallery.
  ASSERT_TRUE(TapATooDearTheme());
  ASSERT_TRUE(h->Tap("GoldNotEnoughUI/Panel/AdBtn"));
  Settle();
  EXPECT_EQ(PopUpViews(), Views{"GetGoldUI"});
  EXPECT_EQ(Stack(), (Views{"GalleryUI", "GetGoldUI"}));
  ASSERT_NO_FATAL_FAILURE(TapTheGoldGainAwayBackToTheGallery());
  ASSERT_TRUE(CloseTop(true, "GalleryUI"));
  EXPECT_EQ(Stack(), Views{});
  EXPECT_TRUE(Showing("MainUI"));
}

// A coin pack bought in the shop above the gallery, and in the shop opened from the menu: the
// shop closes, the gold-gain screen opens where it stood, and each closes back to what was under.
TEST_F(PopUpChains, ACoinPackBoughtInTheShopClosesBackToTheScreenItWasOpenedFrom) {
  device.store.buyAnswer = qm::IAPOperationStatus::success;
  StartGame();
  qm::SaveModel::GetPlayer().gold = 100;
  ASSERT_TRUE(h->Tap("MainUI/GalleryBtn"));
  Settle();
  ASSERT_TRUE(TapATooDearTheme());
  ASSERT_EQ(PopUpViews(), Views{"GoldNotEnoughUI"});
  ASSERT_TRUE(h->Tap("GoldNotEnoughUI/Panel/IAP_Product/IAP_1/Buy"));
  Settle();
  EXPECT_EQ(PopUpViews(), Views{"GetGoldUI"});
  EXPECT_EQ(Stack(), (Views{"GalleryUI", "GetGoldUI"}));
  ASSERT_NO_FATAL_FAILURE(TapTheGoldGainAwayBackToTheGallery());
  ASSERT_TRUE(CloseTop(false, "GalleryUI"));
  EXPECT_EQ(Stack(), Views{});
  EXPECT_TRUE(Showing("MainUI"));

  ASSERT_TRUE(h->Tap("MainUI/TopArea/ShopBtn"));
  Settle();
  ASSERT_TRUE(h->Tap("GoldNotEnoughUI/Panel/IAP_Product/IAP_2/Buy"));
  Settle();
  EXPECT_EQ(Stack(), Views{"GetGoldUI"});
  h->Back();
  h->Seconds(0.5);
  EXPECT_EQ(Stack(), Views{});
  EXPECT_TRUE(Showing("MainUI"));
  EXPECT_FALSE(h->Engine().QuitRequested());
  EXPECT_EQ(qm::SaveModel::GetPlayer().gold, 100 + 100 + 300);
}

// Settings and the introduction page open nothing above themselves; both close at once by
// either way, and the coin shop opened from the menu does too.
TEST_F(PopUpChains, SingleMenuPopUpsCloseByButtonAndByBackKey) {
  struct Case {
    const char* button;
    const char* view;
  };
  const Case cases[] = {{"MainUI/TopArea/SetBtn", "SettingUI"},
                        {"MainUI/HelpBtn", "IntroductionUI"},
                        {"MainUI/TopArea/ShopBtn", "GoldNotEnoughUI"}};
  StartGame();
  for (const Case& c : cases)
    for (bool byBackKey : {false, true}) {
      SCOPED_TRACE(std::string(c.view) + (byBackKey ? " by back key" : " by button"));
      ASSERT_TRUE(h->Tap(c.button));
      Settle();
      ASSERT_EQ(PopUpViews(), Views{c.view});
      ASSERT_TRUE(CloseTop(byBackKey, c.view));
      EXPECT_EQ(Stack(), Views{});
      EXPECT_TRUE(Showing("MainUI"));
      EXPECT_FALSE(h->Engine().QuitRequested());
    }
}

// In a level: the win screen under the lucky reward and under the gold-gain screens its gift
// and its video open, the lose screen under its video's gold-gain screen.
TEST_F(PopUpChains, TheWinAndLoseScreensComeBackUnderThePopUpsTheyOpen) {
  device.ads.videoAnswer = true;
  StartGame();
  ASSERT_TRUE(h->Tap("MainUI/PlayBtn"));
  Settle();
  ASSERT_TRUE(h->Tap("NoviceGuide/OKBtn"));  // a new player's tutorial first
  Settle();
  ASSERT_TRUE(Showing("GameUI"));
  qm::GameManager::Instance()->gameNum =
      qm::JsonExtention::GetInt(qm::Config::Instance().commonNode(), "luckyRewardsGameNum");
  qm::WinUI::Create(25, 100);  // the last star of a won level
  Settle();
  EXPECT_EQ(Stack(), (Views{"WinUI", "SurpriseRewardUI"}));
  ASSERT_TRUE(h->Tap("SurpriseRewardUI/Panel/Gift1"));
  Settle();
  EXPECT_EQ(Stack(), (Views{"WinUI", "GetGoldUI"}));
  h->Back();  // a tap anywhere closes the gold-gain screen; so does the back key
  h->Seconds(0.5);
  EXPECT_EQ(Stack(), Views{"WinUI"});
  EXPECT_EQ(PopUpViews(), Views{"WinUI"});
  ASSERT_TRUE(h->Tap("WinUI/Panel/AdBtn"));
  Settle();
  EXPECT_EQ(Stack(), (Views{"WinUI", "GetGoldUI"}));
  ASSERT_TRUE(h->Tap("GetGoldUI"));
  h->Seconds(0.5);
  EXPECT_EQ(PopUpViews(), Views{"WinUI"});
  ASSERT_TRUE(h->Tap("WinUI/Panel/ReStartBtn"));
  Settle();
  EXPECT_EQ(Stack(), Views{});

  qm::LoseUI::Create();
  Settle();
  ASSERT_TRUE(h->Tap("LoseUI/Panel/AdBtn"));
  Settle();
  EXPECT_EQ(Stack(), (Views{"LoseUI", "GetGoldUI"}));
  ASSERT_TRUE(h->Tap("GetGoldUI"));
  h->Seconds(0.5);
  EXPECT_EQ(PopUpViews(), Views{"LoseUI"});
  ASSERT_TRUE(h->Tap("LoseUI/Panel/ReStartBtn"));
  Settle();
  EXPECT_EQ(Stack(), Views{});
  EXPECT_TRUE(Showing("GameUI"));
  EXPECT_FALSE(h->Engine().QuitRequested());
}

// The pause the window's losing the focus opens resumes without an advertisement; the one the
// player opened plays the interstitial on Continue.
TEST_F(PopUpChains, OnlyAPauseThePlayerOpenedEndsWithAnInterstitial) {
  qm::PauseLevelOnFocusLoss(h->Engine());
  StartGame();
  ASSERT_TRUE(h->Tap("MainUI/PlayBtn"));
  Settle();
  ASSERT_TRUE(h->Tap("NoviceGuide/OKBtn"));
  Settle();
  ASSERT_TRUE(Showing("GameUI"));
  const int before = device.ads.interstitials;
  struct Case {
    const char* what;
    bool chosen;
  };
  for (Case c : {Case{"focus lost", false}, Case{"pause button", true}, Case{"focus lost again", false}}) {
    SCOPED_TRACE(c.what);
    const int shown = device.ads.interstitials;
    if (c.chosen) {
      ASSERT_TRUE(h->Tap("GameUI/TopArea/PauseBtn"));
    } else {
      h->Driver().Key(eng::InputEvent::Type::FocusLost);
      h->Driver().Key(eng::InputEvent::Type::FocusGained);
    }
    Settle();
    ASSERT_EQ(PopUpViews(), Views{"PauseUI"});
    ASSERT_TRUE(h->Tap("PauseUI/Panel/ContinueBtn"));
    Settle();
    EXPECT_EQ(Stack(), Views{});
    EXPECT_EQ(device.ads.interstitials, shown + (c.chosen ? 1 : 0));
  }
  EXPECT_EQ(device.ads.interstitials, before + 1);
}

}  // namespace
