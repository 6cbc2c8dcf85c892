// Setting up a position: the start position, FEN texts in and out, and the
// common completion of every set-up that restarts the history.
//
// FEN texts come from outside (a GUI, an EPD file, a typist), so the reader
// trusts nothing: a text either describes a board that the rest of the
// engine can work with, or it is refused and the board stays as it was.
#include <algorithm>
#include <cassert>
#include <string>
#include <vector>

#include "core/bitboard.h"
#include "core/board.h"
#include "core/format.h"
#include "core/names.h"

namespace {

// The full-move number of a FEN is clamped to 1..MAX_FULLMOVE_NUMBER. The
// game ply derived from it stays below 360 then, and even a search of the
// deepest ply on top of it stays inside the nine bits of the transposition
// table's store ply and far from the mate-score threshold.
constexpr int MAX_FULLMOVE_NUMBER = 180;
static_assert(2 * (MAX_FULLMOVE_NUMBER - 1) + 1 + MAX_PLY < 512);

constexpr char PIECE_LETTERS[] = " PNBRQKpnbrqk";

// Piece code of a FEN letter, EMPTY for any other character.
int pieceFromLetter(char ch) {
    for (int p = W_PAWN; p <= B_KING; ++p)
        if (PIECE_LETTERS[p] == ch) return p;
    return EMPTY;
}

// Reads the placement field into a mailbox. The field must hold exactly
// eight ranks of exactly eight squares, from rank 8 down, and nothing else;
// no pawn may stand on rank 1 or 8; each side needs exactly one king, at
// most eight pawns and at most sixteen men. Returns false on any fault.
bool readPlacement(const std::string& field, int (&mailbox)[64]) {
    int men[2] = {0, 0}, pawns[2] = {0, 0}, kings[2] = {0, 0};
    int rank = 7, file = 0;
    for (char ch : field) {
        if (ch == '/') {
            if (file != 8 || rank == 0) return false;
            --rank;
            file = 0;
        } else if (ch >= '1' && ch <= '8') {
            const int run = ch - '0';
            if (file + run > 8) return false;
            for (int i = 0; i < run; ++i) mailbox[8 * rank + file++] = EMPTY;
        } else {
            const int p = pieceFromLetter(ch);
            if (p == EMPTY || file == 8) return false;
            if (PIECE_TYPE[p] == PAWN && (rank == 0 || rank == 7)) return false;
            const int c = COLOR_OF[p];
            ++men[c];
            pawns[c] += PIECE_TYPE[p] == PAWN;
            kings[c] += PIECE_TYPE[p] == KING;
            mailbox[8 * rank + file++] = p;
        }
    }
    if (rank != 0 || file != 8) return false;
    for (int c : {WHITE, BLACK})
        if (kings[c] != 1 || pawns[c] > 8 || men[c] > 16) return false;
    return true;
}

// Castling rights that the pieces allow: a right stays only when its king and
// its rook stand on their home squares.
int plausibleCastling(const int (&mailbox)[64], int castling) {
    if (mailbox[E1] != W_KING) castling &= ~(CASTLE_WK | CASTLE_WQ);
    if (mailbox[H1] != W_ROOK) castling &= ~CASTLE_WK;
    if (mailbox[A1] != W_ROOK) castling &= ~CASTLE_WQ;
    if (mailbox[E8] != B_KING) castling &= ~(CASTLE_BK | CASTLE_BQ);
    if (mailbox[H8] != B_ROOK) castling &= ~CASTLE_BK;
    if (mailbox[A8] != B_ROOK) castling &= ~CASTLE_BQ;
    return castling;
}

// An en-passant square survives only when the board shows the double step
// that made it: the square lies on the third rank from the side that just
// moved, it and the pawn's start square are empty, and the pawn stands on
// the square beyond it.
int plausibleEpSquare(const int (&mailbox)[64], int side, int ep) {
    if (ep == NO_SQUARE) return ep;
    const int wantedRank = side == WHITE ? 6 : 3;
    const int forward = side == WHITE ? -8 : 8;  // from the square towards the pawn
    const int enemyPawn = side == WHITE ? B_PAWN : W_PAWN;
    if (RANK_OF[ep] != wantedRank) return NO_SQUARE;
    if (mailbox[ep] != EMPTY || mailbox[ep - forward] != EMPTY || mailbox[ep + forward] != enemyPawn)
        return NO_SQUARE;
    return ep;
}

}  // namespace

