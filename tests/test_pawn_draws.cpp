// The draw recognisers of queen against pawn, knight against pawn and two
// pawns against knight: the exception list, the rules' chosen cases with
// their table probes, and the same verdict for every colour and file twin.
// Their exhaustive comparison with exact tablebases is the check mode
// build/check_recognizers.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "datagen/tablebase.h"
#include "endgame/kqkp.h"
#include "endgame/recognizers.h"
#include "endgame/rules.h"
#include "tests/endgame_fixture.h"

namespace {

using Recognizer = bool (*)(const Evaluator&);

struct Verdict {
    bool draw;
    u32 probes;  // table hits the verdict costs
};

Verdict verdictOf(Recognizer recognizer, const std::string& fen) {
    setEndgamePosition(fen);
    EndgameTables& tables = *endgameSetup().tables;
    const u32 before = tables.tbHits;
    const bool draw = recognizer(*endgameSetup().evaluator);
    return {draw, tables.tbHits - before};
}

u32 exceptionKey(int K, int k, int Q, int P) { return u32(K << 18 | k << 12 | Q << 6 | P); }

// The list keeps its order and length, starts and ends with the positions
// it was written with, and holds positions of the frame: the queen side's
// king on files a-d, the pawn on its seventh rank.
TEST(KqkpExceptions, OrderAndCount) {
    const auto list = kqkpExceptions();
    ASSERT_EQ(list.size(), 118u);
    EXPECT_EQ(list.front(), exceptionKey(D3, C1, B5, A2));
    EXPECT_EQ(list[1], exceptionKey(D3, E1, A4, C2));
    EXPECT_EQ(list.back(), exceptionKey(D8, A8, C5, D2));
    for (size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1], list[i]) << i;
    for (u32 key : list) {
        EXPECT_LE(fileOf(key >> 18 & 63), 4) << std::hex << key;
        EXPECT_EQ(rankOf(key & 63), 2) << std::hex << key;
    }
}

// With the pawn side to move every listed position is no draw, in every
// colour and file twin.
TEST(KqkpExceptions, PawnSideToMoveIsNoDraw) {
    for (u32 key : kqkpExceptions()) {
        const TbPosition p = TbPosition::fromKqkpException(key);
        const std::string fen = p.fen();
        for (const std::string& twin : {fen, colourTwin(fen), fileTwin(fen), fileTwin(colourTwin(fen))})
            EXPECT_FALSE(verdictOf(isDrawKQKP, twin).draw) << twin;
    }
}

