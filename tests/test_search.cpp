// The alpha-beta search on positions whose answer is known: forced mates,
// mated and stalemated sides, draws by repetition and by the fifty-move
// rule, the endgame answers, the ply limit, stored moves that do not fit the
// position, and a stop in the middle of the tree.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board_helpers.h"
#include "core/bitboard.h"
#include "core/board.h"
#include "tests/search_fixture.h"
#include "core/notation.h"
#include "engine/engine.h"
#include "eval/evaluator.h"
#include "search/search.h"
#include "search/stats.h"
#include "search/time_control.h"

namespace {

constexpr int INF = MATE_SCORE;

// One engine for the whole suite; each test sets up its position and the
// search state the root search would leave (running, counters of a depth,
// no poll in reach unless the test wants one).
class Search : public SearchSuite {
protected:
    int search(int ply, int depth, int alpha, int beta) {
        pv[0] = 0xdead;
        return engine->search(ply, depth, 0, alpha, beta, true, pv);
    }
    static std::vector<TTEntry> tableImage() {
        const TranspositionTable& tt = engine->tt;
        return std::vector<TTEntry>(tt.entries, tt.entries + u64(tt.bucketCount) * 4);
    }
    static bool sameImage(const std::vector<TTEntry>& a, const std::vector<TTEntry>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TTEntry)) == 0;
    }

    u32 pv[PV_BUFFER_LENGTH] = {};
};

// Forced mates found at a fixed depth: the score counts the plies to the
// mate from the node's game ply, the line starts with the mating move, and
// the board comes back as it was.
TEST_F(Search, FixedDepthFindsForcedMates) {
    struct Case {
        const char* fen;
        int depth;
        int plies;  // the mate falls this many plies after the node
        const char* first;
    };
    const Case cases[] = {
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 2, 1, "h5f7"},
        {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 4, 3, "d5f6"},
        {"6k1/5ppp/8/8/8/8/1q3PPP/3R2K1 w - - 0 1", 3, 1, "d1d8"},
        {"2r3k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 3, 1, "c8c1"},
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        resetTables();
        const BoardSnapshot before = snapshot(board());
        EXPECT_EQ(search(1, c.depth, -INF, INF), MATE_SCORE - board().gamePly - c.plies) << c.fen;
        EXPECT_EQ(moveToString(pv[0]), c.first) << c.fen;
        EXPECT_TRUE(snapshot(board()) == before) << c.fen;
    }
}

