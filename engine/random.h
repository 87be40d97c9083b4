// engine/random.h: the engine-wide random generator. `--seed N` makes a run repeatable.
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  static void InitState(uint64_t seed);
  // Uniform in [a, b] (inclusive), in either order.
  static float Range(float a, float b);
  // Uniform in [a, b) for a < b; answers a when b <= a.
  static int Range(int a, int b);
  static float value();  // [0, 1]
};

}  // namespace engine
