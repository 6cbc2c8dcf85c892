// The evaluation weights, the tables derived from them and the evaluator's
// mask tables, checked against the values they are defined to have.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/evaluator_fixture.h"
#include "core/bitboard.h"
#include "core/board.h"
#include "eval/evaluator.h"
#include "eval/weights.h"

namespace {

// Pins the evaluation's numbers and bitboards to expected values, so that a change in a weight, a
// rounding step or a table layout shows up as a failed check. One group of tests reads global
// tables derived from the weights, and its setup reloads the defaults and derives the tables again
// before each test. The other group reads mask tables held by an evaluator that its base fixture
// provides. Many checks also compare White's tables with Black's through a rank flip.
class EvalTables : public ::testing::Test {
protected:
    void SetUp() override {
        // The weights come first because initEvalTables() computes from them. Running both for
        // every test also undoes changes an earlier test made to the weights.
        loadDefaultEvalWeights();
        initEvalTables();
    }
};

// Builds the expected bitboard from named squares. The order and repeats do not matter, and an
// empty list gives 0.
u64 squares(std::initializer_list<int> list) {
    u64 b = 0;
    for (int s : list) b |= SQUARE_BB[s];
    return b;
}

TEST_F(EvalTables, PieceValuesAndMaterialConstants) {
    // PieceValues has no row for EMPTY, so a piece code is lowered by one here, while
    // SeePieceValue is indexed by the code itself.
    EXPECT_EQ(PieceValues[W_PAWN - 1].mg, 101);
    EXPECT_EQ(PieceValues[B_PAWN - 1].eg, 113);
    EXPECT_EQ(PieceValues[W_BISHOP - 1].eg, 432);
    EXPECT_EQ(PieceValues[B_QUEEN - 1].mg, 1309);
    EXPECT_EQ(PieceValues[W_KING - 1].mg, 32000);
    EXPECT_EQ(SeePieceValue[EMPTY], 0);
    EXPECT_EQ(SeePieceValue[W_BISHOP], 407);  // the knight's value, not the bishop's
    EXPECT_EQ(SeePieceValue[B_BISHOP], 407);
    EXPECT_EQ(SeePieceValue[B_ROOK], 547);
    EXPECT_EQ(SeePieceValue[W_KING], 32000);
    EXPECT_EQ(FULL_PIECE_MATERIAL, 4031);
    EXPECT_EQ(KING_TABLE_MATERIAL, 1502);
    EXPECT_EQ(TEMPO.mg, 31);
    EXPECT_EQ(TEMPO.eg, 31);
}

TEST_F(EvalTables, Mobility) {
    // A knight reaches at most eight squares, so the counts 0 to 8 need nine rows of middlegame
    // and endgame values.
    const int knight[9][2] = {{-72, -124}, {-38, -66}, {-19, -33}, {-5, -9}, {5, 9},
                              {14, 24},    {21, 37},   {27, 48},   {33, 57}};
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(MobilityTable[MOBILITY_KNIGHT][c].mg, knight[c][0]) << c;
        EXPECT_EQ(MobilityTable[MOBILITY_KNIGHT][c].eg, knight[c][1]) << c;
    }
    EXPECT_EQ(MobilityTable[MOBILITY_BISHOP][0].eg, -136);
    EXPECT_EQ(MobilityTable[MOBILITY_QUEEN][14].mg, 51);
    EXPECT_EQ(MobilityTable[MOBILITY_QUEEN][14].eg, 147);
    // A queen can reach up to 27 squares; the values stop growing at 14, but the entries beyond
    // must still be filled for the lookup to be valid.
    for (int c = 15; c <= 27; ++c) {
        EXPECT_EQ(MobilityTable[MOBILITY_QUEEN][c].mg, 51) << c;
        EXPECT_EQ(MobilityTable[MOBILITY_QUEEN][c].eg, 147) << c;
    }
}

TEST_F(EvalTables, KingDanger) {
    // The entries are negative up to index 9, exactly 0 at index 10 and positive from there.
    const std::vector<int> start = {-40, -36, -32, -29, -26, -22, -18, -14, -9, -4, 0, 7, 15};
    for (size_t i = 0; i < start.size(); ++i) EXPECT_EQ(KingDangerTable[i], start[i]) << i;
    EXPECT_EQ(KingDangerTable[23], 200);
    EXPECT_EQ(KingDangerTable[50], 2227);
    // The table must rise strictly: two equal neighbours, for instance after a clamp, would fail
    // here.
    for (int i = 1; i < KING_DANGER_ENTRIES; ++i) EXPECT_GT(KingDangerTable[i], KingDangerTable[i - 1]) << i;
}