// A side that is mated scores the game ply less the mate score; a side that
// is stalemated scores 0 and leaves an exact entry of depth 100 without a move.
TEST_F(Search, MatedAndStalemated) {
    setFen("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
    EXPECT_EQ(search(1, 3, -INF, INF), board().gamePly - MATE_SCORE);

    setFen("7k/5Q2/6K1/8/8/p7/P7/8 b - - 0 1");
    ASSERT_FALSE(board().state().inCheck);
    EXPECT_EQ(search(1, 3, -INF, INF), 0);
    const TTProbe entry = engine->tt.probe(board().state().key, &board().gamePly);
    EXPECT_EQ(entry.bound, BOUND_EXACT);
    EXPECT_EQ(entry.depth, STALEMATE_DEPTH);
    EXPECT_EQ(entry.score, 0);
    EXPECT_EQ(entry.move, 0u);
}

// A repetition in the search path and a halfmove clock of 100 or more score
// 0, whatever the window and before the table is read: an exact entry of a
// winning score for the same key does not change the answer. A side that is
// checkmated by the move that reached 100 is still mated.
TEST_F(Search, RepetitionAndFiftyMovesScoreZeroBeforeTheTable) {
    setFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    for (const char* t : {"f3g1", "c6b8", "g1f3", "b8c6"}) board().makeMove(board().parseMoveText(t));
    ASSERT_TRUE(board().state().repetition);
    engine->tt.store(0, board().state().key, board().gamePly, 50, BOUND_EXACT, 700);
    EXPECT_EQ(search(5, 6, 100, 200), 0);

    struct Case {
        const char* fen;
        int expected;  // 0 for a draw, else the table's score
    };
    const int MATED = -1;  // stands for the mated score at the node's game ply
    const Case cases[] = {
        {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 101 60", 0},
        {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 100 60", 0},
        {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 99 60", 700},
        // In check with a way out: drawn.
        {"3R2k1/5pp1/7p/8/8/8/5PPP/6K1 b - - 100 60", 0},
        {"3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 100 60", MATED},
        {"3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 120 60", MATED},
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        engine->tt.store(0, board().state().key, board().gamePly, 50, BOUND_EXACT, 700);
        const int expected = c.expected == MATED ? board().gamePly - MATE_SCORE : c.expected;
        EXPECT_EQ(search(5, 6, -INF, INF), expected) << c.fen;
        EXPECT_EQ(board().plyLists[5]->count, 0u) << c.fen;
    }
}

// The endgame answers, also at a PV node: two kings draw, three men give the
// table's score, a recognised draw scores 0, blocked KPKP pawns give the
// blocked-pawn table's score.
TEST_F(Search, EndgameAnswers) {
    setFen("8/8/8/4k3/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(search(3, 5, -INF, INF), 0);

    for (const char* fen : {"8/8/8/3k4/8/8/1R6/4K3 w - - 0 1", "8/8/8/3k4/8/8/1r6/4K3 w - - 0 1",
                            "8/8/8/3k4/8/4P3/8/4K3 b - - 0 1"}) {
        setFen(fen);
        const Board& b = board();
        const int s = lsb(b.occupiedBB & ~(b.pieceBB[W_KING] | b.pieceBB[B_KING]));
        const int probe = engine->endgameTables->probeBitbase(b.squares[s], s, b.kingSquare[WHITE],
                                                              b.kingSquare[BLACK], b.sideToMove, b.gamePly);
        EXPECT_EQ(search(3, 5, -INF, INF), probe) << fen;
    }

    setFen("8/8/3n4/4k3/8/8/2N5/4K3 w - - 0 1");  // KNKN
    EXPECT_EQ(search(3, 5, 100, 200), 0);

    // KPKP with the black pawn directly in front of the white pawn: the
    // blocked-pawn table's score, one hit; other pawns are searched.
    setFen("8/8/8/8/8/2p5/2P5/K1k5 b - - 0 1");
    const int blocked = engine->endgameTables->probeBlockedPawns(A1, C1, C2, BLACK, board().gamePly);
    ASSERT_TRUE(isMateScore(blocked));
    engine->endgameTables->tbHits = 0;
    EXPECT_EQ(search(3, 5, -INF, INF), blocked);
    EXPECT_EQ(engine->endgameTables->tbHits, 1u);
    setFen("8/8/8/8/8/3p4/2P5/K1k5 b - - 0 1");
    counters.nodes = 0;
    search(3, 1, -INF, INF);
    EXPECT_GT(counters.nodes, 1u);

    // KRKP: a recorded draw scores 0 at once.
    setFen("8/8/8/8/8/8/2kp4/KR6 w - - 0 1");
    counters.nodes = 0;
    EXPECT_EQ(search(3, 5, -INF, INF), 0);
    EXPECT_EQ(counters.nodes, 1u);
}

// Extensions seen through the selective depth of a depth-1 node at ply 3:
// an extension of a whole ply makes it a depth-2 node whose children (ply 4)
// record at least ply + 1 = 5 (more when they extend in turn); without one
// the node records exactly 4 and ends in the quiescence search.
TEST_F(Search, ExtensionsOfAWholePly) {
    struct Case {
        const char* fen;
        const char* before;  // a move played first, or ""
        bool extended;
    };
    const Case cases[] = {
        {"k7/8/8/8/8/7P/6P1/r6K w - - 0 1", "", true},       // check, one evasion: 2 + 13 tenths
        {"k7/8/8/4B3/8/8/6PP/r6K w - - 0 1", "", true},      // check, one evasion that captures: 2 + 8
        {"k7/p7/8/8/8/8/P7/r6K w - - 0 1", "", false},       // check, two evasions: 2 + 7
        {"7k/8/1P6/8/8/8/8/R3K3 w - - 0 1", "b6b7", true},   // a pawn to the seventh rank: 14
        {"7k/8/1P6/8/8/8/8/R3K3 w - - 0 1", "a1a2", false},  // a quiet move: none
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        if (*c.before) board().makeMove(board().parseMoveText(c.before));
        counters.seldepth = 0;
        search(3, 1, -INF, INF);
        if (c.extended) {
            EXPECT_GE(counters.seldepth, 5) << c.fen << " " << c.before;
        } else {
            EXPECT_EQ(counters.seldepth, 4) << c.fen << " " << c.before;
        }
    }
}

// From ply 99 on the quiescence search answers whatever the depth.
TEST_F(Search, Ply99IsAnsweredByTheQuiescenceSearch) {
    setFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    resetTables();
    const int viaSearch = search(SEARCH_MAX_PLY, 6, -INF, INF);
    resetTables();
    u32 qpv[PV_BUFFER_LENGTH] = {};
    EXPECT_EQ(engine->qsearch(SEARCH_MAX_PLY, 6, -INF, INF, qpv), viaSearch);
}

// A stored move that does not fit the position is reported and passed over;
// a perft count under the same key is no search result at all.
TEST_F(Search, StoredMovesThatDoNotFit) {
    const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    setFen(fen);
    const int clean = search(1, 4, -INF, INF);

    // A white rook move from a1 to a5 through its own pawn.
    const Move bogus = makeMoveWord(W_ROOK, 0, 32);
    setFen(fen);
    resetTables();
    engine->tt.store(bogus, board().state().key, board().gamePly, 0, BOUND_LOWER, -INF + 1);
    ::testing::internal::CaptureStdout();
    search(1, 4, -INF, INF);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("INVALID HASH MOVE!!!"), std::string::npos);

    setFen(fen);
    resetTables();
    engine->tt.store(bogus, board().state().key, board().gamePly, 20, BOUND_PERFT, 1234);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(search(1, 4, -INF, INF), clean);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// Once the stop flag is set every node answers alpha at once and writes
// nothing; a stop in the middle of the tree (here the time control's answer
// at the first poll) unwinds to alpha without storing the unfinished nodes.
TEST_F(Search, StopReturnsAlphaAndStoresNothing) {
    const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    setFen(fen);
    search(1, 5, -INF, INF);
    const std::vector<TTEntry> image = tableImage();
    engine->stop = 1;
    counters.nodes = 0;
    EXPECT_EQ(search(1, 7, -37, 52), -37);
    u32 qpv[PV_BUFFER_LENGTH] = {};
    EXPECT_EQ(engine->qsearch(1, -1, -37, 52, qpv), -37);
    EXPECT_TRUE(sameImage(image, tableImage()));
    EXPECT_EQ(counters.nodes, 2u);

    // A time control whose budget is long gone, polled after 500 nodes.
    setFen(fen);
    resetTables();
    engine->stop = 0;
    TimeControl expired(60000, 60000, WHITE, 0, 0, 0, -1, 100, false, false);
    expired.timed = 1;
    expired.softMs = expired.hardMs = -1000000;
    engine->timeControl = &expired;
    engine->pollInterval = 1 << 30;
    engine->pollCountdown = 500;
    counters.nodes = 0;
    const BoardSnapshot before = snapshot(board());
    EXPECT_EQ(search(1, 12, -37, 52), -37);
    EXPECT_EQ(engine->stop, 1);
    EXPECT_GE(counters.nodes, 500u);
    // Searches nested inside the root (internal iterative deepening) may
    // have finished and stored the root's key, but never at the root's depth.
    const TTProbe rootEntry = engine->tt.probe(board().state().key, &board().gamePly);
    EXPECT_TRUE(rootEntry.bound == BOUND_NONE || rootEntry.depth < 12) << rootEntry.depth;
    EXPECT_TRUE(snapshot(board()) == before);
    const std::vector<TTEntry> afterStop = tableImage();
    EXPECT_EQ(search(1, 12, -37, 52), -37);
    EXPECT_TRUE(sameImage(afterStop, tableImage()));
}

// Colour-flipped twins of tactical positions score the same at a fixed depth.
TEST_F(Search, FlippedTwinsScoreTheSame) {
    struct Case {
        const char* fen;
        int depth;
    };
    const Case cases[] = {
        {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 4},
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 3},
        {"6k1/5ppp/8/8/8/8/1q3PPP/3R2K1 w - - 0 1", 4},
        {"r1b1kb1r/pppp1ppp/5n2/4q3/3nP3/2N5/PPPPQPPP/R1B1KBNR w KQkq - 0 1", 3},
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        board().flip();
        board().flip();
        resetTables();
        const int original = search(1, c.depth, -INF, INF);
        setFen(c.fen);
        board().flip();
        resetTables();
        EXPECT_EQ(search(1, c.depth, -INF, INF), original) << c.fen;
    }
}

}  // namespace
