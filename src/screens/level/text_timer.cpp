// A countdown shown in the text label of its node.
#include "screens/level/text_timer.h"

namespace qm {

void TextTimer::Awake() {
  _label = GetNode()->Get<eng::Text>();
}

void TextTimer::refresh() {
  if (!_label) return;
  std::string t = showText ? countdown().Text(format) : std::string();
  if (_label->text != t) _label->text = std::move(t);
}

void TextTimer::Update(const eng::Time& time) {
  if (!bound_) {
    // The label shows the time before the step, as the frame callback sees it.
    if (own_.timing() && own_.delta() > 0) refresh();
    own_.Update(time.DeltaTime());
  } else {
    refresh();
  }
}

}  // namespace qm
