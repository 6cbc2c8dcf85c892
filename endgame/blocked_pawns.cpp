// The KPKP blocked-pawn table: unpacking the constant list and reading it.
#include "endgame/blocked_pawns.h"

#include <cassert>
#include <cstring>
#include <iterator>

#include "core/tables.h"
#include "endgame/endgame_tables.h"

namespace {

#include "data/blocked_pawns.inc"

constexpr int FIRST_PAWN_SQUARE = A2;
constexpr int LAST_PAWN_SQUARE = H6;

}  // namespace

std::span<const u16> blockedPawnList() { return BLOCKED_PAWN_LIST; }

void kingStepMasks(u64 masks[64]) {
    for (int s = 0; s < 64; ++s) {
        masks[s] = 0;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = s % 8 + df, r = s / 8 + dr;
                if ((df || dr) && f >= 0 && f < 8 && r >= 0 && r < 8) masks[s] |= u64(1) << (8 * r + f);
            }
    }
}

// The list holds one word per placement that can arise at all, in the order
// White king (files a-d, rank by rank), Black king, White pawn; placements
// with two men on one square, a king on either pawn's square or the kings
// side by side take no word. The walk below must use up the list exactly.
void BlockedPawnTable::unpack() {
    kingStepMasks(kingAdj);
    std::memset(values, 0, sizeof(values));
    size_t next = 0;
    for (int kingIndex = 0; kingIndex < 32; ++kingIndex) {
        const int wk = 8 * (kingIndex / 4) + kingIndex % 4;
        for (int bk = 0; bk < 64; ++bk)
            for (int wp = FIRST_PAWN_SQUARE; wp <= LAST_PAWN_SQUARE; ++wp) {
                const int bp = wp + 8;
                if (wk == bk || wk == wp || wk == bp || bk == wp || bk == bp || kingsAdjacent(wk, bk)) continue;
                values[kingIndex][bk][wp] = BLOCKED_PAWN_LIST[next++];
            }
    }
    assert(next == std::size(BLOCKED_PAWN_LIST));
    (void)next;
}

// A pawn outside a2-h6 cannot have a black pawn in front of it on the board;
// such a request reads nothing and answers a draw.
int BlockedPawnTable::value(int whiteKing, int blackKing, int whitePawn, int sideToMove) const {
    if (whiteKing < 0 || whiteKing > 63 || blackKing < 0 || blackKing > 63 || whitePawn < FIRST_PAWN_SQUARE ||
        whitePawn > LAST_PAWN_SQUARE)
        return 0;
    // Step 1. The White king on files e-h reads the mirrored placement.
    if (FILE_OF[whiteKing] >= 5) {
        whiteKing ^= 7;
        blackKing ^= 7;
        whitePawn ^= 7;
    }
    // Step 2. The entry, step 3 its byte for the side to move.
    const int word = values[4 * (whiteKing / 8) + whiteKing % 8][blackKing][whitePawn];
    return (sideToMove == WHITE ? word >> 8 : word & 0xff) - 128;
}

// Scored like the three-man tables; every probe counts as a hit.
int EndgameTables::probeBlockedPawns(int whiteKing, int blackKing, int whitePawn, int sideToMove, int ply) {
    ++tbHits;
    return bitbaseScore(blockedPawns.value(whiteKing, blackKing, whitePawn, sideToMove), ply);
}
