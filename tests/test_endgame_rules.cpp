// The vocabulary of the draw rules: the square sets against their squares
// counted out by file and rank, the set mirrors against the square mirrors,
// and the frame against the board's own colour flip and file mirror.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "endgame/rules.h"
#include "tests/endgame_fixture.h"

namespace {

// The set of the squares whose file and rank (1..8) satisfy the test.
template <typename F>
u64 setWhere(F test) {
    u64 set = 0;
    for (int s = 0; s < 64; ++s)
        if (test(fileOf(s), rankOf(s))) set |= u64(1) << s;
    return set;
}

TEST(EndgameRules, SquareSets) {
    auto edge = [](int f, int r) { return f == 1 || f == 8 || r == 1 || r == 8; };
    auto centre16 = [](int f, int r) { return f >= 3 && f <= 6 && r >= 3 && r <= 6; };
    auto ring2 = [&](int f, int r) { return !edge(f, r) && (f == 2 || f == 7 || r == 2 || r == 7); };
    EXPECT_EQ(EDGE, setWhere(edge));
    EXPECT_EQ(EDGE, 0xff818181818181ffULL);
    EXPECT_EQ(INNER, ~EDGE);
    EXPECT_EQ(INNER, 0x007e7e7e7e7e7e00ULL);
    EXPECT_EQ(CORNERS, 0x8100000000000081ULL);
    EXPECT_EQ(EDGE_NO_CORNERS, 0x7e8181818181817eULL);
    EXPECT_EQ(CENTRE16, setWhere(centre16));
    EXPECT_EQ(CENTRE16, 0x00003c3c3c3c0000ULL);
    EXPECT_EQ(RING2, setWhere(ring2));
    EXPECT_EQ(RING2, 0x007e424242427e00ULL);
    EXPECT_EQ(CENTRE4, setWhere([](int f, int r) { return (f == 4 || f == 5) && (r == 4 || r == 5); }));
    EXPECT_EQ(CORNER_EDGE, squareSet({A1, B1, A2, G1, H1, H2, A7, A8, B8, G8, H8, H7}));
    EXPECT_EQ(CORNER_SIDE, squareSet({B1, G1, A2, H2, A7, H7, B8, G8}));
    EXPECT_EQ(CORNER_INNER, squareSet({B2, G2, B7, G7}));
    EXPECT_EQ(CENTRE16_CORNERS, squareSet({C3, F3, C6, F6}));
    EXPECT_EQ(CROSS12, squareSet({D3, E3, C4, D4, E4, F4, C5, D5, E5, F5, D6, E6}));
    EXPECT_EQ(CROSS8, squareSet({D3, E3, C4, F4, C5, F5, D6, E6}));
    EXPECT_EQ(CENTRE_RING, CENTRE16 & ~CENTRE4);
    EXPECT_EQ(count(CENTRE_RING), 12);
    EXPECT_EQ(EDGE_OFF_CROSS, squareSet({C1, F1, A3, H3, A6, H6, C8, F8}));
    EXPECT_EQ(MID, ~(CORNERS_2X2 | CENTRE16));
    EXPECT_EQ(count(MID), 32);
    EXPECT_EQ(CENTER_CROSS & RING2, squareSet({D2, E2, D7, E7, B4, B5, G4, G5}));

    // Every set of the rules is unchanged by both mirrors, so a rule list
    // gives the same answer in every frame.
    for (u64 set : {EDGE, INNER, CORNERS, EDGE_NO_CORNERS, CORNER_EDGE, CORNER_SIDE, CORNER_INNER, CENTRE4,
                    CENTRE16, CENTRE16_CORNERS, CENTRE_RING, RING2, CROSS12, CROSS8, EDGE_OFF_CROSS, MID,
                    CORNERS_2X2, CENTER_CROSS, LONG_DIAGONALS}) {
        EXPECT_EQ(flipRanks(set), set) << std::hex << set;
        EXPECT_EQ(mirrorFiles(set), set) << std::hex << set;
    }
}

// The rules step off the board (a king on rank 8 plus a rank, NO_SQUARE):
// such a square is in no set, even the full one.
TEST(EndgameRules, SquaresOffTheBoardAreInNoSet) {
    for (const int s : {-9, -1, 64, int(H8) + 8, int(NO_SQUARE)}) {
        EXPECT_EQ(bit(s), 0u) << s;
        EXPECT_FALSE(in(s, ~u64(0))) << s;
    }
    EXPECT_EQ(bit(A1), u64(1));
    EXPECT_TRUE(in(H8, CORNERS));
}

TEST(EndgameRules, SetMirrorsFollowSquareMirrors) {
    for (int s = 0; s < 64; ++s) {
        EXPECT_EQ(flipRanks(bit(s)), bit(s ^ 56));
        EXPECT_EQ(mirrorFiles(bit(s)), bit(s ^ 7));
        EXPECT_EQ(colorOf(s ^ 56), 1 - colorOf(s)) << s;
        EXPECT_EQ(colorOf(s ^ 7), 1 - colorOf(s)) << s;
        EXPECT_TRUE(in(s, sameColorAs(s)));
    }
    std::mt19937_64 rng(17);
    for (int i = 0; i < 1000; ++i) {
        const u64 b = rng();
        EXPECT_EQ(mirrorFiles(mirrorFiles(b)), b);
        EXPECT_EQ(count(mirrorFiles(b)), count(b));
    }
    EXPECT_FALSE(in(NO_SQUARE, ~u64(0)));
    EXPECT_EQ(bit(NO_SQUARE), 0u);
}

TEST(EndgameRules, Geometry) {
    setEndgamePosition("8/8/3k4/8/8/8/8/4K3 w - - 0 1");
    const Frame f(*endgameSetup().evaluator);
    for (int a = 0; a < 64; ++a) {
        EXPECT_EQ(f.ring3(a), setWhere([&](int fl, int r) {
                      return std::max(std::abs(fl - fileOf(a)), std::abs(r - rankOf(a))) == 3;
                  }));
        EXPECT_EQ(count(f.orthogonalNeighbours(a)) + count(f.diagonalNeighbours(a)), count(f.kingSteps(a)));
        for (int b = 0; b < 64; ++b) {
            EXPECT_EQ(f.nextTo(a, b), f.distance(a, b) == 1);
            EXPECT_EQ(f.onLineOf(a, b), a != b && (fileOf(a) == fileOf(b) || rankOf(a) == rankOf(b)));
        }
    }
    EXPECT_EQ(f.beyond(E1, E4), squareSet({E5, E6, E7, E8}));
    EXPECT_EQ(f.orthogonalNeighbours(A1), squareSet({B1, A2}));
    EXPECT_EQ(f.diagonalNeighbours(A1), squareSet({B2}));
}

// The frame of a position with Black playing White equals the identity
// frame of the board's own colour flip, and the file mirror equals the
// identity frame of the board's file mirror: the same men, occupancy, side
// to move, check flag and attacks.
TEST(EndgameRules, FrameMatchesBoardTransforms) {
    Evaluator& e = *endgameSetup().evaluator;
    Board& board = *endgameSetup().board;
    std::mt19937_64 rng(3);
    const char* materials[][2] = {{"BP", "P"}, {"Q", "Q"}, {"RN", "BP"}, {"PP", "B"}, {"N", "R"}};
    for (int i = 0; i < 400; ++i) {
        const auto& m = materials[i % 5];
        const std::string fen = randomEndgameFen(rng, m[0], m[1]);
        for (int mirrored = 0; mirrored < 2; ++mirrored) {
            ASSERT_EQ(board.setFen(fen), 0);
            Frame framed(e, BLACK);
            if (mirrored) framed.mirrorFiles();
            const auto seen = [&](const Frame& f) {
                struct {
                    u64 men[2][7];
                    int lowest[2][7];
                    int side;
                    bool check;
                    u64 occupied, attacks;
                } v{};
                for (int c = 0; c < 2; ++c)
                    for (int t = PAWN; t <= KING; ++t) {
                        v.men[c][t] = f.men(c, t);
                        v.lowest[c][t] = f.men(c, t) ? f.man(c, t) : -1;
                    }
                v.side = f.side;
                v.check = f.inCheck;
                v.occupied = f.occupied;
                for (int s = 0; s < 64; ++s) v.attacks ^= f.queenAttacks(s) * (s + 1);
                return v;
            };
            const auto a = seen(framed);
            ASSERT_EQ(board.setFen(mirrored ? fileTwin(colourTwin(fen)) : colourTwin(fen)), 0);
            const auto b = seen(Frame(e));
            EXPECT_EQ(std::memcmp(&a.men, &b.men, sizeof a.men), 0) << fen;
            EXPECT_EQ(a.side, b.side) << fen;
            EXPECT_EQ(a.check, b.check) << fen;
            EXPECT_EQ(a.occupied, b.occupied) << fen;
            EXPECT_EQ(a.attacks, b.attacks) << fen;
            for (int c = 0; c < 2; ++c)
                for (int t = PAWN; t <= KING; ++t) {
                    if (count(a.men[c][t]) == 1) {
                        EXPECT_EQ(a.lowest[c][t], b.lowest[c][t]) << fen;
                    }
                }
        }
    }
}

}  // namespace
