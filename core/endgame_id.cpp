// Classification of positions with five men or fewer by their material. The
// map from material key to endgame id is built once from the signature names;
// each name stands for both colour orders.
#include <algorithm>
#include <string>

#include "core/board.h"
#include "core/names.h"

// Counts the men of a name such as "KRKP": the first 'K' starts White's men,
// the next one Black's; letters before the first 'K' and other characters
// are ignored. The key follows the rule of Board::computeMaterialKey, so it
// equals the material key of every position with this material.
u64 materialKeyFromName(const ZobristTable& keys, const std::string& name) {
    int count[13] = {};
    int side = -1;
    for (char ch : name) {
        int type = 0;
        switch (ch) {
            case 'K': side = side < 0 ? WHITE : BLACK; type = KING; break;
            case 'Q': type = QUEEN; break;
            case 'R': type = ROOK; break;
            case 'B': type = BISHOP; break;
            case 'N': type = KNIGHT; break;
            case 'P': type = PAWN; break;
            default: break;
        }
        if (type && side >= 0) ++count[makePiece(side, type)];
    }
    u64 key = 0;
    // The counter index of the key table ends at 63.
    for (int p = W_PAWN; p <= B_KING; ++p)
        for (int i = 1; i <= std::min(count[p], 63); ++i) key ^= keys.pieceKeys[i][p];
    return key;
}

// Enters every signature under its own key and under the key of its colour
// swap (the men after the second 'K' first: KRKP also as KPKR). The six
// symmetric names write their one entry twice, which leaves 74 entries.
void Board::buildEndgameIdMap() {
    endgameIdMap.clear();
    for (int id = KK; id < ENDGAME_ID_COUNT; ++id) {
        const std::string& name = ENDGAME_NAMES[id];
        endgameIdMap[materialKeyFromName(zobrist, name)] = id;
        const size_t second = name.find('K', 1);
        const std::string swapped = name.substr(second) + name.substr(0, second);
        endgameIdMap[materialKeyFromName(zobrist, swapped)] = id;
    }
}

// Id 0 stands for more than five men or a material without a signature.
int Board::endgameId() const {
    if (menCount > 5) return UNKNOWN;
    const auto it = endgameIdMap.find(state().materialKey);
    return it == endgameIdMap.end() ? int(UNKNOWN) : it->second;
}
