// The main menu, settings, gold screens, gallery, tutorial and confirm dialog on the real form
// manager: buttons tapped through the input path, texts, switches, purchases and videos.
#include <gtest/gtest.h>

#include "data/local_save.h"
#include "engine/components.h"
#include "menu_fixture.h"
#include "platform/desktop_store.h"
#include "platform/table_localization.h"
#include "screens/menu/gallery_ui.h"
#include "screens/menu/gold_ui.h"
#include "screens/menu/main_ui.h"
#include "screens/menu/menu_words.h"
#include "screens/menu/novice_guide_ui.h"
#include "ui/form_gallery.h"

namespace {

using qmtest::MenuTest;

TEST_F(MenuTest, TheRemoveAdsButtonFollowsTheStoredSwitchWhenTheMenuIsBuilt) {
  struct Case {
    int stored;  // -1: no key
    bool shown;
  };
  for (Case c : {Case{-1, true}, Case{0, true}, Case{1, false}, Case{2, true}}) {
    if (c.stored < 0)
      h->Prefs().DeleteKey("isRemoveAds");
    else
      h->Prefs().SetInt("isRemoveAds", c.stored);
    qm::MainUI::Create();
    Settle();
    EXPECT_EQ(h->Active("MainUI/NoadBtn"), c.shown) << c.stored;
  }
}

// Removing the ads is bought once: the menu's button goes as soon as the store says so, and
// nothing buys it again (another tap where it stood, the purchase asked for once more).
TEST_F(MenuTest, RemovingTheAdsIsBoughtOnceAndItsButtonGoesAtOnce) {
  qm::MainUI::Create();
  Settle();
  ASSERT_TRUE(h->Active("MainUI/NoadBtn"));
  const eng::RectF place = h->Find("MainUI/NoadBtn")->ScreenRect();
  ASSERT_TRUE(h->Tap("MainUI/NoadBtn"));
  ASSERT_TRUE(device.store.Complete(qm::IAPOperationStatus::success));
  h->Frames(1);
  EXPECT_FALSE(h->Active("MainUI/NoadBtn")) << "the button stays until the menu is rebuilt";
  EXPECT_TRUE(device.ads.adsRemoved);
  const size_t toasts = device.toast.shown.size();
  h->Driver().TapAt({place.x + place.w / 2, place.y + place.h / 2});
  qm::MenuLinks::Get().buyRemoveAds();
  EXPECT_EQ(device.store.buys, std::vector<std::string>{"RemoveAds"});
  EXPECT_FALSE(device.store.Complete(qm::IAPOperationStatus::success)) << "a second purchase started";
  EXPECT_EQ(device.toast.shown.size(), toasts);
}

TEST_F(MenuTest, TheMainMenuWritesItsTextsAndTheGoldAndHidesTheClearButton) {
  device.localization.texts[{qm::Language::en, qm::TextKey::MainUI_PlayBtn_id}] = "Play";
  qm::SaveModel::GetPlayer().gold = 1234;
  qm::MainUI::Create();
  Settle();
  EXPECT_EQ(h->Text("MainUI/PlayBtn/Text"), "Play");
  EXPECT_EQ(h->Text("MainUI/GalleryBtn/Text"), "[MainUI_GalleryBtn_text]");
  EXPECT_EQ(h->Text("MainUI/TopArea/ShopBtn/Text"), "[MainUI_Shopbtn]");
  EXPECT_EQ(h->Text("MainUI/TopArea/Gold/Text"), "1234");
  EXPECT_FALSE(h->Active("MainUI/ClearBtn"));
}

TEST_F(MenuTest, MenuButtonsOpenTheirScreens) {
  struct Case {
    const char* button;
    const char* view;
  };
  const Case cases[] = {{"TopArea/SetBtn", "SettingUI"},
                        {"GalleryBtn", "GalleryUI"},
                        {"HelpBtn", "IntroductionUI"},
                        {"TopArea/ShopBtn", "GoldNotEnoughUI"}};
  for (const Case& c : cases) {
    qm::MainUI::Create();
    Settle();
    ASSERT_TRUE(h->Tap(std::string("MainUI/") + c.button)) << c.button;
    Settle();
    EXPECT_TRUE(Showing(c.view)) << c.button;
    ASSERT_TRUE(h->Tap(std::string(c.view) + "/Panel/CloseBtn")) << c.view;
    h->Seconds(0.5);
    EXPECT_FALSE(Showing(c.view)) << c.view;
  }
}

TEST_F(MenuTest, GoldBoughtFromTheMenusShopShowsOnTheMenuAtOnce) {
  qm::MainUI::Create();
  Settle();
  ASSERT_TRUE(h->Tap("MainUI/TopArea/ShopBtn"));
  Settle();
  ASSERT_TRUE(h->Tap("GoldNotEnoughUI/Panel/IAP_Product/IAP_2/Buy"));
  ASSERT_TRUE(device.store.Complete(qm::IAPOperationStatus::success));
  Settle();
  EXPECT_EQ(h->Text("MainUI/TopArea/Gold/Text"), std::to_string(300 + device.store.Find("Coins2")->value));
}

TEST_F(MenuTest, PlayShowsTheTutorialOncePerRecordThenTheLevel) {
  qm::MainUI::Create();
  Settle();
  ASSERT_TRUE(h->Tap("MainUI/PlayBtn"));
  Settle();
  EXPECT_TRUE(Showing("NoviceGuide"));
  EXPECT_FALSE(Showing("MainUI"));  // the tutorial replaces the menu
  EXPECT_EQ(levelsOpened, 0);
  // Seen from the moment it shows, and stored at once: a restart goes straight to the level.
  EXPECT_NE(h->Prefs().GetString("USER_SAVE").find("\"guide\":true"), std::string::npos);
  qm::SaveModel::Reset();
  qm::SaveModel::DeSerialize();
  qm::MainUI::Create();
  Settle();
  ASSERT_TRUE(h->Tap("MainUI/PlayBtn"));
  EXPECT_EQ(levelsOpened, 1);
  EXPECT_FALSE(Showing("NoviceGuide"));
  // A fresh record sees it again.
  qm::SaveModel::CreateSave();
  ASSERT_TRUE(h->Tap("MainUI/PlayBtn"));
  Settle();
  EXPECT_TRUE(Showing("NoviceGuide"));
}

TEST_F(MenuTest, TheTutorialStepsFollowTheStateAndOkOpensTheLevel) {
  auto guide = qm::NoviceGuideUI::Create();
  Settle();
  EXPECT_EQ(h->Text("NoviceGuide/Title"), "HOW TO PLAY ?");
  EXPECT_TRUE(h->Active("NoviceGuide/Board/Step1"));
  EXPECT_EQ(h->Text("NoviceGuide/Board/StepCaption"), "[GuideStep1]");
  // Any of the tappable tiles counts; State follows the count of taps.
  const char* taps[] = {"Step1/Item2", "Step1/Item3", "Step2/Item4", "Step2/Item1"};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(h->Tap(std::string("NoviceGuide/Board/") + taps[i])) << taps[i];
    EXPECT_EQ(guide->ani->GetInteger("State"), i + 1);
    EXPECT_EQ(guide->state, i + 1);
    if (i % 2 == 1) h->Seconds(1.2);  // the link is drawn, the pair clears, the next step comes
  }
  EXPECT_TRUE(h->Active("NoviceGuide/Board/Step3"));
  EXPECT_EQ(h->Text("NoviceGuide/Board/StepCaption"), "[GuideStep3]");
  EXPECT_FALSE(h->Active("NoviceGuide/Board/Step2"));
  EXPECT_FALSE(h->Active("NoviceGuide/ErrTipLabel"));
  ASSERT_TRUE(h->Tap("NoviceGuide/Board/Step3/Item2"));
  ASSERT_TRUE(h->Tap("NoviceGuide/Board/Step3/Item3"));
  h->Seconds(1.2);
  // The last step shows the forbidden link of three turns and its warning.
  EXPECT_TRUE(h->Active("NoviceGuide/Board/Step4"));
  EXPECT_TRUE(h->Active("NoviceGuide/Board/Step4/Path"));
  EXPECT_EQ(h->Text("NoviceGuide/Board/StepCaption"), "[GuideStep4]");
  EXPECT_EQ(h->Text("NoviceGuide/ErrTipLabel"), "The connection 3 or more inflection poins is not allowed.");
  EXPECT_TRUE(h->Active("NoviceGuide/ErrTipLabel"));
  ASSERT_TRUE(h->Tap("NoviceGuide/OKBtn"));
  EXPECT_EQ(levelsOpened, 1);
}

