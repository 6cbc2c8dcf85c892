#include "eval/evaluator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/bitboard.h"
#include "core/large_memory.h"

namespace {

constexpr u64 NOT_FILE_A = ~0x0101010101010101ULL;
constexpr u64 NOT_FILE_H = ~0x8080808080808080ULL;

// The board mirrored between ranks 4 and 5.
u64 flipRanks(u64 b) { return __builtin_bswap64(b); }

u64 squareAt(int file, int rank) { return isOnBoard(file, rank) ? u64(1) << (8 * (rank - 1) + file - 1) : 0; }

// The three squares of a rank around a file (those on the board).
u64 threeAround(int file, int rank) {
    return squareAt(file - 1, rank) | squareAt(file, rank) | squareAt(file + 1, rank);
}

void reportMissingCache(const char* name) {
    std::fprintf(stderr, "Qel: not enough memory for the %s; running with a one-entry %s\n", name, name);
}

}  // namespace

// The caches come first so that a shortage shows before the slower table
// building; the work area is zeroed last, which leaves both entry pointers
// null.
Evaluator::Evaluator(Board* b, EndgameTables* tables, int (*historyTable)[64])
    : board(b), endgameTables(tables), history(historyTable) {
    allocateCaches();
    initMasks();
    cacheKey = 0;
    std::memset(attacks, 0, sizeof(attacks));
    std::memset(allAttacks, 0, sizeof(allAttacks));
    std::memset(pairMaps, 0, sizeof(pairMaps));
    pawnCount[0] = pawnCount[1] = 0;
    material[0] = material[1] = 0;
    pieceMaterial[0] = pieceMaterial[1] = 0;
    pawnEntryPtr = nullptr;
    materialEntryPtr = nullptr;
    materialFlag = 0;
    scale = 128;
    phase = 0;
    mg[0] = mg[1] = eg[0] = eg[1] = 0;
}

namespace {

// Maps one cache zeroed and without exceptions (core/large_memory.h), which
// also aligns it far beyond the 64 bytes that let a pawn entry fill exactly
// one cache line. A table that cannot be had is replaced by the cache's
// built-in single entry.
template <typename Cache>
void allocateCache(Cache& cache, int bits, const char* name) {
    using Entry = std::remove_pointer_t<decltype(cache.table)>;
    const size_t entries = size_t(1) << bits;
    cache.block = mapLargeTable(entries * sizeof(Entry));
    if (cache.block) {
        cache.table = static_cast<Entry*>(cache.block);
        cache.mask = entries - 1;
    } else {
        reportMissingCache(name);
        cache.table = &cache.fallback;
        cache.mask = 0;
    }
}

// Gives a cache's mapping back; one on its built-in entry has none.
template <typename Cache>
void releaseCache(Cache& cache) {
    if (cache.block) unmapLargeTable(cache.block, (cache.mask + 1) * sizeof(*cache.table));
    cache.block = nullptr;
}

}  // namespace

Evaluator::~Evaluator() {
    releaseCache(pawnHash);
    releaseCache(evalCache);
    releaseCache(materialHash);
}

void Evaluator::allocateCaches() {
    allocateCache(pawnHash, PAWN_HASH_BITS, "pawn hash");
    allocateCache(evalCache, EVAL_CACHE_BITS, "evaluation cache");
    allocateCache(materialHash, MATERIAL_HASH_BITS, "material hash");
}

// Empties all three caches and their counters. The entry pointers of the
// work area stay as they are: they are always checked against the current
// key before use, and a zeroed entry matches no position.
void Evaluator::clearCaches() {
    std::memset(evalCache.table, 0, (evalCache.mask + 1) * sizeof(u64));
    std::memset(static_cast<void*>(pawnHash.table), 0, (pawnHash.mask + 1) * sizeof(PawnEntry));
    std::memset(static_cast<void*>(materialHash.table), 0, (materialHash.mask + 1) * sizeof(MaterialEntry));
    evalCache.probes = evalCache.hits = 0;
    pawnHash.probes = pawnHash.hits = 0;
    materialHash.probes = materialHash.hits = 0;
}

