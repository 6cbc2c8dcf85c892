// The retrograde tablebase generator of datagen/, checked against the
// engine's own start-up tables on every position they share, and its probe,
// move and enumeration interface on small tables. The four-man tables take
// seconds each and are checked by the generator's check mode instead.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/board.h"
#include "datagen/tablebase.h"
#include "endgame/endgame_tables.h"

namespace {

TablebaseSet& tablebases() {
    static TablebaseSet set(2);
    return set;
}

// A tablebase result in the encoding of the engine's start-up tables: mate
// in n moves is 126 - n for the winner, n - 126 for the loser.
int startupEncoding(TbResult r) {
    if (r.wdl == TbWdl::Draw) return 0;
    return r.wdl == TbWdl::Win ? 126 - r.moves() : r.moves() - 126;
}

// Every placement of the three men with either side to move: the engine's
// table and the tablebase agree on which are legal and on every value.
TEST(Tablebase, AgreesWithStartupTablesOnEveryPosition) {
    Board board;
    const EndgameTables engineTables(&board);
    const struct {
        const char* name;
        const Bitbase* table;
        int type;
        int piece;
    } cases[] = {{"KRK", engineTables.krk, ROOK, W_ROOK},
                 {"KQK", engineTables.kqk, QUEEN, W_QUEEN},
                 {"KPK", engineTables.kpk, PAWN, W_PAWN}};
    for (const auto& c : cases) {
        const Tablebase& tb = tablebases().table(c.name);
        int64_t legal = 0;
        for (int side = 0; side < 2; ++side)
            for (int wk = 0; wk < 64; ++wk)
                for (int bk = 0; bk < 64; ++bk)
                    for (int s = 0; s < 64; ++s) {
                        TbPosition p;
                        p.sideToMove = side;
                        p.count = 3;
                        p.men[0] = {W_KING, wk};
                        p.men[1] = {B_KING, bk};
                        p.men[2] = {c.piece, s};
                        const std::optional<TbResult> r = tb.probe(p);
                        const int engine = c.table->value(c.type, wk, bk, s, side);
                        // A pawn on the last rank with the weak side to move
                        // is the engine's stand-in for a promotion.
                        if (c.type == PAWN && s >= A8) {
                            EXPECT_FALSE(r.has_value());
                            continue;
                        }
                        ASSERT_EQ(r.has_value(), engine != BITBASE_ILLEGAL) << c.name << " " << p.fen();
                        if (!r) continue;
                        ++legal;
                        ASSERT_EQ(startupEncoding(*r), engine) << c.name << " " << p.fen();
                    }
        EXPECT_EQ(legal, [&] {
            int64_t n = 0;
            tb.forEachPosition([&](const TbPosition&, TbResult) { ++n; });
            return n;
        }()) << c.name;
    }
}

// Known facts of the smallest endings: a lone minor piece never wins, the
// rook and queen always win with the move, the longest mates are 16 (rook),
// 10 (queen) and 28 (pawn) moves.
TEST(Tablebase, SmallEndingsKnownFacts) {
    for (const char* name : {"KK", "KNK", "KBK"}) {
        const Tablebase::Summary& s = tablebases().table(name).summary();
        EXPECT_EQ(s.wins[WHITE] + s.wins[BLACK] + s.losses[WHITE] + s.losses[BLACK], 0) << name;
        EXPECT_GT(s.draws[WHITE], 0) << name;
    }
    const struct {
        const char* name;
        int longestMoves;
    } wins[] = {{"KRK", 16}, {"KQK", 10}, {"KPK", 28}};
    for (const auto& w : wins) {
        const Tablebase::Summary& s = tablebases().table(w.name).summary();
        EXPECT_EQ((s.longestWinPlies[WHITE] + 1) / 2, w.longestMoves) << w.name;
        EXPECT_EQ(s.longestLossPlies[BLACK] / 2, w.longestMoves) << w.name;
        if (std::string(w.name) != "KPK") {
            EXPECT_EQ(s.wins[WHITE], s.positions[WHITE]) << w.name;
        }
    }
    // 8 x 7 x ... the symmetry classes of KK: 462 king pairs with either side to move.
    EXPECT_EQ(tablebases().table("KK").summary().positions[WHITE], 462);
}

// Probes by FEN and by board, in both colour orders, and the names.
TEST(Tablebase, ProbeInEitherColourOrder) {
    EXPECT_EQ(canonicalMaterialName("KPKR"), "KRKP");
    EXPECT_EQ(canonicalMaterialName("KKQ"), "KQK");
    EXPECT_EQ(canonicalMaterialName("KNKN"), "KNKN");
    EXPECT_EQ(canonicalMaterialName("KQRKR"), "");
    EXPECT_EQ(canonicalMaterialName("KXK"), "");
    EXPECT_THROW(tablebases().table("KRRKR"), std::invalid_argument);

    const struct {
        const char* fen;
        TbResult expected;
    } cases[] = {
        {"7k/5Q2/6K1/8/8/8/8/8 w - - 0 1", {TbWdl::Win, 1}},   // Qf7-g7 or Qf8 mates
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", {TbWdl::Loss, 0}},  // mated
        {"8/8/8/8/8/6k1/5q2/7K b - - 0 1", {TbWdl::Win, 1}},  // the first with colours exchanged
        {"8/8/8/8/8/8/5K2/7k b - - 0 1", {TbWdl::Draw, 0}},
        {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", {TbWdl::Draw, 0}},  // stalemate
        {"8/8/8/8/8/1k6/1p6/1K6 w - - 0 1", {TbWdl::Draw, 0}},
    };
    for (const auto& c : cases) {
        const std::optional<TbResult> r = tablebases().probe(std::string(c.fen));
        ASSERT_TRUE(r.has_value()) << c.fen;
        EXPECT_EQ(*r, c.expected) << c.fen;
    }
    EXPECT_FALSE(tablebases().probe(std::string("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1")));
}

// Playing both sides with the best moves mates in exactly the announced
// number of plies; the engine's move words are the tablebase's moves.
TEST(Tablebase, BestMovesPlayTheDistanceOut) {
    for (const char* fen : {"8/8/8/3k4/8/8/8/R3K3 w - - 0 1", "8/8/8/8/3Q4/2K5/8/k7 w - - 0 1",
                            "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", "8/8/8/8/8/8/3kp3/7K b - - 0 1"}) {
        Board board;
        ASSERT_EQ(board.setFen(fen), 0);
        const TbResult start = *tablebases().probe(board);
        ASSERT_EQ(start.wdl, TbWdl::Win) << fen;
        int plies = 0;
        while (true) {
            const TbResult now = *tablebases().probe(board);
            if (now.plies == 0) break;
            ASSERT_EQ(now.wdl, plies % 2 == 0 ? start.wdl : TbWdl(-int(start.wdl))) << board.toFen();
            ASSERT_EQ(now.plies, start.plies - plies) << board.toFen();
            const Move m = tablebases().bestMove(board);
            ASSERT_NE(m, 0u) << board.toFen();
            board.makeMove(m);
            ++plies;
            ASSERT_LT(plies, 200);
        }
        EXPECT_EQ(plies, start.plies) << fen;
    }
}

// The symmetry classes cover every placement: each placement's class is
// visited once, and the results of all placements of a class agree.
TEST(Tablebase, EnumerationCoversEveryPlacement) {
    const Tablebase& kpk = tablebases().table("KPK");
    int64_t classes = 0, placements = 0;
    kpk.forEachPosition([&](const TbPosition&, TbResult) { ++classes; }, true);
    kpk.forEachPosition([&](const TbPosition& p, TbResult r) {
        ++placements;
        TbPosition mirrored = p;
        for (int i = 0; i < p.count; ++i) mirrored.men[i].square ^= 7;
        ASSERT_EQ(kpk.probe(mirrored), r) << p.fen();
    });
    EXPECT_EQ(classes, kpk.summary().positions[WHITE] + kpk.summary().positions[BLACK]);
    EXPECT_EQ(placements, 2 * classes);  // no pawn position is its own mirror image
}

}  // namespace
