// Granting store purchases: coin packs, the removal of ads, failures, restoring, the debug
// switch; and the platform's rating and share prompts.
#include "pay/fb_statistics.h"

#include <gtest/gtest.h>

#include "buyer_fixture.h"
#include "core/build_settings.h"
#include "core/message_center.h"
#include "data/save_model.h"
#include "game/config.h"
#include "pay/sdk_interface.h"
#include "platform/fakes.h"
#include "platform/table_localization.h"
#include "support/harness.h"

namespace qm {
namespace {

class FBstatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fb = FBstatistics::Instance();
    ASSERT_NE(fb, nullptr);
  }

  qmtest::Harness h;
  DeviceDoubles device;
  qmtest::Buyer buyer;
  std::vector<int32_t>& goldScreens = buyer.goldScreens;
  std::vector<int>& refreshes = buyer.refreshes;
  FBstatistics* fb = nullptr;
};

TEST_F(FBstatisticsTest, CreationInitialisesTheStoreOnAPersistentNode) {
  EXPECT_EQ(device.store.initializeCalls, 1);
  EXPECT_TRUE(fb->GetNode()->Persistent());
  EXPECT_EQ(FBstatistics::Instance(), fb);
}

TEST_F(FBstatisticsTest, CoinPackGrantsGoldWithTheGoldScreenMessageAndToast) {
  fb->MakeBuyProduct(3);
  ASSERT_EQ(device.store.buys, std::vector<std::string>{"Coins3"});
  EXPECT_EQ(SaveModel::GetPlayer().gold, 1000);  // nothing before the store answers
  ASSERT_TRUE(device.store.Complete(IAPOperationStatus::success));
  EXPECT_EQ(SaveModel::GetPlayer().gold, 1500);
  EXPECT_EQ(goldScreens, std::vector<int32_t>{500});
  EXPECT_EQ(refreshes, std::vector<int>{500});
  ASSERT_EQ(device.toast.shown.size(), 1u);
  EXPECT_EQ(device.toast.shown[0].text, "Successful purchase 500 coins!");
  EXPECT_FLOAT_EQ(device.toast.shown[0].seconds, 3);
  EXPECT_EQ(device.toast.shown[0].color, kToastGreen);
  EXPECT_FALSE(h.Prefs().HasKey("isRemoveAds"));
  // The gold is saved, not only in memory.
  EXPECT_NE(h.Prefs().GetString("USER_SAVE").find("\"gold\":1500"), std::string::npos);
}

// The fixed English toasts stay as written; French and Spanish players read the word tables.
TEST_F(FBstatisticsTest, PurchaseToastsSpeakThePlayersLanguage) {
  const struct {
    Language lang;
    const char *coins, *removeAds;
  } cases[] = {
      {Language::en, "Successful purchase 500 coins!", "Successful remove ads !"},
      {Language::fr, "Achat r\u00e9ussi\u202f: 500 pi\u00e8ces\u202f!",
       "Publicit\u00e9s supprim\u00e9es\u202f!"},
      {Language::es, "\u00a1Compra realizada: 500\u00a0monedas!", "\u00a1Anuncios eliminados!"},
  };
  for (const auto& c : cases) {
    Device::Use(std::make_unique<TableLocalization>(c.lang));
    device.toast.shown.clear();
    h.Prefs().DeleteKey("isRemoveAds");  // a player who does not own it yet
    fb->MakeBuyProduct(3);
    ASSERT_TRUE(device.store.Complete(IAPOperationStatus::success));
    fb->OnClickRemoveAds();
    ASSERT_TRUE(device.store.Complete(IAPOperationStatus::success));
    ASSERT_EQ(device.toast.shown.size(), 2u);
    EXPECT_EQ(device.toast.shown[0].text, c.coins);
    EXPECT_EQ(device.toast.shown[1].text, c.removeAds);
  }
  EXPECT_FALSE(h.Log().Contains("text missing"));
}

TEST_F(FBstatisticsTest, RemoveAdsSetsTheKeyAndPaysNoGold) {
  fb->OnClickRemoveAds();
  ASSERT_EQ(device.store.buys, std::vector<std::string>{"RemoveAds"});
  device.store.Complete(IAPOperationStatus::success);
  EXPECT_EQ(h.Prefs().GetInt("isRemoveAds"), 1);
  EXPECT_TRUE(device.ads.AdsRemoved());
  EXPECT_EQ(SaveModel::GetPlayer().gold, 1000);
  EXPECT_TRUE(goldScreens.empty());
  EXPECT_TRUE(refreshes.empty());
  ASSERT_EQ(device.toast.shown.size(), 1u);
  EXPECT_EQ(device.toast.shown[0].text, "Successful remove ads !");
  EXPECT_EQ(device.toast.shown[0].color, kToastGreen);
  EXPECT_FALSE(SaveModel::GetPlayer().removeAD) << "the record's own flag is left alone";
}

TEST_F(FBstatisticsTest, FailedOrCancelledPurchaseChangesNothing) {
  for (bool removeAds : {false, true}) {
    if (removeAds)
      fb->OnClickRemoveAds();
    else
      fb->MakeBuyProduct(1);
    device.store.Complete(IAPOperationStatus::fail, "cancelled");
  }
  EXPECT_EQ(SaveModel::GetPlayer().gold, 1000);
  EXPECT_TRUE(goldScreens.empty());
  EXPECT_TRUE(refreshes.empty());
  EXPECT_TRUE(device.toast.shown.empty());
  EXPECT_FALSE(h.Prefs().HasKey("isRemoveAds"));
  EXPECT_FALSE(device.ads.AdsRemoved());
}

