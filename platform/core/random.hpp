#pragma once
// Random: the engine's seeded random source. Every random decision of the simulation comes from here so
// that a run with the same seed is the same run. Main thread only.
#include <cstdint>
#include <random>

namespace dd {

class Random {
 public:
  explicit Random(uint64_t seed = 1) : gen_(seed) {}
  void reseed(uint64_t seed) { gen_.seed(seed); }
  // An integer in [min, max_exclusive); min when the range is empty.
  int range(int min, int max_exclusive);
  // A float in [min, max] (both ends included).
  float range(float min, float max);
  // A float in [0, 1].
  float value() { return range(0.0f, 1.0f); }
  uint64_t next_u64() { return gen_(); }

 private:
  std::mt19937_64 gen_;
};

}  // namespace dd
