#include "engine/console_output.h"

#include "core/format.h"
#include "core/notation.h"

namespace {

// A piece of move text is closed once it is longer than this.
constexpr size_t CONSOLE_PIECE_LENGTH = 50;
// The node count stays on the last line while that line stays below this.
constexpr size_t CONSOLE_LINE_LENGTH = 55;

const std::string CONSOLE_BREAK = "\n" + std::string(CONSOLE_INDENT, ' ');

}  // namespace

std::string msToClockText(u32 ms) {
    const u32 h = ms / 3600000, m = (ms % 3600000) / 60000, s = (ms % 60000) / 1000;
    if (h > 0) return uintToString(h) + ":" + twoDigitText(int(m)) + ":" + twoDigitText(int(s));
    return uintToString(m) + ":" + twoDigitText(int(s));
}

std::vector<std::string> pvToNumberedSan(PvLine* store, int ply) { return numberedSan(store->moves(false), ply); }

// The move number of the move played at game ply n is n / 2 + 1. A line
// that starts with Black's move opens with "N. ... ". A piece is closed only
// after a full move, so it may pass 50 characters by one move pair.
std::vector<std::string> numberedSan(const u32* moves, int ply) {
    std::vector<std::string> pieces;
    if (moves[0] == 0) return pieces;
    std::string piece;
    int i = 0, n = ply;
    if (ply % 2 != 0) {
        piece = intToString(ply / 2 + 1) + ". ... " + moveToShortSan(moves[0]) + " ";
        i = 1;
        n = ply + 1;
    }
    while (i < PvLine::LENGTH && moves[i] != 0) {
        piece += intToString(n / 2 + 1) + ". " + moveToShortSan(moves[i]) + " ";
        ++i;
        ++n;
        if (i < PvLine::LENGTH && moves[i] != 0) {
            piece += moveToShortSan(moves[i]) + " ";
            ++i;
            ++n;
        }
        if (piece.size() > CONSOLE_PIECE_LENGTH) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

std::string consoleInfoLine(const IterationCounters& counters, const std::string& score,
                            const std::vector<std::string>& pvLines) {
    return consoleInfoLineAt(statsTick(), counters, score, pvLines);
}

// Example: "12/18 1:05   0.35  12. e4 e5 13. Nf3 Nc6  (1.234.567)".
std::string consoleInfoLineAt(u32 nowTick, const IterationCounters& counters, const std::string& score,
                              const std::vector<std::string>& pvLines) {
    // Steps 1 and 2. Depth, selective depth and clock.
    std::string line = formatThousandsRight(counters.depth, 2) + "/" + formatThousandsRight(counters.seldepth, 2) +
                       " " + msToClockText(nowTick - counters.startTick) + " ";

    // Step 3. A mate as its text, anything else in pawns.
    if (score.find("mate") != std::string::npos) {
        line += score + " ";
    } else {
        const int cp = stringToInt(score.size() > 3 ? score.substr(3) : std::string(), NO_SCORE);
        line += floatToFixedText(float(cp) / 100.0f, 2, 6) + "  ";
    }

    // Step 4. The move text, one piece per output line.
    const std::string last = pvLines.empty() ? std::string() : pvLines.back();
    for (size_t k = 0; k + 1 < pvLines.size(); ++k) line += pvLines[k] + CONSOLE_BREAK;
    line += last;

    // Step 5. The node count, on a line of its own when the last is full.
    const std::string nodes = formatThousands(counters.nodes);
    if (nodes.size() + last.size() + 3 < CONSOLE_LINE_LENGTH)
        line += " (" + nodes + ")";
    else
        line += CONSOLE_BREAK + "(" + nodes + ")";
    return line;
}