TEST_F(EvalTables, PawnStructureTables) {
    // Doubled and isolated on file a: (-trunc(9 x 8 / 8), -trunc(19 x 37 / 8)).
    EXPECT_EQ(DoubledPawnTable[9 + 1].mg, -9);
    // 19 x 37 is 703, and 703 / 8 is 87.875. Cutting toward zero gives -87, where rounding down
    // the negative number would give -88.
    EXPECT_EQ(DoubledPawnTable[9 + 1].eg, -87);
    // Doubled on file a: -trunc(42 x 24 / 8), -trunc(31 x 18 / 8).
    EXPECT_EQ(DoubledPawnTable[1].mg, -126);
    EXPECT_EQ(DoubledPawnTable[1].eg, -69);
    // These three tables share one layout: two rows of nine entries, the second starting at index
    // 9.
    for (const ScorePair* table : {DoubledPawnTable, IsolatedPawnTable, BackwardPawnTable}) {
        // Files count from 1, so entry 0 of each row belongs to no file and stays zero.
        EXPECT_EQ(table[0].mg, 0);
        EXPECT_EQ(table[9].eg, 0);
        // File f pairs with 9 - f in the first row, so 1 goes with 8. In the second row 9 + f
        // pairs with 18 - f, so 10 goes with 17.
        for (int f = 1; f <= 8; ++f) {
            // Every row is symmetric between the wings.
            EXPECT_EQ(table[f].mg, table[9 - f].mg);
            EXPECT_EQ(table[9 + f].eg, table[18 - f].eg);
        }
    }
    EXPECT_EQ(IsolatedPawnTable[9 + 1].eg, -11);   // opposed, file a: -trunc(3 x 30 / 8)
    EXPECT_EQ(ConnectedPawnTable[4].mg, 4);        // trunc(11 x 3 / 8)
    // 52 / 8 is 6.5, and the fraction is dropped.
    EXPECT_EQ(ConnectedPawnTable[1].eg, 6);        // trunc(26 x 2 / 8)
    EXPECT_EQ(BlockedHomePawnTable[1].mg, -21);    // -(3 x 7)
    EXPECT_EQ(BlockedHomePawnTable[1].eg, -72);    // -(8 x 9)
    // From index 2 on the middlegame penalty grows by 16 a step, while the endgame penalty shrinks
    // from index 1 on.
    const int islandsMg[5] = {0, 0, -24, -40, -56};
    const int islandsEg[5] = {0, -42, -30, -24, -18};
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(PawnIslandTable[n].mg, islandsMg[n]);
        EXPECT_EQ(PawnIslandTable[n].eg, islandsEg[n]);
    }
    EXPECT_EQ(LEVER_BONUS.mg, 7);
    EXPECT_EQ(UNSUPPORTED_PAWN_PENALTY.eg, -10);
    EXPECT_EQ(CANDIDATE_EQUAL_BONUS, 9);
    EXPECT_EQ(CANDIDATE_MORE_BONUS, 12);
    EXPECT_EQ(SHELTER_PER_PAWN, 26);
    EXPECT_EQ(NO_PAWN_NEAR_KING.mg, -35);
    EXPECT_EQ(NO_PAWN_NEAR_KING.eg, -21);
}

TEST_F(EvalTables, PassedPawnTables) {
    // A passer on its seventh rank reads entry 7.
    EXPECT_EQ(PassedRankTable[7].mg, 18 * 11);
    EXPECT_EQ(PassedRankTable[7].eg, 24 * 10);
    EXPECT_EQ(PassedRankTable[2].eg, 3 * 10);
    // The two king tables carry opposite signs: 30 for the enemy king and -16 for the own king at
    // the same rank.
    EXPECT_EQ(PassedTables.enemyKing[5], 5 * 6);
    EXPECT_EQ(PassedTables.ownKing[5], -(4 * 4));
    EXPECT_EQ(PassedTables.freeDefended[7], 27 * 13);
    EXPECT_EQ(PassedTables.free[6], 10 * 8);
    EXPECT_EQ(PassedTables.contested[7], 5 * 3);
    EXPECT_EQ(PassedTables.covered[4], 1 * 11);
    EXPECT_EQ(PassedTables.sideBySide[7], 10 * 4);
    EXPECT_EQ(PassedTables.defended[6], 10 * 9);
    // Ranks below 4 must give nothing here, so a passer that is not far advanced gets no bonus
    // from this table.
    for (int r = 0; r < 4; ++r) EXPECT_EQ(PassedTables.free[r], 0);
    EXPECT_EQ(ROOK_BEHIND_PASSER_PENALTY, -55);
    EXPECT_EQ(BLOCKADER_PENALTY, -29);
}

