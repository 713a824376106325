// The browser's frame loop: the page's animation frames call one engine step each. While the
// engine is idle and no event waits, a callback returns at once, so a still page draws nothing.
#pragma once

#include <functional>
#include <vector>

#include "engine/sdl/frame_loop.h"

namespace eng {

class SdlWindowPlatform;

namespace web {

// Hands the loop to the browser and does not come back: the call ends main's part of the
// start-up (main's locals are not destroyed, so what the step refers to stays valid). A step
// that returns false ends the loop.
void RunFrameLoop(SdlWindowPlatform& platform, std::function<bool(double realDt)> step,
                  const FrameLoopOptions& options = {});

// What the loop did since the last reset, for the page's measurements.
struct FrameStats {
  long long callbacks = 0;    // animation frames the loop was called for, skipped ones too
  long long drawn = 0;        // frames that presented a picture
  std::vector<float> drawMs;  // milliseconds of each drawn frame's whole step (capped in count)
};
const FrameStats& Stats();
void ResetStats();

}  // namespace web
}  // namespace eng
