// Produces data/kqkp_exceptions.inc, the queen-against-pawn positions that
// the draw rules must not call drawn, from datagen/kqkp_exceptions.txt.
//
// The list gives one position a line as four square names: the queen side's
// king, the pawn side's king, the queen, the pawn, in the frame where the
// queen side plays White with its king on files a-d. Blank lines and lines
// starting with '#' are skipped; any other line that is not four square names
// stops the program, so that a mistyped line is never silently dropped. Each
// position is packed as K << 18 | k << 12 | Q << 6 | P. The program refuses a
// list that is not in strictly ascending key order, since the recogniser's
// look-up relies on it.
//
// Build and run from the repository root:
//   g++ -O2 -std=c++20 datagen/kqkp_exceptions.cpp -o /tmp/kqkp_exceptions &&
//   /tmp/kqkp_exceptions datagen/kqkp_exceptions.txt > data/kqkp_exceptions.inc
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Position {
    int squares[4];
    uint32_t key() const {
        return uint32_t(squares[0]) << 18 | uint32_t(squares[1]) << 12 | uint32_t(squares[2]) << 6 |
               uint32_t(squares[3]);
    }
};

int squareOf(const std::string& name) {
    if (name.size() != 2 || name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8') return -1;
    return (name[1] - '1') * 8 + (name[0] - 'a');
}

std::string squareName(int s) { return {char('a' + s % 8), char('1' + s / 8)}; }

// Reads one position, four square names and nothing else, from a line.
bool parseLine(const std::string& line, Position& out) {
    std::stringstream words(line);
    std::string word;
    int n = 0;
    while (words >> word) {
        if (n == 4) return false;
        const int s = squareOf(word);
        if (s < 0) return false;
        out.squares[n++] = s;
    }
    return n == 4;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LIST_FILE > data/kqkp_exceptions.inc\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<Position> positions;
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        Position p{};
        if (!parseLine(line, p)) {
            std::fprintf(stderr, "%s:%d: not four square names: %s\n", argv[1], lineNumber, line.c_str());
            return 1;
        }
        positions.push_back(p);
    }
    if (positions.empty()) {
        std::fprintf(stderr, "no position found in %s\n", argv[1]);
        return 1;
    }
    for (size_t i = 1; i < positions.size(); ++i)
        if (positions[i].key() <= positions[i - 1].key()) {
            std::fprintf(stderr, "position %zu is not in ascending key order\n", i + 1);
            return 1;
        }
    for (const Position& p : positions)
        if (p.squares[0] % 8 > 3) {
            std::fprintf(stderr, "a queen side's king stands on files e-h\n");
            return 1;
        }

    std::printf("// Queen-against-pawn positions with the pawn on its seventh rank that are not\n");
    std::printf("// drawn although the draw rules would call them drawn. Squares are in the frame\n");
    std::printf("// where the queen side plays White with its king on files a-d; each entry is\n");
    std::printf("// K << 18 | k << 12 | Q << 6 | P, in ascending order.\n");
    std::printf("// Packed from datagen/kqkp_exceptions.txt by datagen/kqkp_exceptions.cpp; regenerate with:\n");
    std::printf("//   g++ -O2 -std=c++20 datagen/kqkp_exceptions.cpp -o /tmp/kqkp_exceptions &&\n");
    std::printf("//   /tmp/kqkp_exceptions datagen/kqkp_exceptions.txt > data/kqkp_exceptions.inc\n");
    std::printf("#pragma once\n\n");
    std::printf("constexpr u32 KQKP_EXCEPTIONS[%zu] = {\n", positions.size());
    for (const Position& p : positions)
        std::printf("    0x%06x,  // %s %s %s %s\n", p.key(), squareName(p.squares[0]).c_str(),
                    squareName(p.squares[1]).c_str(), squareName(p.squares[2]).c_str(),
                    squareName(p.squares[3]).c_str());
    std::printf("};\n");
    std::fprintf(stderr, "%zu positions\n", positions.size());
    return 0;
}