// Builds the mask tables square by square from the board's geometry tables.
void Evaluator::initMasks() {
    // Step 1. Zero everything, which also leaves every entry 64 empty.
    std::memset(PawnFrontMasks, 0, sizeof(PawnFrontMasks));
    std::memset(KingZone2, 0, sizeof(KingZone2));
    std::memset(KingZone3, 0, sizeof(KingZone3));
    std::memset(FileMask, 0, sizeof(FileMask));
    std::memset(RankMask, 0, sizeof(RankMask));
    std::memset(AdjacentFilesMask, 0, sizeof(AdjacentFilesMask));
    std::memset(LeftFileMask, 0, sizeof(LeftFileMask));
    std::memset(RightFileMask, 0, sizeof(RightFileMask));
    std::memset(EdgeSideFileMask, 0, sizeof(EdgeSideFileMask));
    std::memset(PassedPawnMask, 0, sizeof(PassedPawnMask));
    std::memset(SupportMask, 0, sizeof(SupportMask));
    std::memset(NeighbourFrontSpans, 0, sizeof(NeighbourFrontSpans));
    std::memset(PawnStepAttacks, 0, sizeof(PawnStepAttacks));
    std::memset(DistanceTable, 0, sizeof(DistanceTable));
    std::memset(ShelterRows, 0, sizeof(ShelterRows));
    std::memset(PawnPatternMasks, 0, sizeof(PawnPatternMasks));
    std::memset(DiagonalRearSpans, 0, sizeof(DiagonalRearSpans));
    std::memset(DiagonalFrontRays, 0, sizeof(DiagonalFrontRays));
    for (auto& slots : ShelterSquares) slots[0] = slots[1] = slots[2] = NO_SQUARE;

    const Board& b = *board;

    // Step 2. Distances and king zones.
    for (int s = 0; s < 64; ++s)
        for (int t = 0; t < 64; ++t) {
            int d = std::max(std::abs(FILE_OF[s] - FILE_OF[t]), std::abs(RANK_OF[s] - RANK_OF[t]));
            DistanceTable[s][t] = d;
            if (d <= 2) KingZone2[s] |= SQUARE_BB[t];
            if (d <= 3) KingZone3[s] |= SQUARE_BB[t];
        }

    // Step 3. File masks, pawn spans and pawn fronts.
    for (int s = 0; s < 64; ++s) {
        int f, r;
        squareToFileRank(s, f, r);
        FileMask[s] = FILE_BB[f];
        RankMask[s] = RANK_BB[r];
        LeftFileMask[s] = f > 1 ? FILE_BB[f - 1] : 0;
        RightFileMask[s] = f < 8 ? FILE_BB[f + 1] : 0;
        AdjacentFilesMask[s] = LeftFileMask[s] | RightFileMask[s];
        if (f >= 2 && f <= 4) EdgeSideFileMask[s] = LeftFileMask[s];
        if (f >= 5 && f <= 7) EdgeSideFileMask[s] = RightFileMask[s];

        u64 westNeighbour = f > 1 ? SQUARE_BB[s - 1] : 0;
        u64 eastNeighbour = f < 8 ? SQUARE_BB[s + 1] : 0;
        u64 neighbourNorth = 0, neighbourSouth = 0;
        if (westNeighbour) neighbourNorth |= b.rays[DIR_N][s - 1], neighbourSouth |= b.rays[DIR_S][s - 1];
        if (eastNeighbour) neighbourNorth |= b.rays[DIR_N][s + 1], neighbourSouth |= b.rays[DIR_S][s + 1];

        PassedPawnMask[WHITE][s] = b.rays[DIR_N][s] | neighbourNorth;
        PassedPawnMask[BLACK][s] = b.rays[DIR_S][s] | neighbourSouth;
        SupportMask[WHITE][s] = neighbourSouth | b.sideNeighbours[s];
        SupportMask[BLACK][s] = neighbourNorth | b.sideNeighbours[s];
        NeighbourFrontSpans[WHITE][s] = neighbourNorth;
        NeighbourFrontSpans[BLACK][s] = neighbourSouth;
        PawnStepAttacks[WHITE][s] = r < 8 ? b.pawnAttacks[WHITE][s + 8] : 0;
        PawnStepAttacks[BLACK][s] = r > 1 ? b.pawnAttacks[BLACK][s - 8] : 0;

        for (int c = WHITE; c <= BLACK; ++c) {
            int up = c == WHITE ? 1 : -1;
            u64* front = PawnFrontMasks[c][s];
            front[FRONT_TWO_AHEAD] = threeAround(f, r + 2 * up);
            front[FRONT_ONE_AHEAD] = threeAround(f, r + up);
            front[FRONT_BEHIND_AND_SIDE] = threeAround(f, r - up) | b.sideNeighbours[s];
            front[FRONT_ALL] = front[FRONT_TWO_AHEAD] | front[FRONT_ONE_AHEAD] | front[FRONT_BEHIND_AND_SIDE];
        }
    }

    // Step 4. Shelter rows: each corner's two rows in front of a castled
    // king, copied to the corner area's squares on its two home ranks.
    struct Corner {
        int square;
        u64 homeRanks;
        u64 row1;
        u64 row2;
    };
    const Corner corners[4] = {
        {A1, RANK_BB[1] | RANK_BB[2], SQUARE_BB[A2] | SQUARE_BB[B2] | SQUARE_BB[C2],
         SQUARE_BB[A3] | SQUARE_BB[B3] | SQUARE_BB[C3]},
        {H1, RANK_BB[1] | RANK_BB[2], SQUARE_BB[F2] | SQUARE_BB[G2] | SQUARE_BB[H2],
         SQUARE_BB[F3] | SQUARE_BB[G3] | SQUARE_BB[H3]},
        {A8, RANK_BB[7] | RANK_BB[8], SQUARE_BB[A7] | SQUARE_BB[B7] | SQUARE_BB[C7],
         SQUARE_BB[A6] | SQUARE_BB[B6] | SQUARE_BB[C6]},
        {H8, RANK_BB[7] | RANK_BB[8], SQUARE_BB[F7] | SQUARE_BB[G7] | SQUARE_BB[H7],
         SQUARE_BB[F6] | SQUARE_BB[G6] | SQUARE_BB[H6]},
    };
    for (const Corner& corner : corners) {
        u64 area = KingZone3[corner.square] & corner.homeRanks;
        while (area) {
            int s = popLsb(area);
            ShelterRows[0][s] = corner.row1;
            ShelterRows[1][s] = corner.row2;
        }
    }

    // Step 5. Shelter squares sorted into slots: edge file, long diagonal, inner file.
    for (int s = 0; s < 64; ++s) {
        u64 row = ShelterRows[0][s];
        while (row) {
            int q = popLsb(row);
            int f = FILE_OF[q], r = RANK_OF[q];
            int slot = 2;
            if (f == 1 || f == 8 || r == 1 || r == 8)
                slot = 0;
            else if (sameDiagonal(q, A1) || sameAntiDiagonal(q, H1))
                slot = 1;
            ShelterSquares[s][slot] = q;
        }
    }

    // Step 6. Pawn pattern masks, White first and Black as its mirror image.
    for (int s = 0; s < 64; ++s) {
        int f, r;
        squareToFileRank(s, f, r);
        u64 mask = 0;
        if (r >= 2 && r <= 7) {
            if (f == 1)
                mask = SQUARE_BB[B7] | SQUARE_BB[B8];
            else if (f == 8)
                mask = SQUARE_BB[G7] | SQUARE_BB[G8];
            else if (r <= 4)
                mask = threeAround(f, r + 2);
            else if (r <= 6)
                mask = threeAround(f, r + 1) | threeAround(f, r + 2);
            else
                mask = b.sideNeighbours[s] | threeAround(f, r + 1);
        }
        PawnPatternMasks[WHITE][s] = mask;
    }
    for (int s = 0; s < 64; ++s) PawnPatternMasks[BLACK][s] = flipRanks(PawnPatternMasks[WHITE][FLIP_SQUARE[s]]);

    // Step 7. Diagonal spans and rays of the bishop-against-pawns rules.
    for (int s = 0; s < 64; ++s) {
        u64 diagonal = b.rays[DIR_NE][s] | b.rays[DIR_SW][s] | SQUARE_BB[s];
        u64 antiDiagonal = b.rays[DIR_NW][s] | b.rays[DIR_SE][s] | SQUARE_BB[s];
        u64 fromRank4 = ~(RANK_BB[1] | RANK_BB[2] | RANK_BB[3]);
        u64 onDiagonal = diagonal & fromRank4;
        u64 onAntiDiagonal = antiDiagonal & fromRank4;
        while (onDiagonal) DiagonalRearSpans[0][s] |= b.rays[DIR_S][popLsb(onDiagonal)];
        while (onAntiDiagonal) DiagonalRearSpans[1][s] |= b.rays[DIR_S][popLsb(onAntiDiagonal)];

        int r = RANK_OF[s];
        if (r >= 5 && r <= 7) {
            for (int step = 1; step <= 3 && r + step <= 8; ++step) {
                int front = s + 8 * step;
                DiagonalFrontRays[0][s] |= SQUARE_BB[front] | b.rays[DIR_SW][front];
                DiagonalFrontRays[1][s] |= SQUARE_BB[front] | b.rays[DIR_SE][front];
            }
        }
    }
}