void Board::setStartPosition() {
    static constexpr int BACK_RANK[8] = {W_ROOK, W_KNIGHT, W_BISHOP, W_QUEEN, W_KING, W_BISHOP, W_KNIGHT, W_ROOK};
    for (int s = 0; s < 64; ++s) squares[s] = EMPTY;
    for (int f = 0; f < 8; ++f) {
        squares[A1 + f] = BACK_RANK[f];
        squares[A2 + f] = W_PAWN;
        squares[A7 + f] = B_PAWN;
        squares[A8 + f] = BACK_RANK[f] + 6;
    }
    sideToMove = WHITE;
    gamePly = 0;
    finishSetup(ALL_CASTLING, NO_SQUARE, 0);
    highlightBB = 0;
}

// Derives every field from the mailbox and restarts the history with the
// set-up position as record 0, counted once in the repetition counters.
void Board::finishSetup(int castling, int epSquare, int halfmoveClock) {
    // Step 1. Bitboards and counts of men.
    rebuildBitboards();
    menCount = countMen();
    majorCount[WHITE] = countMajors(WHITE);
    majorCount[BLACK] = countMajors(BLACK);

    // Step 2. King squares.
    for (int c : {WHITE, BLACK}) {
        const u64 king = pieceBB[makePiece(c, KING)];
        kingSquare[c] = king ? lsb(king) : int(NO_SQUARE);
    }

    // Step 3. Piece counts.
    for (int p = W_PAWN; p <= B_KING; ++p) pieceCount[p] = popCount(pieceBB[p]);

    // Step 4. A fresh history.
    states->index = 0;
    states->records[0] = StateRecord{};
    for (u8& count : states->repetitionCount) count = 0;

    // Steps 5 and 6. Rights, then the keys from scratch (the full key reads
    // the rights just stored).
    StateRecord& st = states->records[0];
    st.castling = castling;
    st.epSquare = epSquare;
    st.halfmoveClock = halfmoveClock;
    st.materialKey = computeMaterialKey();
    st.pawnKey = computePawnKey();
    st.key = computeHashKey();

    // Step 7. The set-up position is the first occurrence of its key.
    ++states->repetitionCount[st.key & 0x3fff];

    // Step 8. Check and endgame id.
    st.inCheck = isInCheck();
    st.endgameId = endgameId();
#ifdef QEL_DEBUG_CHECKS
    assert(isConsistent());
#endif
}

// Screens a FEN text before any board is touched: the placement field must
// describe a board the engine can hold (see readPlacement) and the side field
// must be "w" or "b". Later fields are not examined here, so whole EPD lines
// with operations after the fourth field pass.
int checkFen(const std::string& fen) {
    if (fen.empty()) return -1;
    std::string text = fen;
    const std::vector<std::string> fields = splitString(text, " ");
    if (fields.size() < 2) return -1;
    int mailbox[64];
    if (!readPlacement(fields[0], mailbox)) return -1;
    if (fields[1] != "w" && fields[1] != "b") return -1;
    return 0;
}

