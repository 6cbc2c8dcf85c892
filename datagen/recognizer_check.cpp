// Check mode of the draw recognisers of queen against pawn and knight
// against pawn: every legal position of the two endings is put to the
// engine's recogniser and compared with the exact tablebase. A draw claim
// for a position that the side to move wins or loses is a wrong claim; a
// drawn position that the recogniser leaves to the evaluation is a missed
// draw. The recognisers claim draws only where their rules are sure, so
// missed draws are expected and wrong claims are what to watch.
//
// Also checks that no position of the queen-against-pawn exception list is
// drawn with the pawn side to move.
//
// Build and run (from the repository root):
//   cmake --build build --target check_recognizers
//   build/check_recognizers [--threads N] [--examples K] [KQKP] [KNKP]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/tables.h"
#include "datagen/tablebase.h"
#include "endgame/endgame_tables.h"
#include "endgame/kqkp.h"
#include "eval/evaluator.h"
#include "eval/weights.h"

namespace {

struct Counts {
    long long positions = 0, claims = 0, wrongClaims = 0, draws = 0, missedDraws = 0;
    void add(bool claim, bool drawn) {
        ++positions;
        claims += claim;
        wrongClaims += claim && !drawn;
        draws += drawn;
        missedDraws += drawn && !claim;
    }
};

void printCounts(const char* label, const Counts& c) {
    std::printf("  %-34s positions %9lld  draws %9lld  claims %9lld  wrong claims %7lld  missed draws %9lld\n", label,
                c.positions, c.draws, c.claims, c.wrongClaims, c.missedDraws);
}

struct Engine {
    Board board;
    EndgameTables tables{&board};
    int history[13][64] = {};
    Evaluator evaluator{&board, &tables, history};
};

// The side that owns the given piece kind besides the kings.
int ownerOf(const TbPosition& p, int type) {
    for (int i = 0; i < p.count; ++i)
        if (p.men[i].piece == type || p.men[i].piece == type + 6) return p.men[i].piece == type ? WHITE : BLACK;
    return WHITE;
}

// Counts by the side to move (strong side = the queen or knight side) and,
// for queen against pawn, by whether the pawn stands on its seventh rank.
int checkMaterial(TablebaseSet& set, Engine& engine, const std::string& material, int strongType, int examples) {
    const Tablebase& table = set.table(material);
    Counts all, bySide[2], seventh[2];
    int shown = 0;
    // Each stored position is checked as it stands and with the colours
    // exchanged (ranks mirrored, side to move inverted), which the table
    // answers alike, so the counts cover every legal position of the ending.
    auto visit = [&](const TbPosition& p, TbResult r) {
        if (engine.board.setFen(p.fen()) != 0) {
            std::printf("  FAIL the board refuses %s\n", p.fen().c_str());
            return;
        }
        const bool claim = isRecognizedDraw(engine.evaluator);
        const bool drawn = r.wdl == TbWdl::Draw;
        const int strong = ownerOf(p, strongType);
        const int strongToMove = p.sideToMove == strong ? 0 : 1;
        all.add(claim, drawn);
        bySide[strongToMove].add(claim, drawn);
        int pawn = NO_SQUARE;
        for (int i = 0; i < p.count; ++i)
            if (p.men[i].piece == W_PAWN || p.men[i].piece == B_PAWN) pawn = p.men[i].square;
        const int pawnRank = pawn / 8 + 1;
        const bool onSeventh = (strong == WHITE && pawnRank == 2) || (strong == BLACK && pawnRank == 7);
        if (onSeventh) seventh[strongToMove].add(claim, drawn);
        if (claim && !drawn && shown < examples) {
            std::printf("  wrong claim: %s  (%s in %d plies)\n", p.fen().c_str(),
                        r.wdl == TbWdl::Win ? "side to move wins" : "side to move loses", r.plies);
            ++shown;
        }
    };
    table.forEachPosition([&](const TbPosition& p, TbResult r) {
        visit(p, r);
        TbPosition twin = p;
        twin.sideToMove = 1 - p.sideToMove;
        for (int i = 0; i < p.count; ++i) twin.men[i] = {COLOR_SWAP[p.men[i].piece], p.men[i].square ^ 56};
        visit(twin, r);
    });
    const std::string strongName = material.substr(1, material.find('K', 1) - 1) + " side";
    std::printf("%s\n", material.c_str());
    printCounts("all", all);
    printCounts((strongName + " to move").c_str(), bySide[0]);
    printCounts("pawn side to move", bySide[1]);
    if (strongType == W_QUEEN) {
        printCounts("pawn on its 7th, queen side to move", seventh[0]);
        printCounts("pawn on its 7th, pawn side to move", seventh[1]);
    }
    return 0;
}

// No listed position is drawn with the pawn side to move; most lose for the
// pawn side, a few win for it (its new queen mates first).
int checkExceptions(TablebaseSet& set) {
    int failures = 0, pawnSideWins = 0;
    const Tablebase& table = set.table("KQKP");
    for (u32 key : kqkpExceptions()) {
        TbPosition p;
        p.sideToMove = BLACK;
        p.count = 4;
        p.men[0] = {W_KING, int(key >> 18 & 63)};
        p.men[1] = {B_KING, int(key >> 12 & 63)};
        p.men[2] = {W_QUEEN, int(key >> 6 & 63)};
        p.men[3] = {B_PAWN, int(key & 63)};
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

}  // namespace

int main(int argc, char** argv) {
    int threads = 8, examples = 5;
    std::vector<std::string> materials;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--threads" && i + 1 < argc)
            threads = std::atoi(argv[++i]);
        else if (a == "--examples" && i + 1 < argc)
            examples = std::atoi(argv[++i]);
        else
            materials.push_back(a);
    }
    if (materials.empty()) materials = {"KQKP", "KNKP"};
    loadDefaultEvalWeights();
    initEvalTables();
    TablebaseSet set(threads);
    static Engine engine;
    int failures = 0;
    for (const std::string& m : materials) {
        if (m == "KQKP") {
            failures += checkExceptions(set);
            failures += checkMaterial(set, engine, m, W_QUEEN, examples);
        } else if (m == "KNKP") {
            failures += checkMaterial(set, engine, m, W_KNIGHT, examples);
        } else {
            std::fprintf(stderr, "unknown material %s (KQKP or KNKP)\n", m.c_str());
            return 2;
        }
    }
    return failures ? 1 : 0;
}
