// The level screen's costs: a frame during a match (path, stars in flight, clock) headless and
// drawn offscreen, and its median and slowest frames on every board size at two window sizes;
// a match from the tap to the board's next linkable-pair list, the save included; and the
// whole level table played by autoplay.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/message_center.h"
#include "data/gallery_model.h"
#include "data/save_model.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/null_platform.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/sdl/sdl_platform.h"
#include "game/config.h"
#include "screens/level/game_ui.h"
#include "screens/level/item.h"
#include "spread.h"
#include "ui/resource_manager.h"
#include "ui/ui_kinds.h"
#include "ui/ui_manager.h"

namespace {

// The level table's board sizes, smallest first ("1" is 6 x 4 tiles, "4" is 12 x 7).
const char* const kBoards[] = {"1", "2", "3", "4"};

// The game's data on the shipped assets, the player on the first level without a bomb of one
// board size (the largest unless told).
struct Rig {
  std::unique_ptr<eng::Platform> platform;
  std::unique_ptr<eng::Engine> engine;
  std::shared_ptr<qm::GameUI> game;
  eng::LogCapture log;
  size_t tiles = 0;  // on a fresh deal

  Rig(int w, int h, bool draw, const std::string& board = "4") {
    eng::Resources::SetRoot(std::string(QM_SOURCE_DIR) + "/assets");
    if (draw) platform = eng::CreateOffscreenPlatform(w, h);
    if (!platform) platform = std::make_unique<eng::NullPlatform>(eng::Vec2{float(w), float(h)});
    engine = std::make_unique<eng::Engine>(*platform);
    eng::PrefStore::ResetShared();
    qm::IndexManager::Destory();
    qm::RegisterUiKinds();
    qm::Config::Reset();
    qm::Config::Instance().Init();
    qm::SaveModel::Reset();
    qm::GalleryModel::Reset();
    qm::UIManager::GetInstance();
    qm::SaveModel::GetPlayer().bobmGuide = true;
    auto levels = qm::Config::Instance().GetLevelConfig();
    for (size_t k = 0; k < levels.size(); ++k)
      if (levels[k].size == board && !levels[k].haveBomb) {
        qm::SaveModel::GetPlayer().level = static_cast<int32_t>(k) + 1;
        break;
      }
    NewLevel();
  }
  ~Rig() {
    game.reset();
    engine.reset();
    qm::MessageCenter::RemoveAllMsgListener();
    qm::SaveModel::Reset();
  }
  void NewLevel() {
    qm::SaveModel::GetPlayer().currentLevel.level = -1;
    game = qm::GameUI::Create();
    engine->Step(1.0 / 60);
    engine->Step(1.0 / 60);
    tiles = static_cast<size_t>(game->play().board().TileCount());
  }
  // Whether the board is down to its last few pairs (or the level is over): time for a deal.
  bool RunningLow() {
    return static_cast<size_t>(game->play().board().TileCount()) < std::max<size_t>(8, tiles / 4) ||
           game->play().state() != qm::LevelPlay::State::Playing;
  }
  // One match through the tiles' own tap handlers; a fresh deal when the board runs low.
  void Match() {
    if (RunningLow()) NewLevel();
    auto [a, b] = game->play().board().canLinkList().front();
    game->ViewAt(a)->OnClickItem();
    game->ViewAt(b)->OnClickItem();
  }
};

void BM_LevelFrameDuringMatch(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const bool draw = state.range(2) != 0;
  Rig rig(w, h, draw);
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % 45 == 0) {  // a new match every 0.75 s keeps stars on the path and in flight
      state.PauseTiming();
      rig.Match();
      state.ResumeTiming();
    }
    rig.engine->Step(1.0 / 60);
  }
  state.counters["stars"] = rig.game->starsInFlight();
}
BENCHMARK(BM_LevelFrameDuringMatch)
    ->ArgNames({"w", "h", "draw"})
    ->Args({540, 960, 0})
    ->Args({540, 960, 1})
    ->Args({1080, 1920, 1})
    ->Iterations(900)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Every frame of a level in play drawn offscreen (the window draws in software too), one board
// size and one window size a run: a match every 0.75 s, its taps handled in the frame they land
// in, so the slow frames are those of a match (path, removal, slide, save, stars taking off).
// A fresh deal when the board runs low is a level start, not a frame of play, and is not timed.
void BM_LevelFramePerBoard(benchmark::State& state) {
  const std::string board = kBoards[state.range(0) - 1];
  Rig rig(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)), true, board);
  std::vector<double> micros;
  int frame = 0;
  for (auto _ : state) {
    const bool match = frame++ % 45 == 0;
    if (match && rig.RunningLow()) {
      state.PauseTiming();
      rig.NewLevel();
      state.ResumeTiming();
    }
    auto t0 = std::chrono::steady_clock::now();
    if (match) rig.Match();
    rig.engine->Step(1.0 / 60);
    micros.push_back(qmbench::MicrosSince(t0));
  }
  qmbench::ReportSpread(state, micros, "ms");
  state.counters["tiles"] = static_cast<double>(rig.tiles);
}
BENCHMARK(BM_LevelFramePerBoard)
    ->ArgNames({"board", "w", "h"})
    ->ArgsProduct({{1, 2, 3, 4}, {540}, {960}})
    ->ArgsProduct({{1, 2, 3, 4}, {1080}, {1920}})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

// The second tap of a pair on each board size: removal, slide, stars, the save, the search for
// the next pairs.
void BM_TapToNextPairList(benchmark::State& state) {
  Rig rig(540, 960, false, kBoards[state.range(0) - 1]);
  // The store as the game has it: a file, written by its writer thread.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qm_bench_level_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  eng::PrefStore::Shared().Open((dir / "prefs.json").string());
  eng::PrefStore::Shared().StartWriter();
  std::vector<double> micros;
  for (auto _ : state) {
    state.PauseTiming();
    if (rig.RunningLow()) rig.NewLevel();
    auto [a, b] = rig.game->play().board().canLinkList().front();
    qm::ItemView* first = rig.game->ViewAt(a);
    qm::ItemView* second = rig.game->ViewAt(b);
    first->OnClickItem();
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    second->OnClickItem();
    benchmark::DoNotOptimize(rig.game->play().board().canLinkList().size());
    micros.push_back(qmbench::MicrosSince(t0));
  }
  eng::PrefStore::Shared().StopWriter();
  std::filesystem::remove_all(dir);
  qmbench::ReportSpread(state, micros);
}
BENCHMARK(BM_TapToNextPairList)->ArgName("board")->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

// The whole level table from level 1, headless, as testers run it.
void BM_WholeTableAutoplay(benchmark::State& state) {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qm_bench_auto_" + std::to_string(getpid()));
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    std::string cmd = std::string(QM_BINARY) + " --headless --autoplay 600 --seed 1 --data-dir " +
                      dir.string() + " > /dev/null 2>&1";
    auto t0 = std::chrono::steady_clock::now();
    int rc = std::system(cmd.c_str());
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    state.counters["exit"] = rc;
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WholeTableAutoplay)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
