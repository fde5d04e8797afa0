#pragma once
// The engine's random source. Seeded per engine so scripted runs repeat.

#include <cstdint>
#include <random>

namespace engine {

class RandomSource {
public:
    explicit RandomSource(std::uint32_t seed = 20261222u) : mGen(seed) {}
    /// A uniform int in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    /// A uniform float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);

private:
    std::mt19937 mGen;
};

/// Game code's view of the current engine's random source.
class Random {
public:
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
};

}  // namespace engine
