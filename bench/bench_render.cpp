// CPU time of one frame of a busy screen (a 10 x 7 grid of tile pictures with labels, a header,
// a timer bar and moving parts) in the offscreen software renderer, hand-built and as an engine
// scene animated by tweens (update + draw); plus the start-up to the first drawn frame.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/components.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node_tweens.h"
#include "engine/null_platform.h"
#include "engine/resources.h"
#include "engine/sdl/sdl_platform.h"

namespace {

constexpr int kCols = 10, kRows = 7;

std::string TileSprite(int i) {
  return "Images/Themes/fruit/img_fruit_" + std::to_string(i % 20 + 1);
}

eng::DrawText Label(const std::string& s, float size, eng::RectF box, eng::Color c = {255, 255, 255, 255}) {
  eng::DrawText t;
  t.text = s;
  t.font = "Fonts/QuillmarSans-Bold";
  t.size = size;
  t.rect = box;
  t.color = c;
  return t;
}

// The screen as the engine would hand it over, scaled to the window; `frame` moves things.
eng::DrawList DemoList(int w, int h, int frame) {
  float k = w / 540.0f;
  eng::DrawList l;
  l.width = w;
  l.height = h;
  l.clear = {30, 42, 68, 255};
  eng::DrawImage bg;
  bg.rect = {0, 0, float(w), float(h)};
  bg.color = {30, 42, 68, 255};
  l.commands.push_back(bg);
  eng::DrawImage header;
  header.rect = {0, 0, float(w), 110 * k};
  header.color = {20, 28, 48, 255};
  l.commands.push_back(header);
  l.commands.push_back(
      Label("Score " + std::to_string(1000 + frame / 30 * 10), 30 * k, {20 * k, 10 * k, 250 * k, 50 * k}));
  l.commands.push_back(Label("Level 12", 24 * k, {290 * k, 10 * k, 230 * k, 50 * k}, {255, 220, 120, 255}));
  eng::DrawImage bar;
  bar.rect = {20 * k, 70 * k, 500 * k, 24 * k};
  bar.color = {60, 70, 100, 255};
  bar.cornerRadius = 12 * k;
  l.commands.push_back(bar);
  bar.color = {90, 200, 110, 255};
  bar.fill = eng::FillMethod::Horizontal;
  bar.fillAmount = 1.0f - (frame % 600) / 600.0f;
  l.commands.push_back(bar);
  float cell = 52 * k, x0 = (w - kCols * cell) / 2, y0 = 200 * k;
  l.commands.push_back(eng::PushClip{{x0, y0, kCols * cell, kRows * cell}});
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      int i = r * kCols + c;
      float pulse = i % 9 == 0 ? 1.0f + 0.08f * std::sin(frame * 0.2f + i) : 1.0f;
      eng::DrawImage back;
      back.rect = {x0 + c * cell + 2 * k, y0 + r * cell + 2 * k, cell - 4 * k, cell - 4 * k};
      back.color = {245, 240, 225, 255};
      back.cornerRadius = 8 * k;
      l.commands.push_back(back);
      eng::DrawImage tile;
      float s = (cell - 10 * k) * pulse;
      tile.sprite = TileSprite(i);
      tile.rect = {x0 + c * cell + (cell - s) / 2, y0 + r * cell + (cell - s) / 2, s, s};
      tile.rotationDeg = i % 13 == 0 ? float(frame % 360) : 0;
      l.commands.push_back(tile);
      l.commands.push_back(Label(std::to_string(i + 1), 12 * k,
                                 {x0 + c * cell, y0 + r * cell + cell - 18 * k, cell - 4 * k, 16 * k},
                                 {40, 40, 40, 255}));
    }
  l.commands.push_back(eng::PopClip{});
  eng::DrawImage ring;
  ring.rect = {w / 2.0f - 60 * k, 650 * k, 120 * k, 120 * k};
  ring.color = {242, 179, 61, 255};
  ring.fill = eng::FillMethod::Radial360;
  ring.fillAmount = (frame % 120) / 120.0f;
  l.commands.push_back(ring);
  eng::DrawImage button;
  button.rect = {120 * k, 820 * k, 300 * k, 90 * k};
  button.color = {76, 175, 80, 255};
  button.cornerRadius = 20 * k;
  l.commands.push_back(button);
  l.commands.push_back(Label("Hint", 36 * k, button.rect));
  return l;
}

