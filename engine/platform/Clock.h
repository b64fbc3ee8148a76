#pragma once

#include <cstdint>
#include <ctime>

namespace engine {

// Calendar date in local time.
struct LocalDate {
    int year = 1970;  // e.g. 2026
    int month = 1;    // 1..12
    int day = 1;      // 1..31
    int yearDay = 0;  // 0..365, days since 1 January (like tm_yday)
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekDay = 0;  // 0 = Sunday
};

// The one place game code reads the wall clock and the local date, so tests can
// fix "now". Animation never reads it: the director's dt drives everything.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the epoch (like time(nullptr)).
    virtual std::time_t nowSeconds() const = 0;
    // Microseconds since the epoch (like gettimeofday).
    virtual int64_t nowMicros() const = 0;
    // The local date and time of nowSeconds().
    virtual LocalDate today() const;
};

class SystemClock : public Clock {
public:
    std::time_t nowSeconds() const override;
    int64_t nowMicros() const override;
};

// A clock that stays where it is set; today() uses the process's time zone.
class FixedClock : public Clock {
public:
    explicit FixedClock(int64_t micros = 0) : micros_(micros) {}
    void setSeconds(std::time_t s) { micros_ = static_cast<int64_t>(s) * 1000000; }
    void setMicros(int64_t us) { micros_ = us; }
    void advanceSeconds(double s) { micros_ += static_cast<int64_t>(s * 1e6); }
    std::time_t nowSeconds() const override { return static_cast<std::time_t>(micros_ / 1000000); }
    int64_t nowMicros() const override { return micros_; }

private:
    int64_t micros_;
};

// The clock in use (a SystemClock unless replaced).
Clock& clock();
// Replaces the clock; nullptr restores the system clock. Not owned.
void setClock(Clock* c);

// Local time of a given moment.
LocalDate localDate(std::time_t seconds);

}  // namespace engine
