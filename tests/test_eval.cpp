// The evaluation on real positions: material and imbalance, pawn structure
// and shelter, passed pawns, unstoppable passers and races, the driver's
// cache, tempo and colour symmetry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/evaluator_fixture.h"
#include "core/bitboard.h"
#include "core/board.h"
#include "core/format.h"
#include "endgame/endgame_tables.h"
#include "eval/evaluator.h"
#include "eval/weights.h"

namespace {

// The same position with the colours exchanged: ranks mirrored, piece
// letters' case swapped, the other side to move, castling rights and the
// en-passant square carried over to the other colour.
std::string flipFen(const std::string& fen) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < fen.size()) {
        size_t end = fen.find(' ', start);
        if (end == std::string::npos) end = fen.size();
        if (end > start) fields.push_back(fen.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::string> ranks;
    start = 0;
    const std::string& placement = fields[0];
    while (true) {
        size_t end = placement.find('/', start);
        ranks.push_back(placement.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::reverse(ranks.begin(), ranks.end());
    std::string out;
    for (size_t i = 0; i < ranks.size(); ++i) {
        if (i) out += '/';
        for (char c : ranks[i])
            out += std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : char(std::toupper(c));
    }
    out += fields.size() > 1 && fields[1] == "w" ? " b" : " w";
    std::string castling = fields.size() > 2 ? fields[2] : "-";
    if (castling != "-") {
        std::string swapped;
        for (char c : std::string("KQkq")) {
            char source = std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : char(std::toupper(c));
            if (castling.find(source) != std::string::npos) swapped += c;
        }
        castling = swapped.empty() ? "-" : swapped;
    }
    out += " " + castling;
    std::string ep = fields.size() > 3 ? fields[3] : "-";
    if (ep != "-") ep[1] = ep[1] == '3' ? '6' : '3';
    out += " " + ep;
    for (size_t i = 4; i < fields.size(); ++i) out += " " + fields[i];
    return out;
}

// The same position with the other side to move.
std::string otherSideToMove(const std::string& fen) {
    std::string out = fen;
    size_t blank = out.find(' ');
    out[blank + 1] = out[blank + 1] == 'w' ? 'b' : 'w';
    // An en-passant square belongs to the side that was to move.
    size_t epField = out.find(' ', out.find(' ', blank + 1) + 1) + 1;
    if (out[epField] != '-') out = out.substr(0, epField) + "-" + out.substr(epField + 2);
    return out;
}

class Eval : public EvaluatorSuite {
protected:
    void setPosition(const std::string& fen) {
        ASSERT_EQ(board->setFen(fen), 0) << fen;
    }

    // The pawn entry of the position, built from scratch.
    const PawnEntry& pawnsOf(const std::string& fen) {
        setPosition(fen);
        evaluator->clearCaches();
        evaluator->prepare();
        evaluator->pawnEntryPtr = evaluator->pawnEntry();
        return *evaluator->pawnEntryPtr;
    }

    // The passer terms of one colour alone, on a freshly prepared work area.
    ScorePair passerTerms(const std::string& fen, int color) {
        const PawnEntry& entry = pawnsOf(fen);
        evaluator->prepare();
        u64 passers = entry.passed & board->pieceBB[makePiece(color, PAWN)];
        if (color == WHITE)
            evaluator->evaluatePassersWhite(passers);
        else
            evaluator->evaluatePassersBlack(passers);
        return {evaluator->mg[color], evaluator->eg[color]};
    }

    int unstoppable(const std::string& fen) {
        pawnsOf(fen);
        return evaluator->unstoppablePassers();
    }

    int evaluateFresh(const std::string& fen) {
        setPosition(fen);
        evaluator->clearCaches();
        return evaluator->evaluate();
    }

};


const std::string START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(EvalFlip, FenTwin) {
    EXPECT_EQ(flipFen(START), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(flipFen("8/8/3k4/8/2pP4/8/4K3/8 b - d3 0 1"), "8/4k3/8/2Pp4/8/3K4/8/8 w - d6 0 1");
    EXPECT_EQ(flipFen("r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1"), "4k2r/8/8/8/8/8/8/R3K3 b Qk - 0 1");
}

TEST_F(Eval, StartPositionMaterial) {
    setPosition(START);
    evaluator->clearCaches();
    evaluator->prepare();
    evaluator->evaluateMaterial();
    for (int c = WHITE; c <= BLACK; ++c) {
        EXPECT_EQ(evaluator->material[c], 4839);
        EXPECT_EQ(evaluator->pieceMaterial[c], 4039);
    }
    EXPECT_EQ(evaluator->materialFlag, MATERIAL_PLAIN);
    EXPECT_EQ(evaluator->phase, 64);
    EXPECT_EQ(evaluator->materialEntryPtr->mgDifference, 0);
    EXPECT_EQ(evaluator->materialEntryPtr->egDifference, 0);
    EXPECT_EQ(evaluator->mg[WHITE], 0);
    EXPECT_EQ(evaluator->mg[BLACK], 0);

    // A second call with the same signature reuses the entry.
    u64 probes = evaluator->materialHash.probes;
    evaluator->prepare();
    evaluator->evaluateMaterial();
    EXPECT_EQ(evaluator->materialHash.probes, probes);
    EXPECT_EQ(evaluator->phase, 64);
}

struct MaterialCase {
    const char* fen;
    int flag;
    int phase;
    int mgDifference;
    int egDifference;
};

TEST_F(Eval, MaterialAndImbalance) {
    const MaterialCase cases[] = {
        // Bishop each and pawns: flag 1.
        {"4kb2/p7/8/8/8/8/P7/2B1K3 w - - 0 1", MATERIAL_BISHOPS_ONLY, 0, 0, 0},
        // Rook and bishop against rook, no pawns: 407 apart, not below 400.
        {"4k3/8/8/8/8/8/8/RB2K2r w - - 0 1", MATERIAL_PLAIN, 0, 0, 0},
        // A lone knight against a pawn: ahead, pawnless and unable to mate, so its
        // endgame score (405 + trunc(4030 x 11 / 256)) is quartered to 144;
        // the pawn side gets 113 + 8 x 15.
        {"4k3/8/8/8/8/8/4p3/4K1N1 w - - 0 1", MATERIAL_PLAIN, 0, 101 - (407 + 157), 233 - 144},
        // Queen against two bishops and a knight, no rooks: +79 for the queen;
        // the queen side also trades down and loses trunc(14 x 88 / 16) for a
        // small pawnless lead; the pieces get the bishop pair.
        {"3k4/8/8/3bn3/8/8/3Q4/3K3b w - - 0 1", MATERIAL_PAWNLESS_EVEN, 4, (1221 + 50) - (1309 + 109 + 79),
         (864 + 405 + 120 + 75) - (1239 + 120 - 77 + 79)},
    };
    for (const MaterialCase& c : cases) {
        setPosition(c.fen);
        evaluator->clearCaches();
        evaluator->prepare();
        evaluator->evaluateMaterial();
        EXPECT_EQ(evaluator->materialFlag, c.flag) << c.fen;
        EXPECT_EQ(evaluator->phase, c.phase) << c.fen;
        if (c.mgDifference || c.egDifference) {
            EXPECT_EQ(evaluator->materialEntryPtr->mgDifference, c.mgDifference) << c.fen;
            EXPECT_EQ(evaluator->materialEntryPtr->egDifference, c.egDifference) << c.fen;
        }
    }
}

TEST_F(Eval, RookAndBishopAgainstRook) {
    // White: 547 + 407 + trade-down trunc((4031 - 547) x 10 / 256) = 136 (eg x 11 = 149),
    // a pawnless lead of 407 is not below 400, rook with bishop +(0, 21).
    // Black: behind in pieces, 8 missing White pawns x 15 in eg.
    setPosition("4k3/8/8/8/8/8/8/RB2K2r w - - 0 1");
    evaluator->clearCaches();
    evaluator->prepare();
    evaluator->evaluateMaterial();
    EXPECT_EQ(evaluator->materialEntryPtr->mgDifference, 547 - (547 + 407 + 136 + 0));
    EXPECT_EQ(evaluator->materialEntryPtr->egDifference, (715 + 120) - (715 + 432 + 149 + 21));
}

TEST_F(Eval, QueenAgainstTwoRooksAndKnight) {
    // The minor-piece condition fails: no -37 and no +79.
    setPosition("3k4/8/8/3rn3/8/8/3Q4/3K3r w - - 0 1");
    evaluator->clearCaches();
    evaluator->prepare();
    evaluator->evaluateMaterial();
    // White is behind in pieces: 8 missing Black pawns x 15 in eg.
    // Black: 2 x 547 + 407 = 1501, eg 2 x 715 + 405 = 1835, ahead by 192 and
    // pawnless: -trunc(14 x 192 / 16) = -168.
    EXPECT_EQ(evaluator->material[WHITE], 1309);
    EXPECT_EQ(evaluator->material[BLACK], 1501);
    // Black trades down as well: trunc((4031 - 1309) x 10 / 256) = 106, eg 116; White gets 8 x 15.
    EXPECT_EQ(evaluator->materialEntryPtr->mgDifference, (1501 + 106) - 1309);
    EXPECT_EQ(evaluator->materialEntryPtr->egDifference, (1835 + 116 - 168) - (1239 + 120));
}

TEST_F(Eval, PhaseFromMaterial) {
    setPosition("4k3/pppppppp/8/8/8/8/PPPPPP2/4K3 w - - 0 1");  // 14 pawns, no pieces
    evaluator->prepare();
    evaluator->evaluateMaterial();
    EXPECT_EQ(evaluator->phase, 0);
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    evaluator->prepare();
    evaluator->evaluateMaterial();
    EXPECT_EQ(evaluator->phase, 64);
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKQNR w KQkq - 0 1");  // more than the start
    evaluator->prepare();
    evaluator->evaluateMaterial();
    EXPECT_EQ(evaluator->phase, 64);
}

struct ShelterCase {
    const char* fen;
    int shelter;
};

TEST_F(Eval, KingShelter) {
    const ShelterCase cases[] = {
        {"4k3/8/8/8/8/8/5PPP/6K1 w - - 0 1", 104},   // n = 3 counts 4
        {"4k3/8/8/8/8/8/5P1P/6K1 w - - 0 1", -26},   // g2 and g3 empty: 2 - 3
        {"4k3/8/8/8/8/7P/5PP1/6K1 w - - 0 1", 65},   // 2 x 26 and 13 for the advanced edge pawn
        {"4k3/8/8/8/8/8/PPP5/1K6 w - - 0 1", 104},
        {"4k3/8/8/8/8/8/3PPP2/4K3 w - - 0 1", 0},    // e1
        {"4k3/8/8/8/8/8/2PPP3/3K4 w - - 0 1", 0},    // d1
        {"4k3/8/8/8/8/8/5PPK/8 w - - 0 1", 0},       // rank 2
    };
    for (const ShelterCase& c : cases) {
        EXPECT_EQ(pawnsOf(c.fen).shelter[WHITE], c.shelter) << c.fen;
        EXPECT_EQ(pawnsOf(flipFen(c.fen)).shelter[BLACK], c.shelter) << flipFen(c.fen);
    }
}

TEST_F(Eval, PawnIslands) {
    auto bb = [](std::initializer_list<int> files) {
        u64 b = 0;
        for (int f : files) b |= SQUARE_BB[8 + f - 1];
        return b;
    };
    EXPECT_EQ(countPawnIslands(0), 0);
    EXPECT_EQ(countPawnIslands(bb({1, 2, 4, 5, 7, 8})), 3);
    EXPECT_EQ(countPawnIslands(bb({1, 3, 5, 7})), 4);
    EXPECT_EQ(countPawnIslands(bb({1, 2, 3, 4, 5, 6, 7, 8})), 1);
    EXPECT_EQ(countPawnIslands(bb({8})), 1);
}

struct PawnScoreCase {
    const char* fen;
    int mgWhite, egWhite, mgBlack, egBlack;
};

TEST_F(Eval, PawnStructureScores) {
    const PawnScoreCase cases[] = {
        // d5 e5 against d7 e7: the White pawns are connected (6 x 4 mg) and
        // unsupported (-6, -10) with their square values (16, -6); the White
        // king has no pawn cover (-35, -21); one island each (0, -42); the
        // Black pawns stand on their second rank (-15, 18 each).
        {"4k3/3pp3/8/3PP3/8/8/8/4K3 w - - 0 1", -35 + 2 * (-6 + 24 + 16), -21 + 2 * (-10 - 6) - 42, -30, 36 - 42},
        // An isolated a2 pawn blocked by a3: isolated and opposed (0, -11),
        // blocked on its second rank (-21, -72), square value (-25, -3).
        {"4k3/8/8/8/8/p7/P7/4K3 w - - 0 1", 0 - 21 - 25 - 35, -11 - 72 - 3 - 21 - 42, INT32_MIN, 0},
    };
    for (const PawnScoreCase& c : cases) {
        const PawnEntry& entry = pawnsOf(c.fen);
        EXPECT_EQ(entry.mg[WHITE], c.mgWhite) << c.fen;
        EXPECT_EQ(entry.eg[WHITE], c.egWhite) << c.fen;
        if (c.mgBlack != INT32_MIN) {
            EXPECT_EQ(entry.mg[BLACK], c.mgBlack) << c.fen;
            EXPECT_EQ(entry.eg[BLACK], c.egBlack) << c.fen;
        }
        const PawnEntry& twin = pawnsOf(flipFen(c.fen));
        EXPECT_EQ(twin.mg[BLACK], c.mgWhite) << c.fen;
        EXPECT_EQ(twin.eg[BLACK], c.egWhite) << c.fen;
    }
}

TEST_F(Eval, PawnFlags) {
    // Doubled pawns: only the rear one is doubled; the front one is passed.
    const PawnEntry& doubled = pawnsOf("4k3/8/8/4P3/4P3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(doubled.passed, SQUARE_BB[E5]);
    // Isolated pawns are weak squares, and so are holes on ranks 3 and 4.
    const PawnEntry& isolated = pawnsOf("4k3/8/8/8/8/8/P7/4K3 w - - 0 1");
    EXPECT_TRUE(isolated.weak[WHITE] & SQUARE_BB[A2]);
    EXPECT_TRUE(isolated.weak[WHITE] & SQUARE_BB[E3]);
    EXPECT_FALSE(isolated.weak[WHITE] & SQUARE_BB[B3]);  // covered by a2
    // A candidate: g4 with h4 beside it against one sentry on h6.
    const PawnEntry& candidate = pawnsOf("k7/8/7p/8/6PP/8/8/K7 w - - 0 1");
    EXPECT_EQ(candidate.candidates, SQUARE_BB[G4]);
    EXPECT_EQ(candidate.passed, 0u);
}

TEST_F(Eval, PasserTerms) {
    // e5 passer, stop square e6 held by a knight: rank (33, 100), own king
    // 5 x -16, enemy king (2 - 1) x 30, blockader 2 x -29, no path term.
    ScorePair knight = passerTerms("4k3/8/4n3/4P3/8/8/8/4K3 w - - 0 1", WHITE);
    EXPECT_EQ(knight.mg, 33);
    EXPECT_EQ(knight.eg, 100 - 80 + 30 - 58);
    ScorePair bishop = passerTerms("4k3/8/4b3/4P3/8/8/8/4K3 w - - 0 1", WHITE);
    EXPECT_EQ(bishop.eg, 100 - 80 + 30 - 29);
    // e6 with a free path: rank (88, 170), own king on a2 5 x -20, enemy
    // king on a8 3 x 48, free path 80.
    ScorePair free = passerTerms("k7/8/4P3/8/8/8/K7/8 w - - 0 1", WHITE);
    EXPECT_EQ(free.mg, 88);
    EXPECT_EQ(free.eg, 170 - 100 + 144 + 80);
    // The same with a Black rook behind it: -55, and the whole path counts as
    // the enemy's and is not covered: contested 9.
    ScorePair rook = passerTerms("k7/8/4P3/8/8/8/K7/4r3 w - - 0 1", WHITE);
    EXPECT_EQ(rook.eg, 170 - 100 + 144 - 55 + 9);
    // Passers on their second and third ranks get the rank table (30 and
    // 20) and the defended bonus (0 there) only, wherever the kings stand.
    ScorePair low = passerTerms("k7/8/8/8/8/4P3/3P4/K7 w - - 0 1", WHITE);
    ScorePair lowFarKings = passerTerms("8/8/8/8/8/4P3/3P4/k6K w - - 0 1", WHITE);
    EXPECT_EQ(low.eg, 50);
    EXPECT_EQ(lowFarKings.eg, 50);
    // The twins give Black the same numbers.
    ScorePair twin = passerTerms(flipFen("k7/8/4P3/8/8/8/K7/4r3 w - - 0 1"), BLACK);
    EXPECT_EQ(twin.eg, rook.eg);
    EXPECT_EQ(twin.mg, rook.mg);
}

struct RaceCase {
    const char* fen;
    int score;  // Black's view
};

TEST_F(Eval, UnstoppablePassersAndRaces) {
    const RaceCase cases[] = {
        // No passed or candidate pawns.
        {"4k3/8/8/3p4/3P4/8/8/4K3 w - - 0 1", 0},
        // a5 runs home: U = 2 x 3 - 1 - 1 (checks on h8) = 4 gives 450 - 128.
        {"7k/8/8/P7/8/8/8/7K w - - 0 1", -322},
        {"7k/8/8/P7/8/8/8/7K b - - 0 1", -290},
        // a2 counts as a3: U = 10 - 1 = 9 gives 162; with Black to move U = 10 gives 150.
        {"8/8/8/8/8/7k/P7/4K3 w - - 0 1", -162},
        {"8/8/8/8/8/7k/P7/4K3 b - - 0 1", -150},
        // a5 would run home (U = 4), but Black's h3 needs only 4 plies and has
        // no sentries, so the decision goes to the race, which finds no
        // candidate on either side.
        {"7k/8/8/P7/8/7p/8/7K w - - 0 1", 0},
        // A candidate race: g4 needs 8 - 1 plies, h4 exchanges the h6 sentry
        // at no extra cost: 400 - 32 x 7; with Black to move 400 - 32 x 8.
        {"k7/8/7p/8/6PP/8/8/K7 w - - 0 1", -176},
        {"k7/8/7p/8/6PP/8/8/K7 b - - 0 1", -144},
        // c3 runs home in U = 3 plies, but White's e6 takes the undefended f7
        // with a free path, so the decision goes to the race with Black's
        // fastest passer at 3. White's candidate e6 needs 4 plies, slower than
        // that, and cannot win; Black's candidate e4 needs 2 x 3 - 1 plies
        // plus 2 x (4 - 2) to bring f7 against f3, 9 in all, before the king
        // on g7 (2 x 6 - 2 = 10): 400 - 32 x 9.
        {"8/5pK1/4P3/1p6/4p3/2p2P2/k7/8 b - - 0 1", 112},
    };
    for (const RaceCase& c : cases) {
        EXPECT_EQ(unstoppable(c.fen), c.score) << c.fen;
        EXPECT_EQ(unstoppable(flipFen(c.fen)), -c.score) << flipFen(c.fen);
    }
}

// The whole evaluation of the race above, for both colours: the slow
// candidate on e6 (e3 in the twin) no longer hides the won race.
TEST_F(Eval, SlowCandidateDoesNotHideAWonRace) {
    const std::string fen = "8/5pK1/4P3/1p6/4p3/2p2P2/k7/8 b - - 0 1";
    EXPECT_EQ(evaluateFresh(fen), 917);
    EXPECT_EQ(evaluateFresh(flipFen(fen)), 917);
}

TEST_F(Eval, CacheHitGivesTheSameScore) {
    const std::string fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    int first = evaluateFresh(fen);
    u64 hits = evaluator->evalCache.hits;
    EXPECT_EQ(evaluator->evaluate(), first);
    EXPECT_EQ(evaluator->evalCache.hits, hits + 1);

    // After the caches are cleared the pawn structure is recomputed, even
    // though the work area still points at the same slot.
    PawnEntry* slot = evaluator->pawnEntryPtr;
    evaluator->clearCaches();
    EXPECT_EQ(evaluator->evaluate(), first);
    EXPECT_EQ(evaluator->evalCache.hits, 0u);
    EXPECT_EQ(evaluator->pawnHash.hits, 0u);
    EXPECT_EQ(evaluator->pawnHash.probes, 1u);
    EXPECT_EQ(evaluator->pawnEntryPtr, slot);
    EXPECT_EQ(slot->key, board->state().pawnKey);
}

TEST_F(Eval, TempoAndSideToMove) {
    // With pieces on both sides one side-neutral entry serves both movers:
    // the scores differ by sign and tempo only, and the second is a hit.
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "2r3k1/5ppp/8/8/8/8/5PPP/2R3K1 w - - 0 1",
        "4kb2/p4p2/8/8/8/8/P4P2/2B1K3 w - - 0 1",
    };
    for (const char* fen : fens) {
        int white = evaluateFresh(fen);
        setPosition(otherSideToMove(fen));
        u64 hits = evaluator->evalCache.hits;
        int black = evaluator->evaluate();
        EXPECT_EQ(evaluator->evalCache.hits, hits + 1) << fen;
        const int phase = evaluator->phase;
        const int tempo = (phase * TEMPO.mg + (64 - phase) * TEMPO.eg) / 64;
        EXPECT_EQ(white + black, 2 * tempo) << fen;
    }
}

TEST_F(Eval, FullKeyWhenOneSideHasNoPieces) {
    // Cached under the full key with the mover's score: the other mover is a
    // separate entry.
    const std::string fen = "8/1k6/8/1P4p1/8/8/6K1/4R3 b - - 0 1";
    evaluateFresh(fen);
    setPosition(otherSideToMove(fen));
    u64 hits = evaluator->evalCache.hits;
    evaluator->evaluate();
    EXPECT_EQ(evaluator->evalCache.hits, hits);
    setPosition(fen);
    evaluator->evaluate();
    EXPECT_EQ(evaluator->evalCache.hits, hits + 1);
}

TEST_F(Eval, BishopEndingScale) {
    // Opposite-coloured bishops (c1 dark, g8 light) with equal pawns: 12/128.
    evaluateFresh("4k1b1/p4p2/8/8/8/8/P4P2/2B1K3 w - - 0 1");
    EXPECT_EQ(evaluator->scale, 12);
    // Two pawns apart: 64.
    evaluateFresh("4k1b1/8/8/8/8/8/P4P2/2B1K3 w - - 0 1");
    EXPECT_EQ(evaluator->scale, 64);
    // Bishops of one colour (c1, f8) with equal pawns: 64; one pawn apart: 115.
    evaluateFresh("4kb2/p4p2/8/8/8/8/P4P2/2B1K3 w - - 0 1");
    EXPECT_EQ(evaluator->scale, 64);
    evaluateFresh("4kb2/p7/8/8/8/8/P4P2/2B1K3 w - - 0 1");
    EXPECT_EQ(evaluator->scale, 115);
    // Even pawnless material: 64.
    evaluateFresh("4k3/8/8/8/8/8/8/R3K2r w - - 0 1");
    EXPECT_EQ(evaluator->scale, 128);  // a recognised ending takes the endgame variant
    evaluateFresh("4k3/8/8/8/8/8/8/RN2K1nr w - - 0 1");
    EXPECT_EQ(evaluator->scale, 64);
}

// Positions whose evaluation must not change when the colours are exchanged.
const char* const SYMMETRY_POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2r3k1/5ppp/8/8/8/8/5PPP/2R3K1 w - - 0 1",
    "8/5pk1/6p1/1P6/8/6PP/5K2/8 w - - 0 1",
    "8/5pk1/6p1/1P6/8/6PP/5K2/8 b - - 0 1",
    "4k3/8/8/P7/8/8/8/7K w - - 0 1",
    "8/8/3k4/8/2pP4/8/4K3/8 b - d3 0 1",
    "4k3/8/8/8/8/8/8/R3K2r w - - 0 1",
    "4kb2/p4p2/8/8/8/8/P4P2/2B1K3 w - - 0 1",
    "4k1b1/p4p2/8/8/8/8/P4P2/2B1K3 w - - 0 1",
    "3k4/8/8/3bn3/8/8/3Q4/3K3b w - - 0 1",
    "k7/8/7p/8/6PP/8/8/K7 w - - 0 1",
    "8/8/8/8/8/7k/P7/4K3 b - - 0 1",
    "8/1k6/8/1P4p1/8/8/6K1/4R3 b - - 0 1",
    "6k1/pp3ppp/8/3P4/8/8/PP3PPP/6K1 w - - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
};

TEST_F(Eval, ColourSymmetry) {
    for (const char* fen : SYMMETRY_POSITIONS) {
        int original = evaluateFresh(fen);
        int twin = evaluateFresh(flipFen(fen));
        EXPECT_EQ(original, twin) << fen << "  /  " << flipFen(fen);
    }
}

// Random games from a few starting points: every position on the way
// evaluates as its colour-flipped twin does (on a second board and evaluator,
// so that neither shares the other's caches).
TEST_F(Eval, ColourSymmetryAlongRandomGames) {
    const char* starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/pp3k2/8/8/8/8/3K1PPP/8 w - - 0 1",
        "4k3/pppp4/8/8/8/8/4PPPP/4K3 w - - 0 1",
    };
    Board twinBoard;
    EndgameTables twinTables(&twinBoard);
    Evaluator twinEvaluator(&twinBoard, &twinTables, history);
    u32 seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    int compared = 0;
    for (int game = 0; game < 40; ++game) {
        setPosition(starts[game % 4]);
        for (int ply = 0; ply < 100; ++ply) {
            MoveList* list = board->fillMoveList(0);
            if (list->count == 0) break;
            Move m = list->slots[next() % list->count];
            list->count = 0;
            board->makeMove(m);
            const std::string fen = board->toFen();
            ASSERT_EQ(twinBoard.setFen(flipFen(fen)), 0) << fen;
            ASSERT_EQ(evaluator->evaluate(), twinEvaluator.evaluate()) << fen;
            ++compared;
        }
    }
    EXPECT_GT(compared, 1000);
}

TEST_F(Eval, PawnHashSlotsAreSharedAndReplaced) {
    const PawnEntry& entry = pawnsOf("4k3/3pp3/8/3PP3/8/8/8/4K3 w - - 0 1");
    const u64 key = entry.key;
    PawnHash& hash = evaluator->pawnHash;
    // A key that agrees in the low 17 bits maps to the same slot but misses.
    const u64 sameSlot = key ^ (u64(1) << 40);
    EXPECT_EQ(&hash.table[sameSlot & hash.mask], &entry);
    EXPECT_EQ(hash.probe(key), &entry);
    EXPECT_EQ(hash.probe(sameSlot), nullptr);
    // The later structure replaces the earlier one in that slot.
    PawnEntry& slot = hash.table[key & hash.mask];
    const int whiteMg = slot.mg[WHITE];
    slot.key = sameSlot;
    slot.mg[WHITE] = 12345;
    PawnEntry* rebuilt = evaluator->pawnEntry();
    EXPECT_EQ(rebuilt, &slot);
    EXPECT_EQ(rebuilt->key, key);
    EXPECT_EQ(rebuilt->mg[WHITE], whiteMg);
}

// The piece attack maps are built by the piece terms; here they are set by
// hand to exercise the threat and back-rank steps alone.
// Exact zeros that are no draw claim, in positions the search decides. With
// a rook against a lone minor piece the endgame-only evaluation first takes
// 14 x 140 / 16 from the rook side for its small pawnless lead, then the
// kings' placement and the tempo leave the minor piece's side ahead, and a
// side without mating material is never ahead: the two are made equal. In
// the other positions the terms happen to cancel (the bishop side's tempo
// against the pawn's lead of 31).
TEST_F(Eval, ExactZerosWithoutADrawClaim) {
    for (const char* fen : {"8/8/8/8/8/1R2k2n/8/7K b - - 0 1", "3b4/8/8/8/8/3R1k2/7K/8 b - - 0 1",
                            "2R5/8/8/2b5/8/8/2k5/K7 b - - 0 1", "K7/8/8/p7/Pk6/7P/8/8 b - - 0 1",
                            "8/3B4/7K/7P/8/8/2pk4/8 w - - 0 1"}) {
        ASSERT_EQ(board->setFen(fen), 0) << fen;
        EXPECT_FALSE(isRecognizedDraw(*evaluator)) << fen;
        EXPECT_EQ(evaluator->evaluate(), 0) << fen;
    }
    // Without the king placement that outweighs the lead (the minor side's
    // king in a corner too), the rook side is ahead.
    ASSERT_EQ(board->setFen("8/8/8/8/8/1R5n/8/k6K b - - 0 1"), 0);
    EXPECT_LT(evaluator->evaluate(), 0);
}

TEST_F(Eval, BackRank) {
    // g1 behind f2 g2 h2, a Black rook on the first rank's file a, no White
    // rook on rank 1: three times (0, -18).
    setPosition("r5k1/8/8/8/8/8/5PPP/6K1 w - - 0 1");
    evaluator->prepare();
    const u64 rook = board->rookAttacksFrom(A8, board->occupiedBB);
    evaluator->attacks[BLACK][ATTACK_ROOK] = rook;
    evaluator->allAttacks[BLACK] |= rook;
    evaluator->evaluateBackRank<WHITE>();
    EXPECT_EQ(evaluator->mg[WHITE], 0);
    EXPECT_EQ(evaluator->eg[WHITE], -54);

    // With a White rook on rank 1 it counts once.
    setPosition("r5k1/8/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    evaluator->prepare();
    evaluator->attacks[BLACK][ATTACK_ROOK] = board->rookAttacksFrom(A8, board->occupiedBB);
    evaluator->allAttacks[BLACK] |= evaluator->attacks[BLACK][ATTACK_ROOK];
    evaluator->evaluateBackRank<WHITE>();
    EXPECT_EQ(evaluator->eg[WHITE], -18);

    // With a flight square on rank 2 nothing.
    setPosition("r5k1/8/8/8/8/8/5P1P/6K1 w - - 0 1");
    evaluator->prepare();
    evaluator->attacks[BLACK][ATTACK_ROOK] = board->rookAttacksFrom(A8, board->occupiedBB);
    evaluator->allAttacks[BLACK] |= evaluator->attacks[BLACK][ATTACK_ROOK];
    evaluator->evaluateBackRank<WHITE>();
    EXPECT_EQ(evaluator->eg[WHITE], 0);
}

TEST_F(Eval, ThreatsAndUndefendedPieces) {
    // A White knight on d5 attacks a rook on e7 that no pawn defends and a
    // bishop on f6 that the g7 pawn defends; the knight itself is undefended.
    setPosition("4k3/4r1p1/5b2/3N4/8/8/8/4K3 w - - 0 1");
    evaluator->prepare();
    const u64 knight = board->knightAttacks[D5];
    evaluator->attacks[WHITE][ATTACK_KNIGHT] = knight;
    evaluator->allAttacks[WHITE] |= knight;
    evaluator->evaluateThreats<WHITE>();
    EXPECT_EQ(evaluator->mg[WHITE], ThreatTable[W_KNIGHT][B_ROOK].mg + UNDEFENDED_PIECE);
    EXPECT_EQ(evaluator->eg[WHITE], ThreatTable[W_KNIGHT][B_ROOK].eg);
}

}  // namespace
