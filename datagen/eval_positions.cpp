// Produces tests/data/eval_positions.fen, a fixed set of varied positions for
// the evaluation symmetry tests: the perft positions, then positions taken
// from seeded random games played with the engine's own move generator.
// Captures are preferred a third of the time so that the games reach every
// phase, from the opening down to pawn endings and lone kings.
//
// Build and run from the repository root:
//   g++ -O2 -std=c++20 -I. datagen/eval_positions.cpp core/*.cpp -o /tmp/eval_positions
//   /tmp/eval_positions tests/data/perft-standard.epd > tests/data/eval_positions.fen
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/board.h"

namespace {

constexpr uint32_t SEED = 20261221u;
constexpr int GAMES = 36;
constexpr int MAX_PLIES = 160;
constexpr int PICK_EVERY = 11;  // plies between two recorded positions of a game

uint32_t state = SEED;

// A small linear congruential generator, so the file never depends on the
// C library's rand.
uint32_t nextRandom() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Starting points of the games besides the perft positions: a few endings
// with one side short of pieces, where the passer and race terms act.
const char* const EXTRA_STARTS[] = {
    "4k3/pppp4/8/8/8/8/4PPPP/4K3 w - - 0 1",
    "8/pp3k2/8/8/8/8/3K1PPP/8 w - - 0 1",
    "r3k3/ppp2p2/8/8/8/8/2PP1PPP/4K2R w - - 0 1",
    "2b1k3/1p3p2/8/8/8/8/1P3P2/2B1K3 w - - 0 1",
    "4k3/2n2p2/8/8/8/8/2P2P2/1N2K3 w - - 0 1",
    // Positions for the rules that are not symmetric by design: two rooks
    // shut in beside their king, and pawn races of equal length.
    "3qk3/8/8/8/8/P7/8/RRK2Q2 w - - 0 1",
    "3q1krr/8/7p/8/8/8/8/3QK3 b - - 0 1",
    "7k/p7/8/8/8/8/7P/K7 w - - 0 1",
    "7k/p7/8/8/8/8/7P/K7 b - - 0 1",
    "7k/8/8/8/P6p/8/K7/8 w - - 0 1",
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> starts;
    if (argc > 1) {
        std::ifstream in(argv[1]);
        // A file that cannot be read would silently give another set of
        // positions, so it stops the program instead.
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 1;
        }
        std::string line;
        while (std::getline(in, line)) {
            const size_t cut = line.find(';');
            std::string fen = line.substr(0, cut);
            while (!fen.empty() && fen.back() == ' ') fen.pop_back();
            if (!fen.empty()) starts.push_back(fen);
        }
    }
    for (const char* fen : EXTRA_STARTS) starts.push_back(fen);

    Board board;
    std::set<std::string> seen;
    std::vector<std::string> out;
    auto record = [&](const std::string& fen) {
        if (seen.insert(fen).second) out.push_back(fen);
    };
    for (const std::string& fen : starts) {
        if (board.setFen(fen) == 0) record(board.toFen());
    }

    // Step 1. Random games; every PICK_EVERY plies (from a random offset) the
    // position is recorded.
    for (int game = 0; game < GAMES; ++game) {
        board.setFen(starts[game % starts.size()]);
        const int offset = int(nextRandom() % PICK_EVERY);
        for (int ply = 0; ply < MAX_PLIES; ++ply) {
            MoveList* list = board.fillMoveList(0);
            if (list->count == 0) {
                list->count = 0;
                break;
            }
            std::vector<Move> captures;
            for (int i = 0; i < list->count; ++i)
                if (isCapture(list->slots[i])) captures.push_back(list->slots[i]);
            Move m;
            if (!captures.empty() && nextRandom() % 3 == 0)
                m = captures[nextRandom() % captures.size()];
            else
                m = list->slots[nextRandom() % list->count];
            list->count = 0;
            board.makeMove(m);
            if (ply % PICK_EVERY == offset) record(board.toFen());
            if (board.menCount <= 3) break;
        }
    }

    for (const std::string& fen : out) std::printf("%s\n", fen.c_str());
    return 0;
}
