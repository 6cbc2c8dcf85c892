// The draw recognisers of the pawn and minor-piece endings: worked example
// positions, the stated always/never properties over random positions, and
// the colour and file twins, which must give the same answer.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "datagen/tablebase.h"
#include "endgame/recognizers.h"
#include "endgame/rules.h"
#include "tests/endgame_fixture.h"

namespace {

bool verdict(const std::string& fen) {
    setEndgamePosition(fen);
    return isRecognizedDraw(*endgameSetup().evaluator);
}

TEST(DrawRecognizers, Examples) {
    const struct {
        const char* fen;
        int id;
        bool draw;
    } cases[] = {
        // Two pawns against one: with the blocker on rank 4 a free pawn on h3
        // lies outside the winning region, one on h2 inside it.
        {"8/8/8/p6k/P7/7P/6K1/8 w - - 0 1", KPPKP, true},
        {"8/8/8/p7/P6k/8/7P/6K1 w - - 0 1", KPPKP, false},
        // The same with the lone pawn on a file that is not a rook file.
        {"8/8/8/1p5k/1P6/7P/6K1/8 w - - 0 1", KPPKP, false},
        // Bishop and rook pawn: a6 with the dark bishop and the king on b8,
        // next to the light corner a8; a pawn on b2 is never drawn here.
        {"1k6/8/P7/8/8/8/8/2B1K3 w - - 0 1", KBPK, true},
        {"1k6/8/P7/8/8/8/8/2B1K3 b - - 0 1", KBPK, true},
        {"1k6/8/8/8/8/8/1P6/2B1K3 w - - 0 1", KBPK, false},
        // Queens far from the kings, the kings in the middle, no line contact.
        {"1Q6/8/8/5k2/2K5/8/8/6q1 w - - 0 1", KQKQ, true},
        {"1Q6/8/8/5k2/2K5/8/8/6q1 b - - 0 1", KQKQ, true},
        // The same with the black queen undefended on a line of White's.
        {"1Q6/8/8/5k2/2K5/8/8/1q6 w - - 0 1", KQKQ, false},
        // Bishop and knight against knight: king and knight side by side in
        // the middle with free squares; a knight pinned against its king; a
        // cornered king whose steps the knight covers.
        {"8/7B/8/2nk4/8/8/8/N6K w - - 0 1", KBNKN, true},
        {"7K/8/8/8/8/2k5/1n6/B6N b - - 0 1", KBNKN, false},
        {"k7/8/8/2N5/7n/8/8/4K2B b - - 0 1", KBNKN, false},
        // Two knights: both kings in the middle; the weak king mated in the corner.
        {"8/8/3k4/8/3K4/8/2N1N3/8 w - - 0 1", KNNK, true},
        {"8/8/3k4/8/3K4/8/2N1N3/8 b - - 0 1", KNNK, true},
        {"k7/2K5/1NN5/8/8/8/8/8 b - - 0 1", KNNK, false},
        // Two bishops: the weak side takes an unguarded bishop of the pair.
        {"b7/8/8/3k4/4B3/8/8/B5K1 b - - 0 1", KBBKB, true},
        // Rook against knight: a fork of king and rook with the weak side to
        // move; an undefended knight attacked by the rook with the strong side
        // to move.
        {"7k/8/8/8/1n6/R7/8/4K3 b - - 0 1", KRKN, true},
        {"7k/8/8/8/1n6/8/8/1R2K3 w - - 0 1", KRKN, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(verdict(c.fen), c.draw) << c.fen;
        EXPECT_EQ(endgameSetup().board->state().endgameId, c.id) << c.fen;
    }
}

// Random positions of one ending that pass a filter on the set-up board.
struct Sampler {
    std::mt19937_64 rng;
    const char* white;
    const char* black;
    explicit Sampler(u64 seed, const char* w, const char* b) : rng(seed), white(w), black(b) {}
    std::string next(const std::function<bool(const Frame&)>& filter = nullptr) {
        for (;;) {
            const std::string fen = randomEndgameFen(rng, white, black);
            if (!filter || filter(Frame(*endgameSetup().evaluator))) return fen;
        }
    }
};

// The colour twin (and, where the ending is symmetric between the wings,
// the file twin) of random positions gives the same answer; both answers
// occur, so the comparison is not vacuous.
TEST(DrawRecognizers, TwinsGiveEqualAnswers) {
    const struct {
        const char* white;
        const char* black;
        bool fileTwin;
        int samples;
        std::function<bool(const Frame&)> filter;
    } endings[] = {
        // The lone pawn blocked on a rook file: the only family claimed.
        {"PP", "P", true, 600,
         [](const Frame& f) {
             const u64 lone = f.men(BLACK, PAWN);
             return count(lone) == 1 && in(lsb(lone) - 8, f.men(WHITE, PAWN)) && in(lsb(lone), EDGE);
         }},
        {"B", "P", true, 1500, nullptr},
        {"BP", "P", true, 1500, [](const Frame& f) { return in(lsb(f.men(WHITE, PAWN)), EDGE); }},
        {"BP", "", true, 1500, nullptr},
        {"BPP", "", true, 1500, [](const Frame& f) { return !outside(f.men(WHITE, PAWN), FILE_BB[1]); }},
        {"Q", "Q", true, 1500, nullptr},
        {"BN", "N", true, 1500, nullptr},
        {"BN", "B", true, 1500, nullptr},
        {"NN", "", true, 1500, nullptr},
        {"NN", "N", true, 1500, nullptr},
        {"NN", "B", true, 1500, nullptr},
        {"BB", "B", true, 1500, nullptr},
        // The rear and leading pawn swap under the file mirror when both
        // stand on one rank, so only the colour twin is compared.
        {"PP", "B", false, 1500, nullptr},
        {"R", "N", true, 1500, nullptr},
    };
    u64 seed = 1;
    for (const auto& ending : endings) {
        Sampler sampler(seed++, ending.white, ending.black);
        int draws = 0;
        for (int i = 0; i < ending.samples; ++i) {
            const std::string fen = sampler.next(ending.filter);
            const bool answer = verdict(fen);
            draws += answer;
            ASSERT_EQ(verdict(colourTwin(fen)), answer) << fen;
            if (ending.fileTwin) {
                ASSERT_EQ(verdict(fileTwin(fen)), answer) << fen;
            }
        }
        EXPECT_GT(draws, 0) << ending.white << " " << ending.black;
        EXPECT_LT(draws, ending.samples) << ending.white << " " << ending.black;
    }
}

// The properties the endings state for whole families of positions.
TEST(DrawRecognizers, StatedProperties) {
    EndgameSetup& setup = endgameSetup();
    const struct {
        const char* name;
        const char* white;
        const char* black;
        // Positions of the family, and the answer they must all get.
        std::function<bool(const Frame&)> family;
        bool draw;
    } properties[] = {
        {"KPPKP lone pawn off the rook files", "PP", "P",
         [](const Frame& f) { return !in(f.man(BLACK, PAWN), EDGE); }, false},
        {"KPPKP lone pawn not blocked", "PP", "P",
         [](const Frame& f) { return !in(f.man(BLACK, PAWN) - 8, f.men(WHITE, PAWN)); }, false},
        {"KBKP bishop side takes the pawn", "B", "P",
         [](const Frame& f) { return f.side == WHITE && in(f.man(BLACK, PAWN), f.bishopAttacks(f.man(WHITE, BISHOP))); },
         true},
        {"KBKP pawn takes the bishop into a won ending", "P", "B",
         [&](const Frame& f) {
             const int B = f.man(BLACK, BISHOP);
             return f.side == WHITE && in(B, f.pawnAttacks(WHITE, f.man(WHITE, PAWN))) &&
                    setup.tables->probeBitbase(W_PAWN, B, f.king(WHITE), f.king(BLACK), BLACK, 0) != 0;
         },
         false},
        {"KBPKP weak side to move", "BP", "P", [](const Frame& f) { return f.side == BLACK; }, false},
        {"KBPKP bishop of the promotion square's colour", "BP", "P",
         [](const Frame& f) {
             return f.side == WHITE && colorOf(f.man(WHITE, BISHOP)) == colorOf(56 + f.man(WHITE, PAWN) % 8);
         },
         false},
        {"KBPKP pawn on files b-g", "BP", "P", [](const Frame& f) { return !in(f.man(WHITE, PAWN), EDGE); }, false},
        {"KBPK weak king at the corner of the wrong colour", "BP", "",
         [](const Frame& f) {
             const int P = f.man(WHITE, PAWN), Q = 56 + P % 8;
             return in(P, EDGE) && colorOf(f.man(WHITE, BISHOP)) != colorOf(Q) && f.distance(f.king(BLACK), Q) <= 1;
         },
         true},
        {"KBPK pawn on b2", "BP", "", [](const Frame& f) { return f.man(WHITE, PAWN) == B2; }, false},
        {"KQKQ undefended queen on a line of the other", "Q", "Q",
         [](const Frame& f) {
             const int QO = f.man(1 - f.side, QUEEN);
             return !f.nextTo(QO, f.king(1 - f.side)) && in(QO, f.queenLines(f.man(f.side, QUEEN)));
         },
         false},
        {"KBNKN not quiet", "BN", "N", [](const Frame&) { return !isQuietForDrawVerdict(*endgameSetup().evaluator); },
         false},
        {"KBNKN weak king or knight cornered near the strong king", "BN", "N",
         [](const Frame& f) {
             const int K = f.king(WHITE), k = f.king(BLACK), n = f.man(BLACK, KNIGHT);
             return (in(k, CORNERS) && f.distance(K, k) < 5) || (in(n, CORNERS) && f.distance(K, n) < 5);
         },
         false},
        {"KBNKN strong side to move, weak king in a corner", "BN", "N",
         [](const Frame& f) { return f.side == WHITE && in(f.king(BLACK), CORNERS); }, false},
        {"KBNKN strong side to move, weak king in a corner block near the strong king", "BN", "N",
         [](const Frame& f) {
             return f.side == WHITE && in(f.king(BLACK), CORNER_EDGE) && f.distance(f.king(WHITE), f.king(BLACK)) < 5;
         },
         false},
        {"KBNKN strong side to move, bishop reaches a diagonal of king and knight", "BN", "N",
         [](const Frame& f) {
             return f.side == WHITE && meets(f.diagonals(f.king(BLACK)) & f.diagonals(f.man(BLACK, KNIGHT)),
                                             f.bishopAttacks(f.man(WHITE, BISHOP)));
         },
         false},
        {"KBNKN weak side to move, knight pinned", "BN", "N",
         [](const Frame& f) {
             const int B = f.man(WHITE, BISHOP);
             return f.side == BLACK && in(f.king(BLACK), f.beyond(B, f.man(BLACK, KNIGHT)) & f.diagonals(B));
         },
         false},
        {"KBNKN weak side to move, cornered king's steps covered by the knight", "BN", "N",
         [](const Frame& f) {
             const int k = f.king(BLACK);
             return f.side == BLACK && in(k, CORNERS) && meets(f.kingSteps(k), f.knightJumps(f.man(WHITE, KNIGHT)));
         },
         false},
        {"KBNKB not quiet", "BN", "B", [](const Frame&) { return !isQuietForDrawVerdict(*endgameSetup().evaluator); },
         false},
        {"KBNKB weak king cornered near the strong king", "BN", "B",
         [](const Frame& f) { return in(f.king(BLACK), CORNERS) && f.distance(f.king(BLACK), f.king(WHITE)) < 4; },
         false},
        {"KNNKN both kings off the edge", "NN", "N",
         [](const Frame& f) { return in(f.king(WHITE), INNER) && in(f.king(BLACK), outside(INNER, CORNER_INNER)); },
         true},
        {"KNNKB both kings off the edge", "NN", "B",
         [](const Frame& f) { return in(f.king(WHITE), INNER) && in(f.king(BLACK), outside(INNER, CORNER_INNER)); },
         true},
        {"KBBKB strong side to move attacks the bishop of an edge king", "BB", "B",
         [](const Frame& f) {
             const int b = f.man(BLACK, BISHOP);
             const u64 BA = f.bishopAttacks(f.man(WHITE, BISHOP)) | f.bishopAttacks(f.lastMan(WHITE, BISHOP));
             return f.side == WHITE && in(f.king(BLACK), EDGE) && (f.nextTo(b, f.king(WHITE)) || in(b, BA));
         },
         false},
        {"KPPKB bishop side to move", "PP", "B", [](const Frame& f) { return f.side == BLACK; }, false},
        {"KPPKB doubled rook pawns around the corner of the bishop's colour", "PP", "B",
         [](const Frame& f) {
             const int P1 = lsb(f.men(WHITE, PAWN)), P2 = msb(f.men(WHITE, PAWN));
             const u64 corner = CORNERS & f.fileMask(P1) & sameColorAs(f.man(BLACK, BISHOP));
             return fileOf(P1) == fileOf(P2) && meets(corner, f.zone2(f.king(BLACK)) & f.zone2(P1) & f.zone2(P2));
         },
         false},
        {"KPPKB neighbouring pawns that do not guard each other, bishop not in front", "PP", "B",
         [](const Frame& f) {
             const u64 pawns = f.men(WHITE, PAWN);
             const int P1 = lsb(pawns), P2 = msb(pawns);
             return in(P2, f.adjacentFiles(P1)) && !meets(f.pawnAttacks(WHITE, P1) | f.pawnAttacks(WHITE, P2), pawns) &&
                    f.man(BLACK, BISHOP) != P2 + 8;
         },
         false},
    };
    u64 seed = 100;
    for (const auto& p : properties) {
        Sampler sampler(seed++, p.white, p.black);
        int found = 0;
        for (int i = 0; i < 150000 && found < 150; ++i) {
            const std::string fen = sampler.next();
            if (!p.family(Frame(*setup.evaluator))) continue;
            ++found;
            ASSERT_EQ(isRecognizedDraw(*setup.evaluator), p.draw) << p.name << ": " << fen;
        }
        EXPECT_GT(found, 10) << p.name;
    }
}

// No two-knight position that the exact tablebase scores as won or lost
// (the mates in one and the mated positions) is claimed, and a sample of its
// draws is mostly claimed. The other four-man endings take seconds per table and
// are compared in full by the recogniser check mode (check_recognizers).
TEST(DrawRecognizers, KnightPairClaimsAgreeWithTablebase) {
    TablebaseSet tablebases(2);
    Board& board = *endgameSetup().board;
    long long sampled = 0, claims = 0, decided = 0, index = 0;
    tablebases.table("KNNK").forEachPosition([&](const TbPosition& p, TbResult r) {
        if (r.wdl == TbWdl::Draw && ++index % 97) return;
        ASSERT_EQ(board.setFen(p.fen()), 0);
        ++sampled;
        decided += r.wdl != TbWdl::Draw;
        if (!isRecognizedDraw(*endgameSetup().evaluator)) return;
        ++claims;
        EXPECT_EQ(r.wdl, TbWdl::Draw) << p.fen();
    });
    EXPECT_GT(sampled, 100000);
    EXPECT_GT(decided, 500);
    EXPECT_GT(claims, sampled / 2);
}

}  // namespace
