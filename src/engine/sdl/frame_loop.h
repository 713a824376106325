// The real-time frame loop for the window: frame time from a monotonic clock, clamped after a
// stall, paced by vsync or a frame cap, and asleep on events while the window is hidden.
#pragma once

#include <functional>

namespace eng {

class SdlWindowPlatform;

struct FrameLoopOptions {
  double maxDt = 0.1;      // longest frame step handed on (after a stall or a debugger break)
  int fpsCap = 60;         // without vsync
  int fpsCapVsync = 240;   // with vsync, in case a driver reports vsync but does not wait
  int hiddenWaitMs = 250;  // longest sleep on events while hidden or minimised
};

// Calls step(realDt) once a frame until it returns false; the step polls events and draws.
// Returns the number of frames run.
long long RunFrameLoop(SdlWindowPlatform& platform, const std::function<bool(double realDt)>& step,
                       const FrameLoopOptions& options = {});

// Clamps a measured frame time to [0, maxDt].
double ClampFrameTime(double dt, double maxDt);

}  // namespace eng
