/*
 * Fills the Zobrist tables from a fixed key list and computes position keys from scratch by XOR.
 * Piece counts, castling rights and the en-passant square must be stored first, since the keys
 * read them. Table entries that receive no key stay zero and so change nothing.
 */
#include "core/zobrist.h"

#include <cstring>

#include "core/board.h"

#include "data/random_keys.inc"

namespace {

int randomKeyCursor = 0;

}  // namespace

void resetRandomKeyCursor() { randomKeyCursor = 0; }

u64 nextRandomKey() {
    // initZobrist draws 832 + 1 + 4 + 16 = 853 keys, inside this limit.
    if (randomKeyCursor >= 1000) return 0;
    return RANDOM_KEYS[randomKeyCursor++];
}

// The drawing order is part of the book format: pieces square by square
// (code 0 draws a number and throws it away), then the side key, the four
// castling keys and the en-passant keys of ranks 3 and 6.
void Board::initZobrist() {
    resetRandomKeyCursor();
    std::memset(&zobrist, 0, sizeof(zobrist));
    for (int s = 0; s < 64; ++s)
        for (int c = 0; c < 13; ++c) {
            u64 key = nextRandomKey();
            if (c != EMPTY) zobrist.pieceKeys[s][c] = key;
        }
    // Other pieces keep zero here, so computePawnKey can XOR every square without testing the
    // piece.
    for (int s = 0; s < 64; ++s)
        for (int c : {W_PAWN, W_KING, B_PAWN, B_KING}) zobrist.pawnKingKeys[s][c] = zobrist.pieceKeys[s][c];
    zobrist.sideKey = nextRandomKey();
    for (u64& key : zobrist.castleKeys) key = nextRandomKey();
    for (int s = 16; s <= 23; ++s) zobrist.epKeys[s] = nextRandomKey();
    for (int s = 40; s <= 47; ++s) zobrist.epKeys[s] = nextRandomKey();
}

u64 Board::computeHashKey() const {
    const StateRecord& st = state();
    u64 key = 0;
    for (int s = 0; s < 64; ++s) key ^= zobrist.pieceKeys[s][squares[s]];
    if (sideToMove == WHITE) key ^= zobrist.sideKey;
    for (int i = 0; i < 4; ++i)
        if (st.castling & (1 << i)) key ^= zobrist.castleKeys[i];
    return key ^ zobrist.epKeys[st.epSquare];
}

u64 Board::computePawnKey() const {
    u64 key = 0;
    for (int s = 0; s < 64; ++s) key ^= zobrist.pawnKingKeys[s][squares[s]];
    return key;
}

// The running count takes the square's place as index: two white knights give pieceKeys[1][2] ^
// pieceKeys[2][2].
u64 Board::computeMaterialKey() const {
    u64 key = 0;
    for (int p = W_PAWN; p <= B_KING; ++p)
        for (int i = 1; i <= pieceCount[p]; ++i) key ^= zobrist.pieceKeys[i][p];
    return key;
}

// XORs the en-passant and side keys back out, leaving placement and castling rights.
u64 Board::sideNeutralKey() const {
    const StateRecord& st = state();
    u64 key = st.key ^ zobrist.epKeys[st.epSquare];
    return sideToMove == WHITE ? key ^ zobrist.sideKey : key;
}
