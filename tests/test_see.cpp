// Static exchange evaluation: the worked examples (and their colour
// mirrors), the swap lists behind them, and every move of a set of
// tactical positions against an exchange worked out from scratch.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/bitboard.h"
#include "core/board.h"
#include "core/names.h"
#include "eval/evaluator.h"
#include "eval/weights.h"
#include "tests/board_helpers.h"

namespace {

// Positions full of exchanges, defined below.
std::vector<std::string> tacticalFens();

class SeeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        loadDefaultEvalWeights();
        initEvalTables();
        board = new Board;
    }
    static void TearDownTestSuite() {
        delete board;
        board = nullptr;
    }

    static Move setUpMove(const std::string& fen, const std::string& text) {
        EXPECT_EQ(board->setFen(fen), 0) << fen;
        const Move m = findMove(*board, text);
        EXPECT_NE(m, 0u) << fen << " " << text;
        return m;
    }

    static std::vector<Move> legalMoves() {
        std::unique_ptr<MoveList> list(board->fillMoveList(-1));
        return std::vector<Move>(list->slots, list->slots + list->count);
    }

    // Calls visit with the legal moves of every position of `games` random
    // games of up to `plies` plies from each tactical position, played on
    // the board and taken back afterwards; with firstGameStaysAtStart the
    // first game is the position itself only. Stops at a fatal failure.
    template <typename Visit>
    void visitRandomGames(std::mt19937& random, int games, int plies, bool firstGameStaysAtStart, Visit visit) {
        for (const std::string& fen : tacticalFens()) {
            for (int game = 0; game < games; ++game) {
                ASSERT_EQ(board->setFen(fen), 0) << fen;
                std::vector<Move> played;
                for (int ply = 0; ply < plies; ++ply) {
                    const std::vector<Move> moves = legalMoves();
                    if (moves.empty()) break;
                    visit(moves);
                    if (HasFatalFailure()) return;
                    if (game == 0 && firstGameStaysAtStart) break;
                    const Move m = moves[random() % moves.size()];
                    board->makeMove(m);
                    played.push_back(m);
                }
                while (!played.empty()) {
                    board->unmakeMove(played.back());
                    played.pop_back();
                }
            }
        }
    }

    static Board* board;
};

Board* SeeTest::board = nullptr;

int value(int code) { return SeePieceValue[code]; }

// The same move text with its ranks mirrored, for the flipped board.
std::string mirrorText(std::string text) {
    text[1] = char('1' + '8' - text[1]);
    text[3] = char('1' + '8' - text[3]);
    return text;
}

struct SeeCase {
    const char* name;
    const char* fen;
    const char* move;
    int expected;
    std::vector<int> swapList;
};

