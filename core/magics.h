// Magic-multiplication parameters of the sliding-piece attack tables.
#pragma once

#include "core/types.h"

struct MagicEntry {
    int shift;
    u64 magic;
    int offset;
};

#include "data/magics.inc"
