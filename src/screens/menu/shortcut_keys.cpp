// The desktop's shortcut keys on the form manager's screens.
#include "screens/menu/shortcut_keys.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "screens/menu/novice_guide_ui.h"
#include "ui/ui_manager.h"

namespace qm {

namespace {

// A button of a form shown now, when the form is of that kind.
eng::Node* ButtonOf(const UIManager::FormPtr& form, const char* kind, const char* path) {
  if (!form || !form->root || form->GetTypeName() != kind) return nullptr;
  return form->FindAChild(path);
}

void OnKey(eng::Engine& engine, const std::string& key) {
  UIManager* ui = UIManager::HasInstance() ? UIManager::GetInstance() : nullptr;
  if (!ui) return;
  UIManager::FormPtr top = ui->_StaPopUpForms.empty() ? nullptr : ui->_StaPopUpForms.back();
  UIManager::FormPtr normal = ui->GetCurrentNormalView();
  eng::Node* resume = ButtonOf(top, "PauseUI", "ContinueBtn");
  eng::Node* pause = ButtonOf(normal, "GameUI", "PauseBtn");
  if (key == "p") {
    if (!engine.TapIfReachable(resume)) engine.TapIfReachable(pause);
  } else if (key == "h") {
    engine.TapIfReachable(ButtonOf(normal, "GameUI", "HintBtn"));
  } else if (key == "f1") {
    if (engine.TapIfReachable(ButtonOf(normal, "MainUI", "HelpBtn"))) return;
    // Over a level: its pause screen first, so the clock stands while the player reads.
    if (engine.CanTap(resume) || engine.TapIfReachable(pause)) {
      eng::Log::Info("F1: the help page over the paused level");
      IntroductionUI::Create();
    }
  }
}

}  // namespace

void InstallShortcutKeys(eng::Engine& engine) {
  engine.Input().onKey.Add([&engine](const std::string& key, bool ctrl) {
    if (!ctrl) OnKey(engine, key);
  });
}

}  // namespace qm
