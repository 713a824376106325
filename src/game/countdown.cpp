// A countdown in wall-clock ticks that advances by frame time.
#include "game/countdown.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/time.h"

namespace qm {

namespace {
int64_t SecondsToTicks(double s) {
  if (!std::isfinite(s)) return 0;
  // Clamp far outside any level's time so the tick arithmetic cannot overflow.
  s = std::fmax(-1e9, std::fmin(1e9, s));
  return static_cast<int64_t>(s * static_cast<double>(Countdown::TICKS_PER_SECOND));
}
}  // namespace

void Countdown::startTimingBySeconds(double IntervalSeconds) {
  setTimeBySeconds(IntervalSeconds);
  _timing = true;
}

void Countdown::setTimeBySeconds(double IntervalSeconds) {
  // One reading of the clock, so the time left starts at exactly the seconds asked for.
  const int64_t ticks = SecondsToTicks(IntervalSeconds);
  _target = eng::WallClock::NowTicks() + ticks;
  _delta = ticks;
}

void Countdown::refresh() {
  _delta = _target - eng::WallClock::NowTicks();
}

bool Countdown::Update(double dt) {
  if (!_timing || _delta <= 0) return false;
  if (_updataCallback) _updataCallback();
  if (_real) {
    _delta = _target - eng::WallClock::NowTicks();
  } else {
    // Frame ticks are kept within 32 bits, as a frame never lasts minutes.
    int64_t step = SecondsToTicks(dt);
    step = std::min<int64_t>(std::max<int64_t>(step, 0), INT32_MAX);
    _delta -= step * _timeScale;
  }
  if (_delta <= 0 && _callback) {
    _timing = false;
    _callback();
  }
  return true;
}

std::string Countdown::Text(const std::string& format) const {
  return Format(_delta, format);
}

std::string Countdown::Format(int64_t ticksLeft, const std::string& format) {
  int64_t shown = ticksLeft + 1000;
  if (shown < 0) shown = 0;
  int64_t secondsTotal = shown / TICKS_PER_SECOND;
  char mm[8], ss[8];
  std::snprintf(mm, sizeof mm, "%02d", static_cast<int>((secondsTotal / 60) % 60));
  std::snprintf(ss, sizeof ss, "%02d", static_cast<int>(secondsTotal % 60));
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format.compare(i, 3, "{0}") == 0) {
      out += mm;
      i += 2;
    } else if (format.compare(i, 3, "{1}") == 0) {
      out += ss;
      i += 2;
    } else {
      out += format[i];
    }
  }
  return out;
}

}  // namespace qm
