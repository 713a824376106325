// Cost of one save of the player record: serialising it with a full board snapshot, and the
// whole save as the game does it after every match (text, store file, fsync, rename).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/save.h"
#include "data/save_model.h"
#include "engine/prefs.h"

namespace {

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

// Snapshot + serialise + flush to a real file: the cost paid after every match.
void BM_SaveAfterMatch(benchmark::State& state) {
  int rows = static_cast<int>(state.range(0)), cols = static_cast<int>(state.range(1));
  PrepareRecord(rows, cols);
  std::string dir = (std::filesystem::temp_directory_path() / "qmbench-XXXXXX").string();
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("no temp folder");
    return;
  }
  eng::PrefStore::Shared().Open(dir + "/prefs.json");
  eng::PrefStore::Shared().SetString("UseSound", "yes");
  eng::PrefStore::Shared().SetInt("player_local_id", 123456);
  qm::ItemList grid = Board(rows, cols);
  for (auto _ : state) qm::SaveModel::ResetItemList(grid, 12);
  eng::PrefStore::ResetShared();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveAfterMatch)->Args({8, 5})->Args({12, 9})->Args({16, 12})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
