// A monotonic millisecond tick for statistics, speeds and tool timings.
#pragma once

#include <cstdint>

// Milliseconds on a steady clock since an arbitrary fixed point. Only the
// difference of two ticks has a meaning; the clock never goes backwards, so
// a difference is never negative.
int64_t tickCount();
