// The desktop's advertisement service: an honest simulation. It keeps the state a real ad
// service keeps (ready, banner up, consent answered, ads removed; the last two across runs, in
// the preference store) and leaves the drawing to a presenter that the game's screens provide.
#pragma once

#include <functional>
#include <string>

#include "engine/prefs.h"
#include "platform/ads.h"

namespace qm {

// What the simulated ads look like on screen. Each call shows one thing; the answer comes back
// through the callback once the player is done with it.
class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
  // Closed by the player (closable only after a few seconds).
  virtual void ShowInterstitial(std::function<void()> closed) = 0;
  // A "video" with a countdown; watched is false when the player closed it before the end.
  virtual void ShowRewarded(std::function<void(bool watched)> ended) = 0;
  virtual void ShowConsent(std::function<void(bool accepted)> answered) = 0;
};

class DesktopAds : public AdService {
 public:
  static constexpr const char* KEY_CONSENT = "ads_consent";  // "accepted" or "refused"
  static constexpr const char* KEY_REMOVED = "ads_removed";  // 1 once ads are removed

  // The presenter may be set later (the screens exist only once the UI is up); until then the
  // ads are only logged, and a rewarded video counts as watched.
  explicit DesktopAds(eng::PrefStore& prefs, AdPresenter* presenter = nullptr);
  void SetPresenter(AdPresenter* presenter) { presenter_ = presenter; }

  void Initialize(std::function<void()> onReady) override;
  void ShowBanner(BannerPosition position, BannerType type) override;
  void HideBanner() override;
  bool IsBannerShown() const override { return bannerShown_; }
  bool ConsentWasSet() const override;
  void ShowBuiltInConsentPopup(std::function<void()> onClosed) override;
  void ShowInterstitial() override;
  void ShowRewardedVideo(std::function<void(bool)> onDone) override;
  void RemoveAds(bool remove) override;
  bool AdsRemoved() const override;

  bool IsShowingFullScreen() const { return fullScreen_; }

 private:
  eng::PrefStore& prefs_;
  AdPresenter* presenter_;
  bool ready_ = false;
  bool bannerShown_ = false;
  bool fullScreen_ = false;  // an interstitial, a video or the consent pop-up is up
};

}  // namespace qm
