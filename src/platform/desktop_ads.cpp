// Simulated ads: state, persistence and the rules of when something may show.
#include "platform/desktop_ads.h"

#include "engine/log.h"

namespace qm {

DesktopAds::DesktopAds(eng::PrefStore& prefs, AdPresenter* presenter)
    : prefs_(prefs), presenter_(presenter) {}

void DesktopAds::Initialize(std::function<void()> onReady) {
  ready_ = true;
  eng::Log::Info("ads: simulated ad service ready");
  if (onReady) onReady();
}

void DesktopAds::ShowBanner(BannerPosition, BannerType) {
  if (AdsRemoved()) {
    eng::Log::Info("ads: removed, no banner");
    return;
  }
  if (bannerShown_) return;
  bannerShown_ = true;
  if (presenter_) presenter_->ShowBanner();
}

void DesktopAds::HideBanner() {
  if (!bannerShown_) return;
  bannerShown_ = false;
  if (presenter_) presenter_->HideBanner();
}

bool DesktopAds::ConsentWasSet() const {
  return prefs_.HasKey(KEY_CONSENT);
}

void DesktopAds::ShowBuiltInConsentPopup(std::function<void()> onClosed) {
  auto answered = [this, onClosed = std::move(onClosed)](bool accepted) {
    prefs_.SetString(KEY_CONSENT, accepted ? "accepted" : "refused");
    prefs_.Flush();
    fullScreen_ = false;
    eng::Log::Info(std::string("ads: consent ") + (accepted ? "accepted" : "refused"));
    if (onClosed) onClosed();
  };
  if (!presenter_) {
    eng::Log::Info("ads: no consent pop-up on this screen");
    if (onClosed) onClosed();
    return;
  }
  fullScreen_ = true;
  presenter_->ShowConsent(std::move(answered));
}

void DesktopAds::ShowInterstitial() {
  if (AdsRemoved()) return;
  if (fullScreen_) {
    eng::Log::Info("ads: an ad is already on screen");
    return;
  }
  if (!presenter_) {
    eng::Log::Info("ads: interstitial (not drawn)");
    return;
  }
  fullScreen_ = true;
  presenter_->ShowInterstitial([this] { fullScreen_ = false; });
}

void DesktopAds::ShowRewardedVideo(std::function<void(bool)> onDone) {
  if (fullScreen_) {
    // Only one video at a time; the request is dropped, which pays nothing.
    eng::Log::Warning("ads: a video is already on screen");
    return;
  }
  if (!presenter_) {
    eng::Log::Info("ads: rewarded video (not drawn), counted as watched");
    if (onDone) onDone(true);
    return;
  }
  fullScreen_ = true;
  presenter_->ShowRewarded([this, onDone = std::move(onDone)](bool watched) {
    fullScreen_ = false;
    if (!watched) {
      eng::Log::Info("ads: video closed early, no reward");
      return;
    }
    if (onDone) onDone(true);
  });
}

void DesktopAds::RemoveAds(bool remove) {
  prefs_.SetInt(KEY_REMOVED, remove ? 1 : 0);
  prefs_.Flush();
  if (remove) HideBanner();
}

bool DesktopAds::AdsRemoved() const {
  return prefs_.GetInt(KEY_REMOVED) == 1;
}

}  // namespace qm
