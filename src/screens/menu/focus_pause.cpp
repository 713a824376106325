// The level's pause when the window goes to the background.
#include "screens/menu/focus_pause.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "screens/level/game_ui.h"
#include "ui/ui_manager.h"

namespace qm {

void PauseLevelOnFocusLoss(eng::Engine& engine) {
  engine.Input().onAppFocus.Add([](bool focused) {
    if (focused) return;  // the player resumes from the pause screen
    GameUI* game = GameUI::Current();
    UIManager* ui = UIManager::HasInstance() ? UIManager::GetInstance() : nullptr;
    if (!game || !ui || !ui->_StaPopUpForms.empty()) return;
    if (game->play().state() != LevelPlay::State::Playing) return;
    eng::Log::Info("window lost the focus: pausing the level");
    game->PauseForFocusLoss();
  });
}

}  // namespace qm
