// The evaluation object: the mask tables the evaluation terms and the
// endgame rules read, the work area one evaluation fills, and the three
// caches (pawn hash, material hash, evaluation cache).
#pragma once

#include "core/board.h"
#include "core/types.h"
#include "eval/weights.h"

class EndgameTables;

// Everything that depends only on the pawns and the two kings.
struct alignas(64) PawnEntry {
    u64 key;
    int mg[2];
    int eg[2];
    u64 passed;      // passed pawns of both colours
    u64 weak[2];     // holes on the colour's third and fourth ranks and its isolated pawns
    u64 candidates;  // candidate passed pawns of both colours
    int shelter[2];
};
static_assert(sizeof(PawnEntry) == 64);

// Piece values and imbalance of one material signature. The differences are
// Black minus White.
struct MaterialEntry {
    u64 key;
    int mgDifference;
    int egDifference;
    int material[2];
    int flag;
    int phase;
};
static_assert(sizeof(MaterialEntry) == 32);

// Material flags.
constexpr int MATERIAL_PLAIN = 0;
constexpr int MATERIAL_BISHOPS_ONLY = 1;    // each side has exactly one piece and it is a bishop
constexpr int MATERIAL_PAWNLESS_EVEN = 2;   // no pawns and material within 400

// The caches are direct-mapped and always replace. Each holds a table of
// 2^n entries addressed by key & mask; when the table cannot be allocated it
// falls back to one built-in entry (mask 0), which keeps every probe valid
// and only costs hits.
struct PawnHash {
    void* block = nullptr;
    PawnEntry* table = nullptr;
    u64 mask = 0;
    u64 probes = 0;
    u64 hits = 0;
    PawnEntry fallback{};

    PawnEntry* probe(u64 pawnKey) {
        ++probes;
        PawnEntry* entry = &table[pawnKey & mask];
        if (entry->key != pawnKey) return nullptr;
        ++hits;
        return entry;
    }
};

struct MaterialHash {
    void* block = nullptr;
    MaterialEntry* table = nullptr;
    u64 mask = 0;
    u64 probes = 0;
    u64 hits = 0;
    MaterialEntry fallback{};
};

// An entry holds the score plus 65,536 in bits 0-16 and bits 17-63 of the key.
struct EvalCache {
    void* block = nullptr;
    u64* table = nullptr;
    u64 mask = 0;
    u64 probes = 0;
    u64 hits = 0;
    u64 fallback = 0;
};

constexpr int PAWN_HASH_BITS = 17;
constexpr int MATERIAL_HASH_BITS = 9;
constexpr int EVAL_CACHE_BITS = 23;
constexpr u64 EVAL_CACHE_KEY_MASK = ~u64(0x1ffff);
constexpr int EVAL_CACHE_OFFSET = 65536;

// Kinds of the per-colour attack maps (piece type minus 1).
enum AttackKind : int { ATTACK_PAWN, ATTACK_KNIGHT, ATTACK_BISHOP, ATTACK_ROOK, ATTACK_QUEEN, ATTACK_KING };
// Kinds of the pair maps.
enum PairKind : int { PAIR_KNIGHT, PAIR_ROOK };
// Kinds of PawnFrontMasks.
enum FrontKind : int { FRONT_TWO_AHEAD, FRONT_ONE_AHEAD, FRONT_BEHIND_AND_SIDE, FRONT_ALL };

// The number of groups of adjacent files that hold one of the given pawns.
int countPawnIslands(u64 pawns);

class Evaluator {
public:
    Evaluator(Board* board, EndgameTables* tables, int (*history)[64]);
    ~Evaluator();
    Evaluator(const Evaluator&) = delete;
    Evaluator& operator=(const Evaluator&) = delete;

