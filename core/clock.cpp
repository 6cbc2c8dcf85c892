/*
 * Reads a steady clock for elapsed spans and the system clock for a calendar date.
 */
#include "core/clock.h"

#include <chrono>

int64_t tickCount() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

UtcTime utcNow() {
    using namespace std::chrono;
    // One reading serves both date and time, so midnight cannot fall between them.
    const auto now = system_clock::now();
    const auto today = floor<days>(now);
    const year_month_day date{today};
    const hh_mm_ss time{floor<minutes>(now - today)};
    return UtcTime{int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())), int(time.hours().count()),
                   int(time.minutes().count())};
}
