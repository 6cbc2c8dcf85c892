// King safety: the king's pawn shelter minus a danger value looked up from
// attack units, scaled by the attacker's remaining piece material.
#include <algorithm>

#include "core/bitboard.h"
#include "eval/evaluator.h"

namespace {

// Attack units a king starts with on each square (White's view, a1 first;
// Black reads the colour-mirrored square).
constexpr int KING_SAFETY_BASE[64] = {
    100, 19, 96, 48, 48, 96, 19, 100,  // rank 1
    51,  3,  44, 54, 54, 44, 3,  51,   // rank 2
    126, 48, 77, 77, 77, 77, 48, 126,  // rank 3
    78,  78, 78, 78, 78, 78, 78, 78,   // rank 4
    79,  79, 79, 79, 79, 79, 79, 79,   // rank 5
    80,  80, 80, 80, 80, 80, 80, 80,   // rank 6
    81,  81, 81, 81, 81, 81, 81, 81,   // rank 7
    82,  82, 82, 82, 82, 82, 82, 82,   // rank 8
};

// Attack units of one kind of attacker on one near square.
constexpr int NEAR_PAWN = 45;
constexpr int NEAR_KNIGHT = 25;   // per knight pair map
constexpr int NEAR_BISHOP = 27;
constexpr int NEAR_ROOK = 42;     // per rook pair map
constexpr int NEAR_QUEEN = 12;
constexpr int NEAR_OWN_KNIGHT = -23;  // per own knight pair map
constexpr int NEAR_OWN_BISHOP = -17;
constexpr int QUEEN_CONTACT = 31;
constexpr int QUEEN_CONTACT_SUPPORTED = 13;
constexpr int ROOK_CONTACT = 46;
constexpr int SAFE_QUEEN_CHECK = 63;
constexpr int SAFE_ROOK_CHECK = 64;
constexpr int SAFE_BISHOP_CHECK = 21;
constexpr int SAFE_KNIGHT_CHECK = 78;
constexpr int OPEN_SHELTER_ROW = 40;

// Scales a value by the enemy's piece material; the default divisor is a
// constant, so the common case compiles to a multiplication.
inline int scaleByMaterial(int value, int material) {
    if (FULL_PIECE_MATERIAL == 4031) return value * material / 4031;
    return value * material / FULL_PIECE_MATERIAL;
}

inline int bit(u64 set, int s) { return (set >> s) & 1; }

}  // namespace

int Evaluator::evaluateKingSafetyWhite() { return evaluateKingSafety<WHITE>(); }
int Evaluator::evaluateKingSafetyBlack() { return evaluateKingSafety<BLACK>(); }

int Evaluator::kingDangerFromUnits(int units) {
    return KingDangerTable[std::clamp(units / 8, 0, KING_DANGER_ENTRIES - 1)];
}

