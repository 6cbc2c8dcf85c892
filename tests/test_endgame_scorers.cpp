// The special endgame scorers: the values their formulas give on chosen
// positions, their tables, the colour twins, and the evaluation driver's
// hand-over to them.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "endgame/rules.h"
#include "endgame/scorers.h"
#include "eval/weights.h"
#include "tests/endgame_fixture.h"

namespace {

class EndgameScorers : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        loadDefaultEvalWeights();
        initEvalTables();
    }
    static Evaluator& evaluator() { return *endgameSetup().evaluator; }
    // The scorer's value on a position, and the evaluation driver's.
    static int score(int (*scorer)(Evaluator&), const std::string& fen) {
        setEndgamePosition(fen);
        return scorer(evaluator());
    }
    static int evaluate(const std::string& fen) {
        setEndgamePosition(fen);
        return evaluator().evaluate();
    }
};

TEST_F(EndgameScorers, Tables) {
    // Row 0 as the board is seen from White: a8 and h1 are the light corners.
    EXPECT_EQ(KbnkCornerTable[0][A8], 130);
    EXPECT_EQ(KbnkCornerTable[0][H1], 130);
    EXPECT_EQ(KbnkCornerTable[0][A1], 60);
    EXPECT_EQ(KbnkCornerTable[0][H8], 60);
    EXPECT_EQ(KbnkCornerTable[0][D5], 40);
    EXPECT_EQ(KbnkCornerTable[0][E5], 30);
    EXPECT_EQ(KbnkCornerTable[0][B7], 100);
    EXPECT_EQ(KbnkCornerTable[0][G7], 50);
    EXPECT_EQ(EdgeTable[A1], 100);
    EXPECT_EQ(EdgeTable[E4], 20);
    EXPECT_EQ(EdgeTable[C2], 60);
    for (int s = 0; s < 64; ++s) {
        EXPECT_EQ(KbnkCornerTable[1][s], KbnkCornerTable[0][s ^ 56]) << s;
        // A corner scores highest for the bishop of its colour, lowest for
        // the other.
        if (in(s, CORNERS)) {
            EXPECT_EQ(KbnkCornerTable[colorOf(s)][s], 130) << s;
            EXPECT_EQ(KbnkCornerTable[1 - colorOf(s)][s], 60) << s;
        }
        // The edge table is the same in every frame.
        EXPECT_EQ(EdgeTable[s], EdgeTable[s ^ 56]);
        EXPECT_EQ(EdgeTable[s], EdgeTable[s ^ 7]);
        // The corner table is symmetric about the bishop's long diagonal.
        EXPECT_EQ(KbnkCornerTable[0][s], KbnkCornerTable[0][63 - s]) << s;
    }
}

// The values the formulas give, and their colour and file twins. KQKR cannot have the kings next to each other, so its case
// has them two squares apart: 524 + 20 + 100.
TEST_F(EndgameScorers, FormulaValues) {
    const struct {
        int (*scorer)(Evaluator&);
        const char* fen;
        int value;  // for the side to move
    } cases[] = {
        // The weak king in the light bishop's corner, the kings in opposition.
        {evalKBNK, "k7/8/K7/8/8/8/4N3/5B2 w - - 0 1", 837 + 130 + 40},
        {evalKBNK, "k7/8/K7/8/8/8/4N3/5B2 b - - 0 1", -(837 + 130 + 40)},
        // A dark bishop wants the other corners: a8 is worth 60 then.
        {evalKBNK, "k7/8/K7/8/8/8/4N3/4B3 w - - 0 1", 837 + 60 + 40},
        {evalKQKR, "8/8/8/8/4k3/8/4K3/Q6r w - - 0 1", 524 + 20 + 100},
        {evalKQKR, "8/8/8/8/4k3/8/4K3/Q6r b - - 0 1", -(524 + 20 + 100)},
        // A White pawn on c7, the Black queen side's king six squares away.
        {evalKQKP, "1K6/2P5/8/8/8/8/8/2k4q b - - 0 1", 1161},
        {evalKQKP, "1K6/2P5/8/8/8/8/8/2k4q w - - 0 1", -1161},
        // A Black centre pawn on its seventh rank, the king next to it: no
        // file penalty, 1126 + 200 + 5 x (7 - 14 - 1).
        {evalKQKP, "7k/8/8/8/8/8/3pK3/1Q6 w - - 0 1", 1286},
        // The same pawn on d5, its fourth rank: 1126 + 200 + 5 x (7 - 8 - 3).
        {evalKQKP, "7k/8/8/3p4/8/8/4K3/1Q6 w - - 0 1", 1306},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(score(c.scorer, c.fen), c.value) << c.fen;
        EXPECT_EQ(score(c.scorer, colourTwin(c.fen)), c.value) << colourTwin(c.fen);
        EXPECT_EQ(score(c.scorer, fileTwin(c.fen)), c.value) << fileTwin(c.fen);
    }
}

