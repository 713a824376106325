// The main loop on emscripten_set_main_loop (the browser's animation frames). Asyncify, which
// would let the desktop loop sleep as it is, makes the module much larger and every call a
// little slower; the idle rule needs no sleeping anyway: a frame with nothing to do returns, and
// a longer still spell stops asking for frames at all until an event or the next task is due.
#include "engine/web/web_loop.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/log.h"
#include "engine/sdl/sdl_platform.h"

// clang-format off
// Tells the page: 0 the game ended, 1 the first picture is on the screen.
EM_JS(void, qm_js_page_call, (int what), {
  var f = what == 0 ? Module.qmEnded : Module.qmFirstPaint;
  if (f) f();
});
// clang-format on

namespace eng::web {
namespace {

constexpr size_t kMaxTimings = 20000;

struct Loop {
  SdlWindowPlatform* platform = nullptr;
  std::function<bool(double)> step;
  FrameLoopOptions options;
  double lastStep = 0;  // seconds, the page's clock
  double idle = 0;      // seconds the engine said it may sleep after the last step
  bool painted = false;
  bool paused = false;  // no animation frames asked for until an event or the wake-up timer
  int wakeId = 0;       // the wake-up timer that counts (older ones are stale)
};

// A still spell at least this long asks the browser for no frames at all: each animation frame
// costs the page even when it draws nothing. Shorter ones skip drawing frame by frame.
constexpr double kPauseAfter = 0.05;

Loop& TheLoop() {
  static Loop loop;
  return loop;
}

FrameStats& MutableStats() {
  static FrameStats stats;
  return stats;
}

double NowSeconds() {
  return emscripten_get_now() / 1000.0;
}

void Wake() {
  Loop& loop = TheLoop();
  if (!loop.paused) return;
  loop.paused = false;
  ++loop.wakeId;
  emscripten_resume_main_loop();  // the next animation frame runs a step
}

void WakeTimer(void* id) {
  if (reinterpret_cast<intptr_t>(id) == TheLoop().wakeId) Wake();
}

// Every event SDL takes from the page (a tap, a key, a resize, focus) wakes a paused loop.
int WakeOnEvent(void*, SDL_Event*) {
  Wake();
  return 0;
}

// Stops asking for frames for the engine's idle time; Tick finds the time waited when it wakes.
void Pause(double seconds) {
  Loop& loop = TheLoop();
  loop.paused = true;
  emscripten_pause_main_loop();
  emscripten_async_call(WakeTimer, reinterpret_cast<void*>(static_cast<intptr_t>(++loop.wakeId)),
                        static_cast<int>(seconds * 1000));
}

void Tick() {
  Loop& loop = TheLoop();
  FrameStats& stats = MutableStats();
  ++stats.callbacks;
  const double start = NowSeconds();
  const double since = start - loop.lastStep;
  // Nothing moves, the engine's idle time has not passed and no event waits: nothing to draw.
  if (loop.idle > 0 && since < loop.idle && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
  // The idle time the loop waited through is handed on whole, as the desktop loop does.
  double dt = ClampFrameTime(since, loop.options.maxDt + loop.idle);
  loop.lastStep = start;
  if (!loop.step(dt)) {
    emscripten_cancel_main_loop();
    Log::Info("main loop: the game ended");
    qm_js_page_call(0);
    return;
  }
  bool drew = loop.options.drewFrame ? loop.options.drewFrame() : true;
  if (drew) {
    ++stats.drawn;
    if (stats.drawMs.size() < kMaxTimings)
      stats.drawMs.push_back(static_cast<float>((NowSeconds() - start) * 1000.0));
    if (!loop.painted) {
      loop.painted = true;
      qm_js_page_call(1);
    }
  }
  loop.idle = loop.options.idleSeconds ? std::max(0.0, loop.options.idleSeconds()) : 0;
  if (loop.idle >= kPauseAfter && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) Pause(loop.idle);
}

}  // namespace

const FrameStats& Stats() {
  return MutableStats();
}

void ResetStats() {
  MutableStats() = FrameStats{};
}

void RunFrameLoop(SdlWindowPlatform& platform, std::function<bool(double)> step,
                  const FrameLoopOptions& options) {
  Loop& loop = TheLoop();
  loop.platform = &platform;
  loop.step = std::move(step);
  loop.options = options;
  loop.lastStep = NowSeconds();
  SDL_AddEventWatch(WakeOnEvent, nullptr);
  // 0 frames a second: the browser's animation frames pace the loop (vsync, and none while the
  // tab is hidden). The last argument ends main here and keeps its stack.
  emscripten_set_main_loop(Tick, 0, 1);
}

}  // namespace eng::web

// The page's measurements (window.qmTest.frames()).
extern "C" EMSCRIPTEN_KEEPALIVE const char* qm_web_frames() {
  static std::string json;
  const eng::web::FrameStats& s = eng::web::Stats();
  json = "{\"callbacks\":" + std::to_string(s.callbacks) + ",\"drawn\":" + std::to_string(s.drawn) +
         ",\"drawMs\":[";
  for (size_t i = 0; i < s.drawMs.size(); ++i) {
    if (i) json += ',';
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", s.drawMs[i]);
    json += buf;
  }
  json += "]}";
  return json.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE void qm_web_reset_frames() {
  eng::web::ResetStats();
}
