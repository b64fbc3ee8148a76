#pragma once

// How loud one frequency is in interleaved 16-bit stereo samples (Goertzel's
// filter): the audio suites compare a tone they expect against its neighbours.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testing_support {

// Power of `hz` in the left (channel 0) or right (1) channel of frames [from, to).
inline double tonePower(const std::vector<int16_t>& s, long from, long to, double hz, int rate,
                        int channel = 0) {
    const double w = 2 * M_PI * hz / rate, k = 2 * std::cos(w);
    double a = 0, b = 0;
    for (long i = from; i < to; ++i) {
        const double x = s[size_t(2 * i + channel)] / 32768.0 + k * a - b;
        b = a;
        a = x;
    }
    return (a * a + b * b - k * a * b) / double(to - from);
}

// Power of `hz` in the left channel of every frame.
inline double tonePower(const std::vector<int16_t>& s, double hz, int rate) {
    return tonePower(s, 0, long(s.size() / 2), hz, rate);
}

}  // namespace testing_support
