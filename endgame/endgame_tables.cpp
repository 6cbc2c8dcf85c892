// The endgame tables object, the draw-recognition dispatch and the quiet-
// position test that several recognisers share.
#include "endgame/endgame_tables.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "core/bitboard.h"
#include "core/board.h"
#include "endgame/recognizers.h"
#include "eval/evaluator.h"

namespace {

// The engine cannot run without its tables: a failed allocation ends the
// start-up with a message instead of leaving a table to be probed that does
// not exist.
[[noreturn]] void failStartup(const char* name) {
    std::fprintf(stderr, "Qel: not enough memory for the %s endgame table\n", name);
    std::exit(1);
}

Bitbase* checked(Bitbase* table, const char* name) {
    if (!table || !table->isReady()) failStartup(name);
    return table;
}

// Whether any man of Us attacks a man of the other side.
template <int Us>
bool attacksEnemyMan(const Board& b) {
    constexpr int U = 6 * Us;
    const u64 targets = b.colorBB[1 - Us];
    const u64 occ = b.occupiedBB;
    if (b.kingAttacks[b.kingSquare[Us]] & targets) return true;
    for (u64 men = b.pieceBB[W_PAWN + U]; men;)
        if (b.pawnAttacks[Us][popLsb(men)] & targets) return true;
    for (u64 men = b.pieceBB[W_KNIGHT + U]; men;)
        if (b.knightAttacks[popLsb(men)] & targets) return true;
    for (u64 men = b.pieceBB[W_BISHOP + U]; men;)
        if (b.bishopAttacksFrom(popLsb(men), occ) & targets) return true;
    for (u64 men = b.pieceBB[W_ROOK + U]; men;)
        if (b.rookAttacksFrom(popLsb(men), occ) & targets) return true;
    for (u64 men = b.pieceBB[W_QUEEN + U]; men;)
        if (b.queenAttacksFrom(popLsb(men), occ) & targets) return true;
    return false;
}

}  // namespace

// The two constant tables are unpacked first. The KPK table reads the
// finished KRK and KQK tables for its promotions, so the order of generation
// is fixed.
// A work array that cannot grow during the generation ends the start-up in
// the same way as a table that cannot be allocated.
EndgameTables::EndgameTables(Board* board) {
    blockedPawns.unpack();
    krkpDraws.unpack();
    tbHits = 0;
    const char* building = "KRK";
    try {
        krk = checked(new (std::nothrow) Bitbase(KRK, board), building);
        building = "KQK";
        kqk = checked(new (std::nothrow) Bitbase(KQK, board), building);
        building = "KPK";
        kpk = checked(new (std::nothrow) Bitbase(board, krk, kqk), building);
    } catch (const std::bad_alloc&) {
        failStartup(building);
    }
}

EndgameTables::~EndgameTables() {
    delete kpk;
    delete kqk;
    delete krk;
}

// A true answer is a known draw, which the evaluation and the searches score
// 0. A lone minor piece on each side cannot force mate, but a mate can still
// stand on the board, so those signatures claim the draw only when the side
// to move is not in check.
bool isRecognizedDraw(const Evaluator& evaluator) {
    const StateRecord& st = evaluator.board->state();
    switch (st.endgameId) {
        case KNKN:
        case KBKN:
        case KBKB:
            return !st.inCheck;
        case KNNK: return isDrawKNNK(evaluator);
        case KRKP: return isDrawKRKP(evaluator);
        case KRKN: return isDrawKRKN(evaluator);
        case KRKB: return isDrawKRKB(evaluator);
        case KRKR: return isDrawKRKR(evaluator);
        case KBKP: return isDrawKBKP(evaluator);
        case KNKP: return isDrawKNKP(evaluator);
        case KBPK: return isDrawKBPK(evaluator);
        case KQKP: return isDrawKQKP(evaluator);
        case KQKQ: return isDrawKQKQ(evaluator);
        case KNNKN:
        case KNNKB: return isDrawKNNKMinor(evaluator);
        case KBPKP: return isDrawKBPKP(evaluator);
        case KBNKN: return isDrawKBNKN(evaluator);
        case KBNKB: return isDrawKBNKB(evaluator);
        case KBBKB: return isDrawKBBKB(evaluator);
        case KNNKR:
        case KBNKR:
        case KBBKR: return isDrawTwoMinorsKR(evaluator);
        case KRNKR: return isDrawKRNKR(evaluator);
        case KRBKR: return isDrawKRBKR(evaluator);
        case KRPKR: return isDrawKRPKR(evaluator);
        case KBPPK: return isDrawKBPK(evaluator);
        case KPPKP: return isDrawKPPKP(evaluator);
        case KPPKN: return isDrawKPPKN(evaluator);
        case KPPKB: return isDrawKPPKB(evaluator);
        // Every other id (KQKR, KBNK, KBBK, KBBKN, the three-man and the
        // unknown signatures) makes no claim.
        default:
            return false;
    }
}

bool isQuietForDrawVerdict(const Evaluator& evaluator) {
    const Board& b = *evaluator.board;
    if (b.state().inCheck) return false;
    return b.sideToMove == WHITE ? !attacksEnemyMan<WHITE>(b) : !attacksEnemyMan<BLACK>(b);
}
