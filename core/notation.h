// Move texts: coordinate notation (e2e4, e7e8q) as the protocol uses it, a
// short algebraic form for reports (Nf3, ed) and the long form of the divide
// listing (Ng1 f3, e4xd5, O-O). Reading coordinate and SAN texts needs the
// position and lives on the Board (parseMoveText, sanToCoordinate).
//
// None of these conversions tests legality: callers compare a parsed move
// with the generated legal moves.
#pragma once

#include <string>

#include "core/move.h"

// From-square, to-square and, for a promotion, the lower-case letter of the
// promoted piece. Castling is the king's move (e1g1); move 0 gives a1a1.
std::string moveToString(Move m);

// Piece letter, "x" for a piece capture, then the target (Nf3, Nxe5, Kg1);
// a pawn push is its target (e4), a pawn capture its two files (ed). A
// promotion appends the piece letter (e8q, edq). No check marks and no
// disambiguation.
std::string moveToShortSan(Move m);

// Piece letter, from-square, "x" or a blank, to-square and promotion letter
// (e2 e4, Ng1 f3, e4xd5, e7 e8q); castling is "O-O" or "O-O-O".
std::string moveToDivideText(Move m);
