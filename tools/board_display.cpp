/*
 * Renders the current position as text for the console. The print command collects the whole
 * picture in a list of lines and only then sends them one by one, so the drawing itself does no
 * output and can be used on any board. The drawing appends to the caller's list without clearing
 * it. It runs from rank 8 down to rank 1, then adds the FEN, the moves played and the state
 * figures.
 */
#include "tools/board_display.h"

#include "core/format.h"
#include "core/names.h"
#include "core/notation.h"
#include "engine/engine.h"

const std::string LIGHT_SQUARE_FILL = "\u2591";
const std::string DARK_SQUARE_FILL = " ";
const std::string HIGHLIGHT_FILL = "\u2593";

namespace {

const std::string FILE_LINE = "    A   B   C   D   E   F   G   H ";

// A highlight takes precedence over the square's own colour.
const std::string& fillOf(const Board& board, int square) {
    if (isHighlighted(board, square)) return HIGHLIGHT_FILL;
    const int file = square % 8 + 1, rank = square / 8 + 1;
    // An odd sum of file and rank is a light square: a1 (square 0) gives 1 + 1 = 2, dark; h1
    // (square 7) gives 8 + 1 = 9, light.
    return (file + rank) % 2 != 0 ? LIGHT_SQUARE_FILL : DARK_SQUARE_FILL;
}

}  // namespace

bool isHighlighted(const Board& board, int square) { return (board.highlightBB >> square) & 1; }

std::string playedMovesText(const Board& board) {
    std::string text;
    // Starts at 1, so record 0 adds no move, and an index of 0 gives an empty text.
    for (int i = 1; i <= board.states->index; ++i) {
        if (i > 1) text += ' ';
        text += moveToString(board.states->records[i].move);
    }
    return text;
}

// Each rank is three lines of four-character cells; the middle one carries
// the rank number on both sides and the piece names ("WP" ... "BK").
void boardDisplayLines(const Board& board, std::vector<std::string>& lines) {
    // Step 1.
    lines.push_back(FILE_LINE);
    lines.push_back("");

    // Step 2.
    for (int rank = 8; rank >= 1; --rank) {
        std::string top = "   ", middle = " " + intToString(rank) + " ";
        for (int file = 0; file < 8; ++file) {
            // Squares count from a1 = 0, so the first cell drawn, a8, is 7 * 8 + 0 = 56.
            const int square = (rank - 1) * 8 + file;
            const std::string& fill = fillOf(board, square);
            const int piece = board.squares[square];
            top += fill + fill + fill + fill;
            // An empty square needs two fills here to match the two-letter piece names; otherwise
            // the columns would shift.
            middle += fill + (piece == EMPTY ? fill + fill : PIECE_SHORT_NAMES[piece]) + fill;
        }
        top += " ";
        middle += " " + intToString(rank);
        lines.push_back(top);
        lines.push_back(middle);
        lines.push_back(top);
    }

    // Steps 3 to 9.
    const StateRecord& st = board.state();
    lines.push_back("");
    lines.push_back(FILE_LINE);
    lines.push_back("");
    lines.push_back("FEN: " + board.toFen());
    lines.push_back("EndGame Id: " + ENDGAME_NAMES[st.endgameId]);
    lines.push_back("");
    lines.push_back("Played moves : " + playedMovesText(board));
    lines.push_back("");
    lines.push_back("Current ply : " + intToString(board.gamePly) + "   Side to move : " +
                    COLOR_NAMES[board.sideToMove] +
                    (board.isInCheck() ? "     [King is in Check !]" : "     [King is NOT in Check !]"));
    lines.push_back("Repetitions : " + intToString(st.repetition));
    lines.push_back("Piece count : " + intToString(board.menCount) + "  Major White : " +
                    intToString(board.majorCount[WHITE]) + "  Major Black : " + intToString(board.majorCount[BLACK]));
}

void Engine::onPrint() {
    std::vector<std::string> lines;
    boardDisplayLines(*board, lines);
    for (const std::string& text : lines) sendLine(text);
}
