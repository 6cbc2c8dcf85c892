// The threat and check tests: givesCheck proved against making the move and
// asking who attacks the king, over every legal move of the perft positions
// and of random games played from them; and the cases of createsThreat,
// isActiveQuietMove and parriesThreat a reader would check by hand.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/evaluator_fixture.h"
#include "core/board.h"
#include "eval/evaluator.h"
#include "eval/weights.h"
#include "search/check_test.h"

namespace {

// The standard perft suite, kept with the tests in tests/data.
const std::string PERFT_SUITE = std::string(QEL_TEST_DATA) + "/perft-standard.epd";

std::vector<std::string> perftFens() {
    std::vector<std::string> fens;
    std::ifstream in(PERFT_SUITE);
    std::string line;
    while (std::getline(in, line)) {
        const size_t cut = line.find(';');
        std::string fen = line.substr(0, cut);
        while (!fen.empty() && fen.back() == ' ') fen.pop_back();
        if (!fen.empty()) fens.push_back(fen);
    }
    return fens;
}

std::vector<Move> legalMoves(Board& board) {
    std::unique_ptr<MoveList> list(board.fillMoveList(-1));
    return std::vector<Move>(list->slots, list->slots + list->count);
}

class ThreatTest : public EvaluatorSuite {
protected:
    static void setFen(const std::string& fen) { ASSERT_EQ(board->setFen(fen), 0) << fen; }

    // The legal move with this coordinate text, or 0.
    static Move move(const std::string& text) {
        const Move wanted = board->parseMoveText(text);
        for (Move m : legalMoves(*board))
            if (sameMove(m, wanted)) return m;
        ADD_FAILURE() << "no legal move " << text << " in " << board->toFen();
        return 0;
    }