namespace {

// A position read from a FEN text and found sound, not yet on any board.
struct FenPosition {
    int mailbox[64];
    int side;
    int castling;
    int ep;
    int ply;
    int clock;
};

// Reads a FEN text completely, down to the legality of the position, without
// changing the board: the board lends only its attack tables. False on any
// fault, so that a caller can refuse the text before anything has changed.
bool readFen(const Board& board, const std::string& fen, FenPosition& out) {
    // Step 1. Screen the text.
    if (checkFen(fen) != 0) return false;
    std::string text = fen;
    const std::vector<std::string> fields = splitString(text, " ");
    readPlacement(fields[0], out.mailbox);

    // Step 2. Side to move.
    out.side = fields[1] == "b" ? BLACK : WHITE;

    // Step 3. Castling: every letter K, Q, k, q anywhere in the field.
    int castling = 0;
    if (fields.size() > 2)
        for (char ch : fields[2]) {
            if (ch == 'K') castling |= CASTLE_WK;
            if (ch == 'Q') castling |= CASTLE_WQ;
            if (ch == 'k') castling |= CASTLE_BK;
            if (ch == 'q') castling |= CASTLE_BQ;
        }
    out.castling = plausibleCastling(out.mailbox, castling);

    // Step 4. En-passant square: a field of two characters or more must start
    // with a file and rank 3 or 6; the square is then kept only when the
    // board shows the double step.
    out.ep = NO_SQUARE;
    if (fields.size() > 3 && fields[3].size() >= 2) {
        const char fileChar = fields[3][0], rankChar = fields[3][1];
        if (fileChar < 'a' || fileChar > 'h' || (rankChar != '3' && rankChar != '6')) return false;
        out.ep = plausibleEpSquare(out.mailbox, out.side, 8 * (rankChar - '1') + (fileChar - 'a'));
    }

    // Step 5. Game ply from the clamped full-move number; without a sixth
    // field it stays 0, also with Black to move.
    out.ply = 0;
    if (fields.size() > 5) {
        const int fullMove = std::clamp(parseIntStream(fields[5]), 1, MAX_FULLMOVE_NUMBER);
        out.ply = 2 * (fullMove - 1) + (out.side == BLACK ? 1 : 0);
    }

    // Step 6. Halfmove clock, never more than the half-moves played.
    out.clock = 0;
    if (fields.size() > 4) out.clock = std::clamp(parseIntStream(fields[4]), 0, out.ply);

    // Step 7. A position that cannot arise: the side to move could take the
    // enemy king (the kings are known to be one each from the placement).
    u64 pieces[13] = {};
    for (int s = 0; s < 64; ++s)
        if (out.mailbox[s] != EMPTY) pieces[out.mailbox[s]] |= SQUARE_BB[s];
    return !board.attacksEnemyKing(pieces, out.side);
}

}  // namespace

bool Board::acceptsFen(const std::string& fen) const {
    FenPosition position;
    return readFen(*this, fen, position);
}

// Sets the position of a FEN text; 0 on success, -1 when the text is refused.
// The whole text is read and judged before the board changes, so a refused
// text leaves the position and its history exactly as they were.
int Board::setFen(const std::string& fen) {
    FenPosition position;
    if (!readFen(*this, fen, position)) return -1;
    std::copy(position.mailbox, position.mailbox + 64, squares);
    sideToMove = position.side;
    gamePly = position.ply;
    finishSetup(position.castling, position.ep, position.clock);
    return 0;
}

std::string Board::toFen() const {
    std::string fen;
    // Step 1. Placement, rank 8 first.
    for (int rank = 7; rank >= 0; --rank) {
        int run = 0;
        for (int file = 0; file < 8; ++file) {
            const int p = squares[8 * rank + file];
            if (p == EMPTY) {
                ++run;
                continue;
            }
            if (run) fen += char('0' + run);
            run = 0;
            fen += PIECE_LETTERS[p];
        }
        if (run) fen += char('0' + run);
        if (rank > 0) fen += '/';
    }

    // Step 2. Side to move.
    fen += sideToMove == WHITE ? " w " : " b ";

    // Step 3. Castling rights.
    const StateRecord& st = state();
    if (st.castling & CASTLE_WK) fen += 'K';
    if (st.castling & CASTLE_WQ) fen += 'Q';
    if (st.castling & CASTLE_BK) fen += 'k';
    if (st.castling & CASTLE_BQ) fen += 'q';
    if (!(st.castling & ALL_CASTLING)) fen += '-';

    // Step 4. En-passant square; square 0 is what a freshly reset stack holds.
    if (st.epSquare != NO_SQUARE && st.epSquare != 0)
        fen += " " + SQUARE_NAMES[st.epSquare] + " ";
    else
        fen += " - ";

    // Step 5. Counters.
    fen += intToString(st.halfmoveClock) + " " + intToString(gamePly / 2 + 1);
    return fen;
}
