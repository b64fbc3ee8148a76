/*
 * Supplies wall-clock time through a replaceable global clock and splits a moment into local
 * calendar fields. today() goes through the virtual nowSeconds(), so a fixed clock also fixes the
 * date.
 */
#include "engine/platform/Clock.h"

#include <sys/time.h>

namespace engine {
namespace {
SystemClock g_systemClock;
Clock* g_clock = &g_systemClock;
}  // namespace

LocalDate localDate(std::time_t seconds) {
    std::tm tm{};
    localtime_r(&seconds, &tm);
    LocalDate d;
    // tm counts years from 1900 and months from 0: 126 and 0 become January 2026.
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.yearDay = tm.tm_yday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    d.weekDay = tm.tm_wday;
    return d;
}

LocalDate Clock::today() const {
    return localDate(nowSeconds());
}

std::time_t SystemClock::nowSeconds() const {
    return std::time(nullptr);
}

int64_t SystemClock::nowMicros() const {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    // Widened to 64 bits first, so the product cannot overflow a 32-bit time_t.
    return static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

Clock& clock() {
    return *g_clock;
}

void setClock(Clock* c) {
    g_clock = c ? c : &g_systemClock;
}

}  // namespace engine
