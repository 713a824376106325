// The level screen played through real taps in the headless harness: the clock, stars, the win
// that waits for its last star, taps during a match's animation, the bomb, the revive, pause,
// home and restart, props for gold, the lucky reward, the guides and the counting gold.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/json_extention.h"
#include "core/task_runner.h"
#include "game/outcome.h"
#include "platform/table_localization.h"
#include "screens/level/hint_ui.h"
#include "screens/level/level_links.h"
#include "screens/level/level_screen_fixture.h"
#include "screens/level/lose_ui.h"
#include "screens/level/win_ui.h"
#include "support/kill_after.h"
#include "support/test_env.h"

namespace qmtest {
namespace {

using qm::Point;

// Level 2 of the shipped table: 6 x 4, no bomb, no slides, 130 s.
const std::vector<std::string> kPairs = {"AABC", "DDCB", "EEFF", "GGHH", "IIJJ", "KKLL"};

// 8 x 5 with the bomb (a B) at (1, 3), its partner beside it.
const std::vector<std::string> kBombBoard = {"AAbBC", "DDCEE", "FFGGH", "IIJJH",
                                             "KKLLM", "NNOOM", "PPQQR", "SSTTR"};

int StarPieces(Harness& h) {
  return static_cast<int>(h.World().FindAll<qm::Star>().size());
}

TEST_F(LevelScreenTest, TheFirstMatchStartsTheClockAndItsStarsRaiseTheScoreAsTheyArrive) {
  Open(2, kPairs);
  EXPECT_EQ(Text("TopArea/Time/Text"), "02:10");
  h->Seconds(2);
  EXPECT_EQ(Text("TopArea/Time/Text"), "02:10");  // no match yet
  ASSERT_TRUE(TapPair({1, 1}, {1, 2}));
  EXPECT_FALSE(Game()->ViewAt({1, 1}));
  EXPECT_EQ(StarPieces(*h), 2);
  EXPECT_EQ(Text("TopArea/Star/Text"), "0");  // the stars wait on the path first
  h->Seconds(1.2);
  EXPECT_EQ(Text("TopArea/Star/Text"), "2");
  EXPECT_EQ(StarPieces(*h), 0);
  EXPECT_EQ(Player().currentLevel.star, 2);
  EXPECT_NE(Text("TopArea/Time/Text"), "02:10");
}

TEST_F(LevelScreenTest, APathThroughSixCellsBringsSixStars) {
  Open(2, {"EAAB", ".DCB", "...E", "DCFF", "GGHH", "IIJJ"});
  ASSERT_TRUE(TapPair({1, 1}, {3, 4}));
  EXPECT_EQ(StarPieces(*h), 6);
  h->Seconds(1.5);
  EXPECT_EQ(Text("TopArea/Star/Text"), "6");
}

TEST_F(LevelScreenTest, TheWinScreenWaitsForTheLastStarAndPaysForStarsAndSeconds) {
  Open(2, {"AA..", "....", "....", "....", "....", "...."});
  ASSERT_TRUE(TapPair({1, 1}, {1, 2}));
  EXPECT_TRUE(Player().currentLevel.itemTypeList.empty());  // cleared at once
  EXPECT_EQ(Player().level, 3);
  h->Seconds(0.6);
  EXPECT_EQ(TopPopUp(), "");
  h->Seconds(1);
  ASSERT_EQ(TopPopUp(), "WinUI");
  EXPECT_EQ(Text("StarBg/StarValue"), "2");
  EXPECT_EQ(Text("StarBg/GoldValue"), "+0");
  EXPECT_EQ(Text("TimeBg/TimeValue"), std::to_string(Game()->play().useTime()) + "s");
  EXPECT_LE(Game()->play().useTime(), 1);
}

// The second between the last pair and the win screen, while the last stars fly: whatever the
// player taps then, the level rises once, its gold is paid once, it counts once towards the
// lucky reward, and its win screen opens.
TEST_F(LevelScreenTest, TheWinIsPaidOnceWhateverIsTappedBeforeItsScreenOpens) {
  struct Case {
    const char* what;
    std::function<void()> tap;
  };
  auto pauseThen = [this](const char* button) {
    return [this, button] {
      h->Tap(Game()->root->Path() + "/TopArea/PauseBtn");
      if (TopPopUp() == "PauseUI") h->Tap(std::string("PauseUI/Panel/") + button);
    };
  };
  const Case cases[] = {
      {"nothing", [] {}},
      {"pause, then Home", pauseThen("HomeBtn")},
      {"pause, then Restart", pauseThen("ReStarBtn")},
      {"pause, then Continue", pauseThen("ContinueBtn")},
      {"the back key", [this] { h->Back(); }},
      {"the tiles and props",
       [this] {
         for (const char* b : {"HintBtn", "ResetBtn", "ImageBtn", "ItemContent1"})
           h->Tap(Game()->root->Path() + "/" + b);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Player().gold = 500;
    qm::GameManager::Instance()->gameNum = 0;
    lobby = 0;
    Open(2, {"AA..", "BB..", "....", "....", "....", "...."});
    ASSERT_TRUE(TapPair({1, 1}, {1, 2}));
    h->Seconds(1.5);  // the first pair's stars land
    ASSERT_TRUE(TapPair({2, 1}, {2, 2}));
    const qm::LevelPlay& play = Game()->play();
    const int32_t stars = play.score() + play.needAddStarCount() - play.addStarCount();
    const int32_t gold = qm::ComputeWinGold(stars, play.useTime()).total + 500;
    // Paid with the level's rise: a game quit in this second (the window closed) keeps it.
    EXPECT_EQ(Player().gold, gold);
    c.tap();
    h->Seconds(2);
    EXPECT_EQ(Player().level, 3);
    EXPECT_EQ(Player().gold, gold);
    EXPECT_EQ(qm::GameManager::Instance()->gameNum, 1);
    EXPECT_EQ(TopPopUp(), "WinUI");
    EXPECT_EQ(lobby, 0) << "the level was left before its win screen";
    EXPECT_EQ(h->Text("WinUI/Panel/StarBg/StarValue"), std::to_string(stars));
  }
}

TEST_F(LevelScreenTest, TwentyFiveStarsInAHundredSecondsPayTwentyFourGoldAndTheVideoDoublesIt) {
  Open(2, kPairs);
  Player().gold = 124;  // the level paid its 24 when it was won; its screen only shows them
  qm::WinUI::Create(25, 100);
  h->Frames(2);
  EXPECT_EQ(Text("StarBg/GoldValue"), "+8");
  EXPECT_EQ(Text("TimeBg/GoldValue"), "+16");
  EXPECT_EQ(Text("AdBtn/Text"), "24");
  EXPECT_EQ(Player().gold, 124);
  h->Seconds(3.5);
  EXPECT_EQ(Text("TopArea/Gold/Text"), "124");  // the counter counted up under the pop-up
  device.ads.videoAnswer = true;
  ASSERT_TRUE(h->Tap("WinUI/Panel/AdBtn"));
  EXPECT_EQ(Player().gold, 148);
  EXPECT_FALSE(h->Active("WinUI/Panel/AdBtn"));
}

TEST_F(LevelScreenTest, TapsDuringTheSlideAreKeptAndNeverSelectALeavingTile) {
  const int level = FirstLevel([](const qm::LevelConfig& c) { return c.moveType == 1 && c.size == "1"; });
  Open(level, {"BB..", "A...", "A...", "CC..", "DD..", "EE.."});
  ASSERT_TRUE(TapPair({2, 1}, {3, 1}));  // the As go; B slides down to (3, 1) after a pause
  qm::ItemView* b = Game()->ViewAt({3, 1});
  ASSERT_NE(b, nullptr);
  // Where the leaving A stood nothing can be selected.
  EXPECT_TRUE(Game()->play().clickList().empty());
  // The B is still drawn at its old place: a tap there selects it on its new cell...
  ASSERT_TRUE(h->Tap(b->GetNode()->Path()));
  EXPECT_EQ(Game()->play().clickList(), std::vector<Point>{Point(3, 1)});
  // ...and pairs it with the other B.
  ASSERT_TRUE(TapCell({1, 2}));
  EXPECT_EQ(Game()->play().board().TileCount(), 6);
  h->Seconds(1);
  EXPECT_EQ(b->GetNode()->ActiveSelf(), false);
}

TEST_F(LevelScreenTest, TheBombAtZeroOpensTheReviveOfferAndItsRunningOutLosesTheLevel) {
  const int level =
      FirstLevel([](const qm::LevelConfig& c) { return c.haveBomb && c.size == "2" && c.moveType == 0; });
  Open(level, kBombBoard);
  h->Seconds(30);
  EXPECT_EQ(TopPopUp(), "");
  h->Seconds(11);
  ASSERT_EQ(TopPopUp(), "RebornUI");
  EXPECT_TRUE(Player().currentLevel.itemTypeList.empty());
  h->Seconds(5.5);  // nobody takes the offer
  ASSERT_EQ(TopPopUp(), "LoseUI");
  ASSERT_TRUE(h->Tap(ui->_StaPopUpForms.back()->root->Path() + "/Panel/ReStartBtn"));
  h->Frames(2);
  ASSERT_NE(Game(), nullptr);
  EXPECT_EQ(Game()->play().nowLevel(), level);
  EXPECT_FALSE(Game()->play().resumed());
  EXPECT_EQ(TopPopUp(), "");
}

TEST_F(LevelScreenTest, MatchingTheBombInTimeDefusesIt) {
  const int level =
      FirstLevel([](const qm::LevelConfig& c) { return c.haveBomb && c.size == "2" && c.moveType == 0; });
  Open(level, kBombBoard);
  h->Seconds(35);
  ASSERT_TRUE(TapPair({1, 3}, {1, 4}));
  h->Seconds(10);
  EXPECT_EQ(TopPopUp(), "");
}

// The bomb's last ten seconds: its digits come up in a badge in the tile's corner, large enough
// to read, while the picture (which tile to pair it with) stays in sight.
TEST_F(LevelScreenTest, TheBombsLastSecondsShowTheirDigitsInACornerAndLeaveItsPictureInSight) {
  const int level =
      FirstLevel([](const qm::LevelConfig& c) { return c.haveBomb && c.size == "2" && c.moveType == 0; });
  Open(level, kBombBoard);
  const std::string bomb = PathOf({1, 3});
  h->Seconds(25);
  EXPECT_FALSE(h->Active(bomb + "/BombTextBg"));
  EXPECT_EQ(h->Text(bomb + "/BombText"), "");
  h->Seconds(7.5);  // seven and a half seconds left
  ASSERT_TRUE(h->Active(bomb + "/BombTextBg"));
  EXPECT_EQ(h->Text(bomb + "/BombText"), "07");
  h->Engine().Layout();
  eng::Node* digits = h->Find(bomb + "/BombText");
  const eng::RectF badge = h->Find(bomb + "/BombTextBg")->ScreenRect();
  const eng::RectF picture = h->Find(bomb + "/Image")->ScreenRect();
  const eng::RectF text = digits->ScreenRect();
  auto overlap = [](const eng::RectF& a, const eng::RectF& b) {
    float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    float hgt = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return std::max(0.0f, w) * std::max(0.0f, hgt);
  };
  EXPECT_LE(overlap(badge, picture), 0.2f * picture.w * picture.h) << "the badge hides the picture";
  EXPECT_GE(overlap(text, badge), 0.99f * text.w * text.h) << "the digits stand outside their badge";
  // Two bold digits (about 0.65 of the size each) fit across the badge, and stand at least
  // 40 % of its height.
  const float size = digits->Get<eng::Text>()->size * digits->UnitScale().y;
  EXPECT_LE(2 * 0.65f * size, badge.w);
  EXPECT_GE(size, 0.4f * badge.h);
}

TEST_F(LevelScreenTest, ReviveGivesTwoMinutesAndABombGoingOffMeanwhileAsksNothingTwice) {
  const int level =
      FirstLevel([](const qm::LevelConfig& c) { return c.haveBomb && c.size == "2" && c.moveType == 0; });
  Player().level = level;
  SaveBoard(kBombBoard);
  Player().currentLevel.levelRemainTime = 3;
  Player().currentLevel.bobmTime = 5;
  Open(level);
  ASSERT_TRUE(TapPair({2, 1}, {2, 2}));
  h->Seconds(3.5);
  ASSERT_EQ(TopPopUp(), "RebornUI");
  h->Seconds(2.5);  // the bomb runs out under the offer
  EXPECT_EQ(ui->_StaPopUpForms.size(), 1u);
  device.ads.videoAnswer = true;
  ASSERT_TRUE(h->Tap(ui->_StaPopUpForms.back()->root->Path() + "/Panel/AdRebornBtn"));
  h->Frames(2);
  EXPECT_EQ(TopPopUp(), "");
  EXPECT_EQ(Text("TopArea/Time/Text"), "01:59");
  EXPECT_EQ(Player().currentLevel.levelRemainTime, 120);
  EXPECT_EQ(Player().currentLevel.level, level);
}

TEST_F(LevelScreenTest, PauseStopsTheClockAndHomeThenPlayResumesBoardScoreAndClock) {
  Open(2, kPairs);
  ASSERT_TRUE(TapPair({1, 1}, {1, 2}));
  h->Seconds(5);
  ASSERT_TRUE(h->Tap(Game()->root->Path() + "/TopArea/PauseBtn"));
  ASSERT_EQ(TopPopUp(), "PauseUI");
  const std::string paused = Text("TopArea/Time/Text");
  h->Seconds(3);
  EXPECT_EQ(Text("TopArea/Time/Text"), paused);
  const std::vector<int32_t> board = Game()->play().board().Snapshot();
  ASSERT_TRUE(h->Tap(ui->_StaPopUpForms.back()->root->Path() + "/Panel/HomeBtn"));
  EXPECT_EQ(lobby, 1);
  EXPECT_TRUE(qm::GameManager::Instance()->showInterstitial);

  qm::GameUI::Create();  // Play on the main menu
  h->Frames(2);
  EXPECT_TRUE(Game()->play().resumed());
  EXPECT_EQ(Game()->play().board().Snapshot(), board);
  EXPECT_EQ(Text("TopArea/Star/Text"), "2");
  const int shown = Game()->play().levelClock().WholeSeconds();
  EXPECT_GE(shown, 124);
  EXPECT_LE(shown, 126);
  EXPECT_EQ(device.ads.interstitials, 1);  // shown as the level opened again
}

TEST_F(LevelScreenTest, ContinueRunsTheClockAgainAndRestartDealsAfresh) {
  Open(2, kPairs);
  ASSERT_TRUE(TapPair({1, 1}, {1, 2}));
  h->Seconds(2);
  ASSERT_TRUE(h->Tap(Game()->root->Path() + "/TopArea/PauseBtn"));
  ASSERT_TRUE(h->Tap(ui->_StaPopUpForms.back()->root->Path() + "/Panel/ContinueBtn"));
  EXPECT_TRUE(Game()->play().IsTiming());
  EXPECT_EQ(device.ads.interstitials, 1);
  ASSERT_TRUE(h->Tap(Game()->root->Path() + "/TopArea/PauseBtn"));
  ASSERT_TRUE(h->Tap(ui->_StaPopUpForms.back()->root->Path() + "/Panel/ReStarBtn"));
  h->Frames(2);
  ASSERT_NE(Game(), nullptr);
  EXPECT_FALSE(Game()->play().resumed());
  EXPECT_EQ(Text("TopArea/Star/Text"), "0");
  EXPECT_EQ(Text("TopArea/Time/Text"), "02:10");
  EXPECT_EQ(Game()->play().board().TileCount(), 24);
}

TEST_F(LevelScreenTest, PropsCostTheirGoldAndShowRedPricesWhenUnaffordable) {
  Player().gold = 99;
  Open(2, kPairs);
  const eng::Color red = eng::Color::FromFloat(1, 0, 0, 1), white = eng::Color::FromFloat(1, 1, 1, 1);
  EXPECT_EQ(Game()->root->Find("HintBtn/Text")->Get<eng::Text>()->color, red);
  EXPECT_EQ(Game()->root->Find("ImageBtn/Text")->Get<eng::Text>()->color, white);
  ASSERT_TRUE(h->Tap(Game()->root->Path() + "/HintBtn"));
  EXPECT_EQ(shortage, 1);
  EXPECT_EQ(Player().gold, 99);
  EXPECT_TRUE(Game()->tipItemList().empty());

  Player().gold = 300;
  qm::MessageCenter::SendMessage(qm::MyMessageType::GAME_UI, qm::MyMessage::REFRESH_RES);
  EXPECT_EQ(Game()->root->Find("HintBtn/Text")->Get<eng::Text>()->color, white);
  ASSERT_TRUE(h->Tap(Game()->root->Path() + "/HintBtn"));
  EXPECT_EQ(Player().gold, 200);
  EXPECT_FALSE(Game()->tipItemList().empty());
  ASSERT_TRUE(h->Tap(Game()->root->Path() + "/HintBtn"));  // one is on display: nothing
  EXPECT_EQ(Player().gold, 200);
  EXPECT_EQ(Text("TopArea/Gold/Text"), "200");
  EXPECT_EQ(Game()->root->Find("ResetBtn/Text")->Get<eng::Text>()->color, white);

  ASSERT_TRUE(h->Tap(Game()->root->Path() + "/ResetBtn"));
  EXPECT_EQ(Player().gold, 80);
  EXPECT_FALSE(Game()->play().board().canLinkList().empty());
  EXPECT_EQ(Game()->root->Find("ResetBtn/Text")->Get<eng::Text>()->color, red);

  const int32_t theme = Game()->play().galleryId();
  ASSERT_TRUE(h->Tap(Game()->root->Path() + "/ImageBtn"));
  EXPECT_EQ(Player().gold, 20);
  EXPECT_NE(Game()->play().galleryId(), theme);
  h->Seconds(1.5);
  // Every tile shows its picture in the new theme.
  auto data = qm::GalleryModel::GetGalleryById(Game()->play().galleryId());
  ASSERT_TRUE(data);
  for (qm::ItemView* v : Game()->views()) {
    if (v && v->GetNode()->ActiveSelf()) {
      EXPECT_NE(v->image->sprite.find("img_" + data->imgName + "_"), std::string::npos) << v->image->sprite;
    }
  }
}

TEST_F(LevelScreenTest, LevelOneHintsForFreeAndAgainAfterThreeIdleSeconds) {
  Open(1);
  EXPECT_FALSE(Game()->tipItemList().empty());
  EXPECT_EQ(Player().gold, 300);
  auto [a, b] = *Game()->play().tipPair();
  ASSERT_TRUE(TapCell(a));
  EXPECT_TRUE(Game()->tipItemList().empty());
  h->Seconds(3.2);
  EXPECT_FALSE(Game()->tipItemList().empty());
  (void)b;

  Open(2, kPairs);
  h->Seconds(4);
  EXPECT_TRUE(Game()->tipItemList().empty());
}

TEST_F(LevelScreenTest, TheLuckyRewardOpensAfterTheConfiguredNumberOfWins) {
  const int every = qm::JsonExtention::GetInt(qm::Config::Instance().commonNode(), "luckyRewardsGameNum");
  ASSERT_GE(every, 1);
  qm::GameManager::Instance()->gameNum = 0;
  int granted = 0;
  qm::SaveModel::getGoldUI = [&](int32_t v) { granted = v; };
  for (int win = 1; win <= every; ++win) {
    Open(2 + win, {});
    const qm::Board& b = Game()->play().board();
    // Clear the board pair by pair through the search's own pairs.
    for (int guard = 0; guard < 200 && b.TileCount() > 0; ++guard) {
      auto [p, q] = b.canLinkList().front();
      Game()->play().ClickItem(p);
      Game()->play().ClickItem(q);
    }
    while (Game()->play().addStarCount() < Game()->play().needAddStarCount())
      qm::MessageCenter::SendMessage(qm::MyMessageType::GAME_UI, qm::MyMessage::REFRESH_STAR);
    h->Frames(2);
    EXPECT_EQ(TopPopUp(), win == every ? "SurpriseRewardUI" : "WinUI") << win;
  }
  const int32_t before = Player().gold;
  ASSERT_TRUE(h->Tap(ui->_StaPopUpForms.back()->root->Path() + "/Panel/Gift2"));
  bool inTable = false;
  for (const qm::LuckyReward& r : qm::Config::Instance().GetLuckyRewards())
    inTable = inTable || r.gold == granted;
  EXPECT_TRUE(inTable) << granted;
  EXPECT_EQ(Player().gold, before + granted);
  EXPECT_EQ(TopPopUp(), "WinUI");
  EXPECT_EQ(qm::GameManager::Instance()->gameNum, 0);
}

// A new player reaching the first bomb level: the guide spotlights the bomb once and its fuse
// waits meanwhile; tapped away, it hands the bomb back to the board, where it counts down, can
// be matched and the level won. Nothing here holds the guide: the game drops it too.
TEST_F(LevelScreenTest, TheFirstBombLevelIsSpotlitOnceThenPlayableToTheWin) {
  Player().bobmGuide = false;
  const int level = FirstLevel([](const qm::LevelConfig& c) { return c.haveBomb; });
  const qm::LevelConfig config = qm::Config::Instance().GetLevelConfig()[static_cast<size_t>(level - 1)];
  ASSERT_EQ(config.size, "2");  // the size kBombBoard is drawn for
  ASSERT_EQ(config.moveType, 0);
  Open(level, kBombBoard);
  ASSERT_TRUE(h->Active("GuideUI/Button"));
  eng::Node* bomb = Game()->ViewAt({1, 3})->GetNode();
  EXPECT_FALSE(bomb->ActiveInHierarchy());
  EXPECT_TRUE(Player().bobmGuide);
  h->Seconds(5);
  EXPECT_FLOAT_EQ(Game()->play().bombSeconds(), 40);

  ASSERT_TRUE(h->Tap("GuideUI/Button"));
  h->Frames(2);
  EXPECT_FALSE(h->Exists("GuideUI"));
  EXPECT_TRUE(bomb->ActiveInHierarchy()) << "the bomb stayed hidden after the guide";
  h->Seconds(2);
  EXPECT_LT(Game()->play().bombSeconds(), 39);
  ASSERT_TRUE(TapPair({1, 3}, {1, 4}));
  EXPECT_FALSE(Game()->play().board().HasLiveBomb());
  const qm::Board& b = Game()->play().board();
  for (int guard = 0; guard < 40 && b.TileCount() > 0; ++guard) {
    auto [p, q] = b.canLinkList().front();
    ASSERT_TRUE(TapPair(p, q));
  }
  h->Seconds(3);
  EXPECT_EQ(TopPopUp(), "WinUI");
  EXPECT_EQ(Player().level, level + 1);

  Player().level = level;
  Open(level, {});  // the next bomb level: no guide
  EXPECT_FALSE(h->Exists("GuideUI"));
}

TEST_F(LevelScreenTest, TheFixedTitlesStayEnglishInEnglishAndComeFromTheWordTablesOtherwise) {
  struct Case {
    qm::Language language;
    const char* win;
    const char* lose;
    const char* bombTip;
    const char* tapToContinue;
  };
  const Case cases[] = {
      {qm::Language::en, "YOU WIN\xEF\xBC\x81", "YOU LOSE!",
       "Get bomb card of connecting to avoid exploading or you will fail!", "Tap anywhere to continue"},
      {qm::Language::fr, "GAGN\xC3\x89\xE2\x80\xAF!", "PERDU\xE2\x80\xAF!",
       "Reliez les cartes bombe avant qu\xE2\x80\x99"
       "elles n\xE2\x80\x99"
       "explosent, sinon c\xE2\x80\x99"
       "est perdu\xE2\x80\xAF!",
       "Touchez l\xE2\x80\x99\xC3\xA9"
       "cran pour continuer"},
      {qm::Language::es, "\xC2\xA1GANASTE!", "\xC2\xA1PERDISTE!",
       "\xC2\xA1Une las cartas bomba antes de que exploten o perder\xC3\xA1s!",
       "Toca la pantalla para continuar"},
  };
  const int level =
      FirstLevel([](const qm::LevelConfig& c) { return c.haveBomb && c.size == "2" && c.moveType == 0; });
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(qm::LanguageCode(c.language)));
    qm::Device::Use(std::make_unique<qm::TableLocalization>(c.language));  // the shipped words
    Player().bobmGuide = false;
    Open(level, kBombBoard);
    EXPECT_EQ(h->Text("GuideUI/GuideTip/GuideTipLabel"), c.bombTip);
    EXPECT_EQ(h->Text("GuideUI/GuideTip/Ok"), c.tapToContinue);
    ASSERT_TRUE(h->Tap("GuideUI/Button"));  // closed, so the next language opens its own
    h->Frames(2);
    qm::WinUI::Create(1, 1);
    EXPECT_EQ(h->Text(ui->_StaPopUpForms.back()->root->Path() + "/Panel/TitleText"), c.win);
    qm::LoseUI::Create();
    EXPECT_EQ(h->Text(ui->_StaPopUpForms.back()->root->Path() + "/Panel/TitleText"), c.lose);
  }
  EXPECT_FALSE(h->Log().Contains("text missing")) << "a level word is missing in a table";
}

// The small buttons of the win and lose screens answer every tap: what this device cannot do is
// said in a toast in the player's language, what it can (a share mail) is done.
TEST_F(LevelScreenTest, TheWinAndLoseScreensSmallButtonsSayWhatThisDeviceCannotDo) {
  qm::LevelLinks::Reset();
  qm::Device::Use(std::make_unique<qm::TableLocalization>(qm::Language::fr));
  auto word = [](const char* id) { return qm::Device::Localization().ServiceText(id); };
  auto toasts = [&] {
    std::vector<std::string> out;
    for (auto& t : device.toast.shown) out.push_back(t.text);
    device.toast.shown.clear();
    return out;
  };
  auto top = [&](const std::string& button) {
    return ui->_StaPopUpForms.back()->root->Path() + "/Panel/" + button;
  };
  // Won through taps.
  Open(2, {"AA..", "....", "....", "....", "....", "...."});
  ASSERT_TRUE(TapPair({1, 1}, {1, 2}));
  h->Seconds(1.6);
  ASSERT_EQ(TopPopUp(), "WinUI");
  ASSERT_TRUE(h->Tap(top("EvaluateBtn")));  // this build has no rating page
  EXPECT_EQ(toasts(), std::vector<std::string>{word("LinkUnset")});
  ASSERT_TRUE(h->Tap(top("ShareBtn")));  // a share mail, opened
  EXPECT_EQ(toasts(), std::vector<std::string>{});
  ASSERT_EQ(device.opener.opened.size(), 1u);
  EXPECT_EQ(device.opener.opened[0].rfind("mailto:?subject=Quillmar", 0), 0u);
  device.opener.answer = false;  // no mail program
  ASSERT_TRUE(h->Tap(top("ShareBtn")));
  EXPECT_EQ(toasts(), std::vector<std::string>{word("OpenFailed")});
  // Lost through the clock.
  ASSERT_TRUE(h->Tap(top("ReStartBtn")));
  h->Frames(2);
  ASSERT_NE(Game(), nullptr);
  Game()->play().GameOver();
  h->Seconds(6);
  ASSERT_EQ(TopPopUp(), "LoseUI");
  ASSERT_TRUE(h->Tap(top("EvaluateBtn")));
  ASSERT_TRUE(h->Tap(top("NoAdBtn")));
  EXPECT_EQ(toasts(), (std::vector<std::string>{word("LinkUnset"), word("ServiceUnavailable")}));
  EXPECT_EQ(word("ServiceUnavailable"), "Non disponible sur cet appareil");
  EXPECT_EQ(word("LinkUnset"), "Non disponible dans cette version");
}

// The texts of the messages on screen.
std::vector<std::string> Messages(Harness& h) {
  std::vector<std::string> shown;
  h.World().ForEachNode(
      [&](eng::Node& n) {
        if (n.Name() == "HintUI") shown.push_back(eng::Driver::TextOf(n.Find("Content")));
      },
      false);
  return shown;
}

TEST_F(LevelScreenTest, AMessageClosesItselfAfterTwoSecondsAndANewOneReplacesIt) {
  using Shown = std::vector<std::string>;
  Open(2, kPairs);
  qm::HintUI::Create("one");
  h->Frames(1);
  EXPECT_EQ(Messages(*h), Shown{"one"});
  h->Seconds(1);
  qm::HintUI::Create("two");
  h->Frames(1);
  EXPECT_EQ(Messages(*h), Shown{"two"});
  h->Seconds(1.5);
  EXPECT_EQ(Messages(*h), Shown{"two"});
  h->Seconds(0.6);
  EXPECT_EQ(Messages(*h), Shown{});
}

// A crash the moment the last pair is matched, the win screen is up, or a revive has been
// given, loses none of them: each is on disk by then, with the store's writer thread running as
// in the game.
TEST_F(LevelScreenTest, AKillRightAfterTheWinScreenOrARevivedLevelLosesNothing) {
  const int bombLevel =
      FirstLevel([](const qm::LevelConfig& c) { return c.haveBomb && c.size == "2" && c.moveType == 0; });
  // Level two won in twelve seconds with four stars, up to its last pair or its win screen.
  auto winLevelTwo = [&](bool toTheScreen) {
    Open(2, {"AABB", "....", "....", "....", "....", "...."});
    if (!TapPair({1, 1}, {1, 2})) return false;
    h->Seconds(12);
    if (!TapPair({1, 3}, {1, 4})) return false;
    for (int f = 0; toTheScreen && f < 240 && TopPopUp() != "WinUI"; ++f) h->Frames(1);
    return !toTheScreen || TopPopUp() == "WinUI";
  };
  auto wonLevelTwo = [](const qm::Save& s) {
    EXPECT_EQ(s.level, 3);
    EXPECT_TRUE(s.currentLevel.itemTypeList.empty());
    EXPECT_EQ(s.gold, 300 + qm::ComputeWinGold(4, 12).total);  // four stars, twelve seconds
  };
  struct Case {
    const char* what;
    std::function<bool()> play;
    std::function<void(const qm::Save&)> check;
  } cases[] = {
      {"the last pair", [&] { return winLevelTwo(false); }, wonLevelTwo},
      {"the win screen", [&] { return winLevelTwo(true); }, wonLevelTwo},
      {"revive",
       [&] {
         Player().level = bombLevel;
         SaveBoard(kBombBoard);
         Player().currentLevel.levelRemainTime = 3;
         Open(bombLevel);
         if (!TapPair({2, 1}, {2, 2})) return false;
         h->Seconds(3.5);
         if (TopPopUp() != "RebornUI") return false;
         device.ads.videoAnswer = true;
         if (!h->Tap(ui->_StaPopUpForms.back()->root->Path() + "/Panel/AdRebornBtn")) return false;
         return TopPopUp().empty();
       },
       [&](const qm::Save& s) {
         EXPECT_EQ(s.currentLevel.level, bombLevel);
         EXPECT_EQ(s.currentLevel.levelRemainTime, 120);
         EXPECT_EQ(s.currentLevel.itemTypeList.size(), 10u * 7u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int round = 0; round < 8; ++round) {
      TempDir dir;
      ASSERT_TRUE(KillRightAfter([&] {
        h->Prefs().Open(dir.File("prefs.json"));
        h->Prefs().StartWriter();
        qm::SaveModel::ForceStorageSave();  // the record as it was before, on disk
        return h->Prefs().FlushAndWait() && c.play();
      })) << "round "
          << round;
      eng::PrefStore disk;
      disk.Open(dir.File("prefs.json"));
      qm::SaveReadResult kept = qm::FromJson(disk.GetString("USER_SAVE"));
      ASSERT_TRUE(kept.isRecord) << "round " << round;
      SCOPED_TRACE("round " + std::to_string(round));
      c.check(kept.save);
      if (HasFailure()) break;
    }
  }
}

}  // namespace
}  // namespace qmtest
