// A countdown in wall-clock ticks that advances by frame time: the level clock, the bomb's fuse and
// the revive offer all run on it. The label-driving TextTimer component wraps one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qm {

class Countdown {
 public:
  static constexpr int64_t TICKS_PER_SECOND = 10'000'000;

  // Sets the end time to now + seconds and starts counting.
  void startTimingBySeconds(double IntervalSeconds);
  // The same without starting.
  void setTimeBySeconds(double IntervalSeconds);
  void startTiming() { _timing = true; }
  void stopTiming() { _timing = false; }
  // Time left in 1/10,000 s (ticks / 1000, whole); divide by 10,000 for seconds.
  float getTime() const { return static_cast<float>(_delta / 1000); }
  // Whole seconds left.
  int32_t WholeSeconds() const { return static_cast<int32_t>(_delta / 1000 / 10000); }
  // Time left measured against the wall clock again.
  void refresh();

  // One frame of dt seconds: while running and time is left, the per-frame callback runs, the
  // time left drops by dt (wall clock when real), and at zero the zero callback runs once.
  // Returns true when this frame ran (the label should be redrawn).
  bool Update(double dt);

  // "{0}:{1}" style text of the time left (plus 1000 ticks), minutes and seconds as two digits
  // each, fractions truncated and hours dropped.
  std::string Text(const std::string& format) const;
  static std::string Format(int64_t ticksLeft, const std::string& format);

  void setCallback(std::function<void()> cb) { _callback = std::move(cb); }
  void setUpdataCallback(std::function<void()> cb) { _updataCallback = std::move(cb); }
  void setTimeScale(int scale) { _timeScale = scale; }
  void setReal(bool real) { _real = real; }

  bool timing() const { return _timing; }
  int64_t delta() const { return _delta; }

 private:
  int64_t _target = 0;
  int64_t _delta = 0;
  std::function<void()> _callback;
  std::function<void()> _updataCallback;
  bool _timing = false;
  bool _real = false;
  int _timeScale = 1;
};

}  // namespace qm
