// The search's tuning parameters and the tables derived from them.
//
// The search is tuned by 30 integers. At start-up loadDefaultSearchParams
// copies the defaults into SearchParams and initSearchTables derives the
// margin tables, the late-move-reduction table and the history limit; the
// search only reads them afterwards.
#pragma once

#include <algorithm>

// Indexes into SearchParams. Extensions and reductions are in tenths of a ply.
enum SearchParam : int {
    EXT_PAWN_ENDING,          // a non-pawn capture leaving no piece besides pawns and kings
    EXT_CHECK,                // the side to move is in check
    EXT_ONE_REPLY_CAPTURE,    // in check with a single evasion that captures
    EXT_ONE_REPLY,            // in check with a single evasion that does not capture
    EXT_TWO_REPLIES_CAPTURE,  // in check with two evasions, the first generated a capture
    EXT_TWO_REPLIES,          // in check with two evasions, the first not a capture
    EXT_PAWN_TO_7TH,          // the last move took a pawn to its seventh rank
    STATIC_NULL_BASE,
    STATIC_NULL_SLOPE,
    FUTILITY_BASE,
    FUTILITY_SLOPE,
    FUTILITY_OFFSET,          // subtracted in the futility test
    LMR_MIN_DEPTH,            // reductions inside the tree only above this depth
    LMR_MIN_QUIETS,           // quiet moves searched (this one included) before one is reduced
    LMR_ACTIVE_BASE,
    LMR_ACTIVE_DEPTH,
    LMR_ACTIVE_MOVES,
    LMR_ACTIVE_DIVISOR,
    LMR_PLAIN_BASE,
    LMR_PLAIN_DEPTH,
    LMR_PLAIN_MOVES,
    LMR_PLAIN_DIVISOR,
    LMR_PV_SCALE,             // a reduction at a PV node or the root is scaled by this / 16
    PRUNE_MAX_DEPTH,          // futility, move-count and exchange pruning below this depth
    MOVECOUNT_BASE,           // move-count pruning after depth * slope / 4 + base moves
    MOVECOUNT_SLOPE,
    RAZOR_MARGIN,             // razoring window alpha - margin * depth
    HISTORY_LIMIT_SHIFT,      // HISTORY_LIMIT = 2^(shift + 8)
    QS_EQUAL_CAPTURE_MARGIN,  // quiescence skips equal captures when eval + margin < alpha
    QS_DELTA_MARGIN,          // quiescence delta-pruning margin
    SEARCH_PARAM_COUNT
};

constexpr int DEFAULT_SEARCH_PARAMS[SEARCH_PARAM_COUNT] = {
    26, 2, 8, 13, 5, 7, 14,       // extensions
    28, 90,                       // static null move
    15, 60, 50,                   // futility
    1, 5,                         // late-move reduction gates
    20, 23, 24, 94,               // reduction row of active moves
    46, 9, 1, 85,                 // reduction row of plain moves
    13,                           // PV scale
    15, 2, 6,                     // pruning depth, move count
    175, 3, 85, 167               // razoring, history, quiescence
};

extern int SearchParams[SEARCH_PARAM_COUNT];

// Margins by remaining depth 0..6; entry 0 is -1 and is not meant to be read.
constexpr int MARGIN_DEPTHS = 7;
extern int STATIC_NULL_MARGIN[MARGIN_DEPTHS];
extern int FUTILITY_MARGIN[MARGIN_DEPTHS];

// Reductions in tenths of a ply by [row][depth][move number]. Moves that
// escape, create or meet a threat use the active row, which reduces less.
constexpr int LMR_ROW_ACTIVE = 0;
constexpr int LMR_ROW_PLAIN = 1;
constexpr int LMR_SIZE = 64;
extern int LmrTable[2][LMR_SIZE][LMR_SIZE];

// The saturation point of the history table.
extern int HISTORY_LIMIT;

// Copies the defaults into SearchParams.
void loadDefaultSearchParams();

// Derives the margins, LmrTable and HISTORY_LIMIT from SearchParams.
void initSearchTables();

// A reduction from LmrTable; depths and move numbers beyond the table read
// its last entry (and anything below 0 reads entry 0, which is 0).
inline int lmrReduction(int row, int depth, int moveNumber) {
    return LmrTable[row][std::clamp(depth, 0, LMR_SIZE - 1)][std::clamp(moveNumber, 0, LMR_SIZE - 1)];
}
