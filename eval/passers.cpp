// Passed pawns, unstoppable passers and pawn races.
#include <algorithm>

#include "core/bitboard.h"
#include "eval/evaluator.h"

namespace {

// Relative rank 1..8 of a square seen from a colour.
int relativeRank(int color, int s) { return color == WHITE ? RANK_OF[s] : 9 - RANK_OF[s]; }

// The square in front of s and the last square of the path, for a colour.
int stopSquare(int color, int s) { return color == WHITE ? s + 8 : s - 8; }
int promotionSquare(int color, int s) { return color == WHITE ? 56 + FILE_OF[s] - 1 : FILE_OF[s] - 1; }

}  // namespace

void Evaluator::evaluatePassersWhite(u64 passers) { evaluatePassers<WHITE>(passers); }
void Evaluator::evaluatePassersBlack(u64 passers) { evaluatePassers<BLACK>(passers); }

// Scores each passed pawn of Us by its rank, and from the fourth rank on by
// the distance of both kings to its stop square, by a blockader on the stop
// square, by rooks behind it and by who controls its path; a pawn defending
// it adds a last bonus.
template <int Us>
void Evaluator::evaluatePassers(u64 passers) {
    constexpr int Them = 1 - Us;
    constexpr int NORTH = Us == WHITE ? DIR_N : DIR_S;
    constexpr int SOUTH = Us == WHITE ? DIR_S : DIR_N;
    const Board& b = *board;
    const u64 ownHeavy = b.pieceBB[makePiece(Us, ROOK)] | b.pieceBB[makePiece(Us, QUEEN)];
    const u64 enemyHeavy = b.pieceBB[makePiece(Them, ROOK)] | b.pieceBB[makePiece(Them, QUEEN)];

    while (passers) {
        const int s = popLsb(passers);
        const int r = relativeRank(Us, s);

        // Step 1. Rank.
        mg[Us] += PassedRankTable[r].mg;
        eg[Us] += PassedRankTable[r].eg;

        // Step 2. From the fourth rank on: kings, blockade and the path.
        if (r > 3) {
            const int stop = stopSquare(Us, s);
            eg[Us] += DistanceTable[stop][b.kingSquare[Us]] * PassedTables.ownKing[r] +
                      (DistanceTable[stop][b.kingSquare[Them]] - 1) * PassedTables.enemyKing[r];

            const int blocker = b.squares[stop];
            if (blocker != EMPTY) {
                if (blocker == makePiece(Them, KNIGHT))
                    eg[Us] += 2 * BLOCKADER_PENALTY;
                else if (blocker == makePiece(Them, BISHOP))
                    eg[Us] += BLOCKADER_PENALTY;
            } else {
                const u64 path = b.rays[NORTH][s];
                const u64 behind = b.rookAttacksFrom(s, b.occupiedBB) & b.rays[SOUTH][s];
                const u64 own = (ownHeavy & behind) ? path : (allAttacks[Us] & path);
                u64 enemy;
                if (enemyHeavy & behind) {
                    eg[Us] += ROOK_BEHIND_PASSER_PENALTY;
                    enemy = path;
                } else {
                    enemy = (b.colorBB[Them] | allAttacks[Them]) & path;
                }
                if (!enemy)
                    eg[Us] += own == path ? PassedTables.freeDefended[r] : PassedTables.free[r];
                else
                    eg[Us] += (enemy & ~own) == 0 ? PassedTables.covered[r] : PassedTables.contested[r];
            }
        }

        // Step 3. Defended by a pawn.
        if (attacks[Us][ATTACK_PAWN] & SQUARE_BB[s]) eg[Us] += PassedTables.defended[r];
    }
}

