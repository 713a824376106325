// The local store and the simulated ad service: the catalogue, the confirm dialog, what is
// remembered across runs and when an ad may show.
#include "platform/desktop_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "platform/desktop_ads.h"
#include "support/test_env.h"

namespace qm {
namespace {

// A confirm dialog the test answers.
struct AnsweringDialog : StorePresenter {
  void ConfirmPurchase(const StoreProduct& product, std::function<void(bool)> answered) override {
    asked.push_back(product.productName);
    pending = std::move(answered);
  }
  void Answer(bool buy) {
    auto a = std::move(pending);
    pending = nullptr;
    a(buy);
  }
  std::vector<std::string> asked;
  std::function<void(bool)> pending;
};

struct Result {
  int calls = 0;
  IAPOperationStatus status = IAPOperationStatus::fail;
  std::string message;
  StoreProduct product;
  StoreService::ProductDone Callback() {
    return [this](IAPOperationStatus s, const std::string& m, const StoreProduct& p) {
      ++calls;
      status = s;
      message = m;
      product = p;
    };
  }
};

TEST(StoreCatalog, ShippedCatalogueSellsTheSixProductsInEachLanguage) {
  std::string text = qmtest::ReadFile(qmtest::AssetsDir() / "Config" / "StoreCatalog.json");
  struct Case {
    Language language;
    const char* removeAdsPrice;
    const char* coins4Title;
  } cases[] = {{Language::en, "$2.99", "1,200 Coins"},
               {Language::fr, "2,99\u202f$", "1\u202f200 pièces"},
               {Language::es, "2,99\u00a0US$", "1200 monedas"}};
  for (const Case& c : cases) {
    StoreCatalog catalog = ParseStoreCatalog(text, c.language);
    EXPECT_TRUE(catalog.faults.empty());
    // One currency for the simulated store, the web payment's: US dollars.
    EXPECT_EQ(catalog.currency, "USD");
    ASSERT_EQ(catalog.products.size(), 6u);
    EXPECT_EQ(catalog.products[0].productName, "RemoveAds");
    EXPECT_EQ(catalog.products[0].productType, ProductType::NonConsumable);
    EXPECT_EQ(catalog.products[0].localizedPriceString, c.removeAdsPrice);
    int32_t last = 0;
    for (int i = 1; i <= 5; ++i) {
      const StoreProduct& p = catalog.products[static_cast<size_t>(i)];
      EXPECT_EQ(p.productName, "Coins" + std::to_string(i));
      EXPECT_EQ(p.productType, ProductType::Consumable);
      EXPECT_GT(p.value, last) << "bigger packs pay more";
      last = p.value;
    }
    EXPECT_EQ(catalog.products[3].value, 500);
    EXPECT_EQ(catalog.products[4].localizedTitle, c.coins4Title);
  }
}

TEST(StoreCatalog, BadEntriesAreLeftOutWithAReason) {
  struct Case {
    const char* product;
    const char* fault;
  } cases[] = {
      {R"({"kind":"consumable","coins":5,"price":"$1"})", "no name"},
      {R"({"name":"A,B","kind":"consumable","coins":5,"price":"$1"})", "letters, digits and _ only"},
      {R"({"name":"X","kind":"gift","coins":5,"price":"$1"})", "unknown kind \"gift\""},
      {R"({"name":"X","kind":"consumable","coins":-5,"price":"$1"})", "coins is not a whole number"},
      {R"({"name":"X","kind":"consumable","coins":"9","price":"$1"})", "coins is not a whole number"},
      {R"({"name":"X","kind":"consumable","coins":5})", "no price"},
  };
  for (const Case& c : cases) {
    StoreCatalog catalog =
        ParseStoreCatalog(std::string(R"({"currency":"USD","products":[)") + c.product + "]}", Language::en);
    EXPECT_TRUE(catalog.products.empty()) << c.product;
    ASSERT_EQ(catalog.faults.size(), 1u) << c.product;
    EXPECT_NE(catalog.faults[0].find(c.fault), std::string::npos) << catalog.faults[0];
  }
  StoreCatalog twice = ParseStoreCatalog(
      R"({"currency":"USD","products":[{"name":"X","kind":"consumable","price":"$1"},{"name":"X","kind":"consumable","price":"$2"}]})",
      Language::fr);
  ASSERT_EQ(twice.products.size(), 1u);
  EXPECT_EQ(twice.products[0].localizedPriceString, "$1");
  EXPECT_EQ(twice.products[0].localizedTitle, "X");
  EXPECT_FALSE(ParseStoreCatalog("not json", Language::en).faults.empty());
}

// Each language names its one currency, and each of its prices is written in it.
TEST(StoreCatalog, PricesAreInTheCurrencyTheCatalogueNames) {
  const char* products = R"("products":[{"name":"A","kind":"consumable","price":{"en":"$1","fr":"1 €"}}])";
  struct Case {
    const char* currency;
    Language language;
    const char* fault;  // "" for none
  } cases[] = {
      {R"("currency":"USD",)", Language::en, ""},
      {R"("currency":"USD",)", Language::fr, "A: the fr price \"1 €\" is not in USD"},
      {R"("currency":{"en":"USD","fr":"EUR"},)", Language::fr, ""},
      // Spanish has no price of its own: it takes the English one, which must be in its currency.
      {R"("currency":{"en":"USD","es":"EUR"},)", Language::es, "A: the es price \"$1\" is not in EUR"},
      {"", Language::en, "no currency for en"},
      {R"("currency":"XYZ",)", Language::en, "unknown currency \"XYZ\" (USD, EUR or GBP)"},
  };
  for (const Case& c : cases) {
    StoreCatalog catalog = ParseStoreCatalog(std::string("{") + c.currency + products + "}", c.language);
    EXPECT_EQ(catalog.products.size(), 1u) << "a price in another currency is said, not dropped";
    if (!*c.fault) {
      EXPECT_TRUE(catalog.faults.empty())
          << c.currency << " " << (catalog.faults.empty() ? "" : catalog.faults[0]);
      continue;
    }
    ASSERT_EQ(catalog.faults.size(), 1u) << c.currency;
    EXPECT_EQ(catalog.faults[0], c.fault);
  }
  qmtest::TempDir dir;
  std::filesystem::create_directories(dir.Path() / "Config");
  qmtest::WriteFile(dir.Path() / "Config/StoreCatalog.json",
                    std::string("{\"currency\":\"USD\",") + products + "}");
  std::ostringstream out;
  EXPECT_EQ(CheckStoreCatalog(dir.Path().string(), out), 1);
  EXPECT_EQ(out.str(), "Config/StoreCatalog (fr): A: the fr price \"1 €\" is not in USD\n");
  std::ostringstream shipped;
  EXPECT_EQ(CheckStoreCatalog(qmtest::AssetsDir().string(), shipped), 0) << shipped.str();
}

class DesktopStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Resources::SetRoot(qmtest::AssetsDir().string());
    prefs.Open(dir.File("prefs.json"));
  }
  qmtest::TempDir dir;
  eng::PrefStore prefs;
  AnsweringDialog dialog;
};