// The help page shows the rule again through the tutorial, and leaves the record's tutorial flag
// as it was: a new player who only looked still gets the tutorial from Play.
TEST_F(MenuTest, TheHelpPageReplaysTheTutorialAndLeavesItsFlagAlone) {
  for (bool seen : {false, true}) {
    SCOPED_TRACE(seen ? "tutorial seen" : "tutorial not seen");
    qm::SaveModel::GetPlayer().guide = seen;
    qm::SaveModel::ForceStorageSave();
    std::string stored = h->Prefs().GetString("USER_SAVE");
    qm::MainUI::Create();
    Settle();
    ASSERT_TRUE(h->Tap("MainUI/HelpBtn"));
    Settle();
    EXPECT_EQ(h->Text("IntroductionUI/Panel/ReplayBtn/Text"), "[HelpReplayTutorial]");
    ASSERT_TRUE(h->Tap("IntroductionUI/Panel/ReplayBtn"));
    Settle();
    EXPECT_FALSE(Showing("IntroductionUI"));
    EXPECT_TRUE(Showing("NoviceGuide"));
    EXPECT_TRUE(h->Active("NoviceGuide/Board/Step1"));
    EXPECT_EQ(qm::SaveModel::GetPlayer().guide, seen);
    EXPECT_EQ(h->Prefs().GetString("USER_SAVE"), stored);
    ASSERT_TRUE(h->Tap("NoviceGuide/Board/Step1/Item2"));  // it plays as the first time
    ASSERT_TRUE(h->Tap("NoviceGuide/Board/Step1/Item3"));
    h->Seconds(1.2);
    EXPECT_TRUE(h->Active("NoviceGuide/Board/Step2"));
    int before = levelsOpened;
    ASSERT_TRUE(h->Tap("NoviceGuide/OKBtn"));
    EXPECT_EQ(levelsOpened, before + 1);
    EXPECT_EQ(qm::SaveModel::GetPlayer().guide, seen);
  }
}