// Chosen positions of the three recognisers, with the table probes each
// verdict costs, in every colour and file twin. A capture of the queen is
// judged by the tables of what it leaves, and only the probes that are
// needed count.
TEST(PawnDraws, ChosenPositions) {
    const struct {
        Recognizer recognizer;
        const char* fen;
        bool draw;
        u32 probes;
    } cases[] = {
        // ---- queen against pawn ----
        // The pawn takes the queen on a1 and promotes; the king takes back.
        // Both the queen and the rook table are asked.
        {isDrawKQKP, "7k/8/8/8/8/8/1p6/QK6 b - - 0 1", true, 2},
        // The same with the king far away: the new queen wins at once and
        // the rook table is not asked.
        {isDrawKQKP, "7k/8/8/8/8/8/1p6/Q5K1 b - - 0 1", false, 1},
        // The pawn on d4 takes on c3 next to the queen side's king: a table
        // draw.
        {isDrawKQKP, "7k/8/8/8/3p4/2Q5/1K6/8 b - - 0 1", true, 1},
        // The king takes the unguarded queen; its pawn then promotes.
        {isDrawKQKP, "7K/8/8/8/8/3kQ3/3p4/8 b - - 0 1", false, 1},
        // A rook pawn on its seventh, the defending king next to the
        // promotion square, the attacking king five squares from it: a draw
        // with either side to move.
        {isDrawKQKP, "8/8/5K2/7Q/8/8/p7/1k6 w - - 0 1", true, 0},
        {isDrawKQKP, "8/8/5K2/7Q/8/8/p7/1k6 b - - 0 1", true, 0},
        // The same with the king three squares away: no draw.
        {isDrawKQKP, "8/8/8/8/1K5Q/8/p7/1k6 b - - 0 1", false, 0},
        // A pawn below its seventh rank that cannot take the queen.
        {isDrawKQKP, "8/8/8/8/2K5/3p4/1k6/7Q b - - 0 1", false, 0},
        // ---- knight against pawn ----
        // The knight side to move attacks the pawn, the pawn side's king in
        // the centre.
        {isDrawKNKP, "8/8/7k/8/3K4/4P3/8/3n4 b - - 0 1", true, 0},
        // The pawn side to move is forked, its king not in a corner.
        {isDrawKNKP, "8/8/8/2K3k1/8/3n4/1P6/8 w - - 0 1", true, 0},
        // The ending without the knight is a draw, the kings far apart: one
        // probe.
        {isDrawKNKP, "8/8/8/3k4/8/8/3P4/3K2n1 w - - 0 1", true, 1},
        // A pawn on its seventh with its king beside the promotion square:
        // no draw with the pawn side to move.
        {isDrawKNKP, "8/1K1P4/8/8/8/8/4n3/7k w - - 0 1", false, 1},
        // With the knight side to move, a draw only through a fork of king
        // and pawn ...
        {isDrawKNKP, "8/1K1P4/8/8/8/8/4n3/7k b - - 0 1", false, 1},
        {isDrawKNKP, "8/1K1P4/8/8/4n3/8/8/7k b - - 0 1", true, 1},
        // ---- two pawns against knight ----
        // Not quiet: the side to move in check, or a man of it attacking.
        {isDrawKPPKN, "8/8/8/3k4/8/8/2nPP3/4K3 w - - 0 1", false, 0},
        {isDrawKPPKN, "8/8/8/3k4/4n3/3P4/4P3/4K3 w - - 0 1", false, 0},
        // Pawns on a7 and b6: no draw whatever the kings.
        {isDrawKPPKN, "8/P7/1P6/8/8/5k2/8/K5n1 b - - 0 1", false, 0},
        {isDrawKPPKN, "7k/P7/1P6/8/8/8/8/K5n1 w - - 0 1", false, 0},
        // Doubled pawns, the defending king in front of them and the pawn
        // side's king far behind ...
        {isDrawKPPKN, "3k4/8/8/3P4/3P4/8/8/1n5K w - - 0 1", true, 0},
        // ... also with the front pawn on the sixth rank, where the king on
        // the promotion square wins the race.
        {isDrawKPPKN, "3k4/8/3P4/3P4/8/8/8/1n5K w - - 0 1", true, 0},
        // Rule 14 asks the table for each pawn alone: two probes.
        {isDrawKPPKN, "8/8/8/2k5/8/2n5/P6P/6K1 w - - 0 1", false, 2},
    };
    for (const auto& c : cases)
        for (const std::string& fen : {std::string(c.fen), colourTwin(c.fen), fileTwin(c.fen)}) {
            const Verdict v = verdictOf(c.recognizer, fen);
            EXPECT_EQ(v.draw, c.draw) << fen;
            EXPECT_EQ(v.probes, c.probes) << fen;
        }
}

// A pawn below its seventh rank is a draw only when the pawn side is to
// move and can take the queen (into a table draw).
TEST(KqkpRules, PawnBelowSeventhOnlyThroughCapture) {
    std::mt19937_64 rng(21);
    int draws = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string fen = randomEndgameFen(rng, "Q", "P");
        Board& b = setEndgamePosition(fen);
        const int pawn = lsb(b.pieceBB[B_PAWN]);
        if (rankOf(pawn) == 2) continue;
        const int queen = lsb(b.pieceBB[W_QUEEN]);
        const bool canTake = b.sideToMove == BLACK && (in(queen, b.pawnAttacks[BLACK][pawn]) ||
                                                       in(queen, b.kingAttacks[b.kingSquare[BLACK]]));
        const bool draw = verdictOf(isDrawKQKP, fen).draw;
        if (!canTake) {
            EXPECT_FALSE(draw) << fen;
        }
        draws += draw;
    }
    EXPECT_GT(draws, 0);
}

// Every recogniser gives a position, its colour twin and its file twin the
// same verdict, and the dispatch reaches it by the endgame id.
TEST(PawnDraws, TwinsAndDispatch) {
    const struct {
        const char* white;
        const char* black;
        Recognizer recognizer;
        int id;
    } materials[] = {{"Q", "P", isDrawKQKP, KQKP}, {"N", "P", isDrawKNKP, KNKP}, {"PP", "N", isDrawKPPKN, KPPKN}};
    std::mt19937_64 rng(23);
    for (const auto& m : materials) {
        int draws = 0;
        for (int i = 0; i < 3000; ++i) {
            const std::string fen = randomEndgameFen(rng, m.white, m.black);
            const bool draw = verdictOf(m.recognizer, fen).draw;
            draws += draw;
            EXPECT_EQ(endgameSetup().board->state().endgameId, m.id) << fen;
            EXPECT_EQ(isRecognizedDraw(*endgameSetup().evaluator), draw) << fen;
            for (const std::string& twin : {colourTwin(fen), fileTwin(fen), fileTwin(colourTwin(fen))})
                EXPECT_EQ(verdictOf(m.recognizer, twin).draw, draw) << fen << " / " << twin;
        }
        EXPECT_GT(draws, 0) << m.white << "k" << m.black;
    }
}

}  // namespace