// Resets the work area for one evaluation. The pawn and king attack maps
// depend only on pawns and kings, so they are kept while the pawn key (which
// covers both) stays the same.
void Evaluator::prepare() {
    const Board& b = *board;

    // Step 1. Accumulators and the side-neutral key.
    mg[WHITE] = mg[BLACK] = eg[WHITE] = eg[BLACK] = 0;
    cacheKey = b.sideNeutralKey();

    // Step 2. Piece attack maps and pair maps.
    for (int c = WHITE; c <= BLACK; ++c)
        for (int kind = ATTACK_KNIGHT; kind <= ATTACK_QUEEN; ++kind) attacks[c][kind] = 0;
    std::memset(pairMaps, 0, sizeof(pairMaps));
    scale = 128;

    // Step 3. Pawn and king maps, unless the pawn structure is the previous one.
    if (!pawnEntryPtr || pawnEntryPtr->key != b.state().pawnKey) {
        pawnEntryPtr = nullptr;
        u64 whitePawns = b.pieceBB[W_PAWN];
        u64 blackPawns = b.pieceBB[B_PAWN];
        pawnCount[WHITE] = b.pieceCount[W_PAWN];
        pawnCount[BLACK] = b.pieceCount[B_PAWN];
        attacks[WHITE][ATTACK_PAWN] = ((whitePawns & NOT_FILE_H) << 9) | ((whitePawns & NOT_FILE_A) << 7);
        attacks[BLACK][ATTACK_PAWN] = ((blackPawns & NOT_FILE_A) >> 9) | ((blackPawns & NOT_FILE_H) >> 7);
        for (int c = WHITE; c <= BLACK; ++c)
            attacks[c][ATTACK_KING] = b.kingSquare[c] == NO_SQUARE ? 0 : b.kingAttacks[b.kingSquare[c]];
    }

    // Step 4. The piece terms add their maps later.
    allAttacks[WHITE] = attacks[WHITE][ATTACK_PAWN] | attacks[WHITE][ATTACK_KING];
    allAttacks[BLACK] = attacks[BLACK][ATTACK_PAWN] | attacks[BLACK][ATTACK_KING];
}

// The pawn entry of the current position, built on a miss (always replace).
PawnEntry* Evaluator::pawnEntry() {
    u64 pawnKey = board->state().pawnKey;
    PawnEntry* entry = pawnHash.probe(pawnKey);
    if (entry) return entry;
    entry = &pawnHash.table[pawnKey & pawnHash.mask];
    std::memset(static_cast<void*>(entry), 0, sizeof(PawnEntry));
    entry->key = pawnKey;
    evaluatePawnsWhite(entry);
    evaluatePawnsBlack(entry);
    return entry;
}
