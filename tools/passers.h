// The passed-pawn test "passers": random pawn endings (each king with four
// pawns), set up with either side to move, where the evaluation's verdict on
// unstoppable passers is compared with what a five-second search finds.
#pragma once

#include "core/board.h"
#include "core/random.h"

class Engine;
class Evaluator;

// The men of one pair of test positions, drawn from the generator: the
// White king, the Black king (not on or next to the White one), four White
// pawns on ranks 2 to 7 that give no check, then four Black pawns the same
// way; every man on a square of its own. White is to move; no castling and
// no en-passant square.
void drawPasserPosition(RandomGenerator& random, const Board& board, PieceListSetup& setup);

// The evaluation's unstoppable-passer verdict on the evaluator's board, from
// Black's view: negative when White has the passer the enemy king cannot
// catch, positive when Black has it, 0 when neither.
int passerTestScore(Evaluator& evaluator);

// Searches the engine's position for moveTimeMs milliseconds under a time
// control of its own (the engine refers to it only while the search runs)
// and returns the root score from the side to move's view; a position
// without a legal move scores as the search scores such a node.
int searchPasserPosition(Engine& engine, int moveTimeMs);