    static int givesCheck(Move m) {
        return COLOR_OF[moveMover(m)] == WHITE ? board->givesCheckWhite(m) : board->givesCheckBlack(m);
    }
    static bool isActive(Move m) {
        return COLOR_OF[moveMover(m)] == WHITE ? board->isActiveQuietMoveWhite(*evaluator, m)
                                               : board->isActiveQuietMoveBlack(*evaluator, m);
    }
};

// Who attacks the king of the side to move, split into the piece the last
// move brought to its square (for castling the rook) and everything else.
struct CheckTruth {
    bool byMover;
    bool byOthers;
};

u64 attackersOfKing(const Board& b, int color) {
    const int k = b.kingSquare[1 - color];
    const int o = 6 * color;
    const u64 occ = b.occupiedBB;
    return (b.knightAttacks[k] & b.pieceBB[W_KNIGHT + o]) | (b.pawnAttacks[1 - color][k] & b.pieceBB[W_PAWN + o]) |
           (b.bishopAttacksFrom(k, occ) & (b.pieceBB[W_BISHOP + o] | b.pieceBB[W_QUEEN + o])) |
           (b.rookAttacksFrom(k, occ) & (b.pieceBB[W_ROOK + o] | b.pieceBB[W_QUEEN + o])) |
           (b.kingAttacks[k] & b.pieceBB[W_KING + o]);
}

CheckTruth truthAfter(Board& b, Move m) {
    const int color = COLOR_OF[moveMover(m)];
    const int to = moveTo(m);
    const int moverSquare = isCastlingMove(m) ? (FILE_OF[to] == 3 ? to + 1 : to - 1) : to;
    b.makeMove(m);
    const u64 attackers = attackersOfKing(b, color);
    const bool inCheck = b.isInCheck();
    b.unmakeMove(m);
    EXPECT_EQ(inCheck, attackers != 0);
    return {(attackers & SQUARE_BB[moverSquare]) != 0, (attackers & ~SQUARE_BB[moverSquare]) != 0};
}

// What the test is meant to answer: 1 when the moved piece checks, else 2
// when another piece does. Two cases are outside what it looks at and are
// reported apart: the promoted piece's own check (a promotion is judged by
// the pawn's attacks), and a castling rook that checks along the back rank
// through the square the king left (its attacks are read with the king
// still on it).
struct Tally {
    long moves = 0, direct = 0, discovered = 0, castlingChecks = 0, enPassantChecks = 0, promotionChecks = 0,
         promotedPieceChecks = 0, backRankCastles = 0, black = 0;
};

// The search's per-node check test must give the same answer as the full
// test for every move; one instance serves all moves of the position.
void checkAllMoves(Board& b, Tally& tally) {
    CheckTest perNode(b);
    for (Move m : legalMoves(b)) {
        const CheckTruth truth = truthAfter(b, m);
        const int color = COLOR_OF[moveMover(m)];
        const int got = color == WHITE ? b.givesCheckWhite(m) : b.givesCheckBlack(m);
        ASSERT_EQ(perNode.givesNoCheck(m), got == 0) << b.toFen() << " move " << std::hex << m;
        ++tally.moves;
        if (color == BLACK) ++tally.black;
        if (isCastlingMove(m) && RANK_OF[b.kingSquare[1 - color]] == RANK_OF[moveFrom(m)]) {
            ++tally.backRankCastles;
            continue;
        }
        int expected;
        if (isPromotionMove(m)) {
            expected = truth.byOthers ? 2 : 0;
            if (truth.byMover) ++tally.promotedPieceChecks;
        } else {
            expected = truth.byMover ? 1 : truth.byOthers ? 2 : 0;
        }
        ASSERT_EQ(got, expected) << b.toFen() << " move " << std::hex << m;
        if (got == 1) ++tally.direct;
        if (got == 2) ++tally.discovered;
        if (got && isCastlingMove(m)) ++tally.castlingChecks;
        if (got && moveIsEnPassant(m)) ++tally.enPassantChecks;
        if (got && isPromotionMove(m)) ++tally.promotionChecks;
    }
}

// Hand-made positions for the rarer kinds: castling checks on both wings and
// for both colours, en-passant discoveries along a rank and along the
// diagonal of the captured pawn, promotion discoveries, double checks.
const char* SPECIAL_FENS[] = {
    "5k2/8/8/8/8/8/8/4K2R w K - 0 1",
    "3k4/8/8/8/8/8/8/R3K3 w Q - 0 1",
    "r3k3/8/8/8/8/8/8/3K4 b q - 0 1",
    "4k2r/8/8/8/8/8/8/5K2 b k - 0 1",
    "8/8/8/k1pP3R/8/8/8/4K3 w - c6 0 1",
    "8/k7/8/2pP4/8/4B3/8/7K w - c6 0 1",
    "4k3/8/8/8/3pP3/8/8/K2R4 b - e3 0 1",
    "8/RP5k/8/8/8/8/8/K7 w - - 0 1",
    "k7/8/8/8/8/8/rp5K/2N5 b - - 0 1",
    "4k3/8/8/8/3pP3/8/5K2/8 b - e3 0 1",
    "4k3/8/8/8/4N3/8/8/4RK2 w - - 0 1",
    "4k3/8/8/4N3/8/8/8/4QK2 w - - 0 1",
    "k7/4P3/8/8/8/8/8/4K3 w - - 0 1",
};

TEST_F(ThreatTest, GivesCheckAgreesWithMakingTheMove) {
    std::vector<std::string> fens = perftFens();
    ASSERT_EQ(fens.size(), 7u) << "cannot read " << PERFT_SUITE;
    for (const char* fen : SPECIAL_FENS) fens.push_back(fen);

    Tally tally;
    std::mt19937 rng(12345);
    for (const std::string& fen : fens) {
        setFen(fen);
        checkAllMoves(*board, tally);
        // Random games from the position, every position on the way checked.
        for (int game = 0; game < 40; ++game) {
            setFen(fen);
            for (int ply = 0; ply < 120; ++ply) {
                const std::vector<Move> moves = legalMoves(*board);
                if (moves.empty() || board->state().halfmoveClock > 100) break;
                board->makeMove(moves[rng() % moves.size()]);
                checkAllMoves(*board, tally);
                if (HasFatalFailure()) return;
            }
        }
    }
    // The corpus reaches every kind of check the test distinguishes.
    EXPECT_GT(tally.direct, 1000);
    EXPECT_GT(tally.discovered, 50);
    EXPECT_GT(tally.castlingChecks, 3);
    EXPECT_GT(tally.enPassantChecks, 2);
    EXPECT_GT(tally.promotionChecks, 3);
    EXPECT_GT(tally.black, tally.moves / 4);
    std::printf("moves %ld, direct %ld, discovered %ld, castling %ld, en passant %ld, promotion %ld, "
                "promoted-piece checks %ld, back-rank castles %ld\n",
                tally.moves, tally.direct, tally.discovered, tally.castlingChecks, tally.enPassantChecks,
                tally.promotionChecks, tally.promotedPieceChecks, tally.backRankCastles);
}

struct CheckCase {
    const char* fen;
    const char* move;
    int expected;
};

TEST_F(ThreatTest, GivesCheckCases) {
    const CheckCase cases[] = {
        // Castling short with the king on f8 and the f-file open checks through the rook.
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 1},
        {"4k2r/8/8/8/8/8/8/5K2 b k - 0 1", "e8g8", 1},
        {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", 1},
        {"5k2/8/8/8/8/8/5P2/4K2R w K - 0 1", "e1g1", 0},
        // A knight leaving the line between rook and king discovers; landing
        // on a checking square as well counts as direct.
        {"4k3/8/8/8/4N3/8/8/4RK2 w - - 0 1", "e4c5", 2},
        {"4k3/8/8/8/4N3/8/8/4RK2 w - - 0 1", "e4f6", 1},
        {"4k3/8/8/8/4N3/8/8/4RK2 w - - 0 1", "e4d6", 1},
        // En passant opening the rank of both pawns, and the diagonal of the
        // captured pawn while the capturer stands on no line of the king.
        {"8/8/8/k1pP3R/8/8/8/4K3 w - c6 0 1", "d5c6", 2},
        {"8/k7/8/2pP4/8/4B3/8/7K w - c6 0 1", "d5c6", 2},
        {"4k3/8/8/8/3pP3/8/8/K2R4 b - e3 0 1", "d4e3", 0},
        {"4k3/8/8/8/3pP3/8/5K2/8 b - e3 0 1", "d4e3", 1},
        {"k7/8/8/8/8/8/rp5K/2N5 b - - 0 1", "b2b1r", 2},
        {"k7/8/8/8/8/8/rp5K/2N5 b - - 0 1", "b2c1q", 2},
        // A promotion that uncovers a rook.
        {"8/RP5k/8/8/8/8/8/K7 w - - 0 1", "b7b8q", 2},
        {"8/RP5k/8/8/8/8/8/K7 w - - 0 1", "b7b8n", 2},
        // The new queen's own check is not looked at.
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", 0},
        // A pawn's direct check; a quiet move with no bearing.
        {"4k3/8/8/3P4/8/8/8/4K3 w - - 0 1", "d5d6", 0},
        {"4k3/8/8/8/3P4/8/8/4K3 w - - 0 1", "d4d5", 0},
        {"8/8/4k3/8/3P4/8/8/4K3 w - - 0 1", "d4d5", 1},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1d2", 0},
    };
    for (const CheckCase& c : cases) {
        setFen(c.fen);
        const Move m = move(c.move);
        EXPECT_EQ(givesCheck(m), c.expected) << c.fen << " " << c.move;
    }
}

// The back-rank blind spot of castling, shown on its own: after O-O-O the
// rook on d1 checks the king on g1 through e1, which the test reads as
// still occupied.
TEST_F(ThreatTest, CastlingReadsTheRookThroughTheKingsSquare) {
    setFen("8/8/8/8/8/8/8/R3K1k1 w Q - 0 1");
    const Move m = move("e1c1");
    EXPECT_EQ(board->givesCheckWhite(m), 0);
    EXPECT_TRUE(truthAfter(*board, m).byMover);
}

struct ThreatCase {
    const char* fen;
    const char* move;
    bool expected;
};

TEST_F(ThreatTest, CreatesThreatCases) {
    const ThreatCase cases[] = {
        // A bishop attacking a rook threatens it even though the king defends it.
        {"3rk3/8/8/8/8/8/8/2B1K3 w - - 0 1", "c1g5", true},
        // A bishop attacking only a knight: a threat only without a pawn defending it.
        {"4k3/8/2n5/8/8/8/8/3BK3 w - - 0 1", "d1a4", true},
        {"4k3/1p6/2n5/8/8/8/8/3BK3 w - - 0 1", "d1a4", false},
        // A pawn attacking a defended knight; a queen attacking a defended rook.
        {"4k3/8/1p6/2n5/8/8/1P6/4K3 w - - 0 1", "b2b4", true},
        {"4k3/8/8/8/1p6/2r5/8/3Q3K w - - 0 1", "d1d3", false},
        {"4k3/8/8/8/1p6/2q5/8/3R3K w - - 0 1", "d1d3", true},
        // A knight attacking an undefended pawn; a king move never threatens.
        {"4k3/8/8/3p4/8/8/8/1N2K3 w - - 0 1", "b1c3", true},
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "e1f1", false},
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "e1d2", false},
        // The same for Black.
        {"3bk3/8/8/8/8/8/8/3RK3 b - - 0 1", "d8g5", false},
        {"3bk3/8/8/8/8/8/8/2R1K3 b - - 0 1", "d8g5", true},
        {"4k3/1p6/8/8/8/2N5/1P6/4K3 b - - 0 1", "b7b5", false},
        {"4k3/1p6/8/8/2N5/8/8/4K3 b - - 0 1", "b7b5", true},
    };
    for (const ThreatCase& c : cases) {
        setFen(c.fen);
        EXPECT_EQ(board->createsThreat(move(c.move)), c.expected) << c.fen << " " << c.move;
    }
}