// While a step of the tutorial waits for a tile the keyboard stays on its tiles: no arrow key
// reaches "Play" and no Enter leaves the tutorial. Its last step lets the focus go to "Play".
TEST_F(MenuTest, WhileATutorialStepWaitsForATileTheKeyboardStaysOnTheBoard) {
  using T = eng::InputEvent::Type;
  qm::NoviceGuideUI::Create();
  Settle();
  ASSERT_TRUE(h->Tap("NoviceGuide/Board/Step1/Item2"));
  ASSERT_TRUE(h->Tap("NoviceGuide/Board/Step1/Item3"));
  h->Seconds(1.2);
  ASSERT_TRUE(h->Active("NoviceGuide/Board/Step2"));
  eng::Node* step = h->Find("NoviceGuide/Board/Step2");
  eng::Node* play = h->Find("NoviceGuide/OKBtn");
  auto& input = h->Engine().Input();
  for (T key :
       {T::NavigateDown, T::NavigateDown, T::NavigateDown, T::KeyEnter, T::NavigateDown, T::NavigateLeft,
        T::NavigateDown, T::KeyEnter, T::NavigateRight, T::NavigateDown, T::KeyEnter}) {
    h->Driver().Key(key);
    ASSERT_NE(input.Focused(), nullptr);
    EXPECT_NE(input.Focused(), play);
    EXPECT_TRUE(input.Focused()->IsDescendantOf(step) ||
                input.Focused()->IsDescendantOf(h->Find("NoviceGuide/Board")))
        << input.Focused()->Path();
    EXPECT_EQ(levelsOpened, 0);
    EXPECT_TRUE(Showing("NoviceGuide"));
  }
  // On through the steps; the last one waits for "Play", which the keyboard now reaches.
  h->Seconds(1.2);
  for (const char* tile : {"Step2/Item1", "Step2/Item4", "Step3/Item2", "Step3/Item3"}) {
    eng::Node* n = h->Find(std::string("NoviceGuide/Board/") + tile);
    if (n && n->ActiveInHierarchy()) h->Tap(n->Path());
    h->Seconds(0.1);
    if (std::string(tile).back() == '4' || std::string(tile).back() == '3') h->Seconds(1.2);
  }
  ASSERT_TRUE(h->Active("NoviceGuide/Board/Step4"));
  for (int i = 0; i < 4 && input.Focused() != play; ++i) h->Driver().Key(T::NavigateDown);
  EXPECT_EQ(input.Focused(), play);
  h->Driver().Key(T::KeyEnter);
  EXPECT_EQ(levelsOpened, 1);
}

TEST_F(MenuTest, SwitchesSurviveARestartAndShowOneImageEach) {
  qm::SettingUI::Create();
  Settle();
  for (const char* row : {"Sound", "Music", "Notify"}) {
    for (int press = 0; press < 3; ++press) {
      std::string on = std::string("SettingUI/Panel/") + row + "/SwitchBtn/OnImage";
      std::string off = std::string("SettingUI/Panel/") + row + "/SwitchBtn/OffImage";
      EXPECT_NE(h->Active(on), h->Active(off)) << row << " after " << press;
      ASSERT_TRUE(h->Tap(std::string("SettingUI/Panel/") + row + "/SwitchBtn"));
    }
  }
  // Three presses each: every switch is off now.
  EXPECT_FALSE(qm::SaveModel::SoundSwith());
  EXPECT_FALSE(qm::SaveModel::MusicSwith());
  EXPECT_FALSE(qm::SaveModel::NotifySwitch());
  EXPECT_EQ(music, (std::vector<bool>{false, true, false}));  // the running music follows at once
  qm::SaveModel::Reset();
  qm::SaveModel::DeSerialize();
  EXPECT_FALSE(qm::SaveModel::SoundSwith());
  EXPECT_FALSE(qm::SaveModel::MusicSwith());
  ASSERT_TRUE(h->Tap("SettingUI/Panel/CloseBtn"));
  h->Seconds(0.5);
  qm::SettingUI::Create();
  Settle();
  EXPECT_FALSE(h->Active("SettingUI/Panel/Music/SwitchBtn/OnImage"));
  EXPECT_TRUE(h->Active("SettingUI/Panel/Music/SwitchBtn/OffImage"));
}

