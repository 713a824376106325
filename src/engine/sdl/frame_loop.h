// The real-time frame loop for the window: frame time from a monotonic clock, clamped after a
// stall, paced by vsync or a frame cap, and asleep on events while nothing moves or the window
// is hidden.
#pragma once

#include <functional>

namespace eng {

class SdlWindowPlatform;

struct FrameLoopOptions {
  double maxDt = 0.1;      // longest frame step handed on (after a stall or a debugger break)
  int fpsCap = 60;         // without vsync, and for frames that presented nothing
  int fpsCapVsync = 240;   // with vsync, in case a driver reports vsync but does not wait
  int hiddenWaitMs = 250;  // longest sleep on events while hidden or minimised
  // After each step: real seconds the loop may sleep on events before the next step is owed
  // (Engine::IdleSeconds). Unset: never idle.
  std::function<double()> idleSeconds;
  // After each step: whether it presented a frame (Engine::DrewLastFrame). Unset: always.
  std::function<bool()> drewFrame;
};

// Calls step(realDt) once a frame until it returns false; the step polls events and draws.
// Returns the number of frames run. A sleep the loop chose is handed on whole in the next
// realDt, so game time and timed tasks stay exact however long the screen was still.
long long RunFrameLoop(SdlWindowPlatform& platform, const std::function<bool(double realDt)>& step,
                       const FrameLoopOptions& options = {});

// Clamps a measured frame time to [0, maxDt].
double ClampFrameTime(double dt, double maxDt);

}  // namespace eng