// Rook and pawn against rook: a won pattern scores by the pawn's rank, any
// other position by the rank and the kings' distances to the promotion
// square.
TEST_F(EndgameScorers, RookAndPawnAgainstRook) {
    const struct {
        const char* fen;
        bool pattern;
        int value;
    } cases[] = {
        // The king on the promotion square in front of its seventh-rank
        // pawn, the defending king cut off by the rook: 15 x 7 + 100.
        {"3K4/3P2k1/8/8/8/8/r7/5R2 w - - 0 1", true, 205},
        {"3K4/3P2k1/8/8/8/8/r7/5R2 b - - 0 1", true, -205},
        // The defending king in front of the pawn: 15 x 5 + 4 x (2 - 3) - 28.
        {"r7/3k4/8/3PK3/8/8/8/7R w - - 0 1", false, 43},
        // The rook cuts the king off on the fourth rank, the king in front
        // of its seventh-rank pawn but not on the promotion square.
        {"8/3P3k/3K4/8/6R1/8/8/r7 w - - 0 1", true, 15 * 7 + 100 + 25 + 10},
        // The defending side to move, its rook on a line that reaches g8,
        // beyond the king on the line from the rook through it (c4, e6,
        // g8): the rook's lines are those of the empty board, so its own
        // king on b8 does not hide g8 and the pattern fails, 15 x 7 +
        // 4 x (2 x 3 - 2) - 28. With the lines the board leaves open the
        // pattern would hold: 15 x 7 + 100 + 25 + 10.
        {"rk6/4P3/4K3/8/2R5/8/8/8 b - - 0 1", false, -93},
    };
    Evaluator& e = evaluator();
    for (const auto& c : cases) {
        for (const std::string& fen : {std::string(c.fen), colourTwin(c.fen), fileTwin(c.fen)}) {
            Board& b = setEndgamePosition(fen);
            const Frame f(e, b.pieceBB[W_PAWN] ? WHITE : BLACK);
            EXPECT_EQ(krpkrPatternTest(e, f.man(BLACK, KING), f.man(WHITE, KING),
                                       f.man(WHITE, ROOK), f.man(WHITE, PAWN),
                                       f.man(BLACK, ROOK), f.side),
                      c.pattern)
                << fen;
            EXPECT_EQ(evalKRPKR(e), c.value) << fen;
        }
    }
}

// Every scorer gives the colour twin of a position the same score from the
// side to move's view; the driver hands each id to its scorer, after the
// draw test.
TEST_F(EndgameScorers, TwinsAndDispatch) {
    std::mt19937_64 rng(19);
    const struct {
        const char* white;
        const char* black;
        int (*scorer)(Evaluator&);
    } materials[] = {{"BN", "", evalKBNK}, {"Q", "R", evalKQKR}, {"Q", "P", evalKQKP}, {"RP", "R", evalKRPKR}};
    for (const auto& m : materials)
        for (int i = 0; i < 300; ++i) {
            const std::string fen = i % 2 ? colourTwin(randomEndgameFen(rng, m.white, m.black))
                                          : randomEndgameFen(rng, m.white, m.black);
            const int value = score(m.scorer, fen);
            EXPECT_EQ(score(m.scorer, colourTwin(fen)), value) << fen;
            setEndgamePosition(fen);
            const int expected = isRecognizedDraw(evaluator()) ? 0 : value;
            EXPECT_EQ(evaluate(fen), expected) << fen;
        }
}

}  // namespace
