// The evaluation weights and every table the evaluation terms read.
//
// All numbers of the evaluation come from one vector of 128 weights (64
// middlegame/endgame pairs) and a set of constant shape tables. At start-up
// loadDefaultEvalWeights copies the defaults and initEvalTables derives the
// tables below; nothing changes them afterwards, and every Evaluator shares
// them.
#pragma once

#include "core/types.h"

// A middlegame and an endgame value.
struct ScorePair {
    int mg;
    int eg;
};

constexpr int EVAL_WEIGHT_COUNT = 128;

// Pair p is (EvalWeights[2p] middlegame, EvalWeights[2p + 1] endgame).
extern int EvalWeights[EVAL_WEIGHT_COUNT];

inline int weightMg(int pair) { return EvalWeights[2 * pair]; }
inline int weightEg(int pair) { return EvalWeights[2 * pair + 1]; }

// Piece values by piece code minus 1 (Black codes hold White's values).
extern ScorePair PieceValues[12];
// Exchange values by piece code; the bishop takes the knight's value.
extern int SeePieceValue[13];
// Queen + two rooks + two bishops + two knights, middlegame values.
extern int FULL_PIECE_MATERIAL;
// Two rooks + a bishop + 1: below this enemy piece material the king plays
// for the endgame.
extern int KING_TABLE_MATERIAL;
extern ScorePair TEMPO;

// Mobility by kind and by number of moves; the unused tail of the shorter
// kinds stays zero.
enum MobilityKind : int { MOBILITY_PAWN_PUSH, MOBILITY_KNIGHT, MOBILITY_BISHOP, MOBILITY_ROOK, MOBILITY_QUEEN };
constexpr int MOBILITY_ENTRIES = 28;
extern ScorePair MobilityTable[5][MOBILITY_ENTRIES];

// Pawn structure by file 1..8 (entry 0 holds 0). The two-row tables keep
// their second row directly after the first: row r, file f is entry 9r + f.
// DoubledPawnTable rows: 0 doubled, 1 doubled and isolated. Isolated and
// backward rows: 0 unopposed, 1 opposed.
extern ScorePair DoubledPawnTable[18];
extern ScorePair IsolatedPawnTable[18];
extern ScorePair BackwardPawnTable[18];
extern ScorePair ConnectedPawnTable[9];
extern ScorePair BlockedHomePawnTable[9];
// By the number of pawn islands 0..4.
extern ScorePair PawnIslandTable[5];

extern ScorePair LEVER_BONUS;               // a pawn attacking an enemy chain pawn
extern ScorePair UNSUPPORTED_PAWN_PENALTY;  // a pawn no own pawn defends
extern int CANDIDATE_EQUAL_BONUS;           // eg, candidate with as many supporters as sentries
extern int CANDIDATE_MORE_BONUS;            // eg, candidate with more supporters than sentries
extern int SHELTER_PER_PAWN;                // mg, per shelter pawn of a castled king
extern ScorePair NO_PAWN_NEAR_KING;         // no own pawn next to the king

// Passed pawns by relative rank 0..7 (a pawn on its seventh rank reads entry 7).
extern ScorePair PassedRankTable[8];

// Endgame passed-pawn terms by relative rank 0..7.
struct PassedPawnTables {
    int enemyKing[8];      // times (distance of the enemy king to the stop square - 1)
    int ownKing[8];        // times the own king's distance to the stop square
    int freeDefended[8];   // free path, all of it covered by the own side
    int free[8];           // free path
    int contested[8];      // path contested and not covered
    int covered[8];        // path contested but covered
    int sideBySide[8];     // derived for completeness; no term reads it
    int defended[8];       // the passer is defended by a pawn
};
extern PassedPawnTables PassedTables;
extern int ROOK_BEHIND_PASSER_PENALTY;  // eg, an enemy rook or queen behind the passer
extern int BLOCKADER_PENALTY;           // eg, a minor piece on the stop square

// Outposts by square, per colour of the side whose weak square is used.
extern int KnightOutpostTable[2][64];
extern int BishopOutpostTable[2][64];

extern int WEAK_SQUARE_KNIGHT_ATTACK;   // mg
extern int WEAK_SQUARE_BISHOP_COLOR;    // mg
extern int ROOK_OPEN_FILE;              // mg
extern int ROOK_HALF_OPEN_FILE;         // mg
extern ScorePair ROOK_ON_SEVENTH;
extern int QUEEN_ROOK_FILE;             // mg
extern int UNDEFENDED_PIECE;            // mg
extern ScorePair BACK_RANK_WEAKNESS;
extern ScorePair BISHOP_KING_AIM;

// King danger by attack units / 8, 0..50.
constexpr int KING_DANGER_ENTRIES = 51;
extern int KingDangerTable[KING_DANGER_ENTRIES];

// Penalty for a piece standing on a square an enemy pawn attacks, by piece code.
extern ScorePair PawnAttackedPenalty[13];

extern int BISHOP_SHUT_IN;           // mg, bishop behind its blocked centre pawn
extern int ROOK_SHUT_IN;             // mg, rook shut in by its own king
extern int TRAPPED_BISHOP;           // mg and eg, bishop on a7/h7/b8/g8
extern int TRAPPED_BISHOP_A6;        // mg and eg, bishop on a6/h6
extern ScorePair TRAPPED_KNIGHT;     // knight caught in a corner
extern int SAME_BISHOP_PAWN_BONUS;   // eg, per own pawn off the colour of same-coloured bishops

// Threats by attacker code and victim code.
extern ScorePair ThreatTable[13][13];

// Piece-square values by piece code and square.
extern ScorePair PieceSquareTable[13][64];

// The king's endgame placement with pawns on one wing only, by colour, wing
// and square.
enum PawnWing : int { WING_KINGSIDE, WING_QUEENSIDE };
extern int KingWingTable[2][2][64];

void loadDefaultEvalWeights();
void initEvalTables();
