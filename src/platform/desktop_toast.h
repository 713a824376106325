// Toasts drawn by the engine: a rounded strip low on the screen, over everything, that fades
// out when its time is up. A new toast replaces the one on screen.
#pragma once

#include <string>

#include "engine/node.h"
#include "platform/toast.h"

namespace qm {

class DesktopToast : public ToastService {
 public:
  static constexpr const char* kNodeName = "Toast";
  static constexpr int kSortingOrder = 30000;  // above every form layer
  static constexpr float kFadeSeconds = 0.3f;

  void Show(const std::string& text, float seconds, eng::Color color) override;
};

// Counts the toast's time on screen in real seconds (a paused game still shows it) and removes
// its node at the end.
class ToastTimer : public eng::Component {
 public:
  const char* Kind() const override { return "ToastTimer"; }
  void Update(const eng::Time& time) override;
  float seconds = 3;
  float shown = 0;
};

}  // namespace qm
