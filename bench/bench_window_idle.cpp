// CPU share of a real window over ten seconds of its frame loop: the demo screen standing still,
// the same screen with one tween running the whole time, and the still screen drawn anew every
// frame (how every frame was drawn before frames were drawn only on change). Needs a display:
// run under `xvfb-run -a`. The figures are the process's CPU time over wall time.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>

#include "engine/engine.h"
#include "engine/node_tweens.h"
#include "engine/resources.h"
#include "engine/sdl/frame_loop.h"
#include "engine/sdl/sdl_platform.h"
#include "engine/templates.h"

namespace {

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

enum Mode { kStill = 0, kOneTween = 1, kEveryFrame = 2 };

void BM_WindowCpuShare(benchmark::State& state) {
  const Mode mode = static_cast<Mode>(state.range(0));
  const double seconds = std::getenv("QM_WINDOW_SECONDS") ? std::atof(std::getenv("QM_WINDOW_SECONDS")) : 10;
  eng::Resources::SetRoot(QM_SOURCE_DIR "/assets");
  eng::WindowOptions options;
  std::string why;
  auto window = eng::CreateWindowPlatform(options, &why);
  if (!window) return state.SkipWithError(("needs a display (xvfb-run -a): " + why).c_str());
  for (auto _ : state) {
    eng::Engine engine(*window);
    eng::Node* ui = eng::ViewTemplates::Instantiate(engine.GetWorld(), "Prefabs/Demo/DemoUI");
    eng::Node* badge = ui ? ui->Find("Badge") : nullptr;
    if (!badge) return state.SkipWithError("no demo template");
    if (mode == kOneTween) eng::DoRotate(engine.Tweens(), *badge, 360, static_cast<float>(seconds) + 1);
    eng::FrameLoopOptions loop;
    loop.idleSeconds = [&] { return engine.IdleSeconds(); };
    loop.drewFrame = [&] { return engine.DrewLastFrame(); };
    auto t0 = std::chrono::steady_clock::now();
    double cpu0 = CpuSeconds();
    long long steps = eng::RunFrameLoop(
        *window,
        [&](double dt) {
          if (mode == kEveryFrame) engine.RequestRedraw();
          engine.Step(dt);
          return std::chrono::steady_clock::now() - t0 < std::chrono::duration<double>(seconds);
        },
        loop);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["cpu_percent"] = 100 * (CpuSeconds() - cpu0) / wall;
    state.counters["steps_per_s"] = steps / wall;
    state.counters["drawn_per_s"] = static_cast<double>(engine.FramesDrawn()) / wall;
  }
  state.SetLabel(mode == kStill ? "still" : mode == kOneTween ? "one tween" : "still, drawn every frame");
}
BENCHMARK(BM_WindowCpuShare)
    ->Arg(kStill)
    ->Arg(kOneTween)
    ->Arg(kEveryFrame)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
