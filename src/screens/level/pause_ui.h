// The pause pop-up: continue, home or restart, and the sound and music switches.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/ui_base.h"

namespace qm {

class PauseUI : public UIBase {
 public:
  using CallBack = std::function<void(const std::string&)>;
  static std::shared_ptr<PauseUI> Create(CallBack cb);
  void Init(CallBack cb);
  std::string GetTypeName() const override { return "PauseUI"; }

  // Builds the view once; a pop-up shown again after the one above it closed keeps its view
  // (a rebuild would pay its gold or start its countdown a second time).
  void Build();
  void Refresh();
  void Attach();
  void RefreshSoundSwitch();
  void RefreshMusicSwitch();

  CallBack callBack;

 private:
  void Answer(const char* answer);
};

}  // namespace qm
