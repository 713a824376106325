// A whole headless engine frame (events, updates, layout, draw list) over a tree the size of a
// busy board screen, and one tap routed through hit-testing.
#include <benchmark/benchmark.h>

#include "engine/components.h"
#include "engine/engine.h"
#include "engine/null_platform.h"
#include "engine/resources.h"

namespace {

// A canvas with a background, a masked board of cols x rows tiles (image, button, label),
// and a pop-up layer above it.
void BuildBoard(eng::World& w, int cols, int rows) {
  eng::Resources::SetRoot(QM_SOURCE_DIR "/assets");
  eng::Node* canvas = w.CreateNode("Canvas");
  canvas->Add<eng::Canvas>();
  eng::Node* bg = w.CreateNode("Background", canvas);
  bg->rect.anchorMin = {0, 0};
  bg->rect.anchorMax = {1, 1};
  bg->rect.sizeDelta = {0, 0};
  bg->Add<eng::Image>()->color = {30, 42, 68, 255};
  eng::Node* board = w.CreateNode("Board", canvas);
  board->rect.sizeDelta = {1000, 1400};
  board->Add<eng::Mask>();
  board->Add<eng::Image>();
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      eng::Node* tile = w.CreateNode("Tile", board);
      tile->rect.anchoredPosition = {(x - cols / 2.0f) * 100, (y - rows / 2.0f) * 120};
      tile->rect.sizeDelta = {96, 116};
      tile->Add<eng::Image>()->sprite = "Images/Themes/fruit/img_fruit_3";
      tile->Add<eng::Button>();
      eng::Node* label = w.CreateNode("Label", tile);
      label->Add<eng::Text>()->text = "7";
    }
  eng::Node* popup = w.CreateNode("PopUp", canvas);
  auto* c = popup->Add<eng::Canvas>();
  c->overrideSorting = true;
  c->sortingOrder = 10;
}

void BM_HeadlessFrame(benchmark::State& state) {
  eng::NullPlatform platform({1080, 1920});
  eng::Engine engine(platform);
  BuildBoard(engine.GetWorld(), 10, static_cast<int>(state.range(0)) / 10);
  for (auto _ : state) engine.Step(1.0 / 60);
  state.counters["draw_commands"] = static_cast<double>(engine.LastDrawList().commands.size());
}
BENCHMARK(BM_HeadlessFrame)->Arg(40)->Arg(120)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_TapFrame(benchmark::State& state) {
  eng::NullPlatform platform({1080, 1920});
  eng::Engine engine(platform);
  BuildBoard(engine.GetWorld(), 10, 12);
  eng::InputEvent down, up;
  down.type = eng::InputEvent::Type::PointerDown;
  up.type = eng::InputEvent::Type::PointerUp;
  down.x = up.x = 540;
  down.y = up.y = 960;
  for (auto _ : state) {
    engine.Inject(down);
    engine.Inject(up);
    engine.Step(1.0 / 60);
  }
}
BENCHMARK(BM_TapFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
