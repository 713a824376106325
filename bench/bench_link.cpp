// Cost of the search for every linkable pair after a match (all equal pairs through the link
// rules), production against the plain reference, on seeded random boards of growing size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "engine/random.h"
#include "game/game_model.h"
#include "link_boards.h"
#include "link_reference.h"

namespace {

constexpr int kTypes = 16;
constexpr int kBoards = 32;

const std::vector<qm::ItemList>& Boards(int rows, int cols, int fill) {
  static std::map<std::tuple<int, int, int>, std::vector<qm::ItemList>> cache;
  auto& boards = cache[{rows, cols, fill}];
  if (boards.empty()) {
    eng::Random random(static_cast<uint64_t>(rows * 10007 + cols * 101 + fill));
    for (int k = 0; k < kBoards; ++k)
      boards.push_back(qm::boards::RandomBoard(rows, cols, fill, kTypes, random));
  }
  return boards;
}

template <bool kProduction>
void BM_LinkablePairs(benchmark::State& state) {
  const auto& boards = Boards(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                              static_cast<int>(state.range(2)));
  size_t k = 0, found = 0;
  for (auto _ : state) {
    const qm::ItemList& g = boards[k++ % boards.size()];
    auto pairs = kProduction ? qm::FindLinkablePairs(g) : qm::reference::FindLinkablePairs(g);
    found += pairs.size();
    benchmark::DoNotOptimize(pairs.data());
  }
  state.counters["pairs/board"] =
      benchmark::Counter(static_cast<double>(found) / static_cast<double>(state.iterations()));
}

void Args(benchmark::internal::Benchmark* b) {
  b->ArgNames({"rows", "cols", "fill%"});
  for (auto [rows, cols] : {std::pair{8, 5}, {10, 6}, {12, 8}, {16, 10}})
    for (int fill : {100, 60, 25}) b->Args({rows, cols, fill});
}

BENCHMARK(BM_LinkablePairs<false>)->Name("Reference")->Apply(Args);
BENCHMARK(BM_LinkablePairs<true>)->Name("Production")->Apply(Args);

// Collects the times so the speed-up of each case can be printed after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colour only on a terminal, so piped figures stay plain text.
  RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      std::string name = r.benchmark_name();
      auto slash = name.find('/');
      std::string args = name.substr(slash + 1);
      if (times_.find(args) == times_.end()) order_.push_back(args);
      times_[args][name.substr(0, slash)] = r.GetAdjustedRealTime();
    }
  }
  void PrintRatios() const {
    std::printf("\n%-34s %14s %14s %8s\n", "case", "reference ns", "production ns", "speed-up");
    for (const std::string& args : order_) {
      const auto& t = times_.at(args);
      auto ref = t.find("Reference"), prod = t.find("Production");
      if (ref == t.end() || prod == t.end()) continue;
      std::printf("%-34s %14.0f %14.0f %7.1fx\n", args.c_str(), ref->second, prod->second,
                  ref->second / prod->second);
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> times_;
  std::vector<std::string> order_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