TEST_F(EvalTables, Outposts) {
    // Rows are ranks 3 to 6 and columns are files a to h, seen from White's side of the table.
    const int knight[4][8] = {{0, 0, -3, -9, -9, -3, 0, 0},
                              {0, -3, -12, -27, -27, -12, -3, 0},
                              {0, -6, -18, -36, -36, -18, -6, 0},
                              {0, -3, -9, -18, -18, -9, -3, 0}};
    for (int s = 0; s < 64; ++s) {
        int rank = RANK_OF[s];
        // Ranks and files count from 1. For d4 this reads row 1, column 3, which is -27; squares
        // outside ranks 3 to 6 must be 0.
        int expected = rank >= 3 && rank <= 6 ? knight[rank - 3][FILE_OF[s] - 1] : 0;
        EXPECT_EQ(KnightOutpostTable[WHITE][s], expected) << s;
        EXPECT_EQ(KnightOutpostTable[BLACK][s], KnightOutpostTable[WHITE][s ^ 56]) << s;
        // Only the rank flip is checked for bishops, because their values need not match between
        // the wings.
        EXPECT_EQ(BishopOutpostTable[BLACK][s], BishopOutpostTable[WHITE][s ^ 56]) << s;
    }
    // d5 with its rank flipped is d4, so both lines must find the same value.
    EXPECT_EQ(KnightOutpostTable[BLACK][D5], -27);
    EXPECT_EQ(KnightOutpostTable[WHITE][D4], -27);
    // Bishop d4: -(trunc(2 x 5 / 2) x 64) / 16.
    EXPECT_EQ(BishopOutpostTable[WHITE][D4], -20);
}

TEST_F(EvalTables, PieceScalarsAndPatterns) {
    EXPECT_EQ(PawnAttackedPenalty[W_KNIGHT].mg, -95);
    EXPECT_EQ(PawnAttackedPenalty[B_KNIGHT].eg, -155);
    EXPECT_EQ(PawnAttackedPenalty[W_ROOK].mg, -7 * 19);
    EXPECT_EQ(PawnAttackedPenalty[B_QUEEN].eg, -8 * 31);
    // The table is indexed by the attacked piece, and these codes must add nothing, so a caller
    // can look them up without a special case.
    for (int p : {EMPTY, W_PAWN, W_KING, B_PAWN, B_KING}) {
        EXPECT_EQ(PawnAttackedPenalty[p].mg, 0);
        EXPECT_EQ(PawnAttackedPenalty[p].eg, 0);
    }
    EXPECT_EQ(WEAK_SQUARE_KNIGHT_ATTACK, -13);
    EXPECT_EQ(WEAK_SQUARE_BISHOP_COLOR, -3);
    EXPECT_EQ(ROOK_OPEN_FILE, 39);
    EXPECT_EQ(ROOK_HALF_OPEN_FILE, 22);
    EXPECT_EQ(ROOK_ON_SEVENTH.eg, 13);
    EXPECT_EQ(QUEEN_ROOK_FILE, -5);
    EXPECT_EQ(UNDEFENDED_PIECE, -25);
    EXPECT_EQ(BACK_RANK_WEAKNESS.eg, -18);
    EXPECT_EQ(BISHOP_KING_AIM.mg, 10);
    EXPECT_EQ(BISHOP_KING_AIM.eg, 43);
    EXPECT_EQ(BISHOP_SHUT_IN, -47);
    EXPECT_EQ(ROOK_SHUT_IN, -100);
    EXPECT_EQ(TRAPPED_BISHOP, -130);
    EXPECT_EQ(TRAPPED_BISHOP_A6, -91);
    EXPECT_EQ(TRAPPED_KNIGHT.mg, -50);
    EXPECT_EQ(TRAPPED_KNIGHT.eg, -80);
    EXPECT_EQ(SAME_BISHOP_PAWN_BONUS, 55);
}

