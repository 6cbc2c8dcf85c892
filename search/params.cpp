// The search parameters and their derived tables.
#include "search/params.h"

#include <cmath>
#include <cstring>

int SearchParams[SEARCH_PARAM_COUNT];
int STATIC_NULL_MARGIN[MARGIN_DEPTHS];
int FUTILITY_MARGIN[MARGIN_DEPTHS];
int LmrTable[2][LMR_SIZE][LMR_SIZE];
int HISTORY_LIMIT;

namespace {

// base^exponent for a whole exponent, by repeated squaring, so that the
// result is exact for powers of two.
double powerBySquaring(double base, int exponent) {
    if (exponent < 0) {
        base = 1.0 / base;
        exponent = -exponent;
    }
    double result = 1.0;
    while (exponent > 0) {
        if (exponent & 1) result *= base;
        base *= base;
        exponent >>= 1;
    }
    return result;
}

// One reduction entry: the logarithm of the depth scales the logarithm of
// the move number, on top of a base reduction. Computed in double precision
// and truncated toward zero.
int lmrEntry(int depth, int moveNumber, int base, int depthFactor, int movesFactor, int divisor) {
    const double a = std::log(depth * (depthFactor + 1) / 10.0) * (100.0 / (divisor + 1));
    const double value = std::log((movesFactor + 1) * moveNumber / 10.0) * a + base;
    return static_cast<int>(value);
}

}  // namespace

void loadDefaultSearchParams() { std::memcpy(SearchParams, DEFAULT_SEARCH_PARAMS, sizeof(SearchParams)); }

// The margins grow linearly with the depth; entry 0 is never read because
// the pruning that uses them needs at least one ply.
void initSearchTables() {
    const int* p = SearchParams;

    // Step 1. Static null-move and futility margins.
    STATIC_NULL_MARGIN[0] = -1;
    FUTILITY_MARGIN[0] = -1;
    for (int d = 1; d < MARGIN_DEPTHS; ++d) {
        STATIC_NULL_MARGIN[d] = d * p[STATIC_NULL_SLOPE] - p[STATIC_NULL_BASE];
        FUTILITY_MARGIN[d] = d * p[FUTILITY_SLOPE] - p[FUTILITY_BASE];
    }

    // Step 2. Late-move reductions. Depths and move numbers up to 2 are
    // never reduced; both rows start from zero.
    std::memset(LmrTable, 0, sizeof(LmrTable));
    for (int d = 3; d < LMR_SIZE; ++d) {
        for (int m = 3; m < LMR_SIZE; ++m) {
            LmrTable[LMR_ROW_ACTIVE][d][m] = lmrEntry(d, m, p[LMR_ACTIVE_BASE], p[LMR_ACTIVE_DEPTH],
                                                      p[LMR_ACTIVE_MOVES], p[LMR_ACTIVE_DIVISOR]);
            LmrTable[LMR_ROW_PLAIN][d][m] = lmrEntry(d, m, p[LMR_PLAIN_BASE], p[LMR_PLAIN_DEPTH],
                                                     p[LMR_PLAIN_MOVES], p[LMR_PLAIN_DIVISOR]);
        }
    }

    // Step 3. The history limit, a power of two.
    HISTORY_LIMIT = static_cast<int>(powerBySquaring(2.0, p[HISTORY_LIMIT_SHIFT] + 8));
}
