// Piece terms: piece-square values, mobility and the small per-piece terms
// of knights, bishops, rooks and queens, the pawn push mobility and the
// king's endgame placement. On the way they build the attack maps that every
// later term reads, so no later term computes a piece attack again.
#include "core/bitboard.h"
#include "core/names.h"
#include "eval/evaluator.h"

void Evaluator::evaluatePiecesWhite() { evaluatePieces<WHITE>(); }
void Evaluator::evaluatePiecesBlack() { evaluatePieces<BLACK>(); }

// Scores the pieces of Us and fills its knight, bishop, rook and queen maps,
// its knight and rook pair maps, and adds them to its allAttacks.
template <int Us>
void Evaluator::evaluatePieces() {
    constexpr int Them = 1 - Us;
    constexpr int RANK_7 = Us == WHITE ? 7 : 2;
    constexpr int RANK_8 = Us == WHITE ? 8 : 1;
    constexpr int PAWN_US = makePiece(Us, PAWN), KNIGHT_US = makePiece(Us, KNIGHT);
    constexpr int BISHOP_US = makePiece(Us, BISHOP), ROOK_US = makePiece(Us, ROOK);
    constexpr int QUEEN_US = makePiece(Us, QUEEN), KING_US = makePiece(Us, KING);
    const Board& b = *board;
    const u64 occ = b.occupiedBB;
    const u64 ownPawns = b.pieceBB[PAWN_US];
    const u64 enemyPawns = b.pieceBB[makePiece(Them, PAWN)];
    const u64 enemyPawnAttacks = attacks[Them][ATTACK_PAWN];
    const u64 ownBishops = b.pieceBB[BISHOP_US], ownRooks = b.pieceBB[ROOK_US], ownQueens = b.pieceBB[QUEEN_US];
    const u64 enemyRooks = b.pieceBB[makePiece(Them, ROOK)];
    const int enemyKing = b.kingSquare[Them];

    // The squares that count as moves: own pieces other than king and pawns;
    // empty squares and enemy pawns where no enemy pawn attacks them; enemy
    // pieces other than pawns and the king wherever they stand.
    const u64 ownPieces = b.colorBB[Us] & ~ownPawns & ~b.pieceBB[KING_US];
    const u64 enemyPieces = b.colorBB[Them] & ~enemyPawns & ~b.pieceBB[makePiece(Them, KING)];
    const u64 area = ownPieces | ((b.emptyBB | enemyPawns) & ~enemyPawnAttacks) | enemyPieces;

    // Step 1. Pawn pushes.
    const u64 pushed = Us == WHITE ? ownPawns << 8 : ownPawns >> 8;
    int sumMg = MobilityTable[MOBILITY_PAWN_PUSH][popCount(pushed & b.emptyBB)].mg;
    int sumEg = MobilityTable[MOBILITY_PAWN_PUSH][popCount(pushed & b.emptyBB)].eg;

    // Step 2. Against little enemy material the king heads for the pawns.
    const int king = b.kingSquare[Us];
    if (king != NO_SQUARE && pieceMaterial[Them] < KING_TABLE_MATERIAL) {
        const u64 pawns = ownPawns | enemyPawns;
        if (pawns && !(pawns & QUEENSIDE_FILES))
            sumEg += KingWingTable[Us][WING_KINGSIDE][king];
        else if (pawns && !(pawns & KINGSIDE_FILES))
            sumEg += KingWingTable[Us][WING_QUEENSIDE][king];
        else
            sumEg += PieceSquareTable[KING_US][king].eg;
    }

    // Step 3. Queens see through own bishops on diagonals and own rooks on lines.
    for (u64 set = ownQueens; set;) {
        const int s = popLsb(set);
        sumMg += PieceSquareTable[QUEEN_US][s].mg;
        sumEg += PieceSquareTable[QUEEN_US][s].eg;
        if (enemyPawnAttacks & SQUARE_BB[s]) {
            sumMg += PawnAttackedPenalty[QUEEN_US].mg;
            sumEg += PawnAttackedPenalty[QUEEN_US].eg;
        }
        const u64 a = b.bishopAttacksFrom(s, occ & ~ownBishops) | b.rookAttacksFrom(s, occ & ~ownRooks);
        attacks[Us][ATTACK_QUEEN] |= a;
        const ScorePair& mob = MobilityTable[MOBILITY_QUEEN][popCount(a & area)];
        sumMg += mob.mg;
        sumEg += mob.eg;
        if (enemyRooks & FILE_BB[FILE_OF[s]]) sumMg += QUEEN_ROOK_FILE;
    }

    // Step 4. Bishops see through own queens.
    for (u64 set = ownBishops; set;) {
        const int s = popLsb(set);
        sumMg += PieceSquareTable[BISHOP_US][s].mg;
        sumEg += PieceSquareTable[BISHOP_US][s].eg;
        if (enemyPawnAttacks & SQUARE_BB[s]) {
            sumMg += PawnAttackedPenalty[BISHOP_US].mg;
            sumEg += PawnAttackedPenalty[BISHOP_US].eg;
        }
        const u64 a = b.bishopAttacksFrom(s, occ & ~ownQueens);
        attacks[Us][ATTACK_BISHOP] |= a;
        // A bishop aiming at the enemy king with at most one piece between.
        if (enemyKing != NO_SQUARE && (b.bishopRays[s] & SQUARE_BB[enemyKing]) &&
            popCount(b.between[s][enemyKing] & occ) <= 1) {
            sumMg += BISHOP_KING_AIM.mg;
            sumEg += BISHOP_KING_AIM.eg;
        }
        const ScorePair& mob = MobilityTable[MOBILITY_BISHOP][popCount(a & area)];
        sumMg += mob.mg;
        sumEg += mob.eg;
    }

    // Step 5. Rooks, lowest square first, see through own queens and rooks;
    // the even and odd ones go to separate pair maps.
    int order = 0;
    for (u64 set = ownRooks; set; ++order) {
        const int s = popLsb(set);
        sumMg += PieceSquareTable[ROOK_US][s].mg;
        sumEg += PieceSquareTable[ROOK_US][s].eg;
        if (enemyPawnAttacks & SQUARE_BB[s]) {
            sumMg += PawnAttackedPenalty[ROOK_US].mg;
            sumEg += PawnAttackedPenalty[ROOK_US].eg;
        }
        const u64 file = FILE_BB[FILE_OF[s]];
        if (!(file & (ownPawns | enemyPawns)))
            mg[Us] += ROOK_OPEN_FILE;
        else if ((file & enemyPawns) && !(file & ownPawns))
            mg[Us] += ROOK_HALF_OPEN_FILE;
        if (RANK_OF[s] == RANK_7 && enemyKing != NO_SQUARE && RANK_OF[enemyKing] == RANK_8) {
            sumMg += ROOK_ON_SEVENTH.mg;
            sumEg += ROOK_ON_SEVENTH.eg;
        }
        const u64 a = b.rookAttacksFrom(s, occ & ~ownQueens & ~ownRooks);
        attacks[Us][ATTACK_ROOK] |= a;
        pairMaps[Us][PAIR_ROOK][order & 1] |= a;
        const ScorePair& mob = MobilityTable[MOBILITY_ROOK][popCount(a & area)];
        sumMg += mob.mg;
        sumEg += mob.eg;
    }

    // Step 6. Knights, lowest square first, with their pair maps.
    order = 0;
    for (u64 set = b.pieceBB[KNIGHT_US]; set; ++order) {
        const int s = popLsb(set);
        sumMg += PieceSquareTable[KNIGHT_US][s].mg;
        sumEg += PieceSquareTable[KNIGHT_US][s].eg;
        if (enemyPawnAttacks & SQUARE_BB[s]) {
            sumMg += PawnAttackedPenalty[KNIGHT_US].mg;
            sumEg += PawnAttackedPenalty[KNIGHT_US].eg;
        }
        const u64 a = b.knightAttacks[s];
        attacks[Us][ATTACK_KNIGHT] |= a;
        pairMaps[Us][PAIR_KNIGHT][order & 1] |= a;
        const ScorePair& mob = MobilityTable[MOBILITY_KNIGHT][popCount(a & area)];
        sumMg += mob.mg;
        sumEg += mob.eg;
    }

    // Step 7. The piece maps join the colour's attacks.
    allAttacks[Us] |= attacks[Us][ATTACK_KNIGHT] | attacks[Us][ATTACK_BISHOP] | attacks[Us][ATTACK_ROOK] |
                      attacks[Us][ATTACK_QUEEN];
    mg[Us] += sumMg;
    eg[Us] += sumEg;
}

template void Evaluator::evaluatePieces<WHITE>();
template void Evaluator::evaluatePieces<BLACK>();
