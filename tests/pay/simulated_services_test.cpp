// The simulated ads and store on screen, played through real taps: the interstitial's wait,
// the rewarded video's countdown and early close, the remembered consent, the store's dialog
// granting a coin pack or the removal of ads, and the texts in the player's language.
#include "pay/simulated_services.h"

#include <gtest/gtest.h>

#include "buyer_fixture.h"
#include "core/message_center.h"
#include "data/save_model.h"
#include "engine/resources.h"
#include "game/config.h"
#include "pay/fb_statistics.h"
#include "platform/fakes.h"
#include "platform/table_localization.h"
#include "support/harness.h"
#include "ui/resource_manager.h"
#include "ui/ui_kinds.h"
#include "ui/ui_manager.h"

namespace qm {
namespace {

class SimulatedServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IndexManager::Destory();
    RegisterUiKinds();
    ads = &Device::Use(std::make_unique<DesktopAds>(h.Prefs(), &views));
    store = &Device::Use(std::make_unique<DesktopStore>(h.Prefs(), Language::en, &views));
    UseLanguage(Language::en);
    ASSERT_NE(UIManager::GetInstance(), nullptr);
  }
  void UseLanguage(Language l) { Device::Use(std::make_unique<TableLocalization>(l)); }
  // The view of a simulated form by its template name, or nullptr.
  eng::Node* View(const std::string& name) {
    auto form = UIManager::GetInstance()->GetForm(name);
    return form && form->root && !form->root->IsDestroyed() ? form->root : nullptr;
  }
  bool Tap(const std::string& form, const std::string& path) {
    eng::Node* v = View(form);
    return v && h.Tap(v->Path() + "/" + path);
  }
  std::string Text(const std::string& form, const std::string& path) {
    eng::Node* v = View(form);
    return v ? h.Text(v->Path() + "/" + path) : "";
  }

  qmtest::Harness h;
  DeviceDoubles device;  // toast and the rest; ads, store and texts are replaced above
  SimulatedServiceViews views;
  DesktopAds* ads = nullptr;
  DesktopStore* store = nullptr;
  qmtest::Buyer buyer;
  std::vector<int32_t>& goldScreens = buyer.goldScreens;
};

TEST_F(SimulatedServicesTest, InterstitialClosesOnlyAfterItsWait) {
  ads->ShowInterstitial();
  h.Frames(1);
  ASSERT_NE(View("SimInterstitial"), nullptr);
  EXPECT_EQ(Text("SimInterstitial", "Card/Badge/Text"), "Simulated ad");
  EXPECT_EQ(Text("SimInterstitial", "Card/CloseBtn/Text"), "3");
  EXPECT_TRUE(Tap("SimInterstitial", "Card/CloseBtn"));
  h.Frames(2);
  EXPECT_NE(View("SimInterstitial"), nullptr) << "too early to close";
  h.Engine().GetTime().SetTimeScale(0);  // a paused game: the ad's clock still runs
  h.Seconds(3.1);
  EXPECT_EQ(Text("SimInterstitial", "Card/CloseBtn/Text"), "\u00d7");
  EXPECT_TRUE(ads->IsShowingFullScreen());
  EXPECT_TRUE(Tap("SimInterstitial", "Card/CloseBtn"));
  h.Frames(2);
  EXPECT_EQ(View("SimInterstitial"), nullptr);
  EXPECT_FALSE(ads->IsShowingFullScreen());
}

TEST_F(SimulatedServicesTest, RewardedVideoClosedEarlyPaysNothing) {
  int paid = 0;
  ads->ShowRewardedVideo([&](bool) { ++paid; });
  h.Seconds(5.1);
  EXPECT_EQ(Text("SimRewarded", "Card/WaitText"), "Reward in 10 s");
  EXPECT_EQ(Text("SimRewarded", "Card/CloseBtn/Text"), "Close (no reward)");
  ASSERT_TRUE(Tap("SimRewarded", "Card/CloseBtn"));
  h.Frames(2);
  EXPECT_EQ(View("SimRewarded"), nullptr);
  EXPECT_EQ(paid, 0);
  EXPECT_FALSE(ads->IsShowingFullScreen());
}

TEST_F(SimulatedServicesTest, GameTimeStandsStillUnderFullScreenAdsOnly) {
  h.Engine().GetTime().SetTimeScale(0.5f);
  ads->ShowBanner(BannerPosition::Bottom, BannerType::Adaptive);
  EXPECT_FLOAT_EQ(h.Engine().GetTime().TimeScale(), 0.5f) << "a banner pauses nothing";
  ads->ShowRewardedVideo([](bool) {});
  h.Frames(1);
  EXPECT_FLOAT_EQ(h.Engine().GetTime().TimeScale(), 0.0f);
  double before = h.Engine().GetTime().GameTime();
  h.Seconds(2);
  EXPECT_DOUBLE_EQ(h.Engine().GetTime().GameTime(), before);
  ASSERT_TRUE(Tap("SimRewarded", "Card/CloseBtn"));
  h.Frames(1);
  EXPECT_FLOAT_EQ(h.Engine().GetTime().TimeScale(), 0.5f) << "the game's own scale comes back";
  ads->ShowInterstitial();
  h.Seconds(3.2);
  EXPECT_FLOAT_EQ(h.Engine().GetTime().TimeScale(), 0.0f);
  ASSERT_TRUE(Tap("SimInterstitial", "Card/CloseBtn"));
  h.Frames(1);
  EXPECT_FLOAT_EQ(h.Engine().GetTime().TimeScale(), 0.5f);
}

