#pragma once

#include <algorithm>
#include <cmath>

// A time in seconds as the clocks and result plates show it. The float is
// range-checked before it becomes digits: NaN, a negative time or zero shows
// 00:00.00, anything from 100 minutes on shows 99:59.99.
struct ShownTime {
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;

    static ShownTime of(float value) {
        ShownTime t;
        if (!(value > 0.0f)) return t;  // also NaN
        if (value >= 6000.0f) {
            t.minutes = 99;
            t.seconds = 59;
            t.hundredths = 99;
            return t;
        }
        const int whole = int(std::floor(value));
        t.minutes = whole / 60;
        t.seconds = whole % 60;
        t.hundredths = std::min(99, std::max(0, int(std::floor(std::fmod(value, 1.0f) * 100.0f))));
        return t;
    }
};
