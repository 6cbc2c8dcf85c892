// The draw recognisers of the endgame signatures. Each takes the evaluator
// (for its board, its endgame tables and its mask tables), changes nothing,
// and answers true for a known draw and false for no claim; a false answer
// never says that the position is won.
#pragma once

class Evaluator;

// Two pawns against one, the lone pawn on a rook file blocked by an enemy pawn.
bool isDrawKPPKP(const Evaluator& e);
// Bishop against pawn.
bool isDrawKBKP(const Evaluator& e);
// Bishop and rook pawn against pawn, the bishop of the wrong colour.
bool isDrawKBPKP(const Evaluator& e);
// Bishop and one or two rook pawns against a bare king (KBPK and KBPPK).
bool isDrawKBPK(const Evaluator& e);
// A queen on each side.
bool isDrawKQKQ(const Evaluator& e);
// Bishop and knight against knight.
bool isDrawKBNKN(const Evaluator& e);
// Bishop and knight against bishop.
bool isDrawKBNKB(const Evaluator& e);
// Two knights against a bare king, and against a knight or bishop.
bool isDrawKNNK(const Evaluator& e);
bool isDrawKNNKMinor(const Evaluator& e);
// Two bishops against bishop.
bool isDrawKBBKB(const Evaluator& e);
// Two pawns against bishop.
bool isDrawKPPKB(const Evaluator& e);
// Rook against knight.
bool isDrawKRKN(const Evaluator& e);

// A rook on each side; also the first test of the three endings below.
bool isDrawKRKR(const Evaluator& e);
// Rook against bishop.
bool isDrawKRKB(const Evaluator& e);
// Rook and pawn, rook and bishop, rook and knight against rook.
bool isDrawKRPKR(const Evaluator& e);
bool isDrawKRBKR(const Evaluator& e);
bool isDrawKRNKR(const Evaluator& e);
// Two minor pieces against rook (KNNKR, KBNKR and KBBKR).
bool isDrawTwoMinorsKR(const Evaluator& e);

// Knight against pawn.
bool isDrawKNKP(const Evaluator& e);
// Queen against a pawn on its seventh rank.
bool isDrawKQKP(const Evaluator& e);
// Two pawns against knight.
bool isDrawKPPKN(const Evaluator& e);
