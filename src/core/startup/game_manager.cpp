// Start-up order and the root's per-frame duties.
#include "core/startup/game_manager.h"

#include "data/save_model.h"
#include "engine/components.h"
#include "engine/engine.h"
#include "game/config.h"
#include "platform/device.h"

namespace qm {

GameManager::Services& GameManager::services() {
  static Services s;
  return s;
}

void GameManager::Init() {
  if (init) return;
  init = true;
  Config::Instance().Init();
  // The record reads configuration values, so it comes second.
  SaveModel::DeSerialize();
  Services& s = services();
  if (s.showLobbyView)
    s.showLobbyView();
  else
    eng::Log::Info("start-up: no main menu yet");
  if (s.playBGM) s.playBGM("Sound/BGM");
  eng::Log::Info("start-up done");
}

void GameManager::Start() {
  GetNode()->SetPersistent(true);
  if (services().initAds) services().initAds([this] { OnInitialized(); });
}

void GameManager::OnInitialized() {
  Services& s = services();
  if (s.showBanner) s.showBanner();
  if (s.consentKnown && s.consentKnown()) return;
  if (s.showConsent) s.showConsent([this] { PopupCloseds(); });
}

void GameManager::Update(const eng::Time&) {
  eng::Engine* engine = eng::Engine::Current();
  if (!engine) return;
  Device::Opener().Poll();  // openers that gave up since are told to the player
  eng::EventSystem& input = engine->Input();
  if (input.PointerDownThisFrame()) {
    eng::Node* selected = input.Selected();
    if (selected && selected->Get<eng::Button>() && services().playSingle)
      services().playSingle("Sound/click");
  }
  // Ctrl+Q quits from anywhere; the back key closes a dialog first. Both quit through the same
  // save point and the end of the loop.
  bool ctrlQ = input.KeyThisFrame("q", true);
  if (input.BackThisFrame() || ctrlQ) {
    // A dialog closes as its close button would; the game quits only from a screen with none.
    if (!ctrlQ && services().closeTopPopUp && services().closeTopPopUp()) {
      eng::Log::Info("back key: closing the pop-up on top");
      return;
    }
    eng::Log::Info(ctrlQ ? "Ctrl+Q: quitting" : "back key: quitting");
    eng::InputEvent quit;
    quit.type = eng::InputEvent::Type::Quit;
    engine->Inject(quit);
  }
}

void HallController::Awake() {
  if (GameManager* gm = GameManager::Instance()) gm->Init();
}

void RegisterGameScene(eng::World& world) {
  world.RegisterScene("Game", [](eng::World& w) { w.CreateNode("HallController")->Add<HallController>(); });
}

}  // namespace qm
