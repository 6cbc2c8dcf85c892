// Move ordering: the keys of each stage, the table moves appended to the
// captures, and the update rules of the killer, counter-move, history and
// gain tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/board.h"
#include "eval/weights.h"
#include "search/ordering.h"
#include "search/params.h"
#include "search/sort.h"

namespace {

// 2^(3 + 8): the history limit of the default search parameters.
constexpr int LIMIT = 2048;

class OrderingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        loadDefaultEvalWeights();
        initEvalTables();
        board = new Board;
        counters = new CounterMoveTable[1];
    }
    static void TearDownTestSuite() {
        delete board;
        delete[] counters;
        board = nullptr;
        counters = nullptr;
    }
    void SetUp() override { std::memset(counters, 0, sizeof(CounterMoveTable)); }

    static void setFen(const std::string& fen) { ASSERT_EQ(board->setFen(fen), 0) << fen; }

    static Move move(const std::string& text) {
        const Move wanted = board->parseMoveText(text);
        std::unique_ptr<MoveList> list(board->fillMoveList(-1));
        for (u32 i = 0; i < list->count; ++i)
            if (sameMove(list->slots[i], wanted)) return list->slots[i] & MOVE_MASK;
        ADD_FAILURE() << "no legal move " << text << " in " << board->toFen();
        return 0;
    }

    static CounterMoveTable& table() { return counters[0]; }

    static inline Board* board = nullptr;
    static inline CounterMoveTable* counters = nullptr;
};

// ---- keys ----

TEST(OrderingKeys, KeyBitsOverTheMove) {
    const Move m = makeMoveWord(W_PAWN, E2, E4);
    EXPECT_EQ(withOrderingKey(m, 0x193), 0x193u << 23 | m);
    EXPECT_EQ(orderingKey(withOrderingKey(m, 0x193)), 0x193);
    // Only the low nine bits survive: -1 reads as 0x1ff and sorts first.
    EXPECT_EQ(orderingKey(withOrderingKey(m, -1)), 0x1ff);
    EXPECT_EQ(orderingKey(withOrderingKey(m, 0x200)), 0);
    EXPECT_EQ(withOrderingKey(withOrderingKey(m, 0x1ff), 5) & MOVE_MASK, m);
}

struct CaptureKeyCase {
    Move move;
    int see;
    int key;
};

TEST(OrderingKeys, CaptureStage) {
    loadDefaultEvalWeights();
    initEvalTables();
    const int queenValue = SeePieceValue[B_QUEEN];
    const CaptureKeyCase cases[] = {
        // A pawn wins a knight for itself: 407 - 101 = 306, 306 / 16 + 0x180.
        {makeMoveWord(W_PAWN, E4, D5, B_KNIGHT), 306, 0x193},
        // Even exchanges order by the captured piece code.
        {makeMoveWord(W_ROOK, D1, D5, B_ROOK), 0, 0x10a},
        {makeMoveWord(B_ROOK, D8, D5, W_ROOK), 0, 0x104},
        {makeMoveWord(W_KNIGHT, C3, D5, B_PAWN), 0, 0x107},
        // Winning and losing by less than 16 truncate toward zero.
        {makeMoveWord(W_BISHOP, C4, F7, B_PAWN), 5, 0x180},
        {makeMoveWord(W_QUEEN, D1, D7, B_PAWN), -5, 0x80},
        {makeMoveWord(W_QUEEN, D1, D7, B_PAWN), -306, 0x80 - 19},
        // Promotions without a capture: safe queen, safe under-promotion, unsafe.
        {makeMoveWord(W_PAWN, E7, E8, EMPTY, 3), 0, 0x100},
        {makeMoveWord(W_PAWN, E7, E8, EMPTY, 0), 0, 0x80},
        {makeMoveWord(B_PAWN, E2, E1, EMPTY, 3), -400, 0},
        {makeMoveWord(B_PAWN, E2, E1, EMPTY, 3), 100, 0},
        // A capture promoting to a queen is lifted by one, to 0x1ff at most.
        {makeMoveWord(W_PAWN, E7, D8, B_ROOK, 3), 0, 0x10b},
        {makeMoveWord(W_PAWN, E7, D8, B_ROOK, 2), 0, 0x10a},
        {makeMoveWord(W_PAWN, E7, D8, B_ROOK, 3), 16 * 127, 0x1ff},
        {makeMoveWord(W_PAWN, E7, D8, B_ROOK, 3), 16 * 126, 0x1ff},
        {makeMoveWord(W_PAWN, E7, D8, B_ROOK, 3), 16 * 125, 0x1fe},
        // A king capture is worth its victim whatever value is passed.
        {makeMoveWord(W_KING, E1, D2, B_QUEEN), -5000, queenValue / 16 + 0x180},
    };
    for (const CaptureKeyCase& c : cases)
        EXPECT_EQ(captureStageKey(c.move, c.see), c.key) << std::hex << c.move << " see " << std::dec << c.see;
}

