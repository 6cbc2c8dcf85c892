// Pawn structure and king shelter: everything that depends only on the pawns
// and the two kings, computed on a pawn-hash miss and stored in the entry.
#include "core/bitboard.h"
#include "eval/evaluator.h"

namespace {

constexpr u64 NOT_FILE_A = ~0x0101010101010101ULL;
constexpr u64 NOT_FILE_H = ~0x8080808080808080ULL;

// The squares attacked by pawns that move in Us's direction.
template <int Us>
constexpr u64 pawnAttacksToward(u64 pawns) {
    if constexpr (Us == WHITE)
        return ((pawns & NOT_FILE_H) << 9) | ((pawns & NOT_FILE_A) << 7);
    else
        return ((pawns & NOT_FILE_A) >> 9) | ((pawns & NOT_FILE_H) >> 7);
}

void add(int& mg, int& eg, ScorePair value) {
    mg += value.mg;
    eg += value.eg;
}

}  // namespace

// Collapses the pawns onto one rank, one bit per file, and counts the files
// that start a group (no pawn on the file to their left).
int countPawnIslands(u64 pawns) {
    u64 files = pawns;
    files |= files >> 32;
    files |= files >> 16;
    files |= files >> 8;
    files &= 0xff;
    return popCount(files & ~(files << 1));
}

void Evaluator::evaluatePawnsWhite(PawnEntry* entry) { evaluatePawns<WHITE>(entry); }
void Evaluator::evaluatePawnsBlack(PawnEntry* entry) { evaluatePawns<BLACK>(entry); }