std::vector<SeeCase> workedCases() {
    const int P = value(W_PAWN), N = value(W_KNIGHT), B = value(W_BISHOP), R = value(W_ROOK), Q = value(W_QUEEN);
    return {
        {"pawn takes an undefended knight", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", N, {}},
        {"queen takes a pawn defended by a pawn", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", P - Q, {B_PAWN}},
        // The second rook joins once the first has left a2.
        {"rook takes a rook defended by a bishop, rook behind", "3k4/2b5/8/r7/8/8/R7/R3K3 w - - 0 1", "a2a5", B,
         {B_BISHOP, W_ROOK}},
        // The bishop on e6 may not leave the e-file: the rook on e1 pins it.
        {"the defender is pinned", "4k3/8/4b3/3p4/5N2/8/8/4R1K1 w - - 0 1", "f4d5", P, {}},
        {"the defender is free", "4k3/8/4b3/3p4/5N2/8/8/5RK1 w - - 0 1", "f4d5", P - N, {B_BISHOP}},
        {"quiet knight move onto a pawn's square", "4k3/8/8/8/4p3/8/8/4K1N1 w - - 0 1", "g1f3", -N, {B_PAWN}},
        {"king takes an undefended pawn", "4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "e1d2", P, {}},
        {"quiet king move", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1e2", 0, {}},
        // Knight takes pawn, knight takes knight, bishop takes knight: White keeps the pawn.
        {"two attackers against one defender", "4k3/8/5n2/3p4/8/2N2B2/8/4K3 w - - 0 1", "c3d5", P,
         {B_KNIGHT, W_BISHOP}},
        // A queen behind a bishop on the diagonal joins after the bishop.
        {"bishop and queen battery", "4k3/8/5n2/3p4/8/1B6/Q7/4K3 w - - 0 1", "b3d5", P, {B_KNIGHT, W_QUEEN}},
        // Rook takes the defended rook, loses it to the queen, the rook behind wins the queen back.
        {"doubled rooks against rook and queen", "3qk3/8/8/3r4/8/8/3R4/3RK3 w - - 0 1", "d2d5", R, {B_QUEEN, W_ROOK}},
        {"pawn takes a queen defended by a rook", "4k3/2r5/8/2q5/1P6/8/8/4K3 w - - 0 1", "b4c5", Q - P, {B_ROOK}},
        // An en-passant capture wins the pawn when nothing recaptures.
        {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", P, {}},
        // A promotion onto a defended square: the pawn is lost for nothing.
        {"defended promotion square", "3rk3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c7c8q", -P, {B_ROOK}},
    };
}

TEST_F(SeeTest, WorkedExamples) {
    for (const SeeCase& c : workedCases()) {
        const Move m = setUpMove(c.fen, c.move);
        EXPECT_EQ(board->see(m), c.expected) << c.name;
        int list[Board::SEE_SWAP_CAPACITY];
        const int n = board->seeSwapList(m, list);
        EXPECT_EQ(std::vector<int>(list, list + n), c.swapList) << c.name;
    }
}

// The same exchanges with the colours exchanged give the same values and the
// mirrored swap lists.
TEST_F(SeeTest, MirroredExamples) {
    for (const SeeCase& c : workedCases()) {
        ASSERT_EQ(board->setFen(c.fen), 0) << c.name;
        board->flip();
        const Move m = findMove(*board, mirrorText(c.move));
        ASSERT_NE(m, 0u) << c.name;
        EXPECT_EQ(board->see(m), c.expected) << c.name;
        int list[Board::SEE_SWAP_CAPACITY];
        const int n = board->seeSwapList(m, list);
        std::vector<int> mirrored;
        for (int code : c.swapList) mirrored.push_back(COLOR_SWAP[code]);
        EXPECT_EQ(std::vector<int>(list, list + n), mirrored) << c.name;
    }
}

TEST_F(SeeTest, KingMovesAreWorthTheirCapture) {
    for (const std::string& fen : PERFT_FENS) {
        ASSERT_EQ(board->setFen(fen), 0);
        for (Move m : legalMoves()) {
            if (PIECE_TYPE[moveMover(m)] != KING) continue;
            int list[Board::SEE_SWAP_CAPACITY];
            EXPECT_EQ(board->seeSwapList(m, list), 0) << fen;
            EXPECT_EQ(board->see(m), value(moveCaptured(m))) << fen;
        }
    }
}

TEST_F(SeeTest, FreeFunctionReadsTheEvaluatorsBoard) {
    int history[13][64] = {};
    Evaluator evaluator(board, nullptr, history);
    const Move m = setUpMove("4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5");
    EXPECT_EQ(see(evaluator, m), value(W_PAWN) - value(W_QUEEN));
}

// The pointer rules, one by one. Each swap list here differs from the one
// without the rule.
TEST_F(SeeTest, PointersGoBackForUncoveredSliders) {
    const int P = value(W_PAWN), N = value(W_KNIGHT);
    const std::vector<SeeCase> cases = {
        // White's queen leaves c4 and uncovers White's bishop on b3.
        {"own bishop behind the queen", "3r2k1/8/4p3/3p4/2Q2N2/1B6/8/4K3 w - - 0 1", "f4d5", P - N,
         {B_PAWN, W_QUEEN, B_ROOK, W_BISHOP}},
        // White's bishop leaves e4 and uncovers Black's bishop on f3.
        {"their bishop behind our bishop", "3r2k1/8/8/3p4/4BN2/5b2/8/K7 w - - 0 1", "f4d5", P - N + 547 - 407,
         {B_ROOK, W_BISHOP, B_BISHOP}},
        // White's rook leaves d4 and uncovers Black's rook on d2.
        {"their rook behind our rook", "k7/8/8/q2p4/3R1N2/8/3r4/7K w - - 0 1", "f4d5", P, {B_QUEEN, W_ROOK, B_ROOK}},
    };
    for (const SeeCase& c : cases) {
        for (bool flipped : {false, true}) {
            ASSERT_EQ(board->setFen(c.fen), 0) << c.name;
            if (flipped) board->flip();
            const Move m = findMove(*board, flipped ? mirrorText(c.move) : std::string(c.move));
            ASSERT_NE(m, 0u) << c.name;
            std::vector<int> expected = c.swapList;
            if (flipped)
                for (int& code : expected) code = COLOR_SWAP[code];
            int list[Board::SEE_SWAP_CAPACITY];
            const int n = board->seeSwapList(m, list);
            EXPECT_EQ(std::vector<int>(list, list + n), expected) << c.name << (flipped ? " (mirrored)" : "");
            EXPECT_EQ(board->see(m), c.expected) << c.name << (flipped ? " (mirrored)" : "");
        }
    }
}

// After a White capture Black's pointer goes back to the bishop without
// looking whether a Black bishop stands behind; after a Black capture
// White's only when a White bishop does. Here White's rook on e5 pins the
// bishop on e6 and then leaves; after White's queen has captured, Black
// looks at its bishops again and finds the freed one. With the colours
// exchanged the freed bishop is not looked at again.
TEST_F(SeeTest, PointerRulesDifferByColour) {
    const Move m = setUpMove("3rk3/8/4b3/q2pR3/8/2N5/8/3Q3K w - - 0 1", "c3d5");
    int list[Board::SEE_SWAP_CAPACITY];
    int n = board->seeSwapList(m, list);
    EXPECT_EQ(std::vector<int>(list, list + n), (std::vector<int>{B_ROOK, W_ROOK, B_QUEEN, W_QUEEN, B_BISHOP}));
    EXPECT_EQ(board->see(m), value(W_PAWN) - value(W_KNIGHT));

    board->flip();
    const Move mirrored = findMove(*board, "c6d4");
    ASSERT_NE(mirrored, 0u);
    n = board->seeSwapList(mirrored, list);
    EXPECT_EQ(std::vector<int>(list, list + n), (std::vector<int>{W_ROOK, B_ROOK, W_QUEEN, B_QUEEN}));
    EXPECT_EQ(board->see(mirrored), value(W_PAWN));
}

// ---- the exchange worked out from scratch ----

// The rule by which a piece may not take part: with its square vacated and
// the target occupied, its own king would stand on the line of an enemy
// slider that is still on the board and not on the target.
bool pinned(const Board& b, int side, int s, int to, u64 occ) {
    const int them = 6 * (1 - side);
    const int k = b.kingSquare[side];
    const u64 through = (occ | SQUARE_BB[to]) & ~SQUARE_BB[s];
    const u64 live = occ & ~SQUARE_BB[to];
    return (b.bishopAttacksFrom(k, through) & (b.pieceBB[W_BISHOP + them] | b.pieceBB[W_QUEEN + them]) & live) ||
           (b.rookAttacksFrom(k, through) & (b.pieceBB[W_ROOK + them] | b.pieceBB[W_QUEEN + them]) & live);
}

// Whether each side's capturers came in order of type. Only then must the
// swap list, which looks at cheaper types again only where a slider may
// have been uncovered, find the same pieces as a search from scratch.
struct ExchangeTrace {
    int lastType[2] = {0, 0};
    bool ordered = true;
};

// What the side to capture next wins on `to`, where a piece worth `victim`
// now stands, when it may also stop: every attacker is found afresh through
// the occupancy, the cheapest one that may take part captures, and the
// better of stopping and going on is taken.
int bestExchange(const Board& b, int to, u64 occ, int side, int victim, ExchangeTrace& trace) {
    const int own = 6 * side;
    const u64 diagonal = b.bishopAttacksFrom(to, occ), straight = b.rookAttacksFrom(to, occ);
    u64 attackers = (b.pawnAttacks[1 - side][to] & b.pieceBB[W_PAWN + own]) |
                    (b.knightAttacks[to] & b.pieceBB[W_KNIGHT + own]) |
                    (diagonal & (b.pieceBB[W_BISHOP + own] | b.pieceBB[W_QUEEN + own])) |
                    (straight & (b.pieceBB[W_ROOK + own] | b.pieceBB[W_QUEEN + own])) |
                    (b.kingAttacks[to] & b.pieceBB[W_KING + own]);
    attackers &= occ;
    int best = NO_SQUARE;
    while (attackers) {
        const int s = popLsb(attackers);
        if (b.squares[s] != W_KING + own && pinned(b, side, s, to, occ)) continue;
        if (best == NO_SQUARE || b.squares[s] < b.squares[best]) best = s;
    }
    if (best == NO_SQUARE) return 0;
    const int type = PIECE_TYPE[b.squares[best]];
    if (type < trace.lastType[side]) trace.ordered = false;
    trace.lastType[side] = type;
    const int next = bestExchange(b, to, occ & ~SQUARE_BB[best], 1 - side, value(b.squares[best]), trace);
    return std::max(0, victim - next);
}

// The move itself is forced; everything after it is optional.
int exchangeFromScratch(const Board& b, Move m, ExchangeTrace& trace) {
    const int mover = moveMover(m);
    if (PIECE_TYPE[mover] == KING) return value(moveCaptured(m));
    const u64 occ = b.occupiedBB & ~SQUARE_BB[moveFrom(m)];
    return value(moveCaptured(m)) - bestExchange(b, moveTo(m), occ, 1 - COLOR_OF[mover], value(mover), trace);
}

// Positions full of exchanges: batteries on files and diagonals, x-rays
// through enemy pieces, pins, and the standard perft positions.
std::vector<std::string> tacticalFens() {
    std::vector<std::string> fens = PERFT_FENS;
    const char* extra[] = {
        "2r1r1k1/pp1q1ppp/2n1bn2/2bpp3/3PP3/2NB1N2/PPQ1BPPP/2R1R1K1 w - - 0 1",
        "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 1",
        "1k1r3r/pp3ppp/2n1q3/3p4/3P4/2N1Q3/PP3PPP/1K1R3R w - - 0 1",
        "4k3/8/3r4/3r4/3p4/4N3/3R4/3RK3 w - - 0 1",
        "4k3/1b6/8/3p4/4P3/5B2/8/4K3 w - - 0 1",
        "3qk3/3r4/8/3p4/8/8/3R4/3QK3 w - - 0 1",
        "4k3/8/5q2/4b3/3P4/2B5/1Q6/4K3 w - - 0 1",
        "r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1",
        "2kr3r/ppp2ppp/2n5/2bqp3/4n3/2NP1N2/PPPBQPPP/2KR3R w - - 0 1",
        "rnb1kb1r/pp3ppp/2p1pn2/q2p4/2PP4/2N2N2/PP2PPPP/R1BQKB1R w KQkq - 0 1",
    };
    fens.insert(fens.end(), std::begin(extra), std::end(extra));
    return fens;
}

// Every legal move of the positions and of random continuations of them.
// Where the search from scratch uses each side's pieces in order of type,
// the two must agree exactly; the few others (a cheaper piece freed from a
// pin, or uncovered where no pointer rule looks) are only counted.
TEST_F(SeeTest, AgreesWithTheExchangeFromScratch) {
    std::mt19937 random(20151);
    int compared = 0, unordered = 0;
    visitRandomGames(random, 8, 24, true, [&](const std::vector<Move>& moves) {
        for (Move m : moves) {
            ExchangeTrace trace;
            const int expected = exchangeFromScratch(*board, m, trace);
            if (!trace.ordered) {
                ++unordered;
                continue;
            }
            ASSERT_EQ(board->see(m), expected)
                << board->toFen() << " " << SQUARE_NAMES[moveFrom(m)] << SQUARE_NAMES[moveTo(m)];
            ++compared;
        }
    });
    EXPECT_GT(compared, 50000);
    EXPECT_LT(unordered, compared / 100);
}

// The threshold test against the exchange value itself, for every legal
// move of the positions and of random continuations, at fixed thresholds and
// right around each move's own value.
TEST_F(SeeTest, ThresholdTestAgreesWithTheValue) {
    std::mt19937 random(4242);
    const int P = value(W_PAWN), N = value(W_KNIGHT), R = value(W_ROOK), Q = value(W_QUEEN);
    int compared = 0;
    visitRandomGames(random, 6, 30, false, [&](const std::vector<Move>& moves) {
        for (Move m : moves) {
            const int exact = board->see(m);
            for (int t : {-Q - 1, -R, -N, -P, -1, 0, 1, P, N, R + 1, exact - 1, exact, exact + 1}) {
                ASSERT_EQ(board->seeAtLeast(m, t), exact >= t)
                    << board->toFen() << " " << SQUARE_NAMES[moveFrom(m)] << SQUARE_NAMES[moveTo(m)]
                    << " threshold " << t << " value " << exact;
                ++compared;
            }
        }
    });
    EXPECT_GT(compared, 100000);
}

}  // namespace
