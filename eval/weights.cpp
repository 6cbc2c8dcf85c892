/*
 * Turns a flat vector of weights into the lookup tables and scalars that the evaluation reads. The
 * default weights are copied in first, then one pass multiplies them with constant shape arrays
 * and stores the results in globals. Because the derivation reads the vector only while it runs, a
 * later change to a weight has no effect until that pass is repeated. The small helpers at the top
 * fetch a weight pair, flip its sign or evaluate a curve, and one initialiser per evaluation topic
 * uses them. Penalties are mostly stored already negated.
 */
#include "eval/weights.h"

#include <cmath>
#include <cstring>

#include "core/tables.h"

#include "data/eval_weights.inc"

int EvalWeights[EVAL_WEIGHT_COUNT];

ScorePair PieceValues[12];
int SeePieceValue[13];
int FULL_PIECE_MATERIAL;
int KING_TABLE_MATERIAL;
ScorePair TEMPO;

ScorePair MobilityTable[5][MOBILITY_ENTRIES];

ScorePair DoubledPawnTable[18];
ScorePair IsolatedPawnTable[18];
ScorePair BackwardPawnTable[18];
ScorePair ConnectedPawnTable[9];
ScorePair BlockedHomePawnTable[9];
ScorePair PawnIslandTable[5];

ScorePair LEVER_BONUS;
ScorePair UNSUPPORTED_PAWN_PENALTY;
int CANDIDATE_EQUAL_BONUS;
int CANDIDATE_MORE_BONUS;
int SHELTER_PER_PAWN;
ScorePair NO_PAWN_NEAR_KING;

ScorePair PassedRankTable[8];
PassedPawnTables PassedTables;
int ROOK_BEHIND_PASSER_PENALTY;
int BLOCKADER_PENALTY;

int KnightOutpostTable[2][64];
int BishopOutpostTable[2][64];

int WEAK_SQUARE_KNIGHT_ATTACK;
int WEAK_SQUARE_BISHOP_COLOR;
int ROOK_OPEN_FILE;
int ROOK_HALF_OPEN_FILE;
ScorePair ROOK_ON_SEVENTH;
int QUEEN_ROOK_FILE;
int UNDEFENDED_PIECE;
ScorePair BACK_RANK_WEAKNESS;
ScorePair BISHOP_KING_AIM;

int KingDangerTable[KING_DANGER_ENTRIES];
ScorePair PawnAttackedPenalty[13];

int BISHOP_SHUT_IN;
int ROOK_SHUT_IN;
int TRAPPED_BISHOP;
int TRAPPED_BISHOP_A6;
ScorePair TRAPPED_KNIGHT;
int SAME_BISHOP_PAWN_BONUS;

ScorePair ThreatTable[13][13];
ScorePair PieceSquareTable[13][64];
int KingWingTable[2][2][64];

// Copies by the byte size of EvalWeights, so the default array must hold at least that many ints.
// The derived tables keep their old values until initEvalTables runs.
void loadDefaultEvalWeights() { std::memcpy(EvalWeights, DEFAULT_EVAL_WEIGHTS, sizeof(EvalWeights)); }

