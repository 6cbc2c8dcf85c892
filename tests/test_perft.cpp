// Perft over the standard positions with their published leaf counts,
// generating with the fillers exactly as the search does: the ply's own
// list, reset after use. Debug and sanitizer builds also check after every
// make and unmake that the incremental keys equal the keys from scratch.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/board.h"

namespace {

// The standard perft suite, kept with the tests in tests/data.
const std::string PERFT_SUITE = std::string(QEL_TEST_DATA) + "/perft-standard.epd";

// The deepest published depth whose leaf count stays within the budget is
// run for each position: a few seconds in all in a Release build, far less
// under the sanitizers.
#ifdef NDEBUG
constexpr u64 NODE_BUDGET = 20'000'000;
#else
constexpr u64 NODE_BUDGET = 200'000;
#endif

struct PerftCase {
    std::string fen;
    std::string id;
    std::vector<u64> counts;  // counts[d - 1] is the leaf count at depth d
};

// Reads lines of the form: FEN ;D1 20 ;D2 400 ... ;id "name".
std::vector<PerftCase> readSuite(const std::string& path) {
    std::vector<PerftCase> cases;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        PerftCase c;
        std::string field;
        std::getline(fields, c.fen, ';');
        while (!c.fen.empty() && c.fen.back() == ' ') c.fen.pop_back();
        while (std::getline(fields, field, ';')) {
            if (field.rfind("D", 0) == 0) {
                std::istringstream depthAndCount(field.substr(1));
                size_t depth;
                u64 count;
                depthAndCount >> depth >> count;
                if (c.counts.size() < depth) c.counts.resize(depth);
                c.counts[depth - 1] = count;
            } else if (field.rfind("id", 0) == 0) {
                c.id = field.substr(3);
            }
        }
        if (!c.fen.empty()) cases.push_back(c);
    }
    return cases;
}

#ifndef NDEBUG
// Whether the incremental state equals the state computed from scratch.
bool keysAreFresh(const Board& b) {
    const StateRecord& st = b.state();
    return st.key == b.computeHashKey() && st.pawnKey == b.computePawnKey() &&
           st.materialKey == b.computeMaterialKey() && b.isConsistent();
}
#endif

struct Perft {
    Board& board;
    int keyFailures = 0;

    u64 run(int depth, int ply) {
        MoveList* list = board.fillMoveList(ply);
        const u32 count = list->count;
        u64 leaves = 0;
        if (depth == 1) {
            leaves = count;
        } else {
            for (u32 i = 0; i < count; ++i) {
                const Move m = list->slots[i];
                board.makeMove(m);
#ifndef NDEBUG
                if (!keysAreFresh(board)) ++keyFailures;
#endif
                leaves += run(depth - 1, ply + 1);
                board.unmakeMove(m);
#ifndef NDEBUG
                if (!keysAreFresh(board)) ++keyFailures;
#endif
            }
        }
        list->count = 0;
        return leaves;
    }
};

TEST(Perft, StandardPositions) {
    const std::vector<PerftCase> suite = readSuite(PERFT_SUITE);
    ASSERT_EQ(suite.size(), 7u) << "cannot read " << PERFT_SUITE;
    auto board = std::make_unique<Board>();
    for (const PerftCase& c : suite) {
        int depth = 1;
        while (depth < int(c.counts.size()) && c.counts[depth] <= NODE_BUDGET) ++depth;
        ASSERT_EQ(board->setFen(c.fen), 0) << c.fen;
        const std::string before = board->toFen();
        Perft perft{*board};
        EXPECT_EQ(perft.run(depth, 0), c.counts[depth - 1]) << c.id << " depth " << depth;
        EXPECT_EQ(perft.keyFailures, 0) << c.id;
        EXPECT_EQ(board->toFen(), before) << c.id;
        EXPECT_EQ(board->states->index, 0) << c.id;
        for (int ply = 0; ply < depth; ++ply) EXPECT_EQ(board->plyLists[ply]->count, 0u);
#ifdef NDEBUG
        // The depths the budget must reach in an optimised build.
        if (c.id.find("initial position") != std::string::npos) {
            EXPECT_GE(depth, 5);
        }
        if (c.id.find("Kiwipete") != std::string::npos) {
            EXPECT_GE(depth, 4);
        }
#endif
    }
}

}  // namespace