TEST_F(SimulatedServicesTest, RewardedVideoWatchedToTheEndPaysOnce) {
  int paid = 0;
  ads->ShowRewardedVideo([&](bool watched) { paid += watched ? 1 : 100; });
  h.Seconds(SimRewardedUI::kVideoSeconds + 0.2);
  EXPECT_EQ(Text("SimRewarded", "Card/WaitText"), "Reward earned!");
  EXPECT_EQ(Text("SimRewarded", "Card/CloseBtn/Text"), "Close");
  EXPECT_EQ(paid, 0) << "the reward comes when the player closes the video";
  ASSERT_TRUE(Tap("SimRewarded", "Card/CloseBtn"));
  h.Frames(2);
  EXPECT_EQ(paid, 1);
}

TEST_F(SimulatedServicesTest, ConsentAnswerIsRecordedAndClosesThePopUp) {
  for (auto [button, stored] :
       {std::pair{"Card/AcceptBtn", "accepted"}, std::pair{"Card/RefuseBtn", "refused"}}) {
    h.Prefs().DeleteKey(DesktopAds::KEY_CONSENT);
    int closed = 0;
    ASSERT_FALSE(ads->ConsentWasSet());
    ads->ShowBuiltInConsentPopup([&] { ++closed; });
    h.Frames(1);
    EXPECT_EQ(Text("SimConsent", "Card/TitleText"), "Your privacy");
    ASSERT_TRUE(Tap("SimConsent", button));
    h.Frames(2);
    EXPECT_EQ(View("SimConsent"), nullptr);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(h.Prefs().GetString(DesktopAds::KEY_CONSENT), stored);
  }
}

TEST_F(SimulatedServicesTest, BannerStaysUntilAdsAreRemoved) {
  ads->ShowBanner(BannerPosition::Bottom, BannerType::Adaptive);
  ads->ShowBanner(BannerPosition::Bottom, BannerType::Adaptive);
  h.Frames(1);
  ASSERT_NE(View("SimAdBanner"), nullptr);
  EXPECT_EQ(Text("SimAdBanner", "Strip/Badge/Text"), "Simulated ad");
  eng::RectF strip = View("SimAdBanner")->Find("Strip")->ScreenRect();
  EXPECT_NEAR(strip.y + strip.h, 960, 2) << "along the bottom of the window";
  ads->RemoveAds(true);
  h.Frames(2);
  EXPECT_EQ(View("SimAdBanner"), nullptr);
}

TEST_F(SimulatedServicesTest, CoinPackBoughtThroughTheDialog) {
  FBstatistics* fb = FBstatistics::Instance();
  fb->MakeBuyProduct(3);
  h.Frames(1);
  EXPECT_EQ(Text("SimStoreDialog", "Card/Text"), "Buy 500 Coins for $2.99?");
  EXPECT_EQ(Text("SimStoreDialog", "Card/Badge/Text"), "Simulated store");
  ASSERT_TRUE(Tap("SimStoreDialog", "Card/BuyBtn"));
  h.Frames(2);
  EXPECT_EQ(View("SimStoreDialog"), nullptr);
  EXPECT_EQ(SaveModel::GetPlayer().gold, 1500);
  EXPECT_EQ(goldScreens, std::vector<int32_t>{500});
  ASSERT_FALSE(device.toast.shown.empty());
  EXPECT_EQ(device.toast.shown.back().text, "Successful purchase 500 coins!");
}

TEST_F(SimulatedServicesTest, CancelledDialogChangesNothingAndRemoveAdsDropsTheBanner) {
  FBstatistics* fb = FBstatistics::Instance();
  ads->ShowBanner(BannerPosition::Bottom, BannerType::Adaptive);
  fb->MakeBuyProduct(1);
  h.Frames(1);
  ASSERT_TRUE(Tap("SimStoreDialog", "Card/CancelBtn"));
  h.Frames(2);
  EXPECT_EQ(SaveModel::GetPlayer().gold, 1000);
  EXPECT_TRUE(device.toast.shown.empty());
  fb->OnClickRemoveAds();
  h.Frames(1);
  EXPECT_EQ(Text("SimStoreDialog", "Card/Coin/Value"), "AD");
  ASSERT_TRUE(Tap("SimStoreDialog", "Card/BuyBtn"));
  h.Frames(2);
  EXPECT_EQ(h.Prefs().GetInt("isRemoveAds"), 1);
  EXPECT_EQ(View("SimAdBanner"), nullptr);
  EXPECT_EQ(SaveModel::GetPlayer().gold, 1000);
  EXPECT_EQ(store->Owned(), std::vector<std::string>{"RemoveAds"});
}

TEST_F(SimulatedServicesTest, TextsFollowThePlayersLanguage) {
  struct Case {
    Language language;
    const char* badge;
    const char* question;
  } cases[] = {{Language::fr, "Boutique simulée", "Acheter 500 pièces pour 2,99\u202f$\u202f?"},
               {Language::es, "Tienda simulada", "¿Comprar 500 monedas por 2,99\u00a0US$?"}};
  for (const Case& c : cases) {
    UseLanguage(c.language);
    store = &Device::Use(std::make_unique<DesktopStore>(h.Prefs(), c.language, &views));
    bool answered = false;
    store->BuyProduct("Coins3",
                      [&](IAPOperationStatus, const std::string&, const StoreProduct&) { answered = true; });
    h.Frames(1);
    EXPECT_EQ(Text("SimStoreDialog", "Card/Badge/Text"), c.badge);
    EXPECT_EQ(Text("SimStoreDialog", "Card/Text"), c.question);
    ASSERT_TRUE(Tap("SimStoreDialog", "Card/CancelBtn"));
    h.Frames(2);
    EXPECT_TRUE(answered);
  }
}

}  // namespace
}  // namespace qm