namespace {

ScorePair pairOf(int pair) { return {weightMg(pair), weightEg(pair)}; }
ScorePair negated(ScorePair p) { return {-p.mg, -p.eg}; }

// Weight pairs of the piece values and mobility kinds.
constexpr int PAIR_OF_PIECE_TYPE[7] = {-1, 0, 2, 3, 4, 5, 1};
constexpr int MOBILITY_PAIR[5] = {15, 16, 17, 18, 19};
// Highest move count worked out for each kind, inclusive, in MobilityKind order. Each must stay
// below MOBILITY_ENTRIES.
constexpr int MOBILITY_LAST[5] = {8, 8, 13, 14, 14};

// One file-shaped row: sign x trunc(shape x weight / 8), per half.
void fillFileRow(ScorePair* row, const int (&shape)[2][8], int pair) {
    row[0] = {0, 0};
    // Multiplying before dividing keeps small weights from vanishing: shape 3 with weight 5 gives
    // 15 / 8 = 1, stored as -1.
    for (int f = 1; f <= 8; ++f)
        row[f] = {-(shape[0][f - 1] * weightMg(pair) / 8), -(shape[1][f - 1] * weightEg(pair) / 8)};
}

// The mobility curve: W x (ln(c + 1) - k), truncated. The expression is kept
// exactly in this form (and the build does not contract it into fused
// operations) so that the table comes out the same on every machine.
int mobilityValue(int weight, int count, double k) {
    // The + 1 keeps the logarithm defined for zero moves. With weight 10 and k = 1.5, no moves
    // give -15, three give -1 and four give 1.
    double value = double(weight) * (std::log(double(count + 1)) - k);
    return int(value);
}

// The king-danger polynomial, evaluated left to right in double precision.
int kingDangerValue(int i) {
    double x = double(i);
    double value = ((0.0184 * x) * x) * x - (0.1615 * x) * x + 3.5664 * x - 37.096;
    // The cast binds first, so the polynomial is truncated before it is scaled. With a weight of
    // 32, entry 0 is -37, entry 10 is 0 and entry 50 is 2037.
    return int(value) * weightMg(51) / 32;
}

void initMaterialValues() {
    for (int type = PAWN; type <= KING; ++type) {
        ScorePair value = pairOf(PAIR_OF_PIECE_TYPE[type]);
        PieceValues[type - 1] = value;
        PieceValues[type + 5] = value;
    }
    SeePieceValue[EMPTY] = 0;
    for (int type = PAWN; type <= KING; ++type) {
        // Giving both minor pieces one value makes a bishop-for-knight trade come out even in
        // exchanges, while PieceValues keeps the bishop's own weight.
        int pair = type == BISHOP ? PAIR_OF_PIECE_TYPE[KNIGHT] : PAIR_OF_PIECE_TYPE[type];
        SeePieceValue[type] = SeePieceValue[type + 6] = weightMg(pair);
    }
    // The pair numbers are written out here and must agree with PAIR_OF_PIECE_TYPE: 5 queen, 4
    // rook, 3 bishop, 2 knight.
    FULL_PIECE_MATERIAL = weightMg(5) + 2 * weightMg(4) + 2 * weightMg(3) + 2 * weightMg(2);
    // The + 1 lets exactly two rooks and a bishop still count as below the limit.
    KING_TABLE_MATERIAL = 2 * weightMg(4) + weightMg(3) + 1;
    TEMPO = pairOf(14);
}

void initMobility() {
    std::memset(MobilityTable, 0, sizeof(MobilityTable));
    for (int kind = MOBILITY_PAWN_PUSH; kind <= MOBILITY_QUEEN; ++kind) {
        int pair = MOBILITY_PAIR[kind];
        // The larger k moves the bishop's break-even point up: its curve turns positive from five
        // moves, the others' from four.
        double k = kind == MOBILITY_BISHOP ? 1.7 : 1.5;
        for (int c = 0; c <= MOBILITY_LAST[kind]; ++c)
            MobilityTable[kind][c] = {mobilityValue(weightMg(pair), c, k), mobilityValue(weightEg(pair), c, k)};
    }
    // A queen with more than 14 moves scores as one with 14.
    for (int c = 15; c < MOBILITY_ENTRIES; ++c) MobilityTable[MOBILITY_QUEEN][c] = MobilityTable[MOBILITY_QUEEN][14];
}

void initPawnStructure() {
    fillFileRow(DoubledPawnTable, SHAPE_DOUBLED, 21);
    // Adding 9 starts the second row, so file 3 of it is entry 12. In all three two-row tables the
    // first row uses the higher pair number and the second the lower.
    fillFileRow(DoubledPawnTable + 9, SHAPE_DOUBLED_ISOLATED, 20);
    fillFileRow(IsolatedPawnTable, SHAPE_ISOLATED_UNOPPOSED, 23);
    fillFileRow(IsolatedPawnTable + 9, SHAPE_ISOLATED_OPPOSED, 22);
    fillFileRow(BackwardPawnTable, SHAPE_BACKWARD_UNOPPOSED, 25);
    fillFileRow(BackwardPawnTable + 9, SHAPE_BACKWARD_OPPOSED, 24);
    ConnectedPawnTable[0] = BlockedHomePawnTable[0] = {0, 0};
    for (int f = 1; f <= 8; ++f) {
        // Scaled by eighths like fillFileRow but without its negation, so this row is filled by
        // hand. The blocked-home row below is negated but not divided by 8.
        ConnectedPawnTable[f] = {SHAPE_CONNECTED[0][f - 1] * weightMg(28) / 8,
                                 SHAPE_CONNECTED[1][f - 1] * weightEg(28) / 8};
        BlockedHomePawnTable[f] = {-(SHAPE_BLOCKED_HOME[0][f - 1] * weightMg(34)),
                                   -(SHAPE_BLOCKED_HOME[1][f - 1] * weightEg(34))};
    }
    for (int n = 0; n < 5; ++n)
        PawnIslandTable[n] = {SHAPE_ISLANDS[0][n] * weightMg(33), SHAPE_ISLANDS[1][n] * weightEg(33)};

    LEVER_BONUS = pairOf(26);
    UNSUPPORTED_PAWN_PENALTY = negated(pairOf(27));
    CANDIDATE_EQUAL_BONUS = weightEg(31);
    CANDIDATE_MORE_BONUS = weightEg(32);
    SHELTER_PER_PAWN = weightMg(50);
    NO_PAWN_NEAR_KING = negated(pairOf(54));
}

void initPassedPawns() {
    for (int r = 0; r < 8; ++r) {
        PassedRankTable[r] = {SHAPE_PASSED_RANK_MG[r] * weightMg(39), SHAPE_PASSED_RANK_EG[r] * weightEg(39)};
        PassedTables.enemyKing[r] = SHAPE_PASSED_ENEMY_KING[r] * weightEg(40);
        // Negated, unlike enemyKing: the factor is multiplied by a distance, so with positive
        // shapes and weights a far own king costs points while a far enemy king earns them.
        PassedTables.ownKing[r] = -(SHAPE_PASSED_OWN_KING[r] * weightEg(41));
        PassedTables.freeDefended[r] = SHAPE_PASSED_FREE_DEFENDED[r] * weightEg(42);
        PassedTables.free[r] = SHAPE_PASSED_FREE[r] * weightEg(43);
        PassedTables.contested[r] = SHAPE_PASSED_CONTESTED[r] * weightEg(44);
        PassedTables.covered[r] = SHAPE_PASSED_COVERED[r] * weightEg(45);
        PassedTables.sideBySide[r] = SHAPE_PASSED_SIDE[r] * weightEg(48);
        PassedTables.defended[r] = SHAPE_PASSED_DEFENDED[r] * weightEg(49);
    }
    ROOK_BEHIND_PASSER_PENALTY = -weightEg(46);
    BLOCKADER_PENALTY = -weightEg(47);
}

void initOutposts() {
    for (int s = 0; s < 64; ++s) {
        int rank = RANK_OF[s] - 1;
        int file = FILE_OF[s] - 1;
        // Halving here and dividing by 16 below truncates twice, which is not the same as one
        // division by 32: shapes 1 and 3 with weight 12 give 0, not 1.
        int knight = SHAPE_KNIGHT_OUTPOST_RANK[rank] * SHAPE_KNIGHT_OUTPOST_FILE[file] / 2;
        int bishop = SHAPE_BISHOP_OUTPOST_RANK[rank] * SHAPE_BISHOP_OUTPOST_FILE[file] / 2;
        KnightOutpostTable[WHITE][s] = -(knight * weightMg(35)) / 16;
        BishopOutpostTable[WHITE][s] = -(bishop * weightMg(36)) / 16;
    }
    // Black's entries need their own loop, since they read White's table at the flipped square,
    // which the first loop may not yet have reached.
    for (int s = 0; s < 64; ++s) {
        KnightOutpostTable[BLACK][s] = KnightOutpostTable[WHITE][FLIP_SQUARE[s]];
        BishopOutpostTable[BLACK][s] = BishopOutpostTable[WHITE][FLIP_SQUARE[s]];
    }
}

void initPieceScalars() {
    WEAK_SQUARE_KNIGHT_ATTACK = -weightMg(29);
    WEAK_SQUARE_BISHOP_COLOR = -weightMg(30);
    ROOK_OPEN_FILE = weightMg(37);
    ROOK_HALF_OPEN_FILE = weightMg(38);
    ROOK_ON_SEVENTH = pairOf(53);
    QUEEN_ROOK_FILE = -weightMg(59);
    UNDEFENDED_PIECE = -weightMg(60);
    BACK_RANK_WEAKNESS = negated(pairOf(62));
    BISHOP_KING_AIM = pairOf(63);

    for (int i = 0; i < KING_DANGER_ENTRIES; ++i) KingDangerTable[i] = kingDangerValue(i);

    ScorePair pawnAttack = pairOf(58);
    for (int color = WHITE; color <= BLACK; ++color) {
        // Scales the one weight pair by piece type: a middlegame weight of 3 gives -15 for a
        // knight and -24 for a queen. Pawn and king entries are not set and keep the zero from
        // initEvalTables.
        auto set = [&](int type, int factor) {
            PawnAttackedPenalty[makePiece(color, type)] = {-factor * pawnAttack.mg, -factor * pawnAttack.eg};
        };
        set(KNIGHT, 5);
        set(BISHOP, 5);
        set(ROOK, 7);
        set(QUEEN, 8);
    }

    BISHOP_SHUT_IN = -weightMg(52);
    ROOK_SHUT_IN = weightMg(55) * -10;
    TRAPPED_BISHOP = weightMg(56) * -10;
    TRAPPED_BISHOP_A6 = weightMg(56) * -7;
    TRAPPED_KNIGHT = {weightMg(57) * -5, weightEg(57) * -5};
    SAME_BISHOP_PAWN_BONUS = weightEg(13);
}

void initThreats() {
    // Only knight to queen take part on either side, so entries with a pawn, a king or two pieces
    // of one colour stay zero.
    for (int a = KNIGHT; a <= QUEEN; ++a)
        for (int v = KNIGHT; v <= QUEEN; ++v) {
            int shape = SHAPE_THREAT[a - KNIGHT][v - KNIGHT];
            ScorePair value = {shape * weightMg(61), shape * weightEg(61)};
            ThreatTable[makePiece(WHITE, a)][makePiece(BLACK, v)] = value;
            ThreatTable[makePiece(BLACK, a)][makePiece(WHITE, v)] = value;
        }
}

void initPieceSquares() {
    for (int type = PAWN; type <= KING; ++type)
        for (int s = 0; s < 64; ++s) {
            // These values come straight from constant grids, as do the king wing tables below, so
            // changing EvalWeights does not alter them.
            ScorePair value = {PIECE_SQUARE_GRIDS[type - 1][0][s], PIECE_SQUARE_GRIDS[type - 1][1][s]};
            PieceSquareTable[makePiece(WHITE, type)][s] = value;
            PieceSquareTable[makePiece(BLACK, type)][FLIP_SQUARE[s]] = value;
        }
    for (int s = 0; s < 64; ++s) {
        // Flipping the low three bits reverses the place within a row of eight: 0 becomes 7 and 10
        // becomes 13.
        int mirrored = s ^ 7;
        KingWingTable[WHITE][WING_KINGSIDE][s] = KING_WING_GRID[s];
        KingWingTable[WHITE][WING_QUEENSIDE][s] = KING_WING_GRID[mirrored];
    }
    for (int s = 0; s < 64; ++s)
        for (int wing = WING_KINGSIDE; wing <= WING_QUEENSIDE; ++wing)
            KingWingTable[BLACK][wing][s] = KingWingTable[WHITE][wing][FLIP_SQUARE[s]];
}

}  // namespace

// Derives every evaluation table from the current weights. The tables that
// are filled only in part are zeroed first, so that a second call with other
// weights leaves nothing of the first behind.
void initEvalTables() {
    std::memset(PawnAttackedPenalty, 0, sizeof(PawnAttackedPenalty));
    std::memset(ThreatTable, 0, sizeof(ThreatTable));
    std::memset(PieceSquareTable, 0, sizeof(PieceSquareTable));

    // None of these steps reads a table another one fills, so their order is free, but the weights
    // must be loaded before the first.
    initMaterialValues();
    initMobility();
    initPawnStructure();
    initPassedPawns();
    initOutposts();
    initPieceScalars();
    initThreats();
    initPieceSquares();
}
