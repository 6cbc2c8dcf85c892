// The exception list of the queen-against-pawn draw rules.
#pragma once

#include <span>

#include "core/types.h"

// The positions, each packed as K << 18 | k << 12 | Q << 6 | P with squares
// in the frame where the queen side plays White with its king on files a-d,
// in ascending order.
std::span<const u32> kqkpExceptions();
