// Support for the evaluation symmetry tests (see the header).
#include "tests/test_eval_symmetry_rules.h"

#include <fstream>

#include "core/bitboard.h"
#include "core/board.h"
#include "eval/evaluator.h"
#include "eval/weights.h"

namespace {

// Evaluates a position afresh and records which asymmetric rules could have acted on it, so that a
// score difference between mirrored positions can be accepted or rejected. The probe clears the
// cache slot, evaluates, and then reads the pawn entry and attack maps the evaluator leaves
// behind, so it describes the latest evaluation only. The comparison works on two finished probes
// and needs no board.
constexpr u64 bb(int s) { return u64(1) << s; }

// Two or more rooks of a colour in one of its corners with its king beside
// them, which do not agree on whether an own pawn closes their file.
bool shutInRookChoice(const Board& b, int color) {
    // XOR with 56 turns the ranks over, so a1 becomes a8 and one list of squares serves both
    // colours.
    const int x = color == WHITE ? 0 : 56;
    const int north = color == WHITE ? DIR_N : DIR_S;
    const u64 pawnRanks = color == WHITE ? Evaluator::RANKS_3_4 : Evaluator::RANKS_5_6;
    const u64 rooks = b.pieceBB[makePiece(color, ROOK)];
    const u64 pawns = b.pieceBB[makePiece(color, PAWN)];
    const u64 king = b.pieceBB[makePiece(color, KING)];
    const u64 rookSquares[2] = {bb(A1 ^ x) | bb(B1 ^ x) | bb(A2 ^ x), bb(G1 ^ x) | bb(H1 ^ x) | bb(H2 ^ x)};
    const u64 kingSquares[2] = {bb(B1 ^ x) | bb(C1 ^ x), bb(F1 ^ x) | bb(G1 ^ x)};
    for (int i = 0; i < 2; ++i) {
        u64 shut = rooks & rookSquares[i];
        // The king must stand on the same wing as the rooks, so both arrays share the index i.
        if (popCount(shut) < 2 || !(king & kingSquares[i])) continue;
        int closed = 0, open = 0;
        while (shut) {
            const int r = popLsb(shut);
            (b.rays[north][r] & pawns & pawnRanks) ? ++closed : ++open;
        }
        // With rooks on a1 and b1, the king on c1 and a pawn on a3 but none on the b-file, one
        // rook is closed and one open, so the choice of rook matters.
        if (closed && open) return true;
    }
    return false;
}

// A bishop of the enemy of `color` on a weak square of `color` whose outpost
// value differs from that of the square mirrored between the wings.
bool wingBishopOutpost(const Board& b, const Evaluator& e, int color) {
    const PawnEntry* entry = e.pawnEntryPtr;
    // An entry with another pawn key describes a different pawn structure.
    if (!entry || entry->key != b.state().pawnKey) return false;
    const u64 ownPawns = b.pieceBB[makePiece(color, PAWN)];
    const u64 weakPawns = entry->weak[color] & ownPawns;
    // The square in front of a weak pawn counts too: a weak white pawn on e4 adds e5.
    u64 weak = entry->weak[color] | (color == WHITE ? weakPawns << 8 : weakPawns >> 8);
    // Drops squares covered by the colour's own pawns, and keeps files b to g on ranks 2 to 7.
    weak &= ~e.attacks[color][ATTACK_PAWN] & 0x007E7E7E7E7E7E00ULL;
    for (u64 set = b.pieceBB[makePiece(1 - color, BISHOP)] & weak; set;) {
        const int s = popLsb(set);
        if (BishopOutpostTable[color][s] != BishopOutpostTable[color][s ^ 7]) return true;
    }
    return false;
}

}  // namespace

std::string evalPositionsPath() {
    std::string here = __FILE__;
    // Without a slash, find_last_of gives npos and adding 1 wraps to 0, leaving a path relative to
    // the working directory.
    return here.substr(0, here.find_last_of('/') + 1) + "data/eval_positions.fen";
}

std::vector<std::string> readEvalPositions() {
    std::vector<std::string> fens;
    // If the file cannot be opened the loop reads nothing and the result is empty.
    std::ifstream in(evalPositionsPath());
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) fens.push_back(line);
    return fens;
}

SymmetryProbe probeEvaluation(Board& board, Evaluator& evaluator) {
    const bool neutral = board.majorCount[WHITE] > 0 && board.majorCount[BLACK] > 0;
    const u64 key = neutral ? board.sideNeutralKey() : board.state().key;
    evaluator.evalCache.table[key & evaluator.evalCache.mask] = 0;
    // Reset so that a pointer found after evaluate() was set by that call.
    evaluator.pawnEntryPtr = nullptr;
    SymmetryProbe probe;
    probe.score = evaluator.evaluate();
    const bool pawns = (board.pieceBB[W_PAWN] | board.pieceBB[B_PAWN]) != 0;
    const PawnEntry* entry = evaluator.pawnEntryPtr;
    if (pawns && (!board.majorCount[WHITE] || !board.majorCount[BLACK]) && entry &&
        entry->key == board.state().pawnKey) {
        probe.hasUnstoppable = true;
        probe.unstoppable = evaluator.unstoppablePassers();
    }
    probe.shutInRookChoice = shutInRookChoice(board, WHITE) || shutInRookChoice(board, BLACK);
    probe.wingBishopOutpost = wingBishopOutpost(board, evaluator, WHITE) || wingBishopOutpost(board, evaluator, BLACK);
    return probe;
}

bool asymmetryExplained(const SymmetryProbe& a, const SymmetryProbe& b, bool flip) {
    // The count is from Black's view, so a colour flip should negate it: 1 against -1 agrees, 1
    // against 1 shows the tie-break at work.
    if (a.hasUnstoppable && b.hasUnstoppable && a.unstoppable != (flip ? -b.unstoppable : b.unstoppable)) return true;
    if (a.shutInRookChoice || b.shutInRookChoice) return true;
    if (!flip && (a.wingBishopOutpost || b.wingBishopOutpost)) return true;
    return false;
}
