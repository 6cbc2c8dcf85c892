// The engine's endgame lists computed from our own tablebases: the KPKP
// blocked-pawn list, the KRKP draw list and the KRKP win lists. The
// generator program writes them under data/; the tests recompute the cheap
// ones and compare.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "core/types.h"
#include "datagen/tablebase.h"

// A tablebase result in the encoding of the engine's start-up tables: mate
// in n moves is 126 - n for the side that mates, n - 126 for the side that
// is mated, 0 a draw.
int startupEncoding(TbResult r);

// A table position of the given men.
TbPosition makeTbPosition(int sideToMove, std::initializer_list<TbMan> men);

// Whether a KPKP placement of White king, Black king and White pawn (the
// Black pawn one rank above it) takes a word of the blocked-pawn list: no
// two men on one square, no king on a pawn's square, the kings apart.
bool isKeptBlockedPlacement(int whiteKing, int blackKing, int whitePawn);

// The blocked-pawn list: for each kept placement (White king on files a-d,
// then Black king, then White pawn a2-h6, each ascending), the value with
// White to move plus 128 in the high byte and with Black to move plus 128 in
// the low byte; -127 where the side not to move would be in check. Computed
// by a retrograde analysis of its own in which only the kings move and a
// king that takes a pawn leads into KPK. Needs only the KPK table.
std::vector<u16> generateBlockedPawnList(TablebaseSet& tables);

// The KRKP draw list: placements (rook king K on files a-d, pawn king k, a
// pawn a king step from k on ranks 2-5, the rook side White and the pawn
// moving to rank 1) where the rook side to move wins with no legal rook
// square, as words K << 9 | k << 3 | direction index, ascending.
std::vector<u16> generateKrkpDrawList(TablebaseSet& tables);

// The legal KRKP placements with K on files a-d and the pawn on rank 2 that
// the pawn side wins with the given side to move (WHITE: the rook side),
// as keys K << 18 | k << 12 | R << 6 | p in ascending order; with a filter,
// only the placements it accepts.
std::vector<u32> generateKrkpPawnWins(TablebaseSet& tables, int sideToMove,
                                      const std::function<bool(int K, int k, int R, int p)>& keep = nullptr);
