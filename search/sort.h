// Sorting of move lists by whole 32-bit words, largest first.
//
// The ordering key sits in bits 23-31 of each word, so sorting the plain
// words orders the moves by key, and the move bits break ties. Short lists,
// the common case in the search, go through fixed sorting networks; longer
// ones through an insertion sort.
#pragma once

#include "core/move.h"

// Sorts list->slots[0 .. count - 1] into descending unsigned order.
void sortMoves(MoveList* list);

// Fixed networks for exactly N words (N = 2 .. 12), descending.
void sortMoves2(Move* w);
void sortMoves3(Move* w);
void sortMoves4(Move* w);
void sortMoves5(Move* w);
void sortMoves6(Move* w);
void sortMoves7(Move* w);
void sortMoves8(Move* w);
void sortMoves9(Move* w);
void sortMoves10(Move* w);
void sortMoves11(Move* w);
void sortMoves12(Move* w);

// Stable insertion sort of n words, descending: a word moves in front of
// another only when it is strictly larger.
void sortMovesInsertion(Move* w, u32 n);