TEST_F(DesktopStoreTest, BuyingAsksFirstAndCancellingSellsNothing) {
  DesktopStore store(prefs, Language::en, &dialog);
  Result r;
  store.BuyProduct("Coins3", r.Callback());
  EXPECT_EQ(dialog.asked, std::vector<std::string>{"Coins3"});
  EXPECT_EQ(r.calls, 0);
  // While the dialog is up no second purchase starts.
  Result second;
  store.BuyProduct("Coins1", second.Callback());
  EXPECT_EQ(second.calls, 1);
  EXPECT_EQ(second.status, IAPOperationStatus::fail);
  dialog.Answer(false);
  EXPECT_EQ(r.calls, 1);
  EXPECT_EQ(r.status, IAPOperationStatus::fail);
  EXPECT_EQ(r.message, "purchase cancelled");
  store.BuyProduct("Coins3", r.Callback());
  dialog.Answer(true);
  EXPECT_EQ(r.calls, 2);
  EXPECT_EQ(r.status, IAPOperationStatus::success);
  EXPECT_EQ(r.product.value, 500);
  EXPECT_TRUE(store.Owned().empty()) << "coin packs are not kept";
}

TEST_F(DesktopStoreTest, UnknownProductsAndAStoreWithoutItsDialogFail) {
  DesktopStore store(prefs, Language::en, &dialog);
  Result r;
  store.BuyProduct("Coins9", r.Callback());
  EXPECT_EQ(r.status, IAPOperationStatus::fail);
  EXPECT_EQ(r.product.productName, "Coins9");
  EXPECT_TRUE(dialog.asked.empty());
  DesktopStore headless(prefs, Language::en);
  Result h;
  headless.BuyProduct("Coins1", h.Callback());
  EXPECT_EQ(h.calls, 1);
  EXPECT_EQ(h.status, IAPOperationStatus::fail);
}

TEST_F(DesktopStoreTest, RestoreRemembersNonConsumablesAcrossRuns) {
  {
    DesktopStore store(prefs, Language::en, &dialog);
    Result r;
    store.BuyProduct("RemoveAds", r.Callback());
    dialog.Answer(true);
    ASSERT_EQ(r.status, IAPOperationStatus::success);
  }
  eng::PrefStore nextRun;
  nextRun.Open(dir.File("prefs.json"));
  DesktopStore store(nextRun, Language::fr, &dialog);
  std::vector<std::string> restored;
  bool done = false;
  store.RestorePurchases(
      [&](IAPOperationStatus s, const std::string&, const StoreProduct& p) {
        EXPECT_EQ(s, IAPOperationStatus::success);
        restored.push_back(p.productName);
      },
      [&] { done = true; });
  EXPECT_EQ(restored, std::vector<std::string>{"RemoveAds"});
  EXPECT_TRUE(done);
  // Owned for good, it is not sold a second time: refused without asking the player.
  dialog.asked.clear();
  Result again;
  store.BuyProduct("RemoveAds", again.Callback());
  EXPECT_EQ(again.calls, 1);
  EXPECT_EQ(again.status, IAPOperationStatus::fail);
  EXPECT_EQ(again.message, "RemoveAds is owned already");
  EXPECT_TRUE(dialog.asked.empty());
  EXPECT_EQ(store.GetLocalizedPriceString("RemoveAds"), "2,99\u202f$");
  EXPECT_EQ(store.GetLocalizedPriceString("Nothing"), "");
}

