// The quiescence search on positions whose answer follows from its rules:
// mated in check, stand pat, the delta rule, the exchange skips, promotions
// and the ply limits.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/board.h"
#include "tests/search_fixture.h"
#include "engine/engine.h"
#include "eval/evaluator.h"
#include "eval/weights.h"
#include "search/params.h"
#include "search/search.h"
#include "search/stats.h"

namespace {

constexpr int INF = MATE_SCORE;

// One engine for the whole suite; each test sets up its position and the
// search state a root search would leave.
class Qsearch : public SearchSuite {
protected:
    static int eval() { return engine->evaluator->evaluate(); }
    int qsearch(int ply, int depth, int alpha, int beta) {
        u32 pv[PV_BUFFER_LENGTH] = {};
        return engine->qsearch(ply, depth, alpha, beta, pv);
    }
};

// Fool's mate: White is mated and scores the game ply less the mate score,
// at the first level and below it.
TEST_F(Qsearch, MatedInCheckScoresGamePlyMinusMate) {
    setFen("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
    ASSERT_TRUE(board().state().inCheck);
    EXPECT_EQ(qsearch(1, 0, -INF, INF), board().gamePly - MATE_SCORE);
    EXPECT_EQ(qsearch(1, -1, -INF, INF), board().gamePly - MATE_SCORE);
}

// Stand pat at or above beta answers beta before any move is generated: the
// node is the only one counted. Far below alpha, not even a queen's worth
// reaches it and alpha comes back the same way.
TEST_F(Qsearch, StandPatAndNodeDeltaAnswerWithoutMoves) {
    // White can take the queen on d5 with the knight: captures exist.
    setFen("4k3/8/8/3q4/8/4N3/8/4K3 w - - 0 1");
    const int e = eval();
    struct Case {
        int alpha, beta, expected;
    };
    const int queenReach = e + SeePieceValue[W_QUEEN] + SearchParams[QS_DELTA_MARGIN];
    const Case cases[] = {
        {e - 10, e, e},                              // eval >= beta
        {e - 50, e - 20, e - 20},                    // eval > beta
        {queenReach + 1, queenReach + 2, queenReach + 1},  // delta rule
    };
    for (const Case& c : cases) {
        counters.nodes = 0;
        EXPECT_EQ(qsearch(2, -1, c.alpha, c.beta), c.expected) << c.alpha << " " << c.beta;
        EXPECT_EQ(counters.nodes, 1u);
        EXPECT_EQ(board().plyLists[2]->count, 0u);
    }
    // Just inside the queen's reach the capture is searched.
    counters.nodes = 0;
    qsearch(2, -1, queenReach - 1, queenReach);
    EXPECT_EQ(counters.nodes, 2u);
}

// The exchange skips: a queen taking a pawn defended by a pawn is not
// searched; an even knight trade is skipped only when the evaluation is more
// than the margin below alpha. A searched capture adds at least its own node.
TEST_F(Qsearch, ExchangeSkips) {
    struct Case {
        const char* fen;
        int alphaOffset;  // alpha = eval + offset; beta = alpha + 500 when wide, else alpha + 1
        bool wide;
        bool searched;
    };
    const int margin = SearchParams[QS_EQUAL_CAPTURE_MARGIN];
    const Case cases[] = {
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", -300, true, false},         // Qxd5 loses the queen
        {"4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", -300, true, true},            // undefended pawn
        {"4k3/8/2p5/3n4/8/4N3/8/4K3 w - - 0 1", margin + 1, false, false},  // even trade, far below alpha
        {"4k3/8/2p5/3n4/8/4N3/8/4K3 w - - 0 1", margin, false, true},       // even trade, within the margin
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        const int alpha = eval() + c.alphaOffset;
        counters.nodes = 0;
        qsearch(2, -1, alpha, c.wide ? alpha + 500 : alpha + 1);
        if (c.searched) {
            EXPECT_GT(counters.nodes, 1u) << c.fen << " " << c.alphaOffset;
        } else {
            EXPECT_EQ(counters.nodes, 1u) << c.fen << " " << c.alphaOffset;
        }
    }
}

// Out of check a quiet promotion to a queen is searched and the three
// under-promotions are not; in check every evasion is searched, the
// under-promotions among them.
TEST_F(Qsearch, PromotionsAndEvasions) {
    setFen("8/P5k1/8/8/8/8/8/4K2R w - - 0 1");
    counters.nodes = 0;
    qsearch(2, 0, -INF, INF);
    EXPECT_EQ(counters.nodes, 1u);

    // White's king on h8 is checked by the rook on c8; b7xc8 promotes four
    // ways and the king has two squares.
    setFen("2r4K/1P6/8/8/8/8/8/k7 w - - 0 1");
    ASSERT_TRUE(board().state().inCheck);
    std::unique_ptr<MoveList> evasions(board().fillEvasionList(-1, true));
    int underPromotions = 0;
    for (u32 i = 0; i < evasions->count; ++i)
        if (isPromotionMove(evasions->slots[i]) && movePromotionIndex(evasions->slots[i]) != 3) ++underPromotions;
    ASSERT_EQ(underPromotions, 3);
    counters.nodes = 0;
    qsearch(2, 0, -INF, INF);
    EXPECT_EQ(counters.nodes, evasions->count);
}

// At ply 127 the evaluation is the answer even in check, and from ply 120 on
// when not in check; it is returned as it is, outside the window too.
TEST_F(Qsearch, PlyLimitsReturnTheEvaluation) {
    setFen("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
    EXPECT_EQ(qsearch(QSEARCH_PLY_LIMIT, 0, -INF, INF), eval());
    EXPECT_EQ(qsearch(QSEARCH_QUIET_PLY_LIMIT, 0, -INF, INF), board().gamePly - MATE_SCORE);

    setFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    const int e = eval();
    EXPECT_EQ(qsearch(QSEARCH_QUIET_PLY_LIMIT, 0, e + 100, e + 200), e);
    EXPECT_EQ(qsearch(QSEARCH_QUIET_PLY_LIMIT - 1, 0, e + 100, e + 200), e + 100);
}

// The endgame answers of the deeper levels: two kings draw, three men read
// the table (also for a PV window), a recognised draw scores 0.
TEST_F(Qsearch, EndgameKnowledgeBelowTheFirstLevel) {
    setFen("8/8/8/4k3/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(qsearch(2, -1, 100, 200), 0);

    setFen("8/8/8/4k3/8/8/8/Q3K3 b - - 0 1");
    const Board& b = board();
    const int probe = engine->endgameTables->probeBitbase(W_QUEEN, 0, b.kingSquare[WHITE], b.kingSquare[BLACK],
                                                          b.sideToMove, b.gamePly);
    ASSERT_TRUE(isMateScore(probe));
    EXPECT_EQ(qsearch(2, -1, -INF, INF), probe);

    setFen("8/8/3n4/4k3/8/8/2N5/4K3 w - - 0 1");  // KNKN
    EXPECT_EQ(qsearch(2, -1, 100, 200), 0);

    // KPKP with blocked pawns: the table's mate score, counted as a hit.
    setFen("8/8/8/8/8/2p5/2P5/K1k5 b - - 0 1");
    const int blocked = engine->endgameTables->probeBlockedPawns(A1, C1, C2, BLACK, board().gamePly);
    ASSERT_TRUE(isMateScore(blocked));
    engine->endgameTables->tbHits = 0;
    EXPECT_EQ(qsearch(2, -1, -INF, INF), blocked);
    EXPECT_EQ(engine->endgameTables->tbHits, 1u);
}

// A repetition reached by a quiet move is a draw at depth -1 only.
TEST_F(Qsearch, RepetitionAfterAQuietMoveAtDepthMinusOne) {
    setFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    for (const char* t : {"f3g1", "c6b8", "g1f3", "b8c6"}) board().makeMove(board().parseMoveText(t));
    ASSERT_TRUE(board().state().repetition);
    EXPECT_EQ(qsearch(4, -1, 50, 60), 0);
    EXPECT_NE(qsearch(4, -2, 50, 60), 0);
}

// A stopped quiescence search returns alpha and leaves the table alone.
TEST_F(Qsearch, StopReturnsAlphaAndStoresNothing) {
    setFen("4k3/8/8/3q4/8/4N3/8/4K3 w - - 0 1");
    engine->stop = 1;
    EXPECT_EQ(qsearch(2, -1, -INF, INF), -INF);
    EXPECT_EQ(engine->tt.filled, 0u);
    EXPECT_EQ(engine->tt.probe(board().state().key, &board().gamePly).bound, BOUND_NONE);
}

// Colour-flipped twins score the same on tactical positions. (Not on every
// position: moves of equal key are ordered by their words, which differ
// between the twins, and the even-capture skip depends on the alpha that
// the moves before have reached.)
TEST_F(Qsearch, FlippedTwinsScoreTheSame) {
    const char* fens[] = {
        "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
        "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1",
        "4k3/8/2p5/3n4/4P3/4N3/8/4K3 w - - 0 1",
        "r1bqkbnr/pppp1ppp/2n5/4p3/3PP3/5N2/PPP2PPP/RNBQKB1R b KQkq d3 0 3",
        "4k3/8/8/3q4/8/4N3/8/4K3 w - - 0 1",
    };
    for (const char* fen : fens) {
        setFen(fen);
        board().flip();
        board().flip();
        engine->clearHashTables();
        const int original = qsearch(1, 0, -INF, INF);
        setFen(fen);
        board().flip();
        engine->clearHashTables();
        EXPECT_EQ(qsearch(1, 0, -INF, INF), original) << fen;
    }
}

}  // namespace
