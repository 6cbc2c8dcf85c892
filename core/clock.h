// A monotonic millisecond tick for statistics, speeds and tool timings.
#pragma once

#include <cstdint>

// Milliseconds on a steady clock since an arbitrary fixed point. Only the
// difference of two ticks has a meaning; the clock never goes backwards, so
// a difference is never negative.
int64_t tickCount();

// A calendar date and time of day in UTC, as the system clock gives it.
struct UtcTime {
    int year;
    int month;   // 1 to 12
    int day;     // 1 to 31
    int hour;    // 0 to 23
    int minute;  // 0 to 59
};

// The current date and time in UTC, to the minute.
UtcTime utcNow();