// The privacy policy and the terms of use are the documents installed with the game, opened from
// the disk in the player's language; the rating page and the support mail are build settings,
// and an unset one says so instead of opening a dead page.
TEST_F(MenuTest, ThePageButtonsOpenTheShippedDocumentsAndTheConfiguredAddresses) {
  namespace fs = std::filesystem;
  std::string docs = fs::canonical(qmtest::AssetsDir() / "Docs").string();
  struct Case {
    qm::Language language;
    const char* rating;   // QM_RATING_URL; nullptr: as shipped (none)
    const char* support;  // QM_SUPPORT_MAIL; nullptr: as shipped (none)
  };
  const Case cases[] = {
      {qm::Language::en, nullptr, nullptr},
      {qm::Language::fr, "https://example.org/rate", "help@example.org"},
      {qm::Language::es, nullptr, "help@example.org"},
  };
  for (const Case& c : cases) {
    std::string lang(qm::LanguageCode(c.language));
    c.rating ? setenv("QM_RATING_URL", c.rating, 1) : unsetenv("QM_RATING_URL");
    c.support ? setenv("QM_SUPPORT_MAIL", c.support, 1) : unsetenv("QM_SUPPORT_MAIL");
    qm::BuildSettings::Reload();
    qm::Device::Use(std::make_unique<qm::TableLocalization>(c.language));
    device.opener.opened.clear();
    device.toast.shown.clear();
    auto settings = qm::SettingUI::Create();
    Settle();
    std::string unset = qm::Device::Localization().ServiceText("LinkUnset");
    std::vector<std::string> toasts;
    for (const char* b : {"PrivacyBtn", "TermsBtn", "ScoreBtn", "ShareBtn", "ContactUs/ContactUsBtn"})
      ASSERT_TRUE(h->Tap(std::string("SettingUI/Panel/") + b)) << b;
    std::vector<std::string> want = {qm::FileUrl(docs + "/privacy." + lang + ".html"),
                                     qm::FileUrl(docs + "/terms." + lang + ".html")};
    if (c.rating)
      want.push_back(c.rating);
    else
      toasts.push_back(unset);
    want.push_back(qm::MenuPages::ShareLink());
    if (c.support)
      want.push_back("mailto:");
    else
      toasts.push_back(unset);
    ASSERT_EQ(device.opener.opened.size(), want.size()) << lang;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(device.opener.opened[i].rfind(want[i], 0), 0u) << device.opener.opened[i];
      EXPECT_TRUE(qm::IsOpenableUrl(device.opener.opened[i])) << device.opener.opened[i];
    }
    EXPECT_TRUE(fs::is_regular_file(qm::LocalPathOf(device.opener.opened[0])));
    EXPECT_EQ(device.opener.opened[2 + (c.rating ? 1 : 0)].rfind("mailto:?subject=Quillmar&body=", 0), 0u);
    ASSERT_EQ(device.toast.shown.size(), toasts.size()) << lang;
    for (size_t i = 0; i < toasts.size(); ++i) EXPECT_EQ(device.toast.shown[i].text, toasts[i]);
    EXPECT_NE(unset, "LinkUnset");  // the word is in the table of the language
    settings->Close();
    Settle();
  }
  // Nothing on this device can open a link: the player is told, in the language.
  device.opener.answer = false;
  device.toast.shown.clear();
  qm::SettingUI::Create();
  Settle();
  ASSERT_TRUE(h->Tap("SettingUI/Panel/PrivacyBtn"));
  ASSERT_EQ(device.toast.shown.size(), 1u);
  EXPECT_EQ(device.toast.shown[0].text, qm::Device::Localization().ServiceText("OpenFailed"));
  EXPECT_EQ(device.toast.shown[0].text, "Ninguna aplicación puede abrir este enlace");
  unsetenv("QM_SUPPORT_MAIL");
  unsetenv("QM_RATING_URL");
}

TEST_F(MenuTest, TheShopsVideoPaysTheConfiguredGoldAndClosesIt) {
  struct Case {
    const char* common;
    const char* label;
    int pays;
  };
  const Case cases[] = {
      {R"({"defaultGallery":[1,2,3],"minGalleryCount":2,"adGold":50})", "+50", 50},
      {R"({"defaultGallery":[1,2,3],"minGalleryCount":2})", "+0", 0},
  };
  for (const Case& c : cases) {
    UseCommon(c.common);
    std::vector<int> messages;
    qm::MessageCenter::AddMsgListener(
        qm::MyMessageType::GAME_UI, qm::DelMessageDelivery(this, "gold", [&](const qm::KeyValuesUpdate& kv) {
          if (kv.Key() == qm::MyMessage::REFRESH_RES) messages.push_back(std::any_cast<int>(kv.Values()));
        }));
    int before = qm::SaveModel::GetPlayer().gold;
    qm::GoldNotEnoughUI::Create();
    Settle();
    EXPECT_EQ(h->Text("GoldNotEnoughUI/Panel/AdBtn/Text"), c.label);
    EXPECT_EQ(h->Text("GoldNotEnoughUI/Panel/Gold/Text"), std::to_string(before));
    // A video closed early pays nothing and leaves the shop open.
    ASSERT_TRUE(h->Tap("GoldNotEnoughUI/Panel/AdBtn"));
    ASSERT_TRUE(device.ads.FinishVideo(false));
    Settle();
    EXPECT_EQ(qm::SaveModel::GetPlayer().gold, before);
    EXPECT_TRUE(Showing("GoldNotEnoughUI"));
    ASSERT_TRUE(h->Tap("GoldNotEnoughUI/Panel/AdBtn"));
    ASSERT_TRUE(device.ads.FinishVideo(true));
    h->Seconds(0.5);
    EXPECT_EQ(qm::SaveModel::GetPlayer().gold, before + c.pays);
    EXPECT_EQ(messages, std::vector<int>{c.pays});
    EXPECT_FALSE(Showing("GoldNotEnoughUI"));
    EXPECT_TRUE(Showing("GetGoldUI"));
    EXPECT_EQ(h->Text("GetGoldUI/Value"), "x" + std::to_string(c.pays));
    ASSERT_TRUE(h->Tap("GetGoldUI"));  // a tap anywhere closes it
    h->Seconds(0.5);
    EXPECT_FALSE(Showing("GetGoldUI"));
    qm::MessageCenter::RemoveAllMsgListener();
    qm::Config::Reset();
  }
}

