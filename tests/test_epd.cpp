// The EPD readers and the scoring of a played move: the built-in benchmark
// lines with their best moves and credited alternatives worked out by hand,
// lines the readers refuse, and the limits of the credit list.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/notation.h"
#include "tools/epd.h"
#include "tools/test_positions.h"

namespace {

struct Credit {
    std::string move;
    int points;
};

struct BuiltInLine {
    std::string best;
    std::vector<Credit> alternatives;
};

// The c0 lists read against their positions: "Be5+" is the bishop from d4,
// "Rdd2" the rook from d1, and the pair without its comma in line 2 still
// counts as two.
const BuiltInLine BUILT_IN[BENCHMARK_EPD_COUNT] = {
    {"f4f5", {{"d4e5", 2}, {"d4f2", 3}, {"f3g4", 2}}},
    {"c4c5", {{"e4d4", 4}, {"b4b5", 4}, {"g2g4", 3}}},
    {"c4c5", {{"d1d3", 7}, {"d1d2", 7}, {"g2g3", 7}, {"d1d5", 9}}},
    {"b4b5", {{"g2g3", 4}, {"f3g5", 4}, {"d2e3", 4}}},
    {"c5c4", {{"b7c6", 7}, {"b8a8", 7}, {"b8c8", 7}}},
    {"e4e5", {{"a4c3", 3}, {"d1d3", 1}, {"d1f3", 2}}},
    {"h5h4", {{"e7d8", 1}, {"e7f8", 1}, {"h8h7", 1}}},
    {"g5g6", {{"b1a1", 2}, {"f5d4", 2}, {"d5d3", 2}}},
    {"e4e5", {{"g2f3", 5}, {"e2c1", 5}, {"a1a7", 4}}},
    {"d3d4", {{"f3g5", 6}, {"a2a4", 6}, {"h2h3", 6}}},
};

// The first count blank-separated fields of a text.
std::string fenFields(const std::string& text, int count) {
    std::istringstream in(text);
    std::string fields, field;
    for (int i = 0; i < count && in >> field; ++i) fields += i ? " " + field : field;
    return fields;
}

// The slots hold the expected credits in order, and the rest are empty.
void expectCredits(const u32* slots, const std::vector<Credit>& expected) {
    for (size_t k = 0; k < EPD_ALTERNATIVES; ++k) {
        if (k >= expected.size()) {
            EXPECT_EQ(slots[k], 0u) << "slot " << k;
            continue;
        }
        EXPECT_EQ(moveToString(slots[k] & MOVE_MASK), expected[k].move) << "slot " << k;
        EXPECT_EQ(int(slots[k] >> 23), expected[k].points) << "slot " << k;
    }
}

TEST(EpdReaders, BuiltInLinesGiveTheirMovesAndCredits) {
    Board board;
    for (int i = 0; i < BENCHMARK_EPD_COUNT; ++i) {
        SCOPED_TRACE(BENCHMARK_EPDS[i]);
        const BuiltInLine& expected = BUILT_IN[i];

        board.setStartPosition();
        const Move best = parseEpdBestMove(board, BENCHMARK_EPDS[i]);
        EXPECT_EQ(moveToString(best), expected.best);
        EXPECT_TRUE(board.isLegalMove(best));
        EXPECT_EQ(fenFields(board.toFen(), 2), fenFields(BENCHMARK_EPDS[i], 2));

        board.setStartPosition();
        u32 slots[EPD_ALTERNATIVES];
        const u32 scored = parseBenchEpd(board, BENCHMARK_EPDS[i], slots);
        EXPECT_EQ(scored & MOVE_MASK, best & MOVE_MASK);
        EXPECT_EQ(scored >> 23, 10u);
        expectCredits(slots, expected.alternatives);
        for (size_t k = 0; k < expected.alternatives.size(); ++k)
            EXPECT_TRUE(board.isLegalMove(slots[k] & MOVE_MASK)) << "slot " << k;
    }
}

// A line the readers cannot use yields no move and leaves the board alone.
TEST(EpdReaders, RefusedLinesLeaveTheBoard) {
    const std::string fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    const char* const refused[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - id \"x\"; bm e4;",  // first operation is not bm
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQQBNR w KQkq - bm e4;",            // no white king
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - bm e4;",                     // seven ranks
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq bm e4;",              // five words
        "",
    };
    Board board;
    const std::string before = "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1";
    for (const char* line : refused) {
        SCOPED_TRACE(line);
        ASSERT_EQ(board.setFen(before), 0);
        u32 slots[EPD_ALTERNATIVES] = {1, 2, 3, 4, 5};
        EXPECT_EQ(parseEpdBestMove(board, line), 0u);
        EXPECT_EQ(parseBenchEpd(board, line, slots), 0u);
        for (u32 slot : slots) EXPECT_EQ(slot, 0u);
        EXPECT_EQ(board.toFen(), before);
    }
    // The position is accepted; an unreadable move gives none.
    ASSERT_EQ(board.setFen(before), 0);
    EXPECT_EQ(parseEpdBestMove(board, fen + " bm Zz9;"), 0u);
}

// The credit list: at most five alternatives, an unreadable move takes no
// slot, the best move itself is skipped whatever points it is listed with,
// and points are bounded to what a slot holds.
TEST(EpdReaders, CreditListLimits) {
    const std::string fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4; ";
    struct Case {
        std::string c0;
        std::vector<Credit> expected;
    };
    const Case cases[] = {
        {"c0 \"Zq9=7, e4=3, d4=5, Nf3=4, c4=3, g3=2, b3=1, f4=1\";",
         {{"d2d4", 5}, {"g1f3", 4}, {"c2c4", 3}, {"g2g3", 2}, {"b2b3", 1}}},
        {"c0 \"d4=700, c4=-3, Nc3\";", {{"d2d4", 511}, {"c2c4", 0}, {"b1c3", 0}}},
        {"c0 \"d4=1=6\";", {{"d2d4", 6}}},
        {"c0 d4=5;", {}},
        {"id \"no credits\";", {}},
        {"c0 \"\";", {}},
    };
    Board board;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c0);
        u32 slots[EPD_ALTERNATIVES];
        ASSERT_NE(parseBenchEpd(board, fen + c.c0, slots), 0u);
        expectCredits(slots, c.expected);
    }
}

TEST(EpdScoring, PointsOfAPlayedMove) {
    Board board;
    EpdInfo info;
    info.epd =
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4; "
        "c0 \"e4=3, d4=5, Nf3=4, c4=3, g3=2, b3=1, f4=1\";";
    info.bestMove = parseBenchEpd(board, info.epd, info.alternatives);
    const struct {
        const char* move;
        int points;
    } cases[] = {
        {"e2e4", 10},                                         // the best move, though c0 lists it with 3
        {"d2d4", 5},  {"g2g3", 2}, {"b2b3", 1}, {"f2f4", 0},  // the sixth alternative was not kept
        {"a2a3", 0},                                          // not listed
    };
    for (const auto& c : cases) EXPECT_EQ(scoreEpdMove(info, board.parseMoveText(c.move)), c.points) << c.move;
    // The ordering bits of a move word do not matter; no move scores nothing.
    EXPECT_EQ(scoreEpdMove(info, board.parseMoveText("d2d4") | (77u << 23)), 5);
    EXPECT_EQ(scoreEpdMove(info, 0), 0);
    EXPECT_EQ(scoreEpdMove(EpdInfo{}, 0), 0);
}

}  // namespace
