// The endgame tables object and the entry to the draw recognisers.
//
// The object owns the three tables generated at start-up and counts the
// table probes that the search output reports as "tbhits". The draw
// recognisers all take the Evaluator, for its board and its mask tables, and
// answer true for a known draw and false for no claim.
#pragma once

#include "core/types.h"
#include "endgame/bitbase.h"
#include "endgame/blocked_pawns.h"
#include "endgame/krkp.h"

class Board;
class Evaluator;

// Mate-distance scores of the table probe.
constexpr int BITBASE_WIN_BASE = 32517;
constexpr int BITBASE_LOSS_BASE = 32515;

// The search score of a table value v at game ply `ply`: a win in n moves
// scores one point above the search's own score for the same mate and a loss
// exactly like it, so every decided value lies beyond the mate threshold.
constexpr int bitbaseScore(int v, int ply) {
    return v > 0 ? 2 * v - ply + BITBASE_WIN_BASE : v < 0 ? 2 * v + ply - BITBASE_LOSS_BASE : 0;
}

class EndgameTables {
public:
    // Unpacks the blocked-pawn and KRKP draw tables and generates the KRK,
    // KQK and KPK tables; ends the program with a message when one of them
    // cannot be allocated.
    explicit EndgameTables(Board* board);
    ~EndgameTables();
    EndgameTables(const EndgameTables&) = delete;
    EndgameTables& operator=(const EndgameTables&) = delete;

    Bitbase* krk = nullptr;
    Bitbase* kqk = nullptr;
    Bitbase* kpk = nullptr;
    BlockedPawnTable blockedPawns;
    KrkpDrawTable krkpDraws;
    u32 tbHits = 0;

    // The score of a king and one piece against a bare king, from the side
    // to move's view, with the mate distance measured from game ply `ply`.
    int probeBitbase(int piece, int pieceSquare, int whiteKing, int blackKing, int sideToMove, int ply);
    // The score of a KPKP position whose black pawn stands directly in front
    // of the white pawn on whitePawn; counted as a hit.
    int probeBlockedPawns(int whiteKing, int blackKing, int whitePawn, int sideToMove, int ply);
    // Whether a KRKP placement (rook side as White, pawn moving to rank 1) is
    // a recorded draw with the rook side to move, wherever the rook stands;
    // a hit counts.
    bool probeKrkpDrawTable(int pawn, int rookKing, int pawnKing);
};

// The draw-recognition dispatch on the endgame id of the current position.
bool isRecognizedDraw(const Evaluator& evaluator);

// True when the side to move is not in check and none of its men, king
// included, attacks a man of the other side.
bool isQuietForDrawVerdict(const Evaluator& evaluator);
