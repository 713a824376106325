// Frame pacing on SDL: steady clock, clamp, vsync or cap, event wait while idle or hidden.
#include "engine/sdl/frame_loop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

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
  int probed = 0;
  double probeTime = 0;
  double slept = 0;  // seconds this loop chose to sleep before the coming step
  for (;;) {
    bool hidden = platform.IsHidden();
    // Nothing is visible: sleep until an event (restore, quit) or a slow tick for game time.
    if (hidden) {
      SDL_WaitEventTimeout(nullptr, options.hiddenWaitMs);
      slept = options.hiddenWaitMs / 1000.0;
    }
    auto start = Clock::now();
    double dt = ClampFrameTime(std::chrono::duration<double>(start - last).count(), options.maxDt + slept);
    last = start;
    slept = 0;
    ++frames;
    if (!step(dt)) break;
    if (hidden) continue;
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    // Nothing moves: sleep until an event or the next task is due, instead of drawing the
    // same picture again.
    double idle = options.idleSeconds ? options.idleSeconds() : 0;
    if (idle > 0) {
      int ms = static_cast<int>(std::ceil(std::max(0.0, idle - took) * 1000));
      if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
      slept = idle;
      continue;
    }
    bool drew = options.drewFrame ? options.drewFrame() : true;
    // Some drivers (a virtual X server, for one) accept vsync but never wait: when the first
    // frames come back much faster than any display refreshes, pace them ourselves.
    if (vsyncPaces && drew && probed < kProbeFrames) {
      probeTime += took;
      if (++probed == kProbeFrames && probeTime / kProbeFrames < 1.0 / 150) vsyncPaces = false;
    }
    // A frame that presented nothing did not wait for vsync either.
    int cap = vsyncPaces && drew ? options.fpsCapVsync : options.fpsCap;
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