TEST_F(ThreatTest, ActiveQuietMoveCases) {
    const ThreatCase cases[] = {
        // A knight attacked by a pawn that retreats to a safe square is
        // active; one that steps where a pawn takes it is not.
        {"4k3/8/1p6/3p4/4N3/8/8/4K3 w - - 0 1", "e4g3", true},
        {"4k3/8/1p6/3p4/4N3/8/8/4K3 w - - 0 1", "e4c5", false},
        // A pawn push with no enemy pawn ahead on its own or the adjacent files.
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e3", true},
        {"4k3/3p4/8/8/8/8/4P3/4K3 w - - 0 1", "e2e3", false},
        {"4k3/3p4/8/8/8/8/4P3/4K3 w - - 0 1", "e1f1", false},
        // A rook escaping a knight, to a safe square and to an attacked one;
        // a bishop is not an escaper from a knight.
        {"4k3/8/8/8/8/2n5/8/1R5K w - - 0 1", "b1b7", true},
        {"4k3/8/8/8/8/2n5/8/1R5K w - - 0 1", "b1b5", false},
        {"4k3/8/8/8/8/2n5/8/1B5K w - - 0 1", "b1a2", false},
        // A threat made from a safe square.
        {"4k3/8/2n5/8/8/8/8/3BK3 w - - 0 1", "d1a4", true},
        // Black: a pawn push past no White pawn, and a knight fleeing a pawn.
        {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", "e7e6", true},
        {"4k3/4p3/8/8/8/8/3P4/4K3 b - - 0 1", "e7e6", false},
        {"4k3/8/8/4n3/3P4/8/8/4K3 b - - 0 1", "e5g6", true},
        {"4k3/8/8/4n3/3P4/8/6P1/4K3 b - - 0 1", "e5f3", false},
    };
    for (const ThreatCase& c : cases) {
        setFen(c.fen);
        EXPECT_EQ(isActive(move(c.move)), c.expected) << c.fen << " " << c.move;
    }
}

struct ParryCase {
    const char* fen;      // the threat is a move of the side not to move
    const char* threat;   // as made from the position with the other side to move
    const char* move;
    bool expected;
};

TEST_F(ThreatTest, ParriesThreatCases) {
    // Each threat is read in the same position with the other side to move
    // (the null move's reply), then the answer is judged on the real position.
    const ParryCase cases[] = {
        // A pawn taking a queen is not met by defending the queen's square;
        // moving the queen away meets it.
        {"4k3/8/8/4p3/3Q4/8/8/4K1N1 w - - 0 1", "e5d4", "g1f3", false},
        {"4k3/8/8/4p3/3Q4/8/8/4K1N1 w - - 0 1", "e5d4", "d4a4", true},
        // A knight taking a knight is met by defending the square.
        {"4k3/8/8/4n3/8/3N4/8/4KB2 w - - 0 1", "e5d3", "f1g2", false},
        {"4k3/8/8/4n3/8/3N4/8/4KB2 w - - 0 1", "e5d3", "f1e2", true},
        {"4k3/8/8/4n3/8/3N4/8/4KB2 w - - 0 1", "e5d3", "e1d2", true},
        // A rook taking along a file is met by interposing.
        {"3rk3/8/8/8/8/8/8/2BNK3 w - - 0 1", "d8d1", "c1d2", true},
        {"3rk3/8/8/8/8/8/8/2BNK3 w - - 0 1", "d8d1", "c1b2", false},
        // A promotion is met by covering its square.
        {"4k3/8/8/8/8/4K3/1p5R/8 w - - 0 1", "b2b1q", "h2h8", false},
        {"4k3/8/8/8/8/4K3/1p5R/8 w - - 0 1", "b2b1q", "h2h1", true},
    };
    for (const ParryCase& c : cases) {
        std::string flipped = c.fen;
        flipped[flipped.find(" w ") + 1] = 'b';
        setFen(flipped);
        const Move threat = move(c.threat);
        setFen(c.fen);
        EXPECT_EQ(board->parriesThreat(threat, move(c.move)), c.expected) << c.fen << " " << c.move;
    }
    setFen("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
    EXPECT_FALSE(board->parriesThreat(0, move("h1h8")));
}

}  // namespace
