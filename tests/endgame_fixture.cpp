/*
 * Sets, draws and mirrors positions on one shared board, handing them on as FEN text. Setting a
 * position overwrites that board, so a Board reference obtained earlier shows whatever was set
 * last. Random positions are found by trial: men are dropped on free squares, written as FEN and
 * kept only if the board accepts the text.
 */
#include "tests/endgame_fixture.h"

#include <cctype>

EndgameSetup& endgameSetup() {
    // Built on the first call and kept until the program ends, so references to it stay valid
    // across tests.
    static EndgameSetup setup;
    return setup;
}

Board& setEndgamePosition(const std::string& fen) {
    Board& board = *endgameSetup().board;
    // A refused text marks the test as failed but does not stop it; the board is returned either
    // way.
    EXPECT_EQ(board.setFen(fen), 0) << fen;
    return board;
}

namespace {

char pieceLetter(char letter, bool white) {
    return white ? char(std::toupper(static_cast<unsigned char>(letter)))
                 : char(std::tolower(static_cast<unsigned char>(letter)));
}

std::string placementText(const char squares[64]) {
    std::string text;
    // Square 0 is a1 but FEN starts with rank 8, so ranks run downwards. A lone white king on
    // square 4 makes rank 1 "4K3"; an empty rank becomes "8".
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = squares[8 * rank + file];
            if (c == 0) {
                ++empty;
                continue;
            }
            if (empty) text += char('0' + empty);
            empty = 0;
            text += c;
        }
        if (empty) text += char('0' + empty);
        if (rank) text += '/';
    }
    return text;
}

}  // namespace

std::string randomEndgameFen(std::mt19937_64& rng, const std::string& white, const std::string& black) {
    Board& board = *endgameSetup().board;
    std::uniform_int_distribution<int> square(0, 63);
    // Ends only on an accepted position, so the letters must describe material that some placement
    // satisfies.
    for (;;) {
        char squares[64] = {};
        bool fits = true;
        auto place = [&](char c) {
            for (int tries = 0; tries < 200; ++tries) {
                const int s = square(rng);
                const bool pawn = c == 'P' || c == 'p';
                if (squares[s] || (pawn && (s < 8 || s >= 56))) continue;
                squares[s] = c;
                return;
            }
            // After 200 misses the whole draw is discarded and begun again.
            fits = false;
        };
        place('K');
        place('k');
        for (char c : white) place(pieceLetter(c, true));
        for (char c : black) place(pieceLetter(c, false));
        if (!fits) continue;
        const std::string fen = placementText(squares) + (rng() & 1 ? " w" : " b") + " - - 0 1";
        if (board.setFen(fen) == 0) return fen;
    }
}

// The twins come from the board's own transforms, which the transform tests
// check square by square.
std::string colourTwin(const std::string& fen) {
    Board& board = setEndgamePosition(fen);
    // The change is made in place, leaving the shared board on the twin.
    board.flip();
    return board.toFen();
}

std::string fileTwin(const std::string& fen) {
    Board& board = setEndgamePosition(fen);
    board.flop(true);
    return board.toFen();
}
