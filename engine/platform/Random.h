#pragma once

#include <cstdint>

namespace engine {

// A 48-bit linear congruential generator with the recurrence, seeding and
// output of the C library's srand48/lrand48, so a seed gives the same numbers
// on every platform and in every run.
class Random48 {
public:
    explicit Random48(long seed = 0) { this->seed(seed); }
    // Like srand48: the low 32 bits of `s` become the high bits of the state.
    void seed(long s);
    // Like lrand48: a value in [0, 2^31).
    long next();

private:
    uint64_t state_ = 0;
};

// The program's one generator. The game draws from it on the engine thread
// only; a worker thread that needs numbers keeps a Random48 of its own.
Random48& random48();

// Seeds the program's generator with the clock's current time in seconds, as
// every draw of the game does right before drawing.
void seedRandomFromClock();

}  // namespace engine
