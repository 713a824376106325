// Test doubles of the device services.
#include "platform/fakes.h"

#include <algorithm>

namespace qm {

void FakeAds::Initialize(std::function<void()> onReady) {
  ++initializeCalls;
  if (readyAtOnce) {
    if (onReady) onReady();
  } else {
    pendingReady = std::move(onReady);
  }
}

void FakeAds::ShowBanner(BannerPosition, BannerType) {
  ++bannerShows;
  if (!adsRemoved) bannerShown = true;
}

void FakeAds::ShowBuiltInConsentPopup(std::function<void()> onClosed) {
  ++consentShows;
  consentOpen = true;
  pendingConsent = std::move(onClosed);
}

bool FakeAds::AnswerConsent() {
  if (!consentOpen) return false;
  consentOpen = false;
  consentSet = true;
  auto done = std::move(pendingConsent);
  pendingConsent = nullptr;
  if (done) done();
  return true;
}

void FakeAds::ShowInterstitial() {
  if (!adsRemoved) ++interstitials;
}

void FakeAds::ShowRewardedVideo(std::function<void(bool)> onDone) {
  ++videos;
  pendingVideo = std::move(onDone);
  if (videoAnswer) FinishVideo(*videoAnswer);
}

bool FakeAds::FinishVideo(bool watchedToTheEnd) {
  if (!pendingVideo) return false;
  auto done = std::move(pendingVideo);
  pendingVideo = nullptr;
  if (watchedToTheEnd)
    done(true);
  else
    ++videosClosedEarly;
  return true;
}

FakeStore::FakeStore() {
  products.push_back({"RemoveAds", ProductType::NonConsumable, 0, "Remove ads", "$2.99"});
  const int32_t coins[] = {100, 300, 500, 1000, 2000};
  const char* prices[] = {"$0.99", "$1.99", "$2.99", "$4.99", "$8.99"};
  for (int i = 0; i < 5; ++i)
    products.push_back({"Coins" + std::to_string(i + 1), ProductType::Consumable, coins[i],
                        std::to_string(coins[i]) + " coins", prices[i]});
}

void FakeStore::Initialize(InitDone done) {
  ++initializeCalls;
  if (done) done(initAnswer, initMessage, products);
}

void FakeStore::BuyProduct(const std::string& productName, ProductDone done) {
  buys.push_back(productName);
  pendingName = productName;
  pendingDone = std::move(done);
  if (buyAnswer) Complete(*buyAnswer);
}

bool FakeStore::Complete(IAPOperationStatus status, const std::string& message) {
  if (!pendingDone) return false;
  StoreProduct product;
  if (const StoreProduct* p = Find(pendingName)) product = *p;
  product.productName = pendingName;
  if (status == IAPOperationStatus::success && product.productType == ProductType::NonConsumable &&
      std::find(owned.begin(), owned.end(), pendingName) == owned.end())
    owned.push_back(pendingName);
  auto done = std::move(pendingDone);
  pendingDone = nullptr;
  done(status, message, product);
  return true;
}

void FakeStore::RestorePurchases(ProductDone perProduct, std::function<void()> done) {
  ++restoreCalls;
  for (const std::string& name : owned) {
    StoreProduct product;
    if (const StoreProduct* p = Find(name)) product = *p;
    product.productName = name;
    if (perProduct) perProduct(IAPOperationStatus::success, name, product);
  }
  if (done) done();
}

std::string FakeStore::GetLocalizedPriceString(const std::string& productName) const {
  const StoreProduct* p = Find(productName);
  return p ? p->localizedPriceString : "";
}

const StoreProduct* FakeStore::Find(const std::string& name) const {
  for (const StoreProduct& p : products)
    if (p.productName == name) return &p;
  return nullptr;
}

std::string FakeLocalization::Get(TextKey key) const {
  auto it = texts.find({language, key});
  if (it != texts.end()) return it->second;
  return "[" + std::string(TextKeyName(key)) + "]";
}

DeviceDoubles::DeviceDoubles()
    : ads(Device::Use(std::make_unique<FakeAds>())),
      store(Device::Use(std::make_unique<FakeStore>())),
      localization(Device::Use(std::make_unique<FakeLocalization>())),
      toast(Device::Use(std::make_unique<FakeToast>())),
      opener(Device::Use(std::make_unique<FakeUrlOpener>())),
      info(Device::Use(std::make_unique<FakeDeviceInfo>())) {}

DeviceDoubles::~DeviceDoubles() {
  Device::Reset();
}

}  // namespace qm
