#include "core/notation.h"

#include "core/bitboard.h"
#include "core/board.h"
#include "core/format.h"
#include "core/names.h"

namespace {

bool isFileChar(char c) { return c >= 'a' && c <= 'h'; }
bool isRankChar(char c) { return c >= '1' && c <= '8'; }
int squareOf(char file, char rank) { return 8 * (rank - '1') + (file - 'a'); }

// Piece type named by a lower-case promotion letter, 0 for any other character.
int promotionType(char c) {
    switch (c) {
    case 'n': return KNIGHT;
    case 'b': return BISHOP;
    case 'r': return ROOK;
    case 'q': return QUEEN;
    default: return 0;
    }
}

// Piece type named by the first character of a SAN text; anything that is not
// a piece letter is a pawn move.
int sanPieceType(char c) {
    switch (c) {
    case 'N': return KNIGHT;
    case 'B': return BISHOP;
    case 'R': return ROOK;
    case 'Q': return QUEEN;
    case 'K': return KING;
    default: return PAWN;
    }
}

// A word whose mover field holds no piece code is printed as if no piece moved,
// so that the name tables are never read beyond their ends.
int printableMover(Move m) {
    int mover = moveMover(m);
    return mover <= B_KING ? mover : EMPTY;
}

}  // namespace

// Reads a coordinate text such as e2e4 or e7e8n into the move word it stands
// for in this position. The mover and the captured piece come from the
// mailbox as they are, so a text naming an empty square or an impossible
// move still gives a word; the caller decides legality by comparing the word
// with the generated moves. Only texts that are not coordinate moves give 0.
Move Board::parseMoveText(const std::string& text) const {
    // Step 1. Nothing to read.
    if (text.empty()) return 0;

    // Step 2. Drop a line end and the blanks and tabs after the move.
    std::string t = text.substr(0, text.find('\r'));
    t.resize(size_t(lastNonBlank(t) + 1));

    // Step 3. Two square names and at most one more character.
    if (t.size() != 4 && t.size() != 5) return 0;
    if (!isFileChar(t[0]) || !isRankChar(t[1]) || !isFileChar(t[2]) || !isRankChar(t[3])) return 0;

    // Step 4. Squares, mover and captured piece from the mailbox.
    int from = squareOf(t[0], t[1]);
    int to = squareOf(t[2], t[3]);
    int mover = squares[from];
    int captured = squares[to];
    bool pawn = mover == W_PAWN || mover == B_PAWN;

    // Step 5. A pawn reaching the last rank becomes a queen unless a lower-case
    // letter names another piece; the letter is honoured on any rank, which
    // leaves the legality check to reject it.
    int promotion = EMPTY;
    if (mover == W_PAWN && RANK_OF[to] == 8) promotion = W_QUEEN;
    if (mover == B_PAWN && RANK_OF[to] == 1) promotion = B_QUEEN;
    if (t.size() == 5 && pawn) {
        int type = promotionType(t[4]);
        if (type) promotion = makePiece(COLOR_OF[mover], type);
    }

    // Step 6. A pawn that leaves its file onto an empty square takes en passant.
    bool enPassant = false;
    if (mover == W_PAWN && to != from + 8 && to != from + 16 && squares[to] == EMPTY) {
        captured = B_PAWN;
        enPassant = true;
    }
    if (mover == B_PAWN && to != from - 8 && to != from - 16 && squares[to] == EMPTY) {
        captured = W_PAWN;
        enPassant = true;
    }

    // Step 7. Assemble the word.
    return makeMoveWord(mover, from, to, captured, PROMOTION_INDEX[promotion], enPassant);
}

std::string moveToString(Move m) {
    std::string text = SQUARE_NAMES[moveFrom(m)] + SQUARE_NAMES[moveTo(m)];
    if (isPromotionMove(m)) text += PROMOTION_LETTERS[promotedPiece(m)];
    return text;
}

std::string moveToShortSan(Move m) {
    int mover = printableMover(m);
    int from = moveFrom(m), to = moveTo(m);
    std::string text = PIECE_SAN_LETTERS[mover];
    if (mover != W_PAWN && mover != B_PAWN) {
        if (isCapture(m)) text += "x";
        text += SQUARE_NAMES[to];
    } else if (!isCapture(m)) {
        text += SQUARE_NAMES[to];
    } else {
        text += FILE_NAMES[FILE_OF[from]] + FILE_NAMES[FILE_OF[to]];
    }
    if (isPromotionMove(m)) text += PROMOTION_LETTERS[promotedPiece(m)];
    return text;
}

