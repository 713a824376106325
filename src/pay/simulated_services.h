// The desktop's simulated ads and store on screen: a banner strip, an interstitial that can be
// closed after a few seconds, a rewarded "video" with a countdown, the privacy-consent pop-up and
// the store's confirm dialog. Each is a form on the Front layer, marked as simulated, with its
// texts in the player's language.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/desktop_ads.h"
#include "platform/desktop_store.h"
#include "ui/ui_base.h"

namespace qm {

// Calls back once a frame with the real time elapsed (ads run on while the game is paused).
class RealTimeTicker : public eng::Component {
 public:
  const char* Kind() const override { return "RealTimeTicker"; }
  void Update(const eng::Time& time) override;
  std::function<void(double realDt)> onTick;
};

// Shared by the simulated forms: the Front layer, no stack, texts from the service table.
class SimulatedForm : public UIBase {
 protected:
  SimulatedForm();
  void Build(const std::string& name);
  static std::string Text(const std::string& id);
  RealTimeTicker* Ticker();
  // Calls a one-shot answer and forgets it first, so a second call (or one from inside the
  // answer) does nothing.
  template <class... Args>
  static void AnswerOnce(std::function<void(Args...)>& answer, std::type_identity_t<Args>... args) {
    if (auto done = std::exchange(answer, nullptr)) done(args...);
  }
};

class SimAdBannerUI : public SimulatedForm {
 public:
  static std::shared_ptr<SimAdBannerUI> Create();
  std::string GetTypeName() const override { return "SimAdBannerUI"; }
};

class SimInterstitialUI : public SimulatedForm {
 public:
  static constexpr float kCloseAfterSeconds = 3;
  static std::shared_ptr<SimInterstitialUI> Create(std::function<void()> closed);
  std::string GetTypeName() const override { return "SimInterstitialUI"; }
  void OnDestroyRoot() override;
  void Tick(double dt);
  bool Closable() const { return waited >= kCloseAfterSeconds; }
  double waited = 0;

 private:
  void Finish();
  void Refresh();
  std::function<void()> closed_;
};

class SimRewardedUI : public SimulatedForm {
 public:
  static constexpr float kVideoSeconds = 15;
  static std::shared_ptr<SimRewardedUI> Create(std::function<void(bool)> ended);
  std::string GetTypeName() const override { return "SimRewardedUI"; }
  void OnDestroyRoot() override;
  void Tick(double dt);
  bool Watched() const { return played >= kVideoSeconds; }
  double played = 0;

 private:
  void Finish();
  void Refresh();
  void Bounce();
  std::function<void(bool)> ended_;
  int beat_ = -1;
};

class SimConsentUI : public SimulatedForm {
 public:
  static std::shared_ptr<SimConsentUI> Create(std::function<void(bool)> answered);
  std::string GetTypeName() const override { return "SimConsentUI"; }
  void OnDestroyRoot() override;

 private:
  void Answer(bool accepted);
  std::function<void(bool)> answered_;
};

class SimStoreDialogUI : public SimulatedForm {
 public:
  static std::shared_ptr<SimStoreDialogUI> Create(const StoreProduct& product,
                                                  std::function<void(bool)> answered);
  std::string GetTypeName() const override { return "SimStoreDialogUI"; }
  void OnDestroyRoot() override;

 private:
  void Answer(bool buy);
  std::function<void(bool)> answered_;
};

// The presenters of the desktop's ad service and store, drawn with the forms above. While a
// full-screen ad is up game time stands still, as a phone pauses the game under a real one: the
// level clock, a bomb or a revive countdown do not run out behind it.
class SimulatedServiceViews : public AdPresenter, public StorePresenter {
 public:
  void ShowBanner() override;
  void HideBanner() override;
  void ShowInterstitial(std::function<void()> closed) override;
  void ShowRewarded(std::function<void(bool)> ended) override;
  void ShowConsent(std::function<void(bool)> answered) override;
  void ConfirmPurchase(const StoreProduct& product, std::function<void(bool)> answered) override;

 private:
  void PauseGame();
  void ResumeGame();
  std::weak_ptr<SimAdBannerUI> banner_;
  int paused_ = 0;        // full-screen ads up
  float savedScale_ = 1;  // the time scale before the first of them
};

// Gallery samples of the five forms (quillmar --form SimRewardedUI ...).
void RegisterSimulatedServiceSamples();

}  // namespace qm
