// A countdown shown in the text label of its node: the level clock, the bomb's digits and the
// revive offer. It counts its own time, or shows a countdown that its owner advances.
#pragma once

#include <string>

#include "engine/components.h"
#include "game/countdown.h"

namespace qm {

class TextTimer : public eng::Component {
 public:
  const char* Kind() const override { return "TextTimer"; }

  // Shows `countdown` instead of counting one of its own; the owner advances it.
  void Bind(const Countdown* countdown) { bound_ = countdown; }
  Countdown& own() { return own_; }
  const Countdown& countdown() const { return bound_ ? *bound_ : own_; }

  void startTimingBySeconds(double s) { own_.startTimingBySeconds(s), refresh(); }
  void setTimeBySeconds(double s) { own_.setTimeBySeconds(s), refresh(); }
  void startTiming() { own_.startTiming(); }
  void stopTiming() { own_.stopTiming(); }
  float getTime() const { return countdown().getTime(); }
  void setCallback(std::function<void()> cb) { own_.setCallback(std::move(cb)); }
  void setUpdataCallback(std::function<void()> cb) { own_.setUpdataCallback(std::move(cb)); }
  void setTimeScale(int scale) { own_.setTimeScale(scale); }
  void setReal(bool real) { own_.setReal(real); }
  void setTextShow(bool show) {
    showText = show;
    refresh();
  }
  void setFormat(std::string f) {
    format = std::move(f);
    refresh();
  }
  // Writes the time left into the label (or empties it when the text is hidden).
  void refresh();

  bool showText = true;
  std::string format = "{0}:{1}";

  void Awake() override;
  void Update(const eng::Time& time) override;

 private:
  eng::Text* _label = nullptr;
  Countdown own_;
  const Countdown* bound_ = nullptr;
};

}  // namespace qm
