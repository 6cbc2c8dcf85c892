/*
 * Captures a board's state as a plain comparable value and looks up moves by their text, so tests
 * can compare a position before and after an operation and name moves as strings. The snapshot
 * only reads the board, while the move lookup has the board generate a list and searches it.
 */
#include "tests/board_helpers.h"

#include <algorithm>

#include "core/names.h"

const std::vector<std::string> PERFT_FENS = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
};

BoardSnapshot snapshot(const Board& b) {
    BoardSnapshot s{};
    std::copy(b.squares, b.squares + 64, s.squares.begin());
    std::copy(b.colorBB, b.colorBB + 2, s.colorBB.begin());
    std::copy(b.pieceBB, b.pieceBB + 13, s.pieceBB.begin());
    std::copy(b.majorCount, b.majorCount + 2, s.majorCount.begin());
    std::copy(b.pieceCount, b.pieceCount + 13, s.pieceCount.begin());
    s.menCount = b.menCount;
    s.emptyBB = b.emptyBB;
    s.occupiedBB = b.occupiedBB;
    std::copy(b.kingSquare, b.kingSquare + 2, s.kingSquare.begin());
    s.sideToMove = b.sideToMove;
    s.gamePly = b.gamePly;
    s.index = b.states->index;
    const StateRecord& st = b.state();
    s.key = st.key;
    s.pawnKey = st.pawnKey;
    s.materialKey = st.materialKey;
    s.halfmoveClock = st.halfmoveClock;
    s.castling = st.castling;
    s.epSquare = st.epSquare;
    s.move = st.move;
    s.inCheck = st.inCheck;
    s.repetition = st.repetition;
    s.endgameId = st.endgameId;
    // Only the low 14 bits of the key select the counter, so keys 0x12345 and 0x2345 share slot
    // 0x2345. This captures that one counter, not the whole table.
    s.keyCounter = b.states->repetitionCount[st.key & 0x3fff];
    return s;
}

Move findMove(Board& board, const std::string& text) {
    // The list is owned here and deleted after the loop, so a match is recorded rather than
    // returned at once.
    MoveList* list = board.fillMoveList(-1);
    Move found = 0;
    for (u32 i = 0; i < list->count; ++i) {
        const Move m = list->slots[i];
        std::string name = SQUARE_NAMES[moveFrom(m)] + SQUARE_NAMES[moveTo(m)];
        // A promotion matches only with its letter: index 3 from a7 to a8 gives "a7a8q", and plain
        // "a7a8" does not find it.
        if (isPromotionMove(m)) name += "nbrq"[movePromotionIndex(m)];
        if (name == text) found = m;
    }
    delete list;
    return found;
}
