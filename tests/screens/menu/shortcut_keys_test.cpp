// The desktop keys on the real screens: P pauses a level and resumes it from its pause screen, H
// takes the hint at its price, F1 opens the help page (over a paused level in a level), and none
// of them acts through a pop-up that covers its button.
#include "screens/menu/shortcut_keys.h"

#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "screens/level/game_ui.h"
#include "screens/level/item.h"
#include "screens/menu/main_ui.h"

namespace {

class ShortcutKeys : public qmtest::MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    qm::InstallLevelScreens();
    qm::MenuLinks::Get().openLevel = [] { qm::GameUI::Create(); };
    qm::InstallShortcutKeys(h->Engine());
    qm::SaveModel::GetPlayer().guide = true;
    qm::SaveModel::GetPlayer().level = 2;  // no free hints
    qm::SaveModel::GetPlayer().gold = 1000;
    qm::MainUI::Create();
    Settle();
  }
  void Press(const char* key) {
    h->Driver().Press(key);
    Settle();
  }
  std::string Top() const {
    return ui->_StaPopUpForms.empty() ? "" : ui->_StaPopUpForms.back()->GetTypeName();
  }
  // Into the level by the menu's Play, then H and a tap on each tile of the pair it shows: the
  // clock runs from that first match.
  qm::GameUI* PlayAndMatchTheHintedPair() {
    EXPECT_TRUE(h->Tap("MainUI/PlayBtn"));
    Settle();
    qm::GameUI* game = qm::GameUI::Current();
    if (!game) return nullptr;
    Press("h");
    auto pair = game->play().tipPair();
    if (!pair) return nullptr;
    for (qm::Point p : {pair->first, pair->second}) EXPECT_TRUE(h->Tap(game->ViewAt(p)->GetNode()->Path()));
    h->Seconds(1);
    return game;
  }
};

TEST_F(ShortcutKeys, PPausesTheLevelAndResumesItFromThePauseScreen) {
  Press("p");  // the menu has nothing to pause
  EXPECT_EQ(Top(), "");
  qm::GameUI* game = PlayAndMatchTheHintedPair();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(game->play().IsTiming());
  Press("p");
  EXPECT_EQ(Top(), "PauseUI");
  EXPECT_FALSE(game->play().IsTiming());
  int64_t shown = game->play().levelClock().delta();
  h->Seconds(3);
  EXPECT_EQ(game->play().levelClock().delta(), shown);  // stands while paused
  Press("p");
  EXPECT_EQ(Top(), "");
  EXPECT_TRUE(game->play().IsTiming());
}

TEST_F(ShortcutKeys, HTakesTheHintAtItsPriceOnlyWhenTheHintButtonCouldBeTapped) {
  ASSERT_TRUE(h->Tap("MainUI/PlayBtn"));
  Settle();
  qm::GameUI* game = qm::GameUI::Current();
  ASSERT_NE(game, nullptr);
  int32_t before = qm::SaveModel::GetPlayer().gold;
  Press("h");
  EXPECT_EQ(qm::SaveModel::GetPlayer().gold, before - qm::LevelPlay::HINT_PRICE);
  EXPECT_TRUE(game->play().tipPair().has_value());
  EXPECT_FALSE(game->tipItemList().empty());
  Press("h");  // one hint on show: the button would do nothing either
  EXPECT_EQ(qm::SaveModel::GetPlayer().gold, before - qm::LevelPlay::HINT_PRICE);
  // Under the pause screen the hint button is covered.
  Press("p");
  ASSERT_EQ(Top(), "PauseUI");
  game->ClearTip();
  Press("h");
  EXPECT_EQ(qm::SaveModel::GetPlayer().gold, before - qm::LevelPlay::HINT_PRICE);
  EXPECT_TRUE(game->tipItemList().empty());
}

TEST_F(ShortcutKeys, F1OpensTheHelpPageOnTheMenuAndOverAPausedLevel) {
  Press("f1");
  EXPECT_EQ(Top(), "IntroductionUI");
  EXPECT_TRUE(h->Active("IntroductionUI/Panel/ReplayBtn"));
  Press("f1");  // once
  EXPECT_EQ(ui->_StaPopUpForms.size(), 1u);
  ASSERT_TRUE(h->Tap("IntroductionUI/Panel/CloseBtn"));
  Settle();
  qm::GameUI* game = PlayAndMatchTheHintedPair();
  ASSERT_NE(game, nullptr);
  Press("f1");
  ASSERT_EQ(ui->_StaPopUpForms.size(), 2u);
  EXPECT_EQ(ui->_StaPopUpForms[0]->GetTypeName(), "PauseUI");
  EXPECT_EQ(Top(), "IntroductionUI");
  EXPECT_FALSE(game->play().IsTiming());
  // Over a level the tutorial would take the level's place: no replay from here.
  EXPECT_FALSE(h->Active("IntroductionUI/Panel/ReplayBtn"));
  Press("f1");  // the help page is up already
  EXPECT_EQ(ui->_StaPopUpForms.size(), 2u);
  Press("p");  // the pause screen is covered by the help page
  EXPECT_EQ(Top(), "IntroductionUI");
  ASSERT_TRUE(h->Tap("IntroductionUI/Panel/CloseBtn"));
  Settle();
  EXPECT_EQ(Top(), "PauseUI");
  Press("p");
  EXPECT_EQ(Top(), "");
  EXPECT_TRUE(game->play().IsTiming());
}

}  // namespace
