// Test doubles of the device services: they record what the game asked for and answer when the
// test says so (or at once, where a test asks for that).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/device.h"

namespace qm {

class FakeAds : public AdService {
 public:
  void Initialize(std::function<void()> onReady) override;
  void ShowBanner(BannerPosition position, BannerType type) override;
  void HideBanner() override { bannerShown = false; }
  bool IsBannerShown() const override { return bannerShown; }
  bool ConsentWasSet() const override { return consentSet; }
  void ShowBuiltInConsentPopup(std::function<void()> onClosed) override;
  void ShowInterstitial() override;
  void ShowRewardedVideo(std::function<void(bool)> onDone) override;
  void RemoveAds(bool remove) override { adsRemoved = remove; }
  bool AdsRemoved() const override { return adsRemoved; }

  // Ends the pending rewarded video: watched to the end runs its callback with true, closed early
  // drops it, as the real services do. False when no video is pending.
  bool FinishVideo(bool watchedToTheEnd);
  // Answers the pending consent pop-up (false when none is open).
  bool AnswerConsent();

  bool readyAtOnce = true;          // Initialize calls back at once
  std::optional<bool> videoAnswer;  // set: rewarded videos end at once with it
  bool bannerShown = false;
  bool consentSet = false;
  bool consentOpen = false;  // the pop-up is up, waiting for AnswerConsent
  bool adsRemoved = false;
  int initializeCalls = 0, bannerShows = 0, consentShows = 0, interstitials = 0, videos = 0;
  int videosClosedEarly = 0;
  std::function<void()> pendingReady;
  std::function<void()> pendingConsent;
  std::function<void(bool)> pendingVideo;
};

class FakeStore : public StoreService {
 public:
  // The six products at made-up prices: RemoveAds, then Coins1..Coins5 paying 100, 300, 500,
  // 1000 and 2000 coins.
  FakeStore();

  void Initialize(InitDone done) override;
  void BuyProduct(const std::string& productName, ProductDone done) override;
  void RestorePurchases(ProductDone perProduct, std::function<void()> done) override;
  std::string GetLocalizedPriceString(const std::string& productName) const override;
  bool DebugLogs() const override { return debug; }

  // Ends the pending purchase; a success of a non-consumable adds it to owned. False when no
  // purchase is pending.
  bool Complete(IAPOperationStatus status, const std::string& message = "");
  const StoreProduct* Find(const std::string& name) const;

  std::vector<StoreProduct> products;
  std::vector<std::string> owned;               // non-consumables that restore reports
  std::vector<std::string> buys;                // every BuyProduct name, in order
  std::optional<IAPOperationStatus> buyAnswer;  // set: purchases end at once with it
  IAPOperationStatus initAnswer = IAPOperationStatus::success;
  std::string initMessage;
  bool debug = false;
  int initializeCalls = 0, restoreCalls = 0;
  std::string pendingName;
  ProductDone pendingDone;
};

// Texts from a table the test fills; a missing one reads as its identifier in brackets.
class FakeLocalization : public LocalizationService {
 public:
  Language Current() const override { return language; }
  void SetLanguage(Language l) override { language = l; }
  std::string Get(TextKey key) const override;
  std::string ServiceText(const std::string& id) const override { return "[" + id + "]"; }
  std::string MenuText(const std::string& id) const override { return "[" + id + "]"; }
  std::string ThemeText(const std::string& id) const override { return "[" + id + "]"; }

  Language language = Language::en;
  std::map<std::pair<Language, TextKey>, std::string> texts;
};

class FakeToast : public ToastService {
 public:
  struct Shown {
    std::string text;
    float seconds;
    eng::Color color;
  };
  void Show(const std::string& text, float seconds, eng::Color color) override {
    shown.push_back({text, seconds, color});
  }
  std::vector<Shown> shown;
};

class FakeUrlOpener : public UrlOpener {
 public:
  bool Open(const std::string& url) override {
    opened.push_back(url);
    return answer;
  }
  std::vector<std::string> opened;
  bool answer = true;
};

class FakeDeviceInfo : public DeviceInfoService {
 public:
  std::string DeviceName() const override { return deviceName; }
  std::string SystemName() const override { return systemName; }
  std::string AppVersion() const override { return appVersion; }
  std::string deviceName = "Test Device", systemName = "Test OS 1.0", appVersion = "0.0.0-test";
};

// A test's set of doubles: installs fresh ones on creation and puts fresh ones back at the end,
// so no test sees another's state.
struct DeviceDoubles {
  DeviceDoubles();
  ~DeviceDoubles();
  DeviceDoubles(const DeviceDoubles&) = delete;
  DeviceDoubles& operator=(const DeviceDoubles&) = delete;
  FakeAds& ads;
  FakeStore& store;
  FakeLocalization& localization;
  FakeToast& toast;
  FakeUrlOpener& opener;
  FakeDeviceInfo& info;
};

}  // namespace qm
