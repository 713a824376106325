// Frame pacing on SDL: steady clock, clamp, vsync or cap, event wait while hidden.
#include "engine/sdl/frame_loop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>

#include "engine/sdl/sdl_platform.h"

namespace eng {

double ClampFrameTime(double dt, double maxDt) {
  return std::clamp(dt, 0.0, maxDt);
}

long long RunFrameLoop(SdlWindowPlatform& platform, const std::function<bool(double)>& step,
                       const FrameLoopOptions& options) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  long long frames = 0;
  constexpr int kProbeFrames = 30;
  bool vsyncPaces = platform.HasVsync();
  double probeTime = 0;
  for (;;) {
    bool hidden = platform.IsHidden();
    // Nothing is visible: sleep until an event (restore, quit) or a slow tick for game time.
    if (hidden) SDL_WaitEventTimeout(nullptr, options.hiddenWaitMs);
    auto start = Clock::now();
    double dt = ClampFrameTime(std::chrono::duration<double>(start - last).count(), options.maxDt);
    last = start;
    ++frames;
    if (!step(dt)) break;
    if (hidden) continue;
    // Some drivers (a virtual X server, for one) accept vsync but never wait: when the first
    // frames come back much faster than any display refreshes, pace them ourselves.
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    if (vsyncPaces && frames <= kProbeFrames) {
      probeTime += took;
      if (frames == kProbeFrames && probeTime / kProbeFrames < 1.0 / 150) vsyncPaces = false;
    }
    int cap = vsyncPaces ? options.fpsCapVsync : options.fpsCap;
    if (cap <= 0) continue;
    auto target =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / cap));
    auto now = Clock::now();
    if (now < target) {
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(target - now).count();
      if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
    }
  }
  return frames;
}

}  // namespace eng
