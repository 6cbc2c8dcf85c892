// The evaluation driver: endgame dispatch, the evaluation cache, the terms
// in their fixed order, threats, the blend by game phase and the endgame
// scale; and the endgame-only variant.
#include <cstdlib>

#include "core/bitboard.h"
#include "endgame/endgame_tables.h"
#include "endgame/krkp.h"
#include "endgame/scorers.h"
#include "eval/evaluator.h"

namespace {

// Endgames with no piece on one side or few men are scored by the
// endgame-only variant: material, king placement, pawns and passers.
bool usesEndgameVariant(int id) {
    switch (id) {
    case KPKP:
    case KRKN: case KRKB: case KRKR: case KBKP: case KNKP:
    case KQKQ: case KNNKN: case KNNKB:
    case KBNKN: case KBNKB: case KBBKN: case KBBKB: case KNNKR: case KBNKR: case KBBKR: case KRNKR: case KRBKR:
    case KPPKP:
        return true;
    default:
        return false;
    }
}

}  // namespace

// The static score of the board's position in centipawns from the side to
// move's view, tempo included. The cache is probed before any term runs, and
// tempo is added outside it so that one entry serves both sides to move
// whenever the side-neutral key is used.
int Evaluator::evaluate() {
    const Board& b = *board;
    const StateRecord& st = b.state();

    // Step 1. Recognised endgames: a known draw scores 0; a few endings have
    // a scorer of their own, and the rest with few pieces the endgame-only
    // variant.
    if (st.endgameId != UNKNOWN) {
        if (isRecognizedDraw(*this)) return 0;
        switch (st.endgameId) {
        case KBNK: return evalKBNK(*this);
        case KRKP: return evalKRKP(*this);
        case KQKP: return evalKQKP(*this);
        case KQKR: return evalKQKR(*this);
        case KRPKR: return evalKRPKR(*this);
        default:
            if (usesEndgameVariant(st.endgameId)) return evaluateEndgame();
        }
    }

    // Step 2. Phase and tempo.
    const int gamePhase = phaseOfBoard();
    const int tempo = (gamePhase * TEMPO.mg + (64 - gamePhase) * TEMPO.eg) / 64;

    // Step 3. The evaluation cache: side-neutral and from White's view when
    // both sides have pieces, otherwise keyed by the full key from the
    // mover's view (the unstoppable-passer counts depend on the mover).
    const bool neutral = b.majorCount[WHITE] > 0 && b.majorCount[BLACK] > 0;
    const u64 key = neutral ? b.sideNeutralKey() : st.key;
    u64& slot = evalCache.table[key & evalCache.mask];
    ++evalCache.probes;
    if (((slot ^ key) & EVAL_CACHE_KEY_MASK) == 0) {
        ++evalCache.hits;
        const int v = int(slot & 0x1ffff) - EVAL_CACHE_OFFSET;
        if (neutral && b.sideToMove == BLACK) return -v + tempo;
        return v + tempo;
    }

    // Step 4. The terms, in their fixed order: material; the piece terms,
    // which build the piece attack maps; the pawn entry; the outposts, which
    // add the pawn entry's scores and the passed pawns; king safety, which
    // needs every attack map; the patterns, which end by setting the scale.
    prepare();
    evaluateMaterial();
    evaluatePiecesWhite();
    evaluatePiecesBlack();
    if (!pawnEntryPtr) pawnEntryPtr = pawnEntry();
    evaluateOutpostsWhite();
    evaluateOutpostsBlack();
    mg[WHITE] += evaluateKingSafetyWhite();
    mg[BLACK] += evaluateKingSafetyBlack();
    evaluatePatterns();

    // Steps 5 to 7. Threats, undefended pieces and the back rank, White first.
    evaluateThreats<WHITE>();
    evaluateBackRank<WHITE>();
    evaluateThreats<BLACK>();
    evaluateBackRank<BLACK>();

    // Step 8. Blend by phase; the scale acts on the endgame part only.
    const int e = (eg[BLACK] - eg[WHITE]) * (64 - gamePhase) * scale / 128;
    int s = (e + (mg[BLACK] - mg[WHITE]) * gamePhase) / 64;
    if (b.sideToMove == WHITE) s = -s;

    // Step 9. Store without tempo.
    const int stored = neutral && b.sideToMove == BLACK ? -s : s;
    slot = (key & EVAL_CACHE_KEY_MASK) | (u64(stored + EVAL_CACHE_OFFSET) & ~EVAL_CACHE_KEY_MASK);
    return s + tempo;
}