// Decides, when at least one side has no knight, bishop, rook or queen,
// whether a passed pawn runs home before the enemy king or any counterplay
// can stop it. Counts are in plies. Returns a bonus from Black's view, or
// hands over to the candidate-pawn race when no side is clearly ahead.
int Evaluator::unstoppablePassers() {
    const Board& b = *board;
    const PawnEntry* entry = pawnEntryPtr;
    int unstoppable[2] = {999, 999};
    int minMoves[2] = {999, 999};
    auto toMove = [&](int c) { return b.sideToMove == c ? 1 : 0; };

    // Step 1. The fastest unstoppable passer and the fastest passer of each side.
    for (int c = WHITE; c <= BLACK; ++c) {
        const int them = 1 - c;
        if (b.majorCount[them] != 0) continue;
        const int north = c == WHITE ? DIR_N : DIR_S;
        const u64 ownPassers = entry->passed & b.pieceBB[makePiece(c, PAWN)];
        const u64 lateRanks = c == WHITE ? RANK_BB[6] | RANK_BB[7] : RANK_BB[3] | RANK_BB[2];
        const int ok = b.kingSquare[c];
        const int ek = b.kingSquare[them];
        for (u64 pawns = ownPassers; pawns;) {
            const int p = popLsb(pawns);
            const int r = std::max(relativeRank(c, p), 3);
            const int stop = stopSquare(c, p);
            const int promotion = promotionSquare(c, p);
            const u64 path = b.rays[north][p];
            const int stm = toMove(c);

            const bool stopLost = (allAttacks[them] & SQUARE_BB[stop]) && !(allAttacks[c] & SQUARE_BB[stop]);
            const int stopPenalty = stopLost && !(ownPassers & ~SQUARE_BB[p] & lateRanks) ? 1 : 0;
            const int check = (b.queenRays[promotion] & SQUARE_BB[ek]) &&
                                      !(b.between[promotion][ek] & b.occupiedBB & ~SQUARE_BB[p])
                                  ? 1
                                  : 0;
            const int blocked = (path & b.occupiedBB) ? 1 : 0;
            const int own = popCount(path & b.colorBB[c]);

            const int race = 2 * (8 - r + blocked + stopPenalty) - stm;
            minMoves[c] = std::min(minMoves[c], race);

            int v = 999;
            if ((path & ~(allAttacks[c] | SQUARE_BB[ok])) == 0)
                v = 2 * (own + 8 - r) - stm - check;
            else if (own == 0 && 2 * (8 - r) - stm < 2 * DistanceTable[ek][promotion] - 2)
                v = 2 * (8 - r) - stm - check;
            else if (r > 4 && !(b.kingAttacks[ek] & path) &&
                     (b.kingAttacks[promotion] & b.kingAttacks[ok] & ~b.kingAttacks[ek]))
                v = 2 * ((FILE_OF[ok] != FILE_OF[p] ? 1 : 0) - r + own) + 16 - stm - check;
            unstoppable[c] = std::min(unstoppable[c], v);
        }
    }

    // Step 2. The winner must be two plies ahead of the loser's fastest pawn.
    const int w = unstoppable[BLACK] <= unstoppable[WHITE] ? BLACK : WHITE;
    const int l = 1 - w;
    minMoves[l] = std::min(minMoves[l], unstoppable[l]);
    if (minMoves[l] - 2 < unstoppable[w]) return pawnRace(minMoves);

    // Step 3. Counterplay of the loser's pawns.
    const u64 winnerPawns = b.pieceBB[makePiece(w, PAWN)];
    const u64 loserPawns = b.pieceBB[makePiece(l, PAWN)];
    const int stmLoser = toMove(l);
    for (u64 pawns = loserPawns; pawns;) {
        const int q = popLsb(pawns);
        const int t = 2 * (8 - relativeRank(l, q)) - stmLoser;

        // a. Taking an undefended pawn that leaves a free path.
        for (u64 targets = b.pawnAttacks[l][q] & winnerPawns & ~allAttacks[w]; targets;) {
            const int s = popLsb(targets);
            if (!(PassedPawnMask[l][s] & winnerPawns) && t - 2 < unstoppable[w]) return pawnRace(minMoves);
        }

        // b. Breaking through the sentries in front of it.
        if (t <= unstoppable[w]) {
            int m = 999;
            int n = 0;
            int sum = 0;
            bool isFree = false;
            for (u64 sentries = PassedPawnMask[l][q] & winnerPawns; sentries;) {
                const int s = popLsb(sentries);
                n += 1;
                m = std::min(DistanceTable[b.kingSquare[l]][s], m) - stmLoser;
                u64 partners = loserPawns & AdjacentFilesMask[s] & PassedPawnMask[w][s];
                if (FILE_OF[s] != FILE_OF[q]) partners &= ~FileMask[q];
                if (!partners) {
                    isFree = true;
                } else {
                    const int partner = w == WHITE ? lsb(partners) : msb(partners);
                    const int gap = 2 * (relativeRank(w, partner) - relativeRank(w, s)) - 4 - stmLoser;
                    sum += std::max(0, gap);
                }
            }
            if (m + 2 * n - 2 + t < unstoppable[w] + 4 || (!isFree && t + sum < unstoppable[w] + 4))
                return pawnRace(minMoves);
        }
    }

    // Step 4. The bonus shrinks with the plies the passer needs.
    const int bonus = std::max(150, 450 - 32 * unstoppable[w]);
    return w == BLACK ? bonus : -bonus;
}

// The same race for candidate passed pawns: a side whose candidate, counting
// the plies needed to exchange the enemy pawns in front of it, promotes
// before the enemy king arrives and two plies ahead of the enemy's fastest
// passer, gets a smaller bonus. Black's view.
int Evaluator::pawnRace(int minMoves[2]) {
    const Board& b = *board;
    const PawnEntry* entry = pawnEntryPtr;
    int race[2] = {999, 999};

    // Step 1. Plies for each side's fastest candidate.
    for (int c = WHITE; c <= BLACK; ++c) {
        const int them = 1 - c;
        if (b.majorCount[them] != 0) continue;
        const int north = c == WHITE ? DIR_N : DIR_S;
        const u64 ownPawns = b.pieceBB[makePiece(c, PAWN)];
        const u64 enemyPawns = b.pieceBB[makePiece(them, PAWN)];
        const int ek = b.kingSquare[them];
        const int stm = b.sideToMove == c ? 1 : 0;
        for (u64 candidates = entry->candidates & ownPawns; candidates;) {
            const int p = popLsb(candidates);
            const int r = std::max(relativeRank(c, p), 3);
            const u64 path = b.rays[north][p];
            int n = 2 * (8 - r + popCount(path & b.colorBB[c])) - stm;
            // A candidate slower than the enemy's fastest passer cannot win
            // the race, so it never counts.
            if (n > minMoves[them]) continue;
            // Each enemy pawn in front is exchanged against one own neighbour
            // pawn; far-away partners cost plies.
            u64 helpers = ownPawns & AdjacentFilesMask[p];
            for (u64 sentries = PassedPawnMask[c][p] & enemyPawns; sentries && helpers;) {
                const int s = popLsb(sentries);
                const int partner = c == WHITE ? msb(helpers) : lsb(helpers);
                helpers &= ~SQUARE_BB[partner];
                n += 2 * std::max(0, DistanceTable[s][partner] - 2);
            }
            if (2 * DistanceTable[ek][promotionSquare(c, p)] - 2 > n) race[c] = std::min(race[c], n);
        }
    }

    // Step 2. Ties go to Black.
    const int w = race[WHITE] >= race[BLACK] ? BLACK : WHITE;
    if (race[w] > minMoves[1 - w] - 2) return 0;
    const int bonus = std::max(100, 400 - 32 * race[w]);
    return w == BLACK ? bonus : -bonus;
}