TEST_F(EvalTables, Threats) {
    // Knight on rook: shape 5 x (5, 26); rook on knight: 2 x (5, 26).
    EXPECT_EQ(ThreatTable[W_KNIGHT][B_ROOK].mg, 25);
    // The attacker is the first index and the victim the second: 5 x 26 is 130 for knight on rook,
    // against 2 x 26 = 52 the other way round.
    EXPECT_EQ(ThreatTable[B_KNIGHT][W_ROOK].eg, 130);
    EXPECT_EQ(ThreatTable[W_ROOK][B_KNIGHT].eg, 52);
    EXPECT_EQ(ThreatTable[W_QUEEN][B_QUEEN].mg, 0);
    EXPECT_EQ(ThreatTable[W_KNIGHT][W_ROOK].mg, 0);   // own pieces are no victims
    EXPECT_EQ(ThreatTable[W_PAWN][B_ROOK].mg, 0);
    EXPECT_EQ(ThreatTable[W_ROOK][B_KING].mg, 0);
}

TEST_F(EvalTables, PieceSquareTables) {
    EXPECT_EQ(PieceSquareTable[W_PAWN][B7].mg, -76);
    EXPECT_EQ(PieceSquareTable[W_PAWN][G7].mg, -76);   // files mirror
    EXPECT_EQ(PieceSquareTable[W_KNIGHT][A8].mg, -127);
    EXPECT_EQ(PieceSquareTable[W_KNIGHT][A8].eg, -57);
    EXPECT_EQ(PieceSquareTable[W_ROOK][A1].mg, -83);
    EXPECT_EQ(PieceSquareTable[W_QUEEN][D6].eg, 80);
    EXPECT_EQ(PieceSquareTable[W_KING][A8].eg, -64);
    EXPECT_EQ(PieceSquareTable[W_KING][D1].eg, -37);
    for (int s = 0; s < 64; ++s) {
        EXPECT_EQ(PieceSquareTable[EMPTY][s].mg, 0);
        // The king's middlegame entry must stay zero on every square; KingWingTable, which also
        // depends on a wing, is checked separately below.
        EXPECT_EQ(PieceSquareTable[W_KING][s].mg, 0);
        for (int p = W_PAWN; p <= W_KING; ++p) {
            // Adding 6 turns a white piece code into the black one, and XOR with 56 flips the
            // rank, so a black piece on e7 reads the same value as a white one on e2.
            EXPECT_EQ(PieceSquareTable[p + 6][s].mg, PieceSquareTable[p][s ^ 56].mg);
            EXPECT_EQ(PieceSquareTable[p + 6][s].eg, PieceSquareTable[p][s ^ 56].eg);
            // XOR with 7 mirrors the files, so a1 pairs with h1.
            EXPECT_EQ(PieceSquareTable[p][s].eg, PieceSquareTable[p][s ^ 7].eg);
        }
    }
    EXPECT_EQ(KingWingTable[WHITE][WING_KINGSIDE][H8], -96);
    EXPECT_EQ(KingWingTable[WHITE][WING_KINGSIDE][G1], 49);
    EXPECT_EQ(KingWingTable[WHITE][WING_QUEENSIDE][B1], 49);
    EXPECT_EQ(KingWingTable[BLACK][WING_KINGSIDE][G8], 49);
    // This is White's kingside h8 turned over twice: the other wing makes it a8, the other colour
    // a1.
    EXPECT_EQ(KingWingTable[BLACK][WING_QUEENSIDE][A1], -96);
}

TEST_F(EvalTables, DerivationIsRepeatable) {
    const int before = KingDangerTable[30];
    // Changes one raw weight; the derived table can only reflect it once initEvalTables() has run
    // again.
    EvalWeights[2 * 51] = 70;
    initEvalTables();
    EXPECT_NE(KingDangerTable[30], before);
    // Deriving from the defaults again must give the old value back, which shows that nothing from
    // the changed run is carried over.
    loadDefaultEvalWeights();
    initEvalTables();
    EXPECT_EQ(KingDangerTable[30], before);
}

// Takes the evaluator from EvaluatorSuite; the tests below only read its tables.
class EvalMasks : public EvaluatorSuite {
protected:
};