// The middlegame king-safety value of Us. It reads the finished attack maps
// of both colours, so it runs after the piece, pawn and outpost terms.
template <int Us>
int Evaluator::evaluateKingSafety() {
    constexpr int Them = 1 - Us;
    const Board& b = *board;
    const int k = b.kingSquare[Us];
    if (k == NO_SQUARE) return 0;

    // Step 1. Only an enemy with real attacking force counts.
    const int enemyPieces = b.majorCount[Them];
    const int enemyRooks = b.pieceCount[makePiece(Them, ROOK)];
    if (enemyPieces < 2) return 0;
    if (b.pieceCount[makePiece(Them, QUEEN)] == 0 && (enemyRooks < 2 || (enemyRooks == 2 && enemyPieces < 3)))
        return 0;

    const u64* own = attacks[Us];
    const u64* enemy = attacks[Them];
    const u64 (*ownPairs)[2] = pairMaps[Us];
    const u64 (*enemyPairs)[2] = pairMaps[Them];

    // Step 2. The base units of the king's square and the own cover.
    int units = KING_SAFETY_BASE[Us == WHITE ? k : k ^ 56];
    const u64 cover = own[ATTACK_PAWN] | own[ATTACK_KNIGHT] | own[ATTACK_BISHOP] | own[ATTACK_ROOK] | own[ATTACK_QUEEN];

    // Step 3. Near squares the enemy attacks and no own pawn defends.
    u64 near = (b.pieceBB[makePiece(Us, PAWN)] & b.sideNeighbours[k]) | PawnFrontMasks[Us][k][FRONT_ONE_AHEAD];
    near &= allAttacks[Them] & ~own[ATTACK_PAWN];
    while (near) {
        const int s = popLsb(near);
        int u = bit(enemy[ATTACK_PAWN], s) * NEAR_PAWN;
        u += (bit(enemyPairs[PAIR_KNIGHT][0], s) + bit(enemyPairs[PAIR_KNIGHT][1], s)) * NEAR_KNIGHT;
        u += bit(enemy[ATTACK_BISHOP], s) * NEAR_BISHOP;
        u += (bit(enemyPairs[PAIR_ROOK][0], s) + bit(enemyPairs[PAIR_ROOK][1], s)) * NEAR_ROOK;
        u += bit(enemy[ATTACK_QUEEN], s) * NEAR_QUEEN;
        u += (bit(ownPairs[PAIR_KNIGHT][0], s) + bit(ownPairs[PAIR_KNIGHT][1], s)) * NEAR_OWN_KNIGHT;
        u += bit(own[ATTACK_BISHOP], s) * NEAR_OWN_BISHOP;
        units += u;
    }

    // Step 4. Queen contact on uncovered king squares.
    const u64 queenSupport = enemy[ATTACK_PAWN] | enemy[ATTACK_KNIGHT] | enemy[ATTACK_BISHOP] | enemy[ATTACK_ROOK];
    const u64 contact = b.kingAttacks[k] & enemy[ATTACK_QUEEN] & ~cover;
    units += popCount(contact) * QUEEN_CONTACT + popCount(contact & queenSupport) * QUEEN_CONTACT_SUPPORTED;

    // Step 5. Rook contact on the uncovered orthogonal neighbours, each rook
    // pair map counted once when something else supports it.
    const u64 orthogonal = b.kingAttacks[k] & b.rookRays[k] & ~cover;
    const u64 rookSupport = enemy[ATTACK_PAWN] | enemy[ATTACK_KNIGHT] | enemy[ATTACK_BISHOP] | enemy[ATTACK_QUEEN];
    const u64 rooks0 = enemyPairs[PAIR_ROOK][0], rooks1 = enemyPairs[PAIR_ROOK][1];
    if (orthogonal & rooks0 & (rooks1 | rookSupport)) units += ROOK_CONTACT;
    if (orthogonal & rooks1 & (rooks0 | rookSupport)) units += ROOK_CONTACT;

    // Step 6. Safe checks, each kind counted once.
    const u64 safe = ~allAttacks[Us];
    const u64 lines = b.rookAttacksFrom(k, b.occupiedBB) & safe;
    const u64 diagonals = b.bishopAttacksFrom(k, b.occupiedBB) & safe;
    if (lines & enemy[ATTACK_QUEEN]) units += SAFE_QUEEN_CHECK;
    if (diagonals & enemy[ATTACK_QUEEN]) units += SAFE_QUEEN_CHECK;
    if (lines & enemy[ATTACK_ROOK]) units += SAFE_ROOK_CHECK;
    if (diagonals & enemy[ATTACK_BISHOP]) units += SAFE_BISHOP_CHECK;
    if (b.knightAttacks[k] & safe & enemy[ATTACK_KNIGHT]) units += SAFE_KNIGHT_CHECK;

    // Step 7. A castled king whose second shelter row is not held.
    const u64 row = ShelterRows[1][k];
    if (row & ~(own[ATTACK_BISHOP] | own[ATTACK_PAWN])) units += OPEN_SHELTER_ROW;

    // Step 8. Shelter minus danger, scaled by the attacker's material.
    return scaleByMaterial(pawnEntryPtr->shelter[Us] - kingDangerFromUnits(units), pieceMaterial[Them]);
}

template int Evaluator::evaluateKingSafety<WHITE>();
template int Evaluator::evaluateKingSafety<BLACK>();