    // ---- mask tables (entry 64 of the square-indexed ones is empty) ----
    // By colour, square and FrontKind; "ahead" is toward the colour's last rank.
    u64 PawnFrontMasks[2][65][4];
    u64 KingZone2[65];
    u64 KingZone3[65];
    u64 FileMask[65];
    u64 RankMask[65];
    u64 AdjacentFilesMask[65];
    u64 LeftFileMask[65];
    u64 RightFileMask[65];
    u64 EdgeSideFileMask[65];
    u64 PassedPawnMask[2][65];
    u64 SupportMask[2][65];
    u64 NeighbourFrontSpans[2][65];
    u64 PawnStepAttacks[2][65];
    int DistanceTable[65][65];
    static constexpr u64 RANKS_3_4 = 0x00000000ffff0000ULL;
    static constexpr u64 RANKS_5_6 = 0x0000ffff00000000ULL;
    // By row (0: one rank, 1: two ranks in front of a castled king) and king square.
    u64 ShelterRows[2][65];
    // The row-1 squares by king square: edge file, long diagonal, inner file.
    int ShelterSquares[65][3];
    u64 PawnPatternMasks[2][65];
    // [0] along the a1-h8 diagonal, [1] along the h1-a8 diagonal.
    u64 DiagonalRearSpans[2][65];
    // [0] south-west, [1] south-east rays from the up to three squares in
    // front of a square on rank 5-7, those squares included.
    u64 DiagonalFrontRays[2][65];

    // ---- the objects this evaluator works for ----
    Board* const board;
    EndgameTables* const endgameTables;
    int (*const history)[64];

    // ---- work area of one evaluation ----
    u64 cacheKey;
    u64 attacks[2][6];
    u64 allAttacks[2];
    u64 pairMaps[2][2][2];
    int pawnCount[2];
    int material[2];
    int pieceMaterial[2];
    PawnEntry* pawnEntryPtr;
    MaterialEntry* materialEntryPtr;
    int materialFlag;
    int scale;
    int phase;
    int mg[2];
    int eg[2];

    // ---- caches ----
    PawnHash pawnHash;
    EvalCache evalCache;
    MaterialHash materialHash;

    void initMasks();
    void prepare();
    PawnEntry* pawnEntry();
    void clearCaches();

    // ---- evaluation driver ----
    int evaluate();
    int evaluateEndgame();

    // ---- material and imbalance ----
    void evaluateMaterial();
    void evaluateImbalanceWhite();
    void evaluateImbalanceBlack();

    // ---- pawn structure and king shelter ----
    void evaluatePawnsWhite(PawnEntry* entry);
    void evaluatePawnsBlack(PawnEntry* entry);

    // ---- piece terms; they build the piece attack maps ----
    void evaluatePiecesWhite();
    void evaluatePiecesBlack();

    // ---- weak squares and outposts, with the pawn entry's scores and the passers ----
    void evaluateOutpostsWhite();
    void evaluateOutpostsBlack();

    // ---- king safety: the value for the colour's own middlegame score ----
    int evaluateKingSafetyWhite();
    int evaluateKingSafetyBlack();
    // The danger of a king with the given attack units (units / 8, limited to 0..50).
    static int kingDangerFromUnits(int units);

    // ---- fixed patterns and the endgame scale ----
    void evaluatePatterns();

    // ---- passed pawns, unstoppable passers and pawn races ----
    void evaluatePassersWhite(u64 passers);
    void evaluatePassersBlack(u64 passers);
    int unstoppablePassers();
    int pawnRace(int minMoves[2]);

    // ---- the driver's own terms for one colour: threats with undefended
    // pieces, and the back rank; they read the finished attack maps ----
    template <int Us> void evaluateThreats();
    template <int Us> void evaluateBackRank();

private:
    template <int Us> void evaluateImbalance();
    template <int Us> void evaluatePawns(PawnEntry* entry);
    template <int Us> void evaluatePassers(u64 passers);
    template <int Us> void evaluatePieces();
    template <int Us> void evaluateOutposts();
    template <int Us> int evaluateKingSafety();
    template <int Us> void evaluateTrappedBishops();
    template <int Us> void evaluateCornerKnights();
    template <int Us> void evaluateShutInRooks();
    void applyMaterialScale();
    int phaseOfBoard() const;
    void allocateCaches();
};