// Threats on enemy pieces no enemy pawn defends, and own minor pieces and
// rooks that nothing of the own side covers.
template <int Us>
void Evaluator::evaluateThreats() {
    constexpr int Them = 1 - Us;
    const Board& b = *board;

    // Step 5. Threats, each attacking kind adding its own entry.
    u64 targets = b.colorBB[Them] & ~b.pieceBB[makePiece(Them, PAWN)] & ~attacks[Them][ATTACK_PAWN] & allAttacks[Us];
    while (targets) {
        const int t = popLsb(targets);
        const int victim = b.squares[t];
        for (int kind = ATTACK_KNIGHT; kind <= ATTACK_QUEEN; ++kind)
            if (attacks[Us][kind] & SQUARE_BB[t]) {
                const ScorePair& value = ThreatTable[makePiece(Us, kind + 1)][victim];
                mg[Us] += value.mg;
                eg[Us] += value.eg;
            }
    }

    // Step 6. Undefended pieces.
    const u64 pieces = b.pieceBB[makePiece(Us, KNIGHT)] | b.pieceBB[makePiece(Us, BISHOP)] | b.pieceBB[makePiece(Us, ROOK)];
    mg[Us] += popCount(pieces & ~allAttacks[Us]) * UNDEFENDED_PIECE;
}

// A king on its first rank with no flight square against enemy rooks or
// queens; three times as bad when the enemy already reaches the first rank
// and no own rook guards it.
template <int Us>
void Evaluator::evaluateBackRank() {
    constexpr int Them = 1 - Us;
    constexpr int RANK_1 = Us == WHITE ? 1 : 8;
    const Board& b = *board;
    const int king = b.kingSquare[Us];
    if (king == NO_SQUARE || RANK_OF[king] != RANK_1) return;
    if (!b.pieceCount[makePiece(Them, ROOK)] && !b.pieceCount[makePiece(Them, QUEEN)]) return;
    const u64 heavyAttacks = attacks[Them][ATTACK_ROOK] | attacks[Them][ATTACK_QUEEN];
    if (!heavyAttacks) return;
    const u64 flight = b.kingAttacks[king] & ~b.colorBB[Us] & ~allAttacks[Them] & ~RANK_BB[RANK_1];
    if (flight) return;
    int times = 1;
    if ((heavyAttacks & RANK_BB[RANK_1]) && !(b.pieceBB[makePiece(Us, ROOK)] & RANK_BB[RANK_1])) times = 3;
    mg[Us] += times * BACK_RANK_WEAKNESS.mg;
    eg[Us] += times * BACK_RANK_WEAKNESS.eg;
}

// The endgame-only variant: material, the king's endgame placement, the
// pawn entry's endgame scores and the passed pawns, tempo, and a side
// without mating material never ahead. No scaling and no cache.
int Evaluator::evaluateEndgame() {
    const Board& b = *board;

    // Step 1. Material.
    prepare();
    evaluateMaterial();

    // Step 2. King placement by where the pawns are.
    const u64 pawns = b.pieceBB[W_PAWN] | b.pieceBB[B_PAWN];
    constexpr u64 QUEENSIDE = 0x0f0f0f0f0f0f0f0fULL;
    constexpr u64 KINGSIDE = 0xf0f0f0f0f0f0f0f0ULL;
    for (int c = WHITE; c <= BLACK; ++c) {
        const int k = b.kingSquare[c];
        if (k == NO_SQUARE) continue;
        if (pawns && !(pawns & QUEENSIDE))
            eg[c] += KingWingTable[c][WING_KINGSIDE][k];
        else if (pawns && !(pawns & KINGSIDE))
            eg[c] += KingWingTable[c][WING_QUEENSIDE][k];
        else
            eg[c] += PieceSquareTable[makePiece(c, KING)][k].eg;
    }

    // Step 3. Pawns and passers.
    if (pawns) {
        if (!pawnEntryPtr) pawnEntryPtr = pawnEntry();
        eg[WHITE] += pawnEntryPtr->eg[WHITE];
        eg[BLACK] += pawnEntryPtr->eg[BLACK];
        evaluatePassersWhite(pawnEntryPtr->passed & b.pieceBB[W_PAWN]);
        evaluatePassersBlack(pawnEntryPtr->passed & b.pieceBB[B_PAWN]);
        if (b.majorCount[WHITE] == 0 || b.majorCount[BLACK] == 0) eg[BLACK] += unstoppablePassers();
    }

    // Step 4. Tempo.
    eg[b.sideToMove] += TEMPO.eg;

    // Step 5. No side without mating material is ever ahead.
    if (!b.whiteHasMatingMaterial() && eg[WHITE] > eg[BLACK]) eg[WHITE] = eg[BLACK];
    if (!b.blackHasMatingMaterial() && eg[BLACK] > eg[WHITE]) eg[BLACK] = eg[WHITE];

    // Step 6. Side to move's view.
    const int s = eg[BLACK] - eg[WHITE];
    return b.sideToMove == WHITE ? -s : s;
}

template void Evaluator::evaluateThreats<WHITE>();
template void Evaluator::evaluateThreats<BLACK>();
template void Evaluator::evaluateBackRank<WHITE>();
template void Evaluator::evaluateBackRank<BLACK>();
