// The endgame tables object and the entry to the draw recognisers.
//
// The object owns the three tables generated at start-up and counts the
// table probes that the search output reports as "tbhits". The draw
// recognisers all take the Evaluator, for its board and its mask tables, and
// answer true for a known draw and false for no claim.
#pragma once

#include "core/types.h"
#include "endgame/bitbase.h"

class Board;
class Evaluator;

// Mate-distance scores of the table probe.
constexpr int BITBASE_WIN_BASE = 32517;
constexpr int BITBASE_LOSS_BASE = 32515;

class EndgameTables {
public:
    // Generates the KRK, KQK and KPK tables; ends the program with a message
    // when one of them cannot be allocated.
    explicit EndgameTables(Board* board);
    ~EndgameTables();
    EndgameTables(const EndgameTables&) = delete;
    EndgameTables& operator=(const EndgameTables&) = delete;

    Bitbase* krk = nullptr;
    Bitbase* kqk = nullptr;
    Bitbase* kpk = nullptr;
    u32 tbHits = 0;

    // The score of a king and one piece against a bare king, from the side
    // to move's view, with the mate distance measured from game ply `ply`.
    int probeBitbase(int piece, int pieceSquare, int whiteKing, int blackKing, int sideToMove, int ply);
};

// The draw-recognition dispatch on the endgame id of the current position.
bool isRecognizedDraw(const Evaluator& evaluator);

// True when the side to move is not in check and none of its men, king
// included, attacks a man of the other side.
bool isQuietForDrawVerdict(const Evaluator& evaluator);