TEST_F(EvalMasks, DistanceAndZones) {
    const Evaluator& e = *evaluator;
    // Distance is counted in king moves, the larger of the file and rank differences: b1 to c3 is
    // max(1, 2) = 2.
    EXPECT_EQ(e.DistanceTable[A1][H8], 7);
    EXPECT_EQ(e.DistanceTable[E4][E4], 0);
    EXPECT_EQ(e.DistanceTable[B1][C3], 2);
    // The zone reaches two squares each way and is cut off at the board's edge, leaving 3 x 3
    // squares in the corner, the king's own included.
    EXPECT_EQ(e.KingZone2[A1], squares({A1, B1, C1, A2, B2, C2, A3, B3, C3}));
    // Three squares each way from d4 all fit on the board, so the full 7 x 7 block is present.
    EXPECT_EQ(popCount(e.KingZone3[D4]), 49);
    EXPECT_EQ(e.KingZone3[D4], 0x007f7f7f7f7f7f7fULL);  // a1-g7
    // NO_SQUARE is a valid index with an empty mask, so the table needs a row beyond the 64
    // squares.
    EXPECT_EQ(e.KingZone3[NO_SQUARE], 0u);
}

TEST_F(EvalMasks, FilesAndPawnSpans) {
    const Evaluator& e = *evaluator;
    // FILE_BB counts files from 1, so entry 2 is the b-file, the only neighbour of the a-file.
    EXPECT_EQ(e.AdjacentFilesMask[A4], FILE_BB[2]);
    EXPECT_EQ(e.AdjacentFilesMask[E4], FILE_BB[4] | FILE_BB[6]);
    EXPECT_EQ(e.LeftFileMask[A4], 0u);
    EXPECT_EQ(e.RightFileMask[H4], 0u);
    // This picks the neighbouring file nearer the edge: b for a pawn on c, g for one on f, and
    // nothing on the h-file.
    EXPECT_EQ(e.EdgeSideFileMask[C5], FILE_BB[2]);
    EXPECT_EQ(e.EdgeSideFileMask[F5], FILE_BB[7]);
    EXPECT_EQ(e.EdgeSideFileMask[H5], 0u);
    EXPECT_EQ(e.PassedPawnMask[WHITE][E6], squares({D7, E7, F7, D8, E8, F8}));
    EXPECT_EQ(e.PassedPawnMask[BLACK][A3], squares({A2, B2, A1, B1}));
    // The pawn's own rank belongs to the support mask, so neighbours standing beside it count
    // along with those behind.
    EXPECT_EQ(e.SupportMask[WHITE][E3], squares({D3, F3, D2, F2, D1, F1}));
    EXPECT_EQ(e.NeighbourFrontSpans[WHITE][E6], squares({D7, F7, D8, F8}));
    // These are the squares attacked after a single step: a white pawn on e4 moves to e5 and then
    // attacks d6 and f6.
    EXPECT_EQ(e.PawnStepAttacks[WHITE][E4], squares({D6, F6}));
    EXPECT_EQ(e.PawnStepAttacks[BLACK][E4], squares({D2, F2}));
    EXPECT_EQ(e.PawnFrontMasks[WHITE][E4][FRONT_TWO_AHEAD], squares({D6, E6, F6}));
    EXPECT_EQ(e.PawnFrontMasks[WHITE][A4][FRONT_ONE_AHEAD], squares({A5, B5}));
    // Behind means toward the pawn's own side, so for Black it is the higher rank, here rank 5.
    EXPECT_EQ(e.PawnFrontMasks[BLACK][E4][FRONT_BEHIND_AND_SIDE], squares({D5, E5, F5, D4, F4}));
    // The row behind g1 falls off the board and the square itself is left out, so eight squares
    // remain.
    EXPECT_EQ(e.PawnFrontMasks[WHITE][G1][FRONT_ALL], squares({F3, G3, H3, F2, G2, H2, F1, H1}));
    // Both colours' tables are mirror images of each other.
    for (int s = 0; s < 64; ++s) {
        // Each byte of a bitboard is one rank, so swapping the bytes turns the board over, just as
        // XOR with 56 does for the index.
        EXPECT_EQ(__builtin_bswap64(e.PassedPawnMask[WHITE][s]), e.PassedPawnMask[BLACK][s ^ 56]);
        EXPECT_EQ(__builtin_bswap64(e.SupportMask[WHITE][s]), e.SupportMask[BLACK][s ^ 56]);
        EXPECT_EQ(__builtin_bswap64(e.NeighbourFrontSpans[WHITE][s]), e.NeighbourFrontSpans[BLACK][s ^ 56]);
        EXPECT_EQ(__builtin_bswap64(e.PawnStepAttacks[WHITE][s]), e.PawnStepAttacks[BLACK][s ^ 56]);
        EXPECT_EQ(__builtin_bswap64(e.PawnPatternMasks[WHITE][s]), e.PawnPatternMasks[BLACK][s ^ 56]);
        for (int kind = 0; kind < 4; ++kind)
            EXPECT_EQ(__builtin_bswap64(e.PawnFrontMasks[WHITE][s][kind]), e.PawnFrontMasks[BLACK][s ^ 56][kind]);
    }
}

