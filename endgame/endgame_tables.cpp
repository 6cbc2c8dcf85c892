// The endgame tables object, the draw-recognition dispatch and the quiet-
// position test that several recognisers share.
#include "endgame/endgame_tables.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <system_error>
#include <thread>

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

// Builds one table, reporting a failure as a null table: on a helper
// thread no exception may escape.
template <typename Build>
Bitbase* buildTable(Build build) {
    try {
        return build();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

// The two constant tables are unpacked first. The KQK table and the first
// step of the KPK table are generated on helper threads while this thread
// generates the KRK table; all of them only read the board's attack tables.
// The KPK table's promotions read the finished KRK and KQK tables, so its
// second step comes last. Without helper threads the same steps run one
// after the other. A work array that cannot grow during the generation ends
// the start-up in the same way as a table that cannot be allocated.
EndgameTables::EndgameTables(Board* board) {
    blockedPawns.unpack();
    krkpDraws.unpack();
    tbHits = 0;
    auto buildQueenTable = [board] { return new (std::nothrow) Bitbase(KQK, board); };
    auto startPawnTable = [board] { return new (std::nothrow) Bitbase(board); };
    std::thread queenHelper, pawnHelper;
    try {
        queenHelper = std::thread([this, buildQueenTable] { kqk = buildTable(buildQueenTable); });
        pawnHelper = std::thread([this, startPawnTable] { kpk = buildTable(startPawnTable); });
    } catch (const std::system_error&) {
        // Fewer threads to be had: what they would have built is built below.
    }
    krk = buildTable([board] { return new (std::nothrow) Bitbase(KRK, board); });
    if (queenHelper.joinable())
        queenHelper.join();
    else
        kqk = buildTable(buildQueenTable);
    if (pawnHelper.joinable())
        pawnHelper.join();
    else
        kpk = buildTable(startPawnTable);
    checked(krk, "KRK");
    checked(kqk, "KQK");
    if (kpk) {
        try {
            kpk->finishPawnTable(krk, kqk);
        } catch (const std::bad_alloc&) {
            failStartup("KPK");
        }
    }
    checked(kpk, "KPK");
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