std::string moveToDivideText(Move m) {
    if (isCastlingMove(m)) return moveTo(m) > moveFrom(m) ? "O-O" : "O-O-O";
    std::string text = PIECE_SAN_LETTERS[printableMover(m)] + SQUARE_NAMES[moveFrom(m)] +
                       (isCapture(m) ? "x" : " ") + SQUARE_NAMES[moveTo(m)];
    if (isPromotionMove(m)) text += PROMOTION_LETTERS[promotedPiece(m)];
    return text;
}

// Turns a SAN move of the side to move (Nbd7, exd5, e8=Q, O-O+) into
// coordinate text. The from-square is found geometrically: the squares from
// which the named piece reaches the target, narrowed by a file, rank or square
// in the text; pins, checks and legality play no part, and the lowest
// candidate wins. The empty text means that no piece fits.
std::string Board::sanToCoordinate(const std::string& san) const {
    // Step 1. Nothing to read.
    if (san.empty()) return "";

    // Step 2. Castling is recognised by its text alone.
    bool white = sideToMove == WHITE;
    if (san.find("0-0-0") != std::string::npos || san.find("O-O-O") != std::string::npos)
        return white ? "e1c1" : "e8c8";
    if (san.find("0-0") != std::string::npos || san.find("O-O") != std::string::npos)
        return white ? "e1g1" : "e8g8";

    // Step 3. The moving piece, always of the side to move.
    int type = sanPieceType(san[0]);
    int piece = makePiece(sideToMove, type);

    // Step 4. The square characters in order; the last two name the target.
    std::string marks;
    for (char c : san)
        if (isFileChar(c) || isRankChar(c)) marks += c;
    size_t n = marks.size();
    if (n < 2 || !isFileChar(marks[n - 2]) || !isRankChar(marks[n - 1])) return "";
    int target = squareOf(marks[n - 2], marks[n - 1]);

    // Step 5. Squares from which the piece could come. A push comes from the
    // square behind the target, or from two squares behind when the square in
    // between is empty and the pawn starts on its second rank; a target on the
    // side's own first rank has no square behind it.
    u64 candidates = 0;
    if (type == PAWN && san.size() >= 2 && san[1] >= '0' && san[1] <= '9') {
        int behind = white ? -8 : 8;
        int relativeRank = white ? RANK_OF[target] : 9 - RANK_OF[target];
        if (relativeRank >= 2) {
            int one = target + behind;
            candidates = SQUARE_BB[one];
            if (relativeRank == 4 && squares[one] == EMPTY) candidates |= SQUARE_BB[one + behind];
        }
    } else if (type == PAWN) {
        candidates = pawnAttacks[1 - sideToMove][target];
    } else if (type == KNIGHT) {
        candidates = knightAttacks[target];
    } else if (type == KING) {
        candidates = kingAttacks[target];
    } else if (type == BISHOP) {
        candidates = bishopAttacksFrom(target, occupiedBB);
    } else if (type == ROOK) {
        candidates = rookAttacksFrom(target, occupiedBB);
    } else {
        candidates = queenAttacksFrom(target, occupiedBB);
    }

    // Step 6. One extra character names the file or rank of the from-square;
    // two extra characters name the from-square itself.
    if (n == 3) {
        char c = marks[0];
        candidates &= isFileChar(c) ? FILE_BB[c - 'a' + 1] : RANK_BB[c - '1' + 1];
    } else if (n == 4) {
        candidates = isFileChar(marks[0]) && isRankChar(marks[1]) ? SQUARE_BB[squareOf(marks[0], marks[1])] : 0;
    }

    // Step 7. Only squares holding the piece remain.
    candidates &= pieceBB[piece];

    // Step 8. The lowest remaining square is the from-square.
    if (!candidates) return "";
    int from = lsb(candidates);

    // Step 9. The promotion piece; the later letter in the order N, B, R, Q wins.
    std::string promotion;
    const char* const PROMOTION_TEXTS[4][2] = {{"=N", "n"}, {"=B", "b"}, {"=R", "r"}, {"=Q", "q"}};
    for (const auto& entry : PROMOTION_TEXTS)
        if (san.find(entry[0]) != std::string::npos) promotion = entry[1];

    // Step 10. From-square, target and promotion letter.
    return SQUARE_NAMES[from] + SQUARE_NAMES[target] + promotion;
}
