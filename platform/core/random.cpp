#include "platform/core/random.hpp"

namespace dd {

// Our own reductions instead of std distributions: their output differs between standard libraries.
int Random::range(int min, int max_exclusive) {
  if (max_exclusive <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max_exclusive) - min);
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t r;
  do {
    r = gen_();
  } while (r >= limit);
  return static_cast<int>(min + static_cast<int64_t>(r % span));
}

float Random::range(float min, float max) {
  // 24 random bits map onto [0, 1] with both ends reachable.
  double unit = static_cast<double>(gen_() >> 40) / static_cast<double>((1ull << 24) - 1);
  return static_cast<float>(min + (max - min) * unit);
}

}  // namespace dd