TEST_F(EvalMasks, Shelter) {
    const Evaluator& e = *evaluator;
    // The slots run from the edge toward the centre: h, g, f on the kingside and a, b, c on the
    // queenside.
    EXPECT_EQ(e.ShelterSquares[G1][0], H2);
    EXPECT_EQ(e.ShelterSquares[G1][1], G2);
    EXPECT_EQ(e.ShelterSquares[G1][2], F2);
    EXPECT_EQ(e.ShelterSquares[B8][0], A7);
    EXPECT_EQ(e.ShelterSquares[B8][1], B7);
    EXPECT_EQ(e.ShelterSquares[B8][2], C7);
    // A king away from its home ranks has no shelter squares, and each of the three slots must say
    // so.
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(e.ShelterSquares[D4][slot], NO_SQUARE);
    // The king's file picks the wing, with d going to files a to c and e to files f to h. The
    // first index picks the nearer or the farther row of pawns.
    EXPECT_EQ(e.ShelterRows[0][D2], squares({A2, B2, C2}));
    EXPECT_EQ(e.ShelterRows[1][D2], squares({A3, B3, C3}));
    EXPECT_EQ(e.ShelterRows[0][E1], squares({F2, G2, H2}));
    EXPECT_EQ(e.ShelterRows[1][H7], squares({F6, G6, H6}));
    // From the third rank on there is no shelter row, so the mask is empty.
    EXPECT_EQ(e.ShelterRows[0][E3], 0u);
    EXPECT_EQ(e.ShelterRows[0][NO_SQUARE], 0u);
}

TEST_F(EvalMasks, PatternsAndDiagonals) {
    const Evaluator& e = *evaluator;
    EXPECT_EQ(e.PawnPatternMasks[WHITE][A3], squares({B7, B8}));
    EXPECT_EQ(e.PawnPatternMasks[WHITE][H7], squares({G7, G8}));
    EXPECT_EQ(e.PawnPatternMasks[WHITE][D1], 0u);
    // The shape depends on the rank as well as the file, so d1, d3, d5 and d7 are each pinned.
    EXPECT_EQ(e.PawnPatternMasks[WHITE][D3], squares({C5, D5, E5}));
    EXPECT_EQ(e.PawnPatternMasks[WHITE][D5], squares({C6, D6, E6, C7, D7, E7}));
    EXPECT_EQ(e.PawnPatternMasks[WHITE][D7], squares({C7, E7, C8, D8, E8}));
    EXPECT_EQ(e.PawnPatternMasks[BLACK][A6], squares({B2, B1}));
    // The a1-h8 diagonal from rank 4 up is d4, e5, f6, g7, h8: the squares below them.
    auto below = [](int file, int rank) {
        // Collects the squares of one file strictly under the given rank: below(4, 4) is d1, d2
        // and d3.
        u64 b = 0;
        for (int r = 1; r < rank; ++r) b |= SQUARE_BB[8 * (r - 1) + file - 1];
        return b;
    };
    EXPECT_EQ(e.DiagonalRearSpans[0][A1], below(4, 4) | below(5, 5) | below(6, 6) | below(7, 7) | below(8, 8));
    // Every square of a diagonal shares one mask, so both ends must give the same result.
    EXPECT_EQ(e.DiagonalRearSpans[0][H8], e.DiagonalRearSpans[0][A1]);
    // The h1-a8 diagonal through e4: e4, d5, c6, b7, a8.
    EXPECT_EQ(e.DiagonalRearSpans[1][E4], below(5, 4) | below(4, 5) | below(3, 6) | below(2, 7) | below(1, 8));
    EXPECT_EQ(e.DiagonalFrontRays[0][E4], 0u);
    // The rays start at the squares in front, e7 and e8, and run down parallel to the a1-h8
    // diagonal until they leave the board.
    EXPECT_EQ(e.DiagonalFrontRays[0][E6], squares({E7, D6, C5, B4, A3, E8, D7, C6, B5, A4}));
    // From e7 only e8 is left in front, so there is a single ray, this time in the h1-a8
    // direction.
    EXPECT_EQ(e.DiagonalFrontRays[1][E7], squares({E8, F7, G6, H5}));
}

}  // namespace
