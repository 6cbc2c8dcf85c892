// Weak squares and outposts: the colour's pawn-structure scores from the pawn
// entry, the cost of its weak squares that enemy minor pieces use, and its
// passed pawns.
#include "core/bitboard.h"
#include "eval/evaluator.h"

namespace {

// Files b-g, ranks 2-7: squares on the edge never count as weak here.
constexpr u64 OUTPOST_ZONE = 0x007E7E7E7E7E7E00ULL;

}  // namespace

void Evaluator::evaluateOutpostsWhite() { evaluateOutposts<WHITE>(); }
void Evaluator::evaluateOutpostsBlack() { evaluateOutposts<BLACK>(); }

// Every middlegame addition goes to the mg of Us, so the enemy's use of the
// weaknesses of Us lowers the score of Us. White's twin also adds the
// unstoppable-passer term once per evaluation when a side has no pieces.
template <int Us>
void Evaluator::evaluateOutposts() {
    constexpr int Them = 1 - Us;
    const Board& b = *board;
    const PawnEntry* entry = pawnEntryPtr;
    const u64 ownPawns = b.pieceBB[makePiece(Us, PAWN)];
    const u64 ownBishops = b.pieceBB[makePiece(Us, BISHOP)];
    const u64 enemyBishops = b.pieceBB[makePiece(Them, BISHOP)];
    const bool ownKnight = b.pieceBB[makePiece(Us, KNIGHT)] != 0;

    // Step 1. The pawn structure.
    mg[Us] += entry->mg[Us];
    eg[Us] += entry->eg[Us];

    // Step 2. The weak squares: holes, and the squares in front of the
    // isolated pawns, where no own pawn can ever chase a piece away.
    const u64 weakPawns = entry->weak[Us] & ownPawns;
    u64 weak = entry->weak[Us] | (Us == WHITE ? weakPawns << 8 : weakPawns >> 8);
    weak &= ~attacks[Us][ATTACK_PAWN] & OUTPOST_ZONE;

    // Step 3. Weak squares the enemy knights reach.
    mg[Us] += WEAK_SQUARE_KNIGHT_ATTACK * popCount(weak & attacks[Them][ATTACK_KNIGHT]);

    // Step 4. Weak squares of a colour that only the enemy's bishop covers.
    int uncovered = 0;
    for (int color = 0; color < 2; ++color) {
        const u64 squares = SQUARE_COLOR_MASKS[color];
        if (!(ownBishops & squares) && (enemyBishops & squares)) uncovered += popCount(weak & squares);
    }
    mg[Us] += WEAK_SQUARE_BISHOP_COLOR * uncovered;

    // Steps 5 and 6. Enemy knights and bishops on weak squares, worse when a
    // pawn defends them, and worse again when nothing can ever trade them off.
    for (u64 set = b.pieceBB[makePiece(Them, KNIGHT)] & weak; set;) {
        const int s = popLsb(set);
        const int value = KnightOutpostTable[Us][s];
        mg[Us] += value;
        if (attacks[Them][ATTACK_PAWN] & SQUARE_BB[s]) {
            mg[Us] += value;
            if (!(ownBishops & SQUARE_COLOR_MASKS[SQUARE_COLOR[s]]) && !ownKnight) mg[Us] += value;
        }
    }
    for (u64 set = enemyBishops & weak; set;) {
        const int s = popLsb(set);
        const int value = BishopOutpostTable[Us][s];
        mg[Us] += value;
        if (attacks[Them][ATTACK_PAWN] & SQUARE_BB[s]) {
            mg[Us] += value / 2;
            if (!(ownBishops & SQUARE_COLOR_MASKS[SQUARE_COLOR[s]]) && !ownKnight) mg[Us] += value;
        }
    }

    // Step 7. Passed pawns.
    if (const u64 passers = entry->passed & ownPawns) {
        if constexpr (Us == WHITE)
            evaluatePassersWhite(passers);
        else
            evaluatePassersBlack(passers);
    }

    // Step 8. Unstoppable passers, once, from White's twin.
    if constexpr (Us == WHITE) {
        if (b.majorCount[WHITE] == 0 || b.majorCount[BLACK] == 0) eg[BLACK] += unstoppablePassers();
    }
}

template void Evaluator::evaluateOutposts<WHITE>();
template void Evaluator::evaluateOutposts<BLACK>();
