// Game clocks and the injectable wall clock.
#include "engine/time.h"

#include <chrono>

namespace eng {

void Time::Advance(double realDt) {
  if (realDt < 0) realDt = 0;
  unscaledDelta_ = realDt;
  deltaTime_ = realDt * timeScale_;
  realTime_ += realDt;
  gameTime_ += deltaTime_;
  ++frames_;
}

void Time::Reset() {
  *this = Time();
}

namespace {
WallClock::Source& WallSource() {
  static WallClock::Source source;
  return source;
}
}  // namespace

int64_t WallClock::NowTicks() {
  if (WallSource()) return WallSource()();
  using namespace std::chrono;
  auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  return kUnixEpochTicks + ns / 100;
}

int64_t WallClock::NowUnixSeconds() {
  return (NowTicks() - kUnixEpochTicks) / kTicksPerSecond;
}

void WallClock::SetSource(Source source) {
  WallSource() = std::move(source);
}

}  // namespace eng