TEST_F(MenuTest, ACoinPackClosesTheShopAtOnceAndPaysWhenTheStoreSaysSo) {
  qm::GoldNotEnoughUI::Create();
  Settle();
  for (int n = 1; n <= 5; ++n)
    EXPECT_EQ(h->Text("GoldNotEnoughUI/Panel/IAP_Product/IAP_" + std::to_string(n) + "/Buy/Text"),
              device.store.GetLocalizedPriceString("Coins" + std::to_string(n)));
  EXPECT_EQ(h->Text("GoldNotEnoughUI/Panel/IAP_Product/IAP_4/Amount"),
            device.store.Find("Coins4")->localizedTitle);
  EXPECT_FALSE(h->Active("GoldNotEnoughUI/Panel/IAP_Product/Restore"));
  EXPECT_NE(qm::GoldNotEnoughUI::instance.lock(), nullptr);
  int before = qm::SaveModel::GetPlayer().gold;
  ASSERT_TRUE(h->Tap("GoldNotEnoughUI/Panel/IAP_Product/IAP_3/Buy"));
  Settle();
  EXPECT_FALSE(Showing("GoldNotEnoughUI"));  // before the store has answered
  EXPECT_EQ(device.store.buys, std::vector<std::string>{"Coins3"});
  EXPECT_TRUE(h->Log().Contains("ON CLICK IAP_3"));
  ASSERT_TRUE(device.store.Complete(qm::IAPOperationStatus::success));
  Settle();
  EXPECT_EQ(qm::SaveModel::GetPlayer().gold, before + device.store.Find("Coins3")->value);
  EXPECT_TRUE(Showing("GetGoldUI"));
  // A failed purchase pays nothing.
  qm::GoldNotEnoughUI::Create();
  Settle();
  ASSERT_TRUE(h->Tap("GoldNotEnoughUI/Panel/IAP_Product/IAP_1/Buy"));
  int after = qm::SaveModel::GetPlayer().gold;
  ASSERT_TRUE(device.store.Complete(qm::IAPOperationStatus::fail, "cancelled"));
  EXPECT_EQ(qm::SaveModel::GetPlayer().gold, after);
}

TEST_F(MenuTest, GalleryEntriesShowOwnershipUseAndPrices) {
  // Shipped themes: 1-3 owned, 1 and 2 in use; 4 "pay" 300; 5 "ad"; 6 "pay" 400. The player
  // has 300.
  ASSERT_TRUE(qm::GalleryModel::GalleryUsed(1) && qm::GalleryModel::HaveThisGallery(3));
  ASSERT_FALSE(qm::GalleryModel::GalleryUsed(3));
  auto gallery = qm::GalleryUI::Create();
  Settle();
  eng::Node* content = h->Find("GalleryUI/Panel/Scroll/Content");
  ASSERT_NE(content, nullptr);
  ASSERT_EQ(content->ChildCount(), qm::GalleryModel::galleryData.size());
  struct Case {
    size_t entry;
    bool masks, choose, unlock, unlockBtn, adBtn, payBtn;
  };
  const Case cases[] = {
      {0, false, true, false, true, false, false},  // owned, in use
      {2, false, false, true, true, false, false},  // owned, not in use
      {3, true, false, false, false, false, true},  // "pay", not owned
      {4, true, false, false, false, true, false},  // "ad", not owned
  };
  for (const Case& c : cases) {
    eng::Node* e = content->Child(c.entry);
    for (int n = 1; n <= 6; ++n)
      EXPECT_EQ(e->Find("ItemGroup/Item" + std::to_string(n) + "/Mask")->ActiveSelf(), c.masks) << c.entry;
    EXPECT_EQ(e->Find("Choose")->ActiveSelf(), c.choose) << c.entry;
    EXPECT_EQ(e->Find("Unlock")->ActiveSelf(), c.unlock) << c.entry;
    EXPECT_EQ(e->Find("ButtonGroup/UnlockBtn")->ActiveSelf(), c.unlockBtn) << c.entry;
    EXPECT_EQ(e->Find("ButtonGroup/AdBtn")->ActiveSelf(), c.adBtn) << c.entry;
    EXPECT_EQ(e->Find("ButtonGroup/PayBtn")->ActiveSelf(), c.payBtn) << c.entry;
    const auto& gd = qm::GalleryModel::galleryData[c.entry];
    EXPECT_EQ(eng::Driver::TextOf(e->Find("Title")), gd.name);
    EXPECT_EQ(
        e->Find("ItemGroup/Item6/Bg/Image")->Get<eng::Image>()->sprite.find("img_" + gd.imgName + "_6") !=
            std::string::npos,
        true)
        << e->Find("ItemGroup/Item6/Bg/Image")->Get<eng::Image>()->sprite;
  }
  auto priceColour = [&](size_t entry) {
    return content->Child(entry)->Find("PayBtn/Value")->Get<eng::Text>()->color;
  };
  EXPECT_EQ(priceColour(3), (eng::Color{255, 255, 255, 255}));  // 300 with 300 gold
  EXPECT_EQ(priceColour(5), (eng::Color{255, 0, 0, 255}));      // 400 with 300 gold
  EXPECT_EQ(eng::Driver::TextOf(content->Child(5)->Find("PayBtn/Value")), "400");
}

