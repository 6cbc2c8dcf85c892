// Check mode of the draw recognisers: runs the engine's draw-recognition
// dispatch over every legal position of the four-man endings that have a
// recogniser and compares each answer with the exact tablebase.
//
// A claimed draw that the tablebase scores as a win or loss is a wrong
// claim; a tablebase draw that the dispatch does not claim is a missed draw
// (a missed draw costs nothing but search effort, a wrong claim scores a
// decided position 0).
//
// Build and run (from the repository root):
//   cmake --build build --target check_recognizers
//   build/check_recognizers [--threads N] [--show K] [MATERIAL ...]
//
// Without materials it checks KBKP, KBPK, KQKQ, KRKN, KNNK, KRKR, KRKB, KQKP
// and KNKP (the larger ones take about a minute each), and exits non-zero
// when any draw is claimed wrongly. With KQKP it also checks that no position
// of the queen-against-pawn exception list is drawn with the pawn side to
// move. --show prints the first K wrong claims of each ending
// as FEN texts with the tablebase result. The table counts every placement once (the two knights of KNNK as
// one unordered pair), White and Black to move, in the tablebase's colour
// order; the recognisers' colour twins are covered by the unit tests.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/board.h"
#include "datagen/tablebase.h"
#include "endgame/endgame_tables.h"
#include "endgame/kqkp.h"
#include "eval/evaluator.h"
#include "eval/weights.h"

namespace {

struct Counts {
    long long positions = 0, claims = 0, draws = 0, wrong = 0, missed = 0;
};

// No listed position is drawn with the pawn side to move; most lose for the
// pawn side, a few win for it (its new queen mates first).
int checkKqkpExceptions(TablebaseSet& set) {
    int failures = 0, pawnSideWins = 0;
    const Tablebase& table = set.table("KQKP");
    for (u32 key : kqkpExceptions()) {
        const TbPosition p = TbPosition::fromKqkpException(key);
        const std::optional<TbResult> r = table.probe(p);
        if (!r || r->wdl == TbWdl::Draw) {
            std::printf("  FAIL exception %s is %s\n", p.fen().c_str(), !r ? "illegal" : "drawn");
            ++failures;
        } else if (r->wdl == TbWdl::Win) {
            ++pawnSideWins;
        }
    }
    std::printf("KQKP exceptions: %zu positions, %d drawn, %d won by the queen side, %d by the pawn side\n",
                kqkpExceptions().size(), failures, int(kqkpExceptions().size()) - failures - pawnSideWins,
                pawnSideWins);
    return failures;
}

// The check of the materials on the command line, or of every one.
int run(int argc, char** argv) {
    int threads = 8, show = 0;
    std::vector<std::string> materials;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--threads" && i + 1 < argc)
            threads = std::atoi(argv[++i]);
        else if (a == "--show" && i + 1 < argc)
            show = std::atoi(argv[++i]);
        else
            materials.push_back(a);
    }
    if (materials.empty()) materials = {"KBKP", "KBPK", "KQKQ", "KRKN", "KNNK", "KRKR", "KRKB", "KQKP", "KNKP"};
    loadDefaultEvalWeights();
    initEvalTables();

    Board board;
    EndgameTables endgameTables(&board);
    int history[13][64] = {};
    Evaluator evaluator(&board, &endgameTables, history);
    TablebaseSet set(threads);

    long long wrong = 0;
    for (const std::string& material : materials)
        if (material == "KQKP") wrong += checkKqkpExceptions(set);
    std::printf("%-6s %5s %12s %12s %12s %10s %10s\n", "ending", "side", "positions", "tb draws", "claims", "wrong",
                "missed");
    for (const std::string& material : materials) {
        const Tablebase& table = set.table(material);
        Counts counts[2];
        int shown = 0;
        table.forEachPosition([&](const TbPosition& p, TbResult r) {
            if (board.setFen(p.fen()) != 0) return;
            const bool claim = isRecognizedDraw(evaluator);
            const bool draw = r.wdl == TbWdl::Draw;
            Counts& c = counts[p.sideToMove];
            ++c.positions;
            c.claims += claim;
            c.draws += draw;
            c.wrong += claim && !draw;
            c.missed += draw && !claim;
            if (claim && !draw && shown < show) {
                ++shown;
                std::printf("  wrong: %s  %s in %d plies\n", p.fen().c_str(), r.wdl == TbWdl::Win ? "win" : "loss",
                            r.plies);
            }
        });
        for (int side = 0; side < 2; ++side) {
            const Counts& c = counts[side];
            wrong += c.wrong;
            std::printf("%-6s %5s %12lld %12lld %12lld %10lld %10lld\n", table.name().c_str(),
                        side == WHITE ? "white" : "black", c.positions, c.draws, c.claims, c.wrong, c.missed);
        }
    }
    std::printf("%s\n", wrong ? "wrong draw claims found" : "no wrong draw claims");
    return wrong ? 1 : 0;
}
}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "check_recognizers: %s\nusage: check_recognizers [--threads N] [--show K] [MATERIAL ...]\n",
                     e.what());
        return 2;
    }
}
