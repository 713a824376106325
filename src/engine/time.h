// Clocks pushed in from outside: the loop (or a test) advances them; nothing here reads the
// system clock except SystemWallClock.
#pragma once

#include <cstdint>
#include <functional>

namespace eng {

// Frame time, game time with a time scale, and unscaled real time, in seconds.
class Time {
 public:
  // Advances by one frame of dt real seconds; game time moves by dt * timeScale.
  void Advance(double realDt);
  void Reset();

  double DeltaTime() const { return deltaTime_; }  // scaled, this frame
  double UnscaledDeltaTime() const { return unscaledDelta_; }
  double GameTime() const { return gameTime_; }  // scaled, since start
  double RealTime() const { return realTime_; }  // unscaled, since start
  uint64_t FrameCount() const { return frames_; }
  float TimeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

 private:
  double deltaTime_ = 0, unscaledDelta_ = 0, gameTime_ = 0, realTime_ = 0;
  uint64_t frames_ = 0;
  float timeScale_ = 1.0f;
};

// Wall clock in ticks of 100 ns since 0001-01-01 (the tick form used for time stamps).
// Injectable: tests set a fixed or hand-advanced source.
class WallClock {
 public:
  using Source = std::function<int64_t()>;
  static int64_t NowTicks();
  // Seconds since the Unix epoch, from the same source.
  static int64_t NowUnixSeconds();
  static void SetSource(Source source);  // empty restores the system clock
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000LL;
};

}  // namespace eng