void SetAssets() {
  eng::Log::SetMinLevel(eng::LogLevel::Warning);
  eng::Resources::SetRoot(std::string(QM_SOURCE_DIR) + "/assets");
}

void BM_HandBuiltFrame(benchmark::State& state) {
  SetAssets();
  int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  auto p = eng::CreateOffscreenPlatform(w, h);
  int frame = 0;
  p->GetRenderer().Render(DemoList(w, h, frame++));  // warm the caches
  uint64_t warm = p->Sdl().Stats().textRasterized;
  for (auto _ : state) {
    eng::DrawList l = DemoList(w, h, frame++);
    p->GetRenderer().Render(l);
    benchmark::ClobberMemory();
  }
  state.counters["text_rasterized_per_frame"] = benchmark::Counter(
      static_cast<double>(p->Sdl().Stats().textRasterized - warm), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HandBuiltFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

// Changes the score every half second (a new text to lay out); tweens move everything else.
class ScoreTicker : public eng::Component {
 public:
  const char* Kind() const override { return "ScoreTicker"; }
  eng::Text* score = nullptr;
  int frame = 0;
  void Update(const eng::Time&) override {
    if (++frame % 30 == 0) score->text = "Score " + std::to_string(1000 + frame / 30 * 10);
  }
};

eng::Node* Box(eng::World& w, const char* name, eng::Node* parent, eng::Vec2 pos, eng::Vec2 size) {
  eng::Node* n = w.CreateNode(name, parent);
  n->rect.anchoredPosition = pos;
  n->rect.sizeDelta = size;
  return n;
}

void BuildDemoScene(eng::World& w) {
  eng::Node* root = w.CreateNode("DemoUI");
  root->Add<eng::Canvas>();
  eng::Node* bg = w.CreateNode("Background", root);
  bg->rect.anchorMin = {0, 0};
  bg->rect.anchorMax = {1, 1};
  bg->rect.sizeDelta = {0, 0};
  bg->Add<eng::Image>()->color = {30, 42, 68, 255};
  auto* ticker = root->Add<ScoreTicker>();
  eng::TweenManager& tweens = eng::Engine::Current()->Tweens();
  eng::Node* header = Box(w, "Header", root, {0, 850}, {1080, 220});
  header->Add<eng::Image>()->color = {20, 28, 48, 255};
  auto* score = Box(w, "Score", header, {-270, 50}, {500, 100})->Add<eng::Text>();
  score->text = "Score 1000";
  score->size = 60;
  score->color = {255, 255, 255, 255};
  auto* level = Box(w, "Level", header, {270, 50}, {460, 100})->Add<eng::Text>();
  level->text = "Level 12";
  level->size = 48;
  level->color = {255, 220, 120, 255};
  auto* track = Box(w, "Track", header, {0, -50}, {1000, 48})->Add<eng::Image>();
  track->color = {60, 70, 100, 255};
  track->cornerRadius = 24;
  auto* bar = Box(w, "Bar", header, {0, -50}, {1000, 48})->Add<eng::Image>();
  bar->color = {90, 200, 110, 255};
  bar->type = eng::Image::Type::Filled;
  bar->fillMethod = eng::FillMethod::Horizontal;
  bar->cornerRadius = 24;
  eng::Node* grid = Box(w, "Grid", root, {0, 200}, {kCols * 104.0f, kRows * 104.0f});
  grid->Add<eng::Mask>()->showMaskGraphic = false;
  grid->Add<eng::Image>();
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      int i = r * kCols + c;
      eng::Vec2 pos{(c - (kCols - 1) / 2.0f) * 104, ((kRows - 1) / 2.0f - r) * 104};
      eng::Node* cell = Box(w, "Cell", grid, pos, {96, 96});
      auto* back = cell->Add<eng::Image>();
      back->color = {245, 240, 225, 255};
      back->cornerRadius = 16;
      eng::Node* tile = Box(w, "Tile", cell, {0, 4}, {84, 84});
      tile->Add<eng::Image>()->sprite = TileSprite(i);
      auto* num = Box(w, "Num", cell, {0, -36}, {92, 28})->Add<eng::Text>();
      num->text = std::to_string(i + 1);
      num->size = 24;
      num->color = {40, 40, 40, 255};
      if (i % 9 == 0)
        eng::DoScale(tweens, *tile, 1.08f, 0.5f)
            .SetLoops(-1, eng::LoopType::Yoyo)
            .SetEase(eng::Ease::InOutSine);
      if (i % 13 == 0) eng::DoRotate(tweens, *tile, 360, 6.0f).SetLoops(-1);
    }
  auto* ring = Box(w, "Ring", root, {0, -450}, {240, 240})->Add<eng::Image>();
  ring->color = {242, 179, 61, 255};
  ring->type = eng::Image::Type::Filled;
  ring->fillMethod = eng::FillMethod::Radial360;
  eng::Node* button = Box(w, "Hint", root, {0, -720}, {600, 180});
  auto* bimg = button->Add<eng::Image>();
  bimg->color = {76, 175, 80, 255};
  bimg->cornerRadius = 40;
  button->Add<eng::Button>();
  auto* label = Box(w, "Label", button, {0, 0}, {600, 180})->Add<eng::Text>();
  label->text = "Hint";
  label->size = 72;
  label->color = {255, 255, 255, 255};
  ticker->score = score;
  eng::DoFillAmount(tweens, *bar->GetNode(), 0.0f, 10.0f).SetLoops(-1);
  eng::DoFillAmount(tweens, *ring->GetNode(), 1.0f, 2.0f).SetLoops(-1);
  ring->fillAmount = 0;
}

struct SceneRig {
  std::unique_ptr<eng::OffscreenPlatform> platform;
  std::unique_ptr<eng::Engine> engine;
  SceneRig(int w, int h) {
    platform = eng::CreateOffscreenPlatform(w, h);
    engine = std::make_unique<eng::Engine>(*platform);
    engine->GetWorld().RegisterScene("BenchDemo", BuildDemoScene);
    engine->GetWorld().LoadScene("BenchDemo");
    engine->Step(1.0 / 60);  // the scene is built at the end of this frame
    engine->Step(1.0 / 60);  // ... and drawn in this one
  }
};

void BM_SceneFrame(benchmark::State& state) {
  SetAssets();
  SceneRig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) rig.engine->Step(1.0 / 60);
  state.counters["commands"] = static_cast<double>(rig.engine->LastDrawList().commands.size());
}
BENCHMARK(BM_SceneFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

// The same scene on the null platform: update, tweens, layout and composing without drawing.
void BM_SceneFrameNoDrawing(benchmark::State& state) {
  SetAssets();
  eng::NullPlatform platform({540, 960});
  eng::Engine engine(platform);
  engine.GetWorld().RegisterScene("BenchDemo", BuildDemoScene);
  engine.GetWorld().LoadScene("BenchDemo");
  engine.Step(1.0 / 60);
  engine.Step(1.0 / 60);
  for (auto _ : state) engine.Step(1.0 / 60);
}
BENCHMARK(BM_SceneFrameNoDrawing)->Unit(benchmark::kMicrosecond);

// Platform, engine, scene and first drawn frame from nothing: fonts and pictures load cold.
void BM_ColdStartToFirstFrame(benchmark::State& state) {
  SetAssets();
  for (auto _ : state) {
    SceneRig rig(540, 960);
    benchmark::DoNotOptimize(rig.platform->PixelAt(10, 10));
  }
}
BENCHMARK(BM_ColdStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// Seconds since this process started, from /proc (10 ms resolution).
double SecondsSinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string s((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = s.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(s.substr(close + 2));
  std::string field;
  unsigned long long start = 0;
  for (int i = 3; i <= 22 && rest >> field; ++i)
    if (i == 22) start = std::stoull(field);
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9 - static_cast<double>(start) / sysconf(_SC_CLK_TCK);
}

}  // namespace

int main(int argc, char** argv) {
  {
    SetAssets();
    SceneRig rig(540, 960);
    std::printf("start-up: process start to first drawn frame of the demo scene: %.0f ms\n",
                SecondsSinceProcessStart() * 1000);
    // QM_BENCH_SCREENSHOT=FILE writes the benchmarked screen, to look at what is measured.
    if (const char* shot = std::getenv("QM_BENCH_SCREENSHOT")) {
      for (int i = 0; i < 20; ++i) rig.engine->Step(1.0 / 60);
      rig.platform->GetRenderer().SavePng(shot);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
