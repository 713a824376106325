// Median and 99th percentile of per-iteration times, as benchmark counters: what a player feels
// is the slow frame, which a mean hides.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace qmbench {

inline double MicrosSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

// Sets <unit>-suffixed counters "median_" and "p99_" from times in microseconds; unit "ms"
// divides by a thousand.
inline void ReportSpread(benchmark::State& state, std::vector<double>& micros,
                         const std::string& unit = "us") {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  const double k = unit == "ms" ? 1e-3 : 1.0;
  state.counters["median_" + unit] = micros[micros.size() / 2] * k;
  state.counters["p99_" + unit] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)] * k;
}

}  // namespace qmbench
