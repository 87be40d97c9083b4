/*
 * Draws random floats and integers from one shared 64-bit Mersenne Twister, seeded from the steady
 * clock on first use until InitState reseeds it for a repeatable sequence.
 */
#include "engine/random.h"

#include <chrono>
#include <random>
#include <utility>

namespace engine {

namespace {
std::mt19937_64& Generator() {
  static std::mt19937_64 gen(
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return gen;
}
}  // namespace

void Random::InitState(uint64_t seed) { Generator().seed(seed); }

float Random::Range(float a, float b) {
  if (a > b) std::swap(a, b);
  // 24 random bits give every float step of [0, 1] with both ends reachable.
  uint64_t bits = Generator()() >> 40;
  float t = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
  return a + (b - a) * t;
}

int Random::Range(int a, int b) {
  // The upper bound is excluded: Range(0, 3) gives 0, 1 or 2. An empty range returns a without
  // advancing the generator.
  if (b <= a) return a;
  std::uniform_int_distribution<int> d(a, b - 1);
  return d(Generator());
}

float Random::value() { return Range(0.0f, 1.0f); }

}  // namespace engine
