// Endgame ids: the map from material key to signature, and the id that set-up,
// captures and promotions give a position.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "core/board.h"
#include "core/names.h"
#include "tests/board_helpers.h"

namespace {


class EndgameIds : public ::testing::Test {
protected:
    std::unique_ptr<Board> board = std::make_unique<Board>();
};

// 40 names, 34 of them with a distinct colour swap.
TEST_F(EndgameIds, MapHoldsBothColourOrders) {
    EXPECT_EQ(board->endgameIdMap.size(), 74u);
    std::set<int> ids;
    for (const auto& [key, id] : board->endgameIdMap) ids.insert(id);
    EXPECT_EQ(ids.size(), 40u);
    EXPECT_EQ(*ids.begin(), KK);
    EXPECT_EQ(*ids.rbegin(), KPPKB);
    for (int id = KK; id <= KPPKB; ++id)
        EXPECT_EQ(board->endgameIdMap.at(materialKeyFromName(board->zobrist, ENDGAME_NAMES[id])), id)
            << ENDGAME_NAMES[id];

    const u64 rookWhite = materialKeyFromName(board->zobrist, "KRKP");
    const u64 rookBlack = materialKeyFromName(board->zobrist, "KPKR");
    EXPECT_NE(rookWhite, rookBlack);
    EXPECT_EQ(board->endgameIdMap.at(rookBlack), KRKP);
    EXPECT_EQ(board->endgameIdMap.at(materialKeyFromName(board->zobrist, "KRKBN")), KBNKR);
    EXPECT_EQ(board->endgameIdMap.count(materialKeyFromName(board->zobrist, "KQKB")), 0u);
}

// The id of a set-up position, and the name's key equal to its material key.
TEST_F(EndgameIds, SetUpPositions) {
    struct Case {
        std::string fen;
        int id;
        std::string material;  // as a name, White's men first
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", UNKNOWN, ""},
        {"8/8/3k4/8/3p4/8/8/R3K3 w - - 0 1", KRKP, "KRKP"},
        {"r3k3/8/8/3P4/8/3K4/8/8 w - - 0 1", KRKP, "KPKR"},
        {"8/8/3k4/8/8/8/8/4K3 b - - 0 1", KK, "KK"},
        {"8/8/3k4/3b4/8/8/8/Q3K3 w - - 0 1", UNKNOWN, "KQKB"},
        {"8/8/3k4/8/8/8/4P3/1B2K3 w - - 0 1", KBPK, "KBPK"},
        {"8/8/3k1b2/8/8/8/8/1B2K3 w - - 0 1", KBKB, "KBKB"},
        {"8/8/3k1r2/8/8/8/4P3/R3K3 w - - 0 1", KRPKR, "KRPKR"},
        {"8/8/3k1r2/3pp3/8/8/8/R3K3 b - - 0 1", UNKNOWN, "KRKRPP"},
        {"8/8/3k4/3pp3/8/4P3/8/4K3 w - - 0 1", KPPKP, "KPKPP"},
        {"8/8/3k4/3pp3/8/4P3/4P3/4K3 w - - 0 1", UNKNOWN, "KPPKPP"},
        {"8/8/3k1n2/8/8/8/8/1B2KB2 w - - 0 1", KBBKN, "KBBKN"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(board->setFen(c.fen), 0) << c.fen;
        EXPECT_EQ(board->state().endgameId, c.id) << c.fen;
        EXPECT_EQ(board->endgameId(), c.id) << c.fen;
        if (!c.material.empty()) {
            EXPECT_EQ(board->state().materialKey, materialKeyFromName(board->zobrist, c.material)) << c.fen;
        }
    }
}

// The capture that brings the men down to five classifies the position;
// taking it back brings back the record with id 0.
TEST_F(EndgameIds, CaptureLeavingFiveMen) {
    ASSERT_EQ(board->setFen("4k2r/8/8/2n5/8/8/4P3/2R1K3 w - - 0 1"), 0);
    EXPECT_EQ(board->state().endgameId, UNKNOWN);
    const Move m = findMove(*board, "c1c5");
    ASSERT_NE(m, 0u);
    board->makeMove(m);
    EXPECT_EQ(board->menCount, 5);
    EXPECT_EQ(board->state().endgameId, KRPKR);
    board->unmakeMove(m);
    EXPECT_EQ(board->state().endgameId, UNKNOWN);
    EXPECT_EQ(board->menCount, 6);
}

// Promotions change the material without a capture.
TEST_F(EndgameIds, PromotionInKpk) {
    ASSERT_EQ(board->setFen("8/4P3/8/8/8/2k5/8/4K3 w - - 0 1"), 0);
    EXPECT_EQ(board->state().endgameId, KPK);
    struct Case {
        std::string move;
        int id;
    };
    for (const Case& c : {Case{"e7e8q", KQK}, Case{"e7e8r", KRK}, Case{"e7e8b", KBK}, Case{"e7e8n", KNK}}) {
        const Move m = findMove(*board, c.move);
        ASSERT_NE(m, 0u) << c.move;
        board->makeMove(m);
        EXPECT_EQ(board->state().endgameId, c.id) << c.move;
        board->unmakeMove(m);
        EXPECT_EQ(board->state().endgameId, KPK) << c.move;
    }
}

TEST_F(EndgameIds, NamesIgnoreOtherCharacters) {
    const ZobristTable& z = board->zobrist;
    EXPECT_EQ(materialKeyFromName(z, "K R K P"), materialKeyFromName(z, "KRKP"));
    EXPECT_EQ(materialKeyFromName(z, "RKRKP"), materialKeyFromName(z, "KRKP"));
    EXPECT_EQ(materialKeyFromName(z, "KK"), z.pieceKeys[1][W_KING] ^ z.pieceKeys[1][B_KING]);
    EXPECT_EQ(materialKeyFromName(z, ""), 0u);
}

}  // namespace
