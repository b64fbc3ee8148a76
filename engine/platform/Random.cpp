/*
 * Advances a 48-bit state by multiply, add and mask, in one function-local generator that callers
 * share by reference.
 */
#include "engine/platform/Random.h"

#include "engine/platform/Clock.h"

namespace engine {
namespace {

constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr uint64_t kIncrement = 0xB;
constexpr uint64_t kMask = (uint64_t(1) << 48) - 1;
constexpr uint64_t kSeedLow = 0x330E;

}  // namespace

void Random48::seed(long s) {
    state_ = ((uint64_t(uint32_t(s)) << 16) | kSeedLow) & kMask;
}

long Random48::next() {
    state_ = (kMultiplier * state_ + kIncrement) & kMask;
    // Dropping the low 17 of 48 bits leaves 31, so the result fits a 32-bit long.
    return static_cast<long>(state_ >> 17);
}

Random48& random48() {
    static Random48 generator;
    return generator;
}

void seedRandomFromClock() {
    random48().seed(static_cast<long>(clock().nowSeconds()));
}

}  // namespace engine
