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
    int cap = platform.HasVsync() ? options.fpsCapVsync : options.fpsCap;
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