TEST(OrderingKeys, QuietStageByHistory) {
    loadDefaultSearchParams();
    initSearchTables();
    ASSERT_EQ(HISTORY_LIMIT, LIMIT);
    const int cases[][2] = {{2047, 0x1ff}, {-2047, 0}, {0, 0x100}, {7, 0x100}, {8, 0x101},
                            {-1, 0xff},    {-8, 0xfe}, {-9, 0xfe}, {1024, 0x180}};
    for (const auto& c : cases) EXPECT_EQ(quietStageKey(c[0], HISTORY_LIMIT), c[1]) << c[0];
    // A history far below the limit yields a key below 0, which wraps.
    EXPECT_EQ(orderingKey(withOrderingKey(0, quietStageKey(-4000, LIMIT))), (-500 + 0xff) & 0x1ff);
}

TEST(OrderingKeys, EvasionStage) {
    loadDefaultEvalWeights();
    initEvalTables();
    const Move quiet = makeMoveWord(W_KNIGHT, G1, F3);
    const Move kingTakesQueen = makeMoveWord(W_KING, E1, D2, B_QUEEN);
    const Move pawnTakesRook = makeMoveWord(W_PAWN, E4, D5, B_ROOK);
    EXPECT_EQ(evasionStageKey(quiet, 0, 80, LIMIT), 10 + 0x80);
    EXPECT_EQ(evasionStageKey(quiet, 0, -80, LIMIT), -10 + 0x80);
    EXPECT_EQ(evasionStageKey(quiet, -407, 80, LIMIT), -407 / 16 + 0x80);
    EXPECT_EQ(evasionStageKey(pawnTakesRook, 300, 0, LIMIT), B_ROOK - W_PAWN + 0x18c);
    EXPECT_EQ(evasionStageKey(kingTakesQueen, -9999, 0, LIMIT), B_QUEEN - W_KING + 0x18c);
    EXPECT_EQ(KEY_EVASION_TT_MOVE, 0x1ff);
}

TEST(OrderingKeys, QuiescenceCaptures) {
    loadDefaultEvalWeights();
    initEvalTables();
    auto mg = [](int piece) { return PieceValues[piece - 1].mg; };
    EXPECT_EQ(qsearchCaptureKey(makeMoveWord(W_PAWN, E7, E8, EMPTY, 3)), 0x40);
    EXPECT_EQ(qsearchCaptureKey(makeMoveWord(W_PAWN, E7, D8, B_ROOK, 3)), 0x41);
    EXPECT_EQ(qsearchCaptureKey(makeMoveWord(W_PAWN, E7, E8, EMPTY, 0)), 0x20);
    EXPECT_EQ(qsearchCaptureKey(makeMoveWord(W_PAWN, E7, D8, B_ROOK, 0)), mg(B_ROOK) / 16 + 0x20);
    EXPECT_EQ(qsearchCaptureKey(makeMoveWord(W_KING, E1, D2, B_KNIGHT)), mg(B_KNIGHT) / 16 + 0x100);
    EXPECT_EQ(qsearchCaptureKey(makeMoveWord(W_QUEEN, D1, D7, B_PAWN)), mg(B_PAWN) / 16 - mg(W_QUEEN) / 32 + 0x100);
    // A more valuable victim first for the same attacker, a cheaper
    // attacker first for the same victim.
    EXPECT_GT(qsearchCaptureKey(makeMoveWord(W_QUEEN, D1, D7, B_ROOK)),
              qsearchCaptureKey(makeMoveWord(W_QUEEN, D1, D7, B_KNIGHT)));
    EXPECT_GT(qsearchCaptureKey(makeMoveWord(W_PAWN, C6, D7, B_KNIGHT)),
              qsearchCaptureKey(makeMoveWord(W_QUEEN, D1, D7, B_KNIGHT)));
}

