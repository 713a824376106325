// Our own small random generator with our own mapping to ranges, so the same seed gives
// the same game on every machine (standard library distributions differ between versions).
#pragma once

#include <cstdint>

namespace eng {

// xoshiro128** with a splitmix64 seeder.
class Random {
 public:
  explicit Random(uint64_t seed = 0x5eed5eedULL) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  // An integer from a to b - 1; a when b <= a.
  int Range(int a, int b);
  // A float in [0, 1).
  float Value();
  // A float in [a, b).
  float Range(float a, float b) { return a + (b - a) * Value(); }

  // The shared stream that decides deals and draws, and a second one for cosmetic effects
  // (a star's wobble) so that eye candy never changes a deal.
  static Random& Shared();
  static Random& Cosmetic();
  // Seeds both shared streams from one number (the cosmetic one is derived from it).
  static void SeedShared(uint64_t seed);
  // Seeds both from the device (time and address entropy).
  static void SeedSharedFromDevice();

 private:
  uint32_t s_[4];
};

}  // namespace eng