TEST_F(FBstatisticsTest, OnlyPackNumbersOneToFiveBuy) {
  for (int n : {0, 6, -1, 100}) fb->MakeBuyProduct(n);
  EXPECT_TRUE(device.store.buys.empty());
  device.store.buyAnswer = IAPOperationStatus::fail;
  for (int n = 1; n <= 5; ++n) fb->MakeBuyProduct(n);
  EXPECT_EQ(device.store.buys, (std::vector<std::string>{"Coins1", "Coins2", "Coins3", "Coins4", "Coins5"}));
}

TEST_F(FBstatisticsTest, DebugSwitchWritesWhatWasBoughtAndOtherKindsFail) {
  device.store.debug = true;
  device.store.buyAnswer = IAPOperationStatus::success;
  fb->MakeBuyProduct(3);
  EXPECT_TRUE(h.Log().Contains("Buy product completed: 500 coins receive value: 500"));
  ASSERT_EQ(device.toast.shown.size(), 2u);
  EXPECT_EQ(device.toast.shown[0].text, "Buy product completed: 500 coins receive value: 500");
  StoreProduct subscription{"Club", ProductType::Subscription, 0, "Club", "$1"};
  fb->ProductBought(IAPOperationStatus::success, "odd kind", subscription);
  EXPECT_TRUE(h.Log().Contains("Buy product failed: odd kind"));
  EXPECT_EQ(SaveModel::GetPlayer().gold, 1500);
  device.store.debug = false;
  fb->ProductBought(IAPOperationStatus::success, "quiet", subscription);
  EXPECT_FALSE(h.Log().Contains("Buy product failed: quiet"));
}

TEST_F(FBstatisticsTest, RestoreReportsAndPaysNothing) {
  device.store.owned = {"RemoveAds"};
  fb->Restore();
  EXPECT_TRUE(h.Log().Contains("Restore product success!: RemoveAds"));
  EXPECT_TRUE(h.Log().Contains("Restore done"));
  EXPECT_FALSE(h.Prefs().HasKey("isRemoveAds"));
  EXPECT_FALSE(device.ads.AdsRemoved());
  fb->ProductRestoredCallback(IAPOperationStatus::fail, "no network", {});
  EXPECT_TRUE(h.Log().Contains("Restore product failed: no network"));
}

TEST_F(FBstatisticsTest, FailedStoreStartIsLogged) {
  fb->GetNode()->Destroy();
  h.Frames(1);
  device.store.initAnswer = IAPOperationStatus::fail;
  device.store.initMessage = "store offline";
  ASSERT_NE(FBstatistics::Instance(), nullptr);
  EXPECT_TRUE(h.Log().Contains(eng::LogLevel::Error, "Error occurred: store offline"));
}

TEST_F(FBstatisticsTest, AnswerAfterTheHandlerIsGoneGrantsNothing) {
  fb->MakeBuyProduct(2);
  fb->GetNode()->Destroy();
  h.Frames(1);
  device.store.Complete(IAPOperationStatus::success);
  EXPECT_EQ(SaveModel::GetPlayer().gold, 1000);
}

// One object everywhere. The desktop has no store prompt: rating opens the rating page when the
// build names one and says it is not available otherwise; sharing opens a share mail. A platform
// with neither says so.
TEST(SDKInterface, RatingAndSharingOpenTheirLinksOrSaySo) {
  DeviceDoubles device;
  SDKInterface& sdk = SDKInterface::Instance();
  EXPECT_EQ(&sdk, &SDKInterface::Instance());
  EXPECT_NE(dynamic_cast<SDKAndroid*>(&sdk), nullptr);
  unsetenv("QM_RATING_URL");
  BuildSettings::Reload();
  sdk.Evaluate();
  ASSERT_EQ(device.toast.shown.size(), 1u);
  EXPECT_EQ(device.toast.shown[0].text, "[LinkUnset]");
  EXPECT_TRUE(device.opener.opened.empty());
  sdk.Share();
  ASSERT_EQ(device.opener.opened.size(), 1u);
  EXPECT_EQ(device.opener.opened[0],
            "mailto:?subject=Quillmar&body=Link%20the%20pairs%20with%20me%20in%20Quillmar%21");
  setenv("QM_RATING_URL", "https://example.org/rate", 1);
  BuildSettings::Reload();
  SDKIOS ios;
  ios.Evaluate();
  ios.Share();
  ASSERT_EQ(device.opener.opened.size(), 3u);
  EXPECT_EQ(device.opener.opened[1], "https://example.org/rate");
  EXPECT_NE(device.opener.opened[2].find("https%3A%2F%2Fexample.org%2Frate"), std::string::npos);
  unsetenv("QM_RATING_URL");
  BuildSettings::Reload();
  struct Bare : SDKInterface {};
  Bare bare;
  bare.Evaluate();
  bare.Share();
  ASSERT_EQ(device.toast.shown.size(), 3u);
  EXPECT_EQ(device.toast.shown[2].text, "[ServiceUnavailable]");
  EXPECT_EQ(device.opener.opened.size(), 3u);
}

}  // namespace
}  // namespace qm
