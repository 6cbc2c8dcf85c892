// King and rook against king and pawn: the draw table and the two win lists
// (constant data), the draw recogniser, the pawn side's win test and the
// score of the ending.
//
// Every routine first brings the position into one frame: the rook side plays
// White (king K, rook R), the pawn side Black (king k, pawn p), so the pawn
// runs towards rank 1 and promotes on the square Q of rank 1 on its file.
// The table and the lists are keyed with K on files a-d; a position with K on
// files e-h is mirrored between the a and h files before it is looked up.
#pragma once

#include <span>

#include "core/types.h"

class Evaluator;

struct KrkpDrawTable {
    u64 kingAdj[64];
    // [K][p - 8] for the pawn on a2..h7: the squares of k for which the
    // placement is a recorded draw with the rook side to move, wherever the
    // rook stands.
    u64 sets[64][48];

    // Fills the sets from KRKP_DRAW_LIST.
    void unpack();
    // Whether a placement is recorded; a pawn outside a2-h7 (one pushed to
    // rank 1) is never found.
    bool contains(int rookKing, int pawnKing, int pawn) const;
};

// Whether a placement with the pawn one step from promotion is listed as a
// pawn-side win, with the pawn side or the rook side to move.
bool isListedKRKPWin(int rookKing, int pawnKing, int rook, int pawn, bool pawnToMove);

// The draw recogniser of KRKP: true for a known draw.
bool isDrawKRKP(const Evaluator& evaluator);

// Whether the pawn side wins: it promotes and the queen beats the rook.
bool krkpPawnSideWins(const Evaluator& evaluator);

// What the rules of krkpPawnSideWins say before its last step, which looks
// the position up in the pawn-to-move list. The generator of that list keeps
// exactly the wins the rules do not find.
enum class KrkpRulesVerdict { PawnSideWins, NoWin, AskPawnToMoveList };
KrkpRulesVerdict krkpRulesVerdict(const Evaluator& evaluator);

// The score of a KRKP position from the side to move's view.
int evalKRKP(const Evaluator& evaluator);

// The constant lists, for their tests and their generator.
std::span<const u16> krkpDrawList();
std::span<const u32> krkpPawnWinsList(bool pawnToMove);