// A product owned once and no longer sold is passed over; the owned products after it in the
// record are restored all the same.
TEST_F(DesktopStoreTest, RestoreGoesPastOwnedProductsNoLongerSold) {
  prefs.SetString(DesktopStore::KEY_OWNED, "RetiredPack,RemoveAds,OldTheme");
  DesktopStore store(prefs, Language::en, &dialog);
  std::vector<std::string> restored;
  bool done = false;
  store.RestorePurchases([&](IAPOperationStatus, const std::string&,
                             const StoreProduct& p) { restored.push_back(p.productName); },
                         [&] { done = true; });
  EXPECT_EQ(restored, std::vector<std::string>{"RemoveAds"});
  EXPECT_TRUE(done);
}

TEST_F(DesktopStoreTest, InitialiseReportsTheCatalogueOrFailure) {
  DesktopStore store(prefs, Language::en, &dialog);
  int products = -1;
  IAPOperationStatus status = IAPOperationStatus::fail;
  store.Initialize([&](IAPOperationStatus s, const std::string&, const std::vector<StoreProduct>& p) {
    status = s;
    products = static_cast<int>(p.size());
  });
  EXPECT_EQ(status, IAPOperationStatus::success);
  EXPECT_EQ(products, 6);
  DesktopStore empty(prefs, StoreCatalog{}, &dialog);
  empty.Initialize(
      [&](IAPOperationStatus s, const std::string&, const std::vector<StoreProduct>&) { status = s; });
  EXPECT_EQ(status, IAPOperationStatus::fail);
}

// Simulated ads drawn by a presenter the test controls.
struct ScriptedAds : AdPresenter {
  void ShowBanner() override { banner = true; }
  void HideBanner() override { banner = false; }
  void ShowInterstitial(std::function<void()> closed) override {
    ++interstitials;
    closeInterstitial = std::move(closed);
  }
  void ShowRewarded(std::function<void(bool)> ended) override { endVideo = std::move(ended); }
  void ShowConsent(std::function<void(bool)> answered) override { answer = std::move(answered); }
  bool banner = false;
  int interstitials = 0;
  std::function<void()> closeInterstitial;
  std::function<void(bool)> endVideo;
  std::function<void(bool)> answer;
};

TEST_F(DesktopStoreTest, ConsentAndRemovedAdsAreRememberedAcrossRuns) {
  {
    ScriptedAds view;
    DesktopAds ads(prefs, &view);
    EXPECT_FALSE(ads.ConsentWasSet());
    bool closed = false;
    ads.ShowBuiltInConsentPopup([&] { closed = true; });
    ASSERT_TRUE(view.answer);
    view.answer(false);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(ads.ConsentWasSet()) << "a refusal counts as an answer";
    ads.ShowBanner(BannerPosition::Bottom, BannerType::Adaptive);
    EXPECT_TRUE(view.banner);
    ads.RemoveAds(true);
    EXPECT_FALSE(view.banner) << "removing ads takes the banner down at once";
    ads.ShowInterstitial();
    EXPECT_EQ(view.interstitials, 0);
  }
  eng::PrefStore nextRun;
  nextRun.Open(dir.File("prefs.json"));
  EXPECT_EQ(nextRun.GetString(DesktopAds::KEY_CONSENT), "refused");
  ScriptedAds view;
  DesktopAds ads(nextRun, &view);
  EXPECT_TRUE(ads.ConsentWasSet());
  EXPECT_TRUE(ads.AdsRemoved());
  ads.ShowBanner(BannerPosition::Bottom, BannerType::Adaptive);
  ads.ShowInterstitial();
  EXPECT_FALSE(view.banner);
  EXPECT_EQ(view.interstitials, 0);
  // Rewarded videos stay: they are the player's choice.
  int paid = 0;
  ads.ShowRewardedVideo([&](bool) { ++paid; });
  ASSERT_TRUE(view.endVideo);
  view.endVideo(true);
  EXPECT_EQ(paid, 1);
}

TEST_F(DesktopStoreTest, VideoClosedEarlyPaysNothingAndOneAdShowsAtATime) {
  ScriptedAds view;
  DesktopAds ads(prefs, &view);
  int paid = 0;
  ads.ShowRewardedVideo([&](bool) { ++paid; });
  ads.ShowInterstitial();  // ignored while the video is up
  EXPECT_EQ(view.interstitials, 0);
  view.endVideo(false);
  EXPECT_EQ(paid, 0);
  EXPECT_FALSE(ads.IsShowingFullScreen());
  ads.ShowInterstitial();
  EXPECT_EQ(view.interstitials, 1);
  ads.ShowInterstitial();
  EXPECT_EQ(view.interstitials, 1);
  view.closeInterstitial();
  ads.ShowInterstitial();
  EXPECT_EQ(view.interstitials, 2);
}

}  // namespace
}  // namespace qm