TEST_F(MenuTest, BuyingAThemeShowsChooseAtOnceAndAShortageOpensTheShop) {
  auto gallery = qm::GalleryUI::Create();
  Settle();
  eng::Node* content = h->Find("GalleryUI/Panel/Scroll/Content");
  // Not enough gold for the 400 theme: the shop opens and nothing changes.
  eng::Node* dear = content->Child(5);
  gallery->OnClickPay(dear, qm::GalleryModel::galleryData[5]);
  Settle();
  EXPECT_TRUE(Showing("GoldNotEnoughUI"));
  EXPECT_FALSE(qm::GalleryModel::HaveThisGallery(qm::GalleryModel::galleryData[5].id));
  EXPECT_EQ(qm::SaveModel::GetPlayer().gold, 300);
  ASSERT_TRUE(h->Tap("GoldNotEnoughUI/Panel/CloseBtn"));
  h->Seconds(0.5);
  // Closing the shop redisplays the gallery: a new view.
  content = h->Find("GalleryUI/Panel/Scroll/Content");
  dear = content->Child(5);
  // Enough for the 300 one.
  eng::Node* cheap = content->Child(3);
  gallery->OnClickPay(cheap, qm::GalleryModel::galleryData[3]);
  EXPECT_EQ(qm::SaveModel::GetPlayer().gold, 0);
  EXPECT_TRUE(cheap->Find("Choose")->ActiveSelf());
  EXPECT_FALSE(cheap->Find("ButtonGroup/PayBtn")->ActiveSelf());
  EXPECT_FALSE(cheap->Find("ItemGroup/Item1/Mask")->ActiveSelf());
  // A video unlocks an "ad" theme.
  eng::Node* ad = content->Child(4);
  gallery->OnClickAdBtn(ad, qm::GalleryModel::galleryData[4]);
  ASSERT_TRUE(device.ads.FinishVideo(false));  // closed early: still locked
  EXPECT_FALSE(qm::GalleryModel::HaveThisGallery(qm::GalleryModel::galleryData[4].id));
  gallery->OnClickAdBtn(ad, qm::GalleryModel::galleryData[4]);
  ASSERT_TRUE(device.ads.FinishVideo(true));
  EXPECT_TRUE(ad->Find("Choose")->ActiveSelf());
  // Tapping a theme not owned changes nothing.
  auto before = qm::SaveModel::GetPlayer().galleryIds;
  gallery->OnClickItem(dear, qm::GalleryModel::galleryData[5]);
  EXPECT_EQ(qm::SaveModel::GetPlayer().galleryIds, before);
  EXPECT_TRUE(dear->Find("ButtonGroup/PayBtn")->ActiveSelf());
}

TEST_F(MenuTest, TheLastThemesInUseStayAndTheHintSaysTheConfiguredMinimum) {
  struct Case {
    int minimum;
    qm::Language language;
    const char* hint;
  };
  const Case cases[] = {
      {2, qm::Language::en, "At least 2 themes need to be selected."},
      {2, qm::Language::fr, "Au moins 2 thèmes doivent rester choisis."},
      {1, qm::Language::en, "At least 1 theme needs to be selected."},
      {1, qm::Language::es, "Debe quedar al menos 1 tema elegido."},
  };
  for (const Case& c : cases) {
    UseCommon(R"({"defaultGallery":[1,2],"minGalleryCount":)" + std::to_string(c.minimum) + "}");
    qm::Device::Use(std::make_unique<qm::TableLocalization>(c.language));  // the shipped words
    device.toast.shown.clear();
    auto gallery = qm::GalleryUI::Create();
    Settle();
    eng::Node* content = h->Find("GalleryUI/Panel/Scroll/Content");
    // Out of use down to the minimum; one more is refused.
    if (qm::GalleryModel::currentGalleryData.size() > static_cast<size_t>(c.minimum))
      gallery->OnClickItem(content->Child(1), qm::GalleryModel::galleryData[1]);
    ASSERT_EQ(qm::GalleryModel::currentGalleryData.size(), static_cast<size_t>(c.minimum));
    ASSERT_TRUE(device.toast.shown.empty());
    gallery->OnClickItem(content->Child(0), qm::GalleryModel::galleryData[0]);
    EXPECT_TRUE(qm::GalleryModel::GalleryUsed(1)) << c.hint;
    ASSERT_EQ(device.toast.shown.size(), 1u) << c.hint;
    EXPECT_EQ(device.toast.shown[0].text, c.hint);
    EXPECT_TRUE(content->Child(0)->Find("Choose")->ActiveSelf());
    gallery->Close();
    h->Frames(2);
    qm::Config::Reset();
  }
}