// Scores one colour's pawns into the entry: king cover and shelter, holes,
// and per pawn the doubled, isolated, backward, blocked, lever, candidate,
// unsupported and connected terms with its piece-square value, then the
// islands. Also marks the colour's passed pawns, candidates and weak squares.
// Ranks are relative to Us, so that one body serves both colours.
template <int Us>
void Evaluator::evaluatePawns(PawnEntry* entry) {
    constexpr int Them = 1 - Us;
    constexpr int UP = Us == WHITE ? 8 : -8;
    constexpr int NORTH = Us == WHITE ? DIR_N : DIR_S;
    constexpr int OWN_PAWN = makePiece(Us, PAWN);
    constexpr int ENEMY_PAWN = makePiece(Them, PAWN);
    constexpr int RANK_1 = Us == WHITE ? 1 : 8;
    constexpr int RANK_3 = Us == WHITE ? 3 : 6;
    const Board& b = *board;
    const u64 ownPawns = b.pieceBB[OWN_PAWN];
    const u64 enemyPawns = b.pieceBB[ENEMY_PAWN];
    const u64 ownPawnAttacks = attacks[Us][ATTACK_PAWN];
    const u64 enemyPawnAttacks = attacks[Them][ATTACK_PAWN];
    const int king = b.kingSquare[Us];
    int& mgOut = entry->mg[Us];
    int& egOut = entry->eg[Us];

    // Step 1. A king with no own pawn next to it.
    if (king != NO_SQUARE && !(ownPawns & b.kingAttacks[king])) add(mgOut, egOut, NO_PAWN_NEAR_KING);

    // Step 2. Holes on the third and fourth ranks.
    u64 holes3 = RANK_BB[RANK_3] & ~ownPawnAttacks;
    u64 holes4 = (Us == WHITE ? holes3 << 8 : holes3 >> 8) & ~ownPawnAttacks;
    entry->weak[Us] = (holes3 | holes4) & ~ownPawns;

    // Step 3. Enemy pawns that defend another enemy pawn.
    const u64 chain = enemyPawns & pawnAttacksToward<Us>(enemyPawns);

    // Step 4. Shelter of a king castled on either wing.
    entry->shelter[Us] = 0;
    if (king != NO_SQUARE && RANK_OF[king] == RANK_1 && FILE_OF[king] != 4 && FILE_OF[king] != 5 &&
        ShelterSquares[king][0] != NO_SQUARE) {
        const int edge = ShelterSquares[king][0];
        const int diagonal = ShelterSquares[king][1];
        const int inner = ShelterSquares[king][2];
        int n = popCount(ownPawns & (SQUARE_BB[edge] | SQUARE_BB[diagonal] | SQUARE_BB[inner]));
        if (n == 3) n = 4;
        if (!(ownPawns & (SQUARE_BB[diagonal] | SQUARE_BB[diagonal + UP]))) n -= 3;
        entry->shelter[Us] = SHELTER_PER_PAWN * n;
        if (!(ownPawns & SQUARE_BB[edge]) && (ownPawns & SQUARE_BB[edge + UP]))
            entry->shelter[Us] += SHELTER_PER_PAWN / 2;
    }

    // Step 5. Each pawn, lowest square first.
    for (u64 pawns = ownPawns; pawns;) {
        const int s = popLsb(pawns);
        const int f = FILE_OF[s];
        const int r = Us == WHITE ? RANK_OF[s] : 9 - RANK_OF[s];
        const u64 front = SQUARE_BB[s + UP];

        const bool isolated = !(ownPawns & AdjacentFilesMask[s]);
        const bool opposed = enemyPawns & b.rays[NORTH][s];
        const bool doubled = ownPawns & b.rays[NORTH][s];
        const bool defended = ownPawnAttacks & SQUARE_BB[s];
        const bool unsupported = r != 2 && !defended;
        const bool connected = r == 2 || defended || (ownPawns & b.sideNeighbours[s]);
        const bool passed = !doubled && !(enemyPawns & PassedPawnMask[Us][s]);
        const bool backward = !isolated && !passed && !(enemyPawns & front) && (ownPawns & b.pawnAttacks[Us][s]) &&
                              (enemyPawnAttacks & front) && !(ownPawns & SupportMask[Us][s]);
        const bool lever = b.pawnAttacks[Us][s] & chain;

        // a. A lever against the enemy chain, from a defended pawn.
        if (lever && !unsupported) add(mgOut, egOut, LEVER_BONUS);

        if (doubled) {
            // b. The rear pawn of a doubled pair takes only this term.
            add(mgOut, egOut, DoubledPawnTable[9 * isolated + f]);
        } else {
            // c. Isolated.
            if (isolated) {
                entry->weak[Us] |= SQUARE_BB[s];
                add(mgOut, egOut, IsolatedPawnTable[9 * opposed + f]);
            }
            // d. Backward.
            if (backward) add(mgOut, egOut, BackwardPawnTable[9 * opposed + f]);
            // e. Blocked on its second rank.
            if (r == 2 && (enemyPawns & front)) add(mgOut, egOut, BlockedHomePawnTable[f]);
            // f. Passed.
            if (passed) entry->passed |= SQUARE_BB[s];
            // g. Candidate passer: at least as many supporters as sentries.
            const int advance = (r - 3) * (r - 2);
            if (!opposed && !isolated && !passed) {
                int supporters = popCount(ownPawns & SupportMask[Us][s]);
                int sentries = popCount(enemyPawns & NeighbourFrontSpans[Us][s]);
                if (supporters >= sentries) {
                    entry->candidates |= SQUARE_BB[s];
                    egOut += advance * (supporters > sentries ? CANDIDATE_MORE_BONUS : CANDIDATE_EQUAL_BONUS);
                }
            }
            // h. Not defended by a pawn.
            if (unsupported && !isolated && !passed) add(mgOut, egOut, UNSUPPORTED_PAWN_PENALTY);
            // i. Connected, growing with the advance.
            if (connected && !passed)
                add(mgOut, egOut, {ConnectedPawnTable[f].mg * advance, ConnectedPawnTable[f].eg * advance});
        }

        // j. Piece-square value.
        add(mgOut, egOut, PieceSquareTable[OWN_PAWN][s]);
    }

    // Step 6. Pawn islands.
    add(mgOut, egOut, PawnIslandTable[countPawnIslands(ownPawns)]);
}
