// Cost of one save of the player record: serialising it with a full board snapshot, the main
// thread's share of the save after every match (with the store's writer thread and without),
// a headless frame that saves, and a save that waits for the disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/save.h"
#include "data/save_model.h"
#include "engine/engine.h"
#include "engine/null_platform.h"
#include "engine/prefs.h"
#include "spread.h"

namespace {

using qmbench::MicrosSince;
using qmbench::ReportSpread;

qm::ItemList Board(int rows, int cols) {
  qm::ItemList grid(static_cast<size_t>(rows + 2), std::vector<qm::Item>(static_cast<size_t>(cols + 2)));
  for (int x = 1; x <= rows; ++x)
    for (int y = 1; y <= cols; ++y) grid[x][y] = qm::Item{true, {x, y}, (x * 7 + y) % 20 + 1, false, -1};
  return grid;
}

void PrepareRecord(int rows, int cols) {
  qm::SaveModel::player = std::make_unique<qm::Save>();
  qm::SaveModel::player->name = qm::SaveModel::GenerateUUID();
  qm::SaveModel::player->galleryIds = {1, 2, 3, 4, 5, 6};
  qm::SaveModel::player->currentGalleryIds = {1, 2, 5};
  qm::ItemList grid = Board(rows, cols);
  eng::PrefStore::ResetShared();
  qm::SaveModel::ResetItemList(grid, 12);
}

void BM_RecordToJson(benchmark::State& state) {
  int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
  PrepareRecord(rows, cols);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = qm::ToJson(*qm::SaveModel::player);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RecordToJson)->Args({8, 5})->Args({12, 9})->Args({16, 12});

// A scratch data folder with the game's other keys beside the record.
struct ScratchStore {
  std::string dir;
  explicit ScratchStore(bool writer) {
    dir = (std::filesystem::temp_directory_path() / "qmbench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
      dir.clear();
      return;
    }
    eng::PrefStore::Shared().Open(dir + "/prefs.json");
    eng::PrefStore::Shared().SetString("UseSound", "yes");
    eng::PrefStore::Shared().SetInt("player_local_id", 123456);
    if (writer) eng::PrefStore::Shared().StartWriter();
  }
  ~ScratchStore() {
    eng::PrefStore::Shared().StopWriter();
    eng::PrefStore::ResetShared();
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
};

// The main thread's cost of the save after a match: snapshot of the board, record text, and
// the store's write, done here (arg 0: no writer thread, fsync on this thread) or handed to
// the writer (arg 1). The figures are per save; the last handed snapshot is waited for once.
void BM_SaveAfterMatch(benchmark::State& state) {
  const bool writer = state.range(0) != 0;
  PrepareRecord(12, 9);
  ScratchStore store(writer);
  if (store.dir.empty()) return state.SkipWithError("no temp folder");
  qm::ItemList grid = Board(12, 9);
  std::vector<double> micros;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    qm::SaveModel::ResetItemList(grid, 12);
    micros.push_back(MicrosSince(t0));
  }
  eng::PrefStore::Shared().FlushAndWait();
  ReportSpread(state, micros);
  state.SetLabel(writer ? "writer thread" : "on the main thread");
}
BENCHMARK(BM_SaveAfterMatch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Saves a snapshot of the board every frame it is on, like a level screen after each match.
class SavingBoard : public eng::Component {
 public:
  const char* Kind() const override { return "SavingBoard"; }
  void Update(const eng::Time&) override { qm::SaveModel::ResetItemList(grid, 12); }
  qm::ItemList grid = Board(12, 9);
};

// A headless engine frame whose update saves the record (a frame with a match), without and
// with the writer thread; the frame time is what the player waits for.
void BM_HeadlessFrameThatSaves(benchmark::State& state) {
  const bool writer = state.range(0) != 0;
  PrepareRecord(12, 9);
  ScratchStore store(writer);
  if (store.dir.empty()) return state.SkipWithError("no temp folder");
  eng::NullPlatform platform({1080, 1920});
  eng::Engine engine(platform);
  engine.GetWorld().CreateNode("Board")->Add<SavingBoard>();
  std::vector<double> micros;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    engine.Step(1.0 / 60);
    micros.push_back(MicrosSince(t0));
  }
  eng::PrefStore::Shared().FlushAndWait();
  ReportSpread(state, micros);
  state.SetLabel(writer ? "writer thread" : "on the main thread");
}
BENCHMARK(BM_HeadlessFrameThatSaves)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The wait of a moment that moves the player on (a win, gold credited, a theme bought, a
// revive): the record with a full board, written by the writer thread while the main thread
// waits for it to be on disk. One atomic write per moment.
void BM_SaveThatWaits(benchmark::State& state) {
  PrepareRecord(12, 9);
  ScratchStore store(true);
  if (store.dir.empty()) return state.SkipWithError("no temp folder");
  std::vector<double> micros;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    qm::SaveModel::AddGold(1, false);
    micros.push_back(MicrosSince(t0));
  }
  ReportSpread(state, micros);
  state.SetLabel("AddGold, waits for the disk");
}
BENCHMARK(BM_SaveThatWaits)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
