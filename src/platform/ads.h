// The advertisement service: banner, privacy consent, interstitial and rewarded video, and the
// remove-ads switch that stops banners and interstitials for good.
#pragma once

#include <functional>

namespace qm {

enum class BannerPosition { Bottom, Top };
enum class BannerType { Adaptive, Banner };

class AdService {
 public:
  virtual ~AdService() = default;
  // onReady runs once advertising is ready (possibly at once).
  virtual void Initialize(std::function<void()> onReady) = 0;
  // Shows the banner and keeps it up; nothing once ads are removed.
  virtual void ShowBanner(BannerPosition position = BannerPosition::Bottom,
                          BannerType type = BannerType::Adaptive) = 0;
  virtual void HideBanner() = 0;
  virtual bool IsBannerShown() const = 0;
  // True once the player accepted or refused the privacy consent, in this or an earlier run.
  virtual bool ConsentWasSet() const = 0;
  // The service's own consent pop-up; it records the answer, then onClosed runs.
  virtual void ShowBuiltInConsentPopup(std::function<void()> onClosed) = 0;
  // A full-screen ad when one is available; the caller goes on at once. Nothing once ads are
  // removed.
  virtual void ShowInterstitial() = 0;
  // onDone(true) runs once when the video was watched to the end. A video closed early runs
  // nothing: callers grant their reward whenever onDone runs, so an early close must pay nothing.
  virtual void ShowRewardedVideo(std::function<void(bool watchedToTheEnd)> onDone) = 0;
  // true: no more banners or interstitials, in this run and later ones. Rewarded videos stay.
  virtual void RemoveAds(bool remove) = 0;
  virtual bool AdsRemoved() const = 0;
};

}  // namespace qm
