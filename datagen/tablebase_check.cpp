// Check mode of the tablebase generator: builds tables, prints their
// statistics, compares them with well-known facts of the endings, and checks
// every stored position against its successors. A sample of positions is
// also compared with the engine's own move generator, which the published
// perft counts vouch for.
//
// Build and run (from the repository root):
//   cmake --build build --target check_tablebases
//   build/check_tablebases [--threads N] [--sample K] [MATERIAL ...]
//
// Without materials it checks the four-man endings that the endgame lists
// and the draw recognisers rely on. Exits non-zero when anything disagrees.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/board.h"
#include "datagen/tablebase.h"

namespace {

// Longest wins, in moves with White to move, that the literature on these
// endings reports.
const std::map<std::string, int> KNOWN_LONGEST_WIN = {
    {"KQK", 10}, {"KRK", 16}, {"KPK", 28}, {"KQKR", 35}, {"KQKB", 17}, {"KQKN", 21},
    {"KRKB", 29}, {"KRKN", 40}, {"KBNK", 33}, {"KBBK", 19},
};

// A result as a value where larger is better for the side to move.
int rank(TbResult r) {
    if (r.wdl == TbWdl::Draw) return 0;
    return r.wdl == TbWdl::Win ? 1000 - r.plies : r.plies - 1000;
}

// The result a position must have given the results of its successors.
TbResult fromSuccessors(const std::vector<Tablebase::Successor>& list, bool inCheck) {
    if (list.empty()) return inCheck ? TbResult{TbWdl::Loss, 0} : TbResult{};
    TbResult best{TbWdl::Loss, -1};
    for (const auto& s : list) {
        TbResult mine;
        if (s.result.wdl == TbWdl::Win) mine = {TbWdl::Loss, s.result.plies + 1};
        if (s.result.wdl == TbWdl::Loss) mine = {TbWdl::Win, s.result.plies + 1};
        if (best.plies < 0 || rank(mine) > rank(best)) best = mine;
    }
    return best;
}

int checkTable(TablebaseSet& set, const std::string& material, int sample) {
    const Tablebase& t = set.table(material);
    const Tablebase::Summary& s = t.summary();
    int failures = 0;
    std::printf("%-6s %6lld ms  classes w %9lld b %9lld  white to move: win %5.1f%% draw %5.1f%% loss %5.1f%%"
                "  longest win w %3d b %3d plies\n",
                t.name().c_str(), (long long)t.generationMs(), (long long)s.positions[WHITE],
                (long long)s.positions[BLACK], 100.0 * s.wins[WHITE] / std::max<int64_t>(1, s.positions[WHITE]),
                100.0 * s.draws[WHITE] / std::max<int64_t>(1, s.positions[WHITE]),
                100.0 * s.losses[WHITE] / std::max<int64_t>(1, s.positions[WHITE]), s.longestWinPlies[WHITE],
                s.longestWinPlies[BLACK]);
    if (auto it = KNOWN_LONGEST_WIN.find(t.name()); it != KNOWN_LONGEST_WIN.end()) {
        const int moves = (s.longestWinPlies[WHITE] + 1) / 2;
        if (moves != it->second) {
            std::printf("  FAIL longest win %d moves, known %d\n", moves, it->second);
            ++failures;
        }
    }

    Board board;
    int64_t visited = 0;
    t.forEachPosition(
        [&](const TbPosition& p, TbResult r) {
            ++visited;
            const auto list = t.successors(p);
            const bool sampled = sample > 0 && visited % sample == 0;
            bool inCheck = false;
            if (sampled || list.empty()) {
                board.setFen(p.fen());
                inCheck = board.state().inCheck;
            }
            const TbResult expected = fromSuccessors(list, inCheck);
            if (!(expected == r) && failures < 10) {
                std::printf("  FAIL %s stored %d/%d, successors give %d/%d\n", p.fen().c_str(), int(r.wdl), r.plies,
                            int(expected.wdl), expected.plies);
                ++failures;
            }
            if (!sampled) return;
            // The engine's legal moves are the tablebase's moves.
            MoveList* moves = board.fillMoveList(0);
            bool same = moves->count == list.size();
            for (u32 i = 0; i < moves->count && same; ++i) {
                const Move m = moves->slots[i];
                const int promotion = isPromotionMove(m) ? promotedPiece(m) : EMPTY;
                bool found = false;
                for (const auto& succ : list)
                    found |= succ.move.from == moveFrom(m) && succ.move.to == moveTo(m) &&
                             succ.move.promotion == promotion;
                same = found;
            }
            moves->count = 0;
            if (!same && failures < 10) {
                std::printf("  FAIL %s: the engine's legal moves differ\n", p.fen().c_str());
                ++failures;
            }
        },
        true);
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    int threads = 8, sample = 97;
    std::vector<std::string> materials;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--threads" && i + 1 < argc)
            threads = std::atoi(argv[++i]);
        else if (a == "--sample" && i + 1 < argc)
            sample = std::atoi(argv[++i]);
        else
            materials.push_back(a);
    }
    if (materials.empty())
        materials = {"KQK", "KRK", "KPK", "KBNK", "KBBK", "KNNK", "KQKQ", "KQKR", "KQKB", "KQKN", "KRKR",
                     "KRKB", "KRKN", "KRKP", "KQKP", "KBKP", "KNKP", "KBPK", "KPKP"};
    TablebaseSet set(threads);
    int failures = 0;
    for (const std::string& m : materials) failures += checkTable(set, m, sample);
    std::printf("%s\n", failures ? "FAILED" : "all checks passed");
    return failures ? 1 : 0;
}