TEST_F(MenuTest, TheGalleryListScrollsByDragAndWheel) {
  qm::GalleryUI::Create();
  h->Seconds(1);  // past the pop-up's opening animation
  eng::Node* content = h->Find("GalleryUI/Panel/Scroll/Content");
  eng::Node* view = h->Find("GalleryUI/Panel/Scroll");
  h->Engine().Layout();
  float top = content->ScreenRect().y;
  const eng::RectF& v = view->ScreenRect();
  using T = eng::InputEvent::Type;
  auto ev = [&](T type, float x, float y, float wheel = 0) {
    eng::InputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.wheelY = wheel;
    h->Engine().Inject(e);
  };
  float cx = v.x + v.w / 2, cy = v.y + v.h / 2;
  ev(T::PointerDown, cx, cy);
  ev(T::PointerMove, cx, cy - 150);
  ev(T::PointerUp, cx, cy - 150);
  Settle();
  EXPECT_FLOAT_EQ(content->ScreenRect().y, top - 150);
  ev(T::PointerMove, cx, cy);
  ev(T::Wheel, cx, cy, 1);
  Settle();
  EXPECT_GT(content->ScreenRect().y, top - 150);
  ev(T::Wheel, cx, cy, -1000);  // to the end: the last entry is in view
  Settle();
  const eng::RectF& last = content->Child(content->ChildCount() - 1)->ScreenRect();
  EXPECT_LE(last.y + last.h, v.y + v.h + 1);
  EXPECT_EQ(qm::SaveModel::GetPlayer().galleryIds.size(), 3u);  // scrolling bought nothing
}

