#include "tools/epd.h"

#include <algorithm>
#include <vector>

#include "core/format.h"

namespace {

// The fields of an EPD line before its first ';': placement, side, castling,
// en passant, the operation and its first argument.
constexpr size_t EPD_MIN_WORDS = 6;

// A SAN text read against the board, without a legality test; 0 when the
// converter cannot place it.
Move sanToMove(const Board& board, const std::string& san) {
    const std::string coordinate = board.sanToCoordinate(san);
    return coordinate.empty() ? 0 : board.parseMoveText(coordinate);
}

// Reads one c0 item such as "Be5+=2," into its SAN and points texts: the SAN
// ends at the first '=', the points follow the last '=' and end at a ','.
void splitCreditItem(const std::string& item, std::string& san, std::string& points) {
    const size_t first = item.find('=');
    san = item.substr(0, first);
    points.clear();
    if (first == std::string::npos) return;
    points = item.substr(item.rfind('=') + 1);
    const size_t comma = points.find(',');
    if (comma != std::string::npos) points.resize(comma);
}

}  // namespace

// Only the first operation after the FEN fields is looked at, and it must be
// "bm". The FEN is screened before the board is touched.
Move parseEpdBestMove(Board& board, const std::string& epd) {
    std::string line = epd;
    std::vector<std::string> parts = splitString(line, ";");
    std::vector<std::string> words = splitString(parts[0], " ");
    if (words.size() < EPD_MIN_WORDS) return 0;
    const std::string fen = words[0] + " " + words[1] + " " + words[2] + " " + words[3];
    if (checkFen(fen) != 0 || words[4] != "bm") return 0;
    if (board.setFen(fen) != 0) return 0;
    return sanToMove(board, words[5]);
}

// The c0 list is split at blanks and the commas are cut from the points, so
// a pair without its comma still counts. Points are bounded to what the slot
// can hold, so an odd number in a file cannot spill into the move bits.
u32 parseBenchEpd(Board& board, const std::string& epd, u32* alternatives) {
    std::fill(alternatives, alternatives + EPD_ALTERNATIVES, 0u);

    // Steps 1 to 5. The position and its best move.
    const Move best = parseEpdBestMove(board, epd);
    if (best == 0) return 0;
    const u32 result = (best & MOVE_MASK) | (u32(EPD_BEST_MOVE_POINTS) << EPD_POINTS_SHIFT);

    // Step 6. The first operation that mentions "c0", with a quoted list.
    std::string line = epd;
    const std::vector<std::string> parts = splitString(line, ";");
    const std::string* credit = nullptr;
    for (size_t i = 1; i < parts.size() && !credit; ++i)
        if (parts[i].find("c0") != std::string::npos) credit = &parts[i];
    if (!credit) return result;
    const size_t quote = credit->find('"');
    if (quote == std::string::npos) return result;

    // Step 7. The list runs from the first quote to the closing one, the
    // part's last character.
    const size_t begin = quote + 1, end = credit->size() - 1;
    if (end <= begin) return result;
    std::string list = credit->substr(begin, end - begin);
    const std::vector<std::string> items = splitString(list, " ");

    // Step 8. Every readable move other than the best one takes the next slot.
    int used = 0;
    for (const std::string& item : items) {
        if (used == EPD_ALTERNATIVES) break;
        std::string san, pointsText;
        splitCreditItem(item, san, pointsText);
        if (board.sanToCoordinate(san).empty()) continue;
        const Move move = sanToMove(board, san);
        if (move == 0 || sameMove(move, best)) continue;
        const int points = std::clamp(stringToInt(pointsText, 0), 0, EPD_MAX_POINTS);
        alternatives[used++] = (u32(points) << EPD_POINTS_SHIFT) | (move & MOVE_MASK);
    }
    return result;
}

int scoreEpdMove(const EpdInfo& info, u32 move) {
    if ((move & MOVE_MASK) == 0) return 0;
    if (sameMove(move, info.bestMove)) return EPD_BEST_MOVE_POINTS;
    for (u32 slot : info.alternatives)
        if ((slot & MOVE_MASK) != 0 && sameMove(slot, move)) return int(slot >> EPD_POINTS_SHIFT);
    return 0;
}
