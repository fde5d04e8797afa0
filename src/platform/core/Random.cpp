/*
 * Draws uniform numbers from the engine's generator; the static versions fetch the current
 * engine's source and fall back to the lower bound when there is no engine.
 */
#include "platform/core/Random.h"

#include "platform/core/Engine.h"

namespace engine {

int RandomSource::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution includes both ends, hence the minus 1: Range(0, 3) yields 0, 1 or 2.
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(mGen);
}

float RandomSource::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
    return d(mGen);
}

int Random::Range(int minInclusive, int maxExclusive) {
    Engine* e = Engine::Current();
    if (!e) return minInclusive;
    return e->GetRandom().Range(minInclusive, maxExclusive);
}

float Random::Range(float minInclusive, float maxInclusive) {
    Engine* e = Engine::Current();
    if (!e) return minInclusive;
    return e->GetRandom().Range(minInclusive, maxInclusive);
}

}  // namespace engine