TEST_F(MenuTest, TheConfirmDialogAnswersOnceAndNeedsNoCallback) {
  for (bool confirm : {false, true}) {
    auto d = qm::ConfirmDialogUI::Create();
    d->SetTitle("Leave?").SetContent("Your board is kept.");
    Settle();
    EXPECT_EQ(h->Text("ConfirmDialogUI/Panel/TextTitle"), "Leave?");
    EXPECT_EQ(h->Text("ConfirmDialogUI/Panel/TextContent"), "Your board is kept.");
    ASSERT_TRUE(h->Tap(confirm ? "ConfirmDialogUI/Panel/BtnConfirm" : "ConfirmDialogUI/Panel/BtnClose"));
    h->Seconds(0.5);
    EXPECT_FALSE(Showing("ConfirmDialogUI"));
  }
  std::vector<bool> answers;
  for (bool confirm : {true, false}) {
    qm::ConfirmDialogUI::Create()->SetCallBack([&](bool yes) { answers.push_back(yes); });
    Settle();
    ASSERT_TRUE(h->Tap(confirm ? "ConfirmDialogUI/Panel/BtnConfirm" : "ConfirmDialogUI/Panel/BtnClose"));
    h->Frames(2);
  }
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

TEST_F(MenuTest, TheIntroductionPageWritesThePropTexts) {
  qm::IntroductionUI::Create();
  Settle();
  EXPECT_EQ(h->Text("IntroductionUI/Panel/Top/TitleText"), "[IntroductionUI_Title]");
  EXPECT_EQ(h->Text("IntroductionUI/Panel/Image2/PropHint2"), "[IntroductionUI_PropHint2]");
}

TEST_F(MenuTest, StartUpShowsTheMenuTheBannerAndTheConsentOnlyOnce) {
  for (bool consentKnown : {false, true}) {
    device.ads.consentSet = consentKnown;
    device.ads.consentShows = 0;
    qm::SaveModel::Reset();
    qm::RegisterGameScene(h->World());
    h->LoadScene("Game");
    h->Frames(2);
    ASSERT_TRUE(qm::GameManager::HasInstance());
    EXPECT_TRUE(Showing("MainUI"));
    EXPECT_TRUE(device.ads.bannerShown);
    EXPECT_EQ(device.ads.consentShows, consentKnown ? 0 : 1);
    qm::GameManager::Instance()->GetNode()->Destroy();  // a new run
    Settle();
  }
}

TEST_F(MenuTest, TheMenuIsPlayableByKeyboardThroughTheSamePath) {
  qm::MainUI::Create();
  Settle();
  using T = eng::InputEvent::Type;
  h->Driver().Key(T::NavigateDown);  // keyboard play starts near the middle: the play button
  EXPECT_EQ(h->Engine().Input().Focused(), h->Find("MainUI/PlayBtn"));
  h->Driver().Key(T::NavigateDown);
  h->Driver().Key(T::NavigateRight);
  EXPECT_EQ(h->Engine().Input().Focused(), h->Find("MainUI/HelpBtn"));
  h->Driver().Key(T::KeyEnter);
  Settle();
  EXPECT_TRUE(Showing("IntroductionUI"));
  h->Driver().Key(T::NavigateUp);  // the focus moves onto the pop-up, its button nearest the middle
  EXPECT_EQ(h->Engine().Input().Focused(), h->Find("IntroductionUI/Panel/ReplayBtn"));
  h->Driver().Key(T::NavigateUp);
  EXPECT_EQ(h->Engine().Input().Focused(), h->Find("IntroductionUI/Panel/CloseBtn"));
  h->Driver().Key(T::Activate);
  h->Seconds(0.5);
  EXPECT_FALSE(Showing("IntroductionUI"));
}

// The menu's own words come from the shipped word tables in every language: each label a menu
// template marks and each caption a screen writes is found there (an unknown identifier would
// show itself), in the language of the player.
class MenuWordsTest : public MenuTest, public ::testing::WithParamInterface<qm::Language> {};

TEST_P(MenuWordsTest, EveryMenuWordIsInTheTablesOfTheLanguage) {
  const qm::Language language = GetParam();
  qm::Device::Use(std::make_unique<qm::TableLocalization>(language));
  struct Word {
    const char* id;  // a label's identifier, or a node path for a written caption
    const char *en, *fr, *es;
  };
  const Word expected[] = {
      {"SettingOn", "ON", "OUI", "SÍ"},
      {"GalleryOwned", "Owned", "Acquis", "Tuyo"},
      {"DialogOk", "OK", "OK", "Aceptar"},
      {"SettingUI/Panel/Notify/Text", "Notify", "Alertes", "Avisos"},
      {"NoviceGuide/Board/StepCaption", "A straight link", "Un lien tout droit", "Una línea recta"},
      {"ConfirmDialogUI/Panel/TextContent", "The board is dealt again and the clock restarts.",
       "Le plateau est redistribué et le chrono repart.",
       "El tablero se reparte de nuevo y el reloj vuelve a empezar."},
      // A theme's name: the configuration's in English, the table's in the others.
      {"GalleryUI/Panel/Scroll/Content/GalleryItem/Title", "Fruit & Veg", "Fruits et légumes",
       "Frutas y verduras"},
      {"SettingUI/Panel/ContactUs/VersionTxt", "Version 0.0.0-test", "Version 0.0.0-test",
       "Versión 0.0.0-test"},
      // The help page's desktop keys: what each does, and the keys' own names where they differ.
      {"IntroductionUI/Panel/KeysTitle", "Keys", "Touches", "Teclas"},
      {"IntroductionUI/Panel/Keys/KeyPause/Text", "Pause and resume", "Pause et reprise", "Pausa y reanudar"},
      {"IntroductionUI/Panel/Keys/KeyQuit/Cap/Text", "Ctrl+Q · Esc", "Ctrl+Q · Échap", "Ctrl+Q · Esc"},
  };
  std::map<std::string, std::string> seen;  // label identifier or caption path -> text shown
  for (const char* form : {"MainUI", "SettingUI", "GoldNotEnoughUI", "GetGoldUI", "GalleryUI", "NoviceGuide",
                           "ConfirmDialogUI", "IntroductionUI"}) {
    ASSERT_TRUE(qm::FormGallery::Open(form)) << form;
    Settle();
    for (qm::MenuWordLabel* label : h->World().FindAll<qm::MenuWordLabel>(true)) {
      std::string text = eng::Driver::TextOf(label->GetNode());
      EXPECT_NE(text, label->id) << form << ": no text for " << label->id;
      seen[label->id] = text;
    }
    for (const Word& w : expected)
      if (h->Exists(w.id)) seen[w.id] = h->Text(w.id);
  }
  for (const Word& w : expected) {
    const char* want = language == qm::Language::fr ? w.fr : language == qm::Language::es ? w.es : w.en;
    EXPECT_EQ(seen[w.id], want) << w.id;
  }
  EXPECT_FALSE(h->Log().Contains("text missing")) << "a menu word is missing in a table";
}

// The coin shop sells store packs and web packs side by side: both in the one currency of the
// language, written alike.
TEST_P(MenuWordsTest, TheCoinShopWritesStoreAndWebPricesInOneCurrency) {
  const qm::Language language = GetParam();
  qm::Device::Use(std::make_unique<qm::TableLocalization>(language));
  qm::Device::Use(std::make_unique<qm::DesktopStore>(h->Prefs(), language));
  setenv("QM_PAY_REAL_URL", "https://payments.invalid", 1);  // the web packs show with a server
  ASSERT_TRUE(qm::FormGallery::Open("GoldNotEnoughUI"));
  Settle();
  unsetenv("QM_PAY_REAL_URL");
  // What is left of a price without its figures: the currency as the language writes it.
  auto currency = [](const std::string& price) {
    std::string mark;
    for (char c : price)
      if (!(c >= '0' && c <= '9') && c != '.' && c != ',') mark += c;
    return mark;
  };
  const char* want = language == qm::Language::fr   ? "\u202f$"
                     : language == qm::Language::es ? "\u00a0US$"
                                                    : "$";
  for (int n = 1; n <= 5; ++n) {
    std::string store = h->Text("GoldNotEnoughUI/Panel/IAP_Product/IAP_" + std::to_string(n) + "/Buy/Text");
    EXPECT_EQ(currency(store), want) << store;
  }
  for (int n = 1; n <= 3; ++n) {
    std::string web = h->Text("GoldNotEnoughUI/Panel/WebShop/Pack" + std::to_string(n) + "/Price");
    EXPECT_EQ(currency(web), want) << web;
  }
  EXPECT_FALSE(h->Log().Contains("store catalogue:")) << "the catalogue has faults";
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuWordsTest,
                         ::testing::Values(qm::Language::en, qm::Language::fr, qm::Language::es));

}  // namespace