// The exchange values of real positions give the keys the stage quotes.
TEST_F(OrderingTest, CaptureStageOfRealPositions) {
    ASSERT_EQ(SeePieceValue[W_KNIGHT] - SeePieceValue[W_PAWN], 306);
    struct Case {
        const char* fen;
        const char* move;
        int key;
    };
    const Case cases[] = {
        {"4k3/8/4p3/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0x193},
        {"3rk3/8/8/3r4/8/8/8/3RK3 w - - 0 1", "d1d5", 0x10a},
        {"3rk3/8/8/3R4/8/8/3R4/4K3 b - - 0 1", "d8d5", 0x104},
    };
    for (const Case& c : cases) {
        setFen(c.fen);
        const Move m = move(c.move);
        MoveList list;
        list.add(m);
        keyCaptureStage(*board, list, 0);
        ASSERT_EQ(list.count, 1u);
        EXPECT_EQ(orderingKey(list.slots[0]), c.key) << c.fen;
        EXPECT_EQ(list.slots[0] & MOVE_MASK, m);
    }
}

// ---- killers ----

TEST(Killers, UpdateRules) {
    const Move a = makeMoveWord(W_KNIGHT, G1, F3), b = makeMoveWord(W_BISHOP, F1, C4);
    const Move capture = makeMoveWord(W_QUEEN, D1, D7, B_PAWN);
    const Move promotion = makeMoveWord(W_PAWN, E7, E8, EMPTY, 3);
    KillerSlots slot{0, 0, 0};

    updateKillers(slot, withOrderingKey(a, 0x155));  // key bits are not stored
    EXPECT_EQ(slot.killer1, a);
    EXPECT_EQ(slot.killer2, 0u);
    EXPECT_EQ(slot.refutation, a);

    updateKillers(slot, b);
    EXPECT_EQ(slot.killer1, b);
    EXPECT_EQ(slot.killer2, a);

    // The same move again leaves the pair alone.
    updateKillers(slot, b);
    EXPECT_EQ(slot.killer1, b);
    EXPECT_EQ(slot.killer2, a);

    // Captures and promotions become only the refutation.
    updateKillers(slot, capture);
    EXPECT_EQ(slot.refutation, capture);
    EXPECT_EQ(slot.killer1, b);
    EXPECT_EQ(slot.killer2, a);
    updateKillers(slot, promotion);
    EXPECT_EQ(slot.refutation, promotion);
    EXPECT_EQ(slot.killer1, b);

    // The former killer 2 comes back in front and pushes killer 1 down.
    updateKillers(slot, a);
    EXPECT_EQ(slot.killer1, a);
    EXPECT_EQ(slot.killer2, b);
    EXPECT_EQ(slot.refutation, a);
}

// ---- counter moves ----

TEST_F(OrderingTest, CounterMoveIndexing) {
    board->setStartPosition();
    const Move e4 = move("e2e4");
    board->makeMove(e4);
    const Move e5 = move("e7e5");
    board->makeMove(e5);
    const Move nf3 = move("g1f3");
    board->makeMove(nf3);
    // Black to move after 1. e4 e5 2. Nf3: last = Nf3, A pairs it with
    // Black's own e5, B with White's e4.
    const Move reply = move("b8c6");
    updateCounterMoves(table(), *board, withOrderingKey(reply, 0x99));
    EXPECT_EQ(table()[B_PAWN * 64 + E5][W_KNIGHT * 64 + F3], reply);
    EXPECT_EQ(table()[W_PAWN * 64 + E4][W_KNIGHT * 64 + F3], reply);
    EXPECT_EQ(counterMoveA(table(), *board), reply);
    EXPECT_EQ(counterMoveB(table(), *board), reply);
    // The flat index ((earlier piece × 64 + to) × 13 + last piece) × 64 + last to.
    const u32* flat = &table()[0][0];
    EXPECT_EQ(flat[((B_PAWN * 64 + E5) * 13 + W_KNIGHT) * 64 + F3], reply);

    clearCounterMoveB(table(), *board);
    EXPECT_EQ(counterMoveB(table(), *board), 0u);
    EXPECT_EQ(counterMoveA(table(), *board), reply);
    EXPECT_EQ(&counterMoveEntry(table(), e5, nf3), &table()[B_PAWN * 64 + E5][W_KNIGHT * 64 + F3]);

    // After a null move the last move is 0: piece 0 on square 0.
    board->makeNullMove();
    const Move quiet = move("b1c3");
    updateCounterMoves(table(), *board, quiet);
    EXPECT_EQ(table()[W_KNIGHT * 64 + F3][0], quiet);  // A: White's own Nf3
    EXPECT_EQ(table()[B_PAWN * 64 + E5][0], quiet);    // B: Black's e5
    board->unmakeNullMove();
    board->unmakeMove(nf3);
    board->unmakeMove(e5);
    board->unmakeMove(e4);

    // The set-up position: its record's move is 0 and there are no earlier
    // records, so both entries sit at [0][0].
    std::memset(counters, 0, sizeof(CounterMoveTable));
    board->setStartPosition();
    const Move d4 = move("d2d4");
    updateCounterMoves(table(), *board, d4);
    EXPECT_EQ(table()[0][0], d4);
    EXPECT_EQ(counterMoveA(table(), *board), d4);
    EXPECT_EQ(counterMoveB(table(), *board), d4);
}

// ---- the table moves of stage 1 ----

TEST_F(OrderingTest, TableMovesAreValidatedAndKeyed) {
    setFen("4k3/8/8/8/8/8/3P4/R3K1N1 w - - 0 1");
    const Move nf3 = move("g1f3"), ra4 = move("a1a4"), d4 = move("d2d4"), ke2 = move("e1e2"), nh3 = move("g1h3");
    // Counter moves for the current position (no earlier records: [0][0]).
    table()[0][0] = ke2;

    KillerSlots slot{nf3, ra4, 0};
    TableMoves moves = selectTableMoves(*board, slot, table(), 0);
    EXPECT_EQ(moves.killer1, nf3);
    EXPECT_EQ(moves.killer2, ra4);
    EXPECT_EQ(moves.counterA, ke2);
    // B reads the same entry here and repeats A, so it is dropped.
    EXPECT_EQ(moves.counterB, 0u);

    MoveList list;
    appendTableMoves(list, moves);
    ASSERT_EQ(list.count, 3u);
    EXPECT_EQ(list.slots[0], withOrderingKey(nf3, 0x83));
    EXPECT_EQ(list.slots[1], withOrderingKey(ke2, 0x82));
    EXPECT_EQ(list.slots[2], withOrderingKey(ra4, 0x81));

    // Killers equal to the TT move are dropped; A repeating a killer too.
    slot = {nf3, d4, 0};
    table()[0][0] = d4;
    moves = selectTableMoves(*board, slot, table(), withOrderingKey(nf3, 0x1ff));
    EXPECT_EQ(moves.killer1, 0u);
    EXPECT_EQ(moves.killer2, d4);
    EXPECT_EQ(moves.counterA, 0u);
    EXPECT_EQ(moves.counterB, 0u);

    // A killer that is no longer playable: its target is now occupied, or
    // its piece is gone.
    setFen("4k3/8/8/8/8/5P2/3P4/4K1N1 w - - 0 1");
    slot = {nf3, ra4, 0};
    table()[0][0] = nh3;
    moves = selectTableMoves(*board, slot, table(), 0);
    EXPECT_EQ(moves.killer1, 0u);
    EXPECT_EQ(moves.killer2, 0u);
    EXPECT_EQ(moves.counterA, nh3);
    EXPECT_TRUE(isTableMove(moves, withOrderingKey(nh3, 0x42)));
    EXPECT_FALSE(isTableMove(moves, nf3));
}

TEST_F(OrderingTest, FourTableMovesInKeyOrder) {
    setFen("4k3/8/8/8/8/8/3P4/R3K1N1 w - - 0 1");
    const Move nf3 = move("g1f3"), ra4 = move("a1a4"), d4 = move("d2d4"), ke2 = move("e1e2");
    board->makeMove(nf3);
    const Move ke7 = move("e8e7");
    board->makeMove(ke7);
    const Move ng1 = move("f3g1");
    // White to move: A pairs Black's Ke7 with White's own Nf3, B with the
    // set-up record (move 0).
    table()[W_KNIGHT * 64 + F3][B_KING * 64 + E7] = ke2;
    table()[0][B_KING * 64 + E7] = d4;
    KillerSlots slot{ra4, ng1, 0};
    const TableMoves moves = selectTableMoves(*board, slot, table(), 0);
    EXPECT_EQ(moves.killer1, ra4);
    EXPECT_EQ(moves.killer2, ng1);
    EXPECT_EQ(moves.counterA, ke2);
    EXPECT_EQ(moves.counterB, d4);
    MoveList list;
    appendTableMoves(list, moves);
    const Move expected[] = {withOrderingKey(ra4, 0x83), withOrderingKey(ke2, 0x82), withOrderingKey(ng1, 0x81),
                             withOrderingKey(d4, 0x80)};
    ASSERT_EQ(list.count, 4u);
    EXPECT_TRUE(std::equal(expected, expected + 4, list.slots));
    board->unmakeMove(ke7);
    board->unmakeMove(nf3);
}

// Stage 1 as a whole: winning captures, then even ones and safe queen
// promotions, then the table moves, then losing captures.
TEST_F(OrderingTest, CaptureStageOrder) {
    setFen("4k3/1P6/4p3/3n1r2/4P3/8/6P1/3RK1N1 w - - 0 1");
    const Move exd5 = move("e4d5"), rxd5 = move("d1d5"), b8q = move("b7b8q"), nf3 = move("g1f3");
    const Move g4 = move("g2g4");
    std::unique_ptr<MoveList> list(board->fillCaptureList(-1, true));
    const u32 generated = list->count;
    TableMoves moves{nf3, 0, 0, 0};
    buildCaptureStage(*board, *list, 0, moves);
    ASSERT_EQ(list->count, generated + 1);
    auto position = [&](Move m) {
        for (u32 i = 0; i < list->count; ++i)
            if (sameMove(list->slots[i], m)) return int(i);
        return -1;
    };
    EXPECT_EQ(orderingKey(list->slots[position(exd5)]), 0x193);
    EXPECT_EQ(orderingKey(list->slots[position(b8q)]), 0x100);
    EXPECT_EQ(orderingKey(list->slots[position(nf3)]), 0x83);
    EXPECT_LT(position(exd5), position(b8q));
    EXPECT_LT(position(b8q), position(nf3));
    // Rd1xd5 loses the rook for a knight: below the table moves.
    EXPECT_LT(position(nf3), position(rxd5));
    EXPECT_EQ(position(g4), -1);
    for (u32 i = 1; i < list->count; ++i) EXPECT_GT(list->slots[i - 1], list->slots[i]);

    // The TT move is taken out of the stage.
    std::unique_ptr<MoveList> again(board->fillCaptureList(-1, true));
    keyCaptureStage(*board, *again, withOrderingKey(exd5, 0x1ff));
    EXPECT_EQ(again->count, generated - 1);
    for (u32 i = 0; i < again->count; ++i) EXPECT_FALSE(sameMove(again->slots[i], exd5));
}

TEST_F(OrderingTest, QuietStageRemovesAndSortsByHistory) {
    setFen("4k3/8/8/8/8/8/3P4/R3K1N1 w - - 0 1");
    HistoryTable history = {};
    const Move nf3 = move("g1f3"), ra4 = move("a1a4"), d4 = move("d2d4"), ke2 = move("e1e2"), nh3 = move("g1h3");
    history[W_ROOK][A3] = 700;
    history[W_KING][F2] = -900;
    history[W_PAWN][D3] = 2047;
    std::unique_ptr<MoveList> list(board->fillQuietList(-1, true));
    const u32 generated = list->count;
    const TableMoves moves{nf3, ra4, ke2, 0};
    keyQuietStage(*list, history, LIMIT, d4, moves);
    ASSERT_EQ(list->count, generated - 4);
    for (u32 i = 0; i < list->count; ++i) {
        for (Move gone : {nf3, ra4, d4, ke2}) EXPECT_FALSE(sameMove(list->slots[i], gone));
        const Move m = list->slots[i];
        EXPECT_EQ(orderingKey(m), quietStageKey(history[moveMover(m)][moveTo(m)], LIMIT));
        if (i) {
            EXPECT_GT(list->slots[i - 1], m);
        }
    }
    EXPECT_EQ(orderingKey(list->slots[0]), 0x1ff);  // d2d3
    EXPECT_EQ(moveTo(list->slots[0]), D3);
    EXPECT_EQ(moveTo(list->slots[1]), A3);
    EXPECT_EQ(moveTo(list->slots[list->count - 1]), F2);
    EXPECT_NE(std::find_if(list->slots, list->slots + list->count, [&](Move m) { return sameMove(m, nh3); }),
              list->slots + list->count);

    // A single remaining move keeps its word as generated.
    MoveList two;
    two.add(nf3);
    two.add(nh3);
    keyQuietStage(two, history, LIMIT, nf3, TableMoves{0, 0, 0, 0});
    ASSERT_EQ(two.count, 1u);
    EXPECT_EQ(two.slots[0], nh3);

    // Every history value, negative ones included, gets quietStageKey's key
    // (rounded towards zero), for several limits.
    for (int limit : {256, LIMIT, 1 << 14}) {
        for (int h : {0, 1, 7, 8, 9, limit / 2 - 1, -1, -7, -8, -9, -15, -16, -17, 1 - limit / 2}) {
            HistoryTable one = {};
            one[W_KNIGHT][F3] = h;
            MoveList pair;
            pair.add(nf3);
            pair.add(nh3);
            keyQuietStage(pair, one, limit, 0, TableMoves{0, 0, 0, 0});
            ASSERT_EQ(pair.count, 2u);
            const Move keyed = sameMove(pair.slots[0], nf3) ? pair.slots[0] : pair.slots[1];
            EXPECT_EQ(orderingKey(keyed), quietStageKey(h, limit)) << "h " << h << " limit " << limit;
        }
    }
}

TEST_F(OrderingTest, EvasionStageKeysAndOrder) {
    // Black checks with the rook on e2; White can take it with the king or the
    // knight, or step aside.
    setFen("4k3/8/8/8/8/8/4r3/4K1N1 w - - 0 1");
    HistoryTable history = {};
    std::unique_ptr<MoveList> list(board->fillEvasionList(-1, true));
    const Move kxe2 = move("e1e2"), nxe2 = move("g1e2"), kd1 = move("e1d1");
    history[W_KING][D1] = 160;
    keyEvasionStage(*board, *list, history, LIMIT, kd1);
    auto keyOf = [&](Move m) {
        for (u32 i = 0; i < list->count; ++i)
            if (sameMove(list->slots[i], m)) return orderingKey(list->slots[i]);
        return -1;
    };
    EXPECT_EQ(keyOf(kd1), 0x1ff);
    EXPECT_EQ(keyOf(kxe2), B_ROOK - W_KING + 0x18c);
    EXPECT_EQ(keyOf(nxe2), B_ROOK - W_KNIGHT + 0x18c);
    EXPECT_EQ(moveTo(list->slots[0]), D1);
    for (u32 i = 1; i < list->count; ++i) EXPECT_GT(list->slots[i - 1], list->slots[i]);

    // A lone evasion is left as it is.
    MoveList one;
    one.add(kd1);
    keyEvasionStage(*board, one, history, LIMIT, 0);
    EXPECT_EQ(one.slots[0], kd1);
}

// ---- history ----

TEST(History, CutoffBonusAndPenalties) {
    HistoryTable history = {};
    MoveList list;
    const Move quiet1 = makeMoveWord(W_KNIGHT, G1, F3), capture = makeMoveWord(W_QUEEN, D1, D7, B_PAWN);
    const Move quiet2 = makeMoveWord(W_BISHOP, F1, C4), cut = makeMoveWord(W_PAWN, E2, E4);
    const Move after = makeMoveWord(W_ROOK, A1, A4);
    for (Move m : {quiet1, capture, quiet2, cut, after}) list.add(withOrderingKey(m, 0x100));
    updateHistoryOnCutoff(history, list, 3, 5, LIMIT);
    EXPECT_EQ(history[W_PAWN][E4], 25);
    EXPECT_EQ(history[W_KNIGHT][F3], -25);
    EXPECT_EQ(history[W_BISHOP][C4], -25);
    EXPECT_EQ(history[W_QUEEN][D7], 0);  // not quiet
    EXPECT_EQ(history[W_ROOK][A4], 0);   // after the cut-off move

    // The bonus is at most half the limit.
    updateHistoryOnCutoff(history, list, 3, 40, LIMIT);
    EXPECT_EQ(history[W_PAWN][E4], 25 + LIMIT / 2);
}

TEST(History, HalvingAtTheLimit) {
    HistoryTable history = {};
    const Move m = makeMoveWord(W_PAWN, E2, E4);
    history[W_PAWN][E4] = 2000;
    history[B_KING][A1] = -7;
    history[W_KNIGHT][F3] = 301;
    history[EMPTY][0] = 1000;  // piece 0 is never halved
    addHistory(history, m, 47, LIMIT);
    EXPECT_EQ(history[W_PAWN][E4], 2047);
    EXPECT_EQ(history[W_KNIGHT][F3], 301);
    addHistory(history, m, 1, LIMIT);  // reaches 2048: everything halves
    EXPECT_EQ(history[W_PAWN][E4], 1024);
    EXPECT_EQ(history[W_KNIGHT][F3], 150);
    EXPECT_EQ(history[B_KING][A1], -3);  // toward zero
    EXPECT_EQ(history[EMPTY][0], 1000);
    // The negative limit halves as well; a single halving per change.
    history[B_KING][A1] = -2000;
    addHistory(history, makeMoveWord(B_KING, B1, A1), -5000, LIMIT);
    EXPECT_EQ(history[B_KING][A1], -3500);
    EXPECT_EQ(history[W_PAWN][E4], 512);
    // Each change is tested on its own: a penalty list can halve twice.
    HistoryTable h2 = {};
    h2[W_KNIGHT][F3] = -2040;
    h2[W_BISHOP][C4] = -2040;
    h2[W_PAWN][E4] = 100;
    MoveList list;
    list.add(makeMoveWord(W_KNIGHT, G1, F3));
    list.add(makeMoveWord(W_BISHOP, F1, C4));
    list.add(makeMoveWord(W_PAWN, E2, E4));
    updateHistoryOnCutoff(h2, list, 2, 3, LIMIT);
    // +9 to e4 (109), then f3 -9 = -2049: halve (e4 54, f3 -1024, c4 -1020),
    // then c4 -9 = -1029: no halving.
    EXPECT_EQ(h2[W_PAWN][E4], 54);
    EXPECT_EQ(h2[W_KNIGHT][F3], -1024);
    EXPECT_EQ(h2[W_BISHOP][C4], -1029);
}

// ---- gains ----

TEST(Gains, RiseToTheChangeOrDecay) {
    GainTable gains = {};
    const Move m = makeMoveWord(B_KNIGHT, G8, F6);
    // The parent's evaluation is from the mover's view, the child's from the
    // opponent's, so the change for the mover is -(parent + child): a parent
    // at -30 and a child at -20 (+20 for the mover) make 50.
    updateGain(gains, m, -30, -20);
    EXPECT_EQ(gains[B_KNIGHT][F6], 50);
    updateGain(gains, m, 10, -20);  // change 10: decays to 49 instead
    EXPECT_EQ(gains[B_KNIGHT][F6], 49);
    updateGain(gains, m, -100, 0);
    EXPECT_EQ(gains[B_KNIGHT][F6], 100);
    // Not after no move, a capture, or without both evaluations.
    updateGain(gains, 0, -500, 0);
    updateGain(gains, makeMoveWord(B_KNIGHT, E4, F6, W_PAWN), -500, 0);
    updateGain(gains, m, NO_SCORE, 0);
    updateGain(gains, m, 0, NO_SCORE);
    EXPECT_EQ(gains[B_KNIGHT][F6], 100);
    EXPECT_EQ(gains[EMPTY][0], 0);
    EXPECT_EQ(gains[W_PAWN][F6], 0);
}

TEST(OrderingTables, Shapes) {
    EXPECT_EQ(sizeof(KillerSlots), 12u);
    EXPECT_EQ(KILLER_PLIES, 129);
    EXPECT_EQ(sizeof(CounterMoveTable), 832u * 832u * 4u);
    EXPECT_EQ(sizeof(HistoryTable), 13u * 64u * sizeof(int));
    EXPECT_EQ(sizeof(GainTable), 13u * 64u * sizeof(int));
}

}  // namespace
