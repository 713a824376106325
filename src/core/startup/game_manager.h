// The application root: runs the once-per-run start-up (configuration, player record, main
// menu, music), starts advertising, plays the click sound of buttons and quits on the back key.
#pragma once

#include <functional>
#include <string>

#include "core/tolvar_singleton.h"

namespace qm {

class GameManager : public TolvarSingleton<GameManager> {
 public:
  const char* Kind() const override { return "GameManager"; }

  bool init = false;
  int32_t gameNum = 0;            // levels won since the last lucky reward
  bool showInterstitial = false;  // the next level-play form shows an interstitial

  // Services that later subsystems plug in (main menu, music, sounds, advertising). An unset
  // one is skipped, so start-up works before every subsystem exists.
  struct Services {
    std::function<void()> showLobbyView;
    std::function<void(const std::string&)> playBGM;
    std::function<void(const std::string&)> playSingle;
    std::function<void(std::function<void()> onInitialized)> initAds;
    std::function<void()> showBanner;
    std::function<bool()> consentKnown;  // consent given or refused in an earlier run
    std::function<void(std::function<void()> onClosed)> showConsent;
    // The back key's first answer: true when it closed the pop-up on top; otherwise it quits.
    std::function<bool()> closeTopPopUp;
  };
  static Services& services();

  // Start-up, first call only.
  void Init();
  void OnInitialized();
  void PopupCloseds() {}

  void Start() override;
  void Update(const eng::Time& time) override;
};

// Placed in the scene "Game": its creation starts the game.
class HallController : public eng::Component {
 public:
  const char* Kind() const override { return "HallController"; }
  void Awake() override;
};

// Registers the scene "Game" (a node carrying HallController) with the world.
void RegisterGameScene(eng::World& world);

}  // namespace qm
