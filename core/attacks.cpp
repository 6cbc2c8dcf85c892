#include <cstring>

#include "core/bitboard.h"
#include "core/board.h"

void squareToFileRank(int sq, int& file, int& rank) {
    file = sq % 8 + 1;
    rank = sq / 8 + 1;
}

namespace {

constexpr int DIRECTION_STEP[8][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
constexpr int ROOK_DIRECTIONS[4] = {DIR_W, DIR_E, DIR_N, DIR_S};
constexpr int BISHOP_DIRECTIONS[4] = {DIR_NE, DIR_NW, DIR_SW, DIR_SE};

u64 squareAt(int file, int rank) { return u64(1) << (8 * (rank - 1) + file - 1); }

// Rays that run towards higher square numbers meet their first blocker at
// the lowest set bit; the others at the highest.
bool rayRunsUp(int d) { return d == DIR_E || d == DIR_N || d == DIR_NE || d == DIR_NW; }

}  // namespace

// Builds every attack and geometry table. The slider blocks are filled by
// enumerating each mask's subsets and storing their ray attacks at the
// subset's magic index.
void Board::initAttackTables() {
    // Step 1. Zero everything.
    std::memset(pawnAttacks, 0, sizeof(pawnAttacks));
    std::memset(knightAttacks, 0, sizeof(knightAttacks));
    std::memset(bishopRays, 0, sizeof(bishopRays));
    std::memset(rookRays, 0, sizeof(rookRays));
    std::memset(queenRays, 0, sizeof(queenRays));
    std::memset(kingAttacks, 0, sizeof(kingAttacks));
    std::memset(bishopMask, 0, sizeof(bishopMask));
    std::memset(rookMask, 0, sizeof(rookMask));
    std::memset(rays, 0, sizeof(rays));
    std::memset(sideNeighbours, 0, sizeof(sideNeighbours));
    std::memset(lineBeyond, 0, sizeof(lineBeyond));
    std::memset(between, 0, sizeof(between));
    std::memset(rookAttacks, 0, sizeof(rookAttacks));
    std::memset(bishopAttacks, 0, sizeof(bishopAttacks));

    // Step 2. Leapers, pawns and empty-board slider rays.
    static constexpr int KING_STEPS[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    static constexpr int KNIGHT_JUMPS[8][2] = {{-2, -1}, {-2, 1}, {2, -1}, {2, 1}, {-1, -2}, {1, -2}, {-1, 2}, {1, 2}};
    for (int s = 0; s < 64; ++s) {
        int f, r;
        squareToFileRank(s, f, r);
        for (auto [df, dr] : KING_STEPS)
            if (isOnBoard(f + df, r + dr)) kingAttacks[s] |= squareAt(f + df, r + dr);
        for (auto [df, dr] : KNIGHT_JUMPS)
            if (isOnBoard(f + df, r + dr)) knightAttacks[s] |= squareAt(f + df, r + dr);
        for (int df : {-1, 1}) {
            if (isOnBoard(f + df, r + 1)) pawnAttacks[WHITE][s] |= squareAt(f + df, r + 1);
            if (isOnBoard(f + df, r - 1)) pawnAttacks[BLACK][s] |= squareAt(f + df, r - 1);
        }
        // Step 4 (done here as well): rays in every direction.
        for (int d = 0; d < 8; ++d)
            for (int nf = f + DIRECTION_STEP[d][0], nr = r + DIRECTION_STEP[d][1]; isOnBoard(nf, nr);
                 nf += DIRECTION_STEP[d][0], nr += DIRECTION_STEP[d][1])
                rays[d][s] |= squareAt(nf, nr);
        for (int d : ROOK_DIRECTIONS) rookRays[s] |= rays[d][s];
        for (int d : BISHOP_DIRECTIONS) bishopRays[s] |= rays[d][s];
        queenRays[s] = rookRays[s] | bishopRays[s];
        if (f > 1) sideNeighbours[s] |= squareAt(f - 1, r);
        if (f < 8) sideNeighbours[s] |= squareAt(f + 1, r);
    }

    // Step 3. Relevant occupancy masks: each ray without its last square.
    constexpr u64 INNER = 0x007e7e7e7e7e7e00ULL;
    for (int s = 0; s < 64; ++s) {
        bishopMask[s] = bishopRays[s] & INNER;
        u64 edges = 0;
        if (FILE_OF[s] != 1) edges |= FILE_BB[1];
        if (FILE_OF[s] != 8) edges |= FILE_BB[8];
        if (RANK_OF[s] != 1) edges |= RANK_BB[1];
        if (RANK_OF[s] != 8) edges |= RANK_BB[8];
        rookMask[s] = rookRays[s] & ~edges;
    }

    // Step 5. Slider attack blocks.
    auto slideAttacks = [this](int s, u64 occ, const int (&dirs)[4]) {
        u64 attacks = 0;
        for (int d : dirs) {
            u64 blockers = rays[d][s] & occ;
            int first = blockers == 0 ? int(NO_SQUARE) : rayRunsUp(d) ? lsb(blockers) : msb(blockers);
            attacks |= rays[d][s] & ~rays[d][first];
        }
        return attacks;
    };
    // The subsets of a mask are enumerated by the carry-rippler step
    // occ = (occ - mask) & mask, from the empty set back to it. Subsets that
    // share an index share their attacks, so the order does not matter.
    auto fillBlock = [&](int s, u64 mask, const MagicEntry& magic, u64* table, const int (&dirs)[4]) {
        u64 occ = 0;
        do {
            table[magic.offset + ((occ * magic.magic) >> magic.shift)] = slideAttacks(s, occ, dirs);
            occ = (occ - mask) & mask;
        } while (occ != 0);
    };
    for (int s = 0; s < 64; ++s) {
        fillBlock(s, rookMask[s], ROOK_MAGICS[s], rookAttacks, ROOK_DIRECTIONS);
        fillBlock(s, bishopMask[s], BISHOP_MAGICS[s], bishopAttacks, BISHOP_DIRECTIONS);
    }

    // Step 6. Lines through two aligned squares.
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) {
            if (a == b) continue;
            int up, down;  // direction from a towards b and its opposite
            if (RANK_OF[a] == RANK_OF[b]) {
                up = b > a ? DIR_E : DIR_W;
                down = b > a ? DIR_W : DIR_E;
            } else if (FILE_OF[a] == FILE_OF[b]) {
                up = b > a ? DIR_N : DIR_S;
                down = b > a ? DIR_S : DIR_N;
            } else if (sameDiagonal(a, b)) {
                up = b > a ? DIR_NE : DIR_SW;
                down = b > a ? DIR_SW : DIR_NE;
            } else if (sameAntiDiagonal(a, b)) {
                up = b > a ? DIR_NW : DIR_SE;
                down = b > a ? DIR_SE : DIR_NW;
            } else {
                continue;
            }
            lineBeyond[a][b] = rays[up][b];
            between[a][b] = rays[down][b] & rays[up][a];
        }
}
