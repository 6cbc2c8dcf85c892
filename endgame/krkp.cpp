// King and rook against king and pawn: the draw table and win lists, the
// draw recogniser, the pawn side's win test and the score.
#include "endgame/krkp.h"

#include <iterator>

#include "core/bitboard.h"
#include "core/board.h"
#include "core/names.h"
#include "endgame/endgame_tables.h"
#include "eval/evaluator.h"
#include "eval/weights.h"

namespace {

#include "data/krkp_draws.inc"
#include "data/krkp_wins_pawn_to_move.inc"
#include "data/krkp_wins_rook_to_move.inc"

// The steps from the pawn's king to its pawn, by the list's direction field.
constexpr int PAWN_DIRECTIONS[8] = {9, 8, 7, 1, -1, -7, -8, -9};

// Ranks 1 and 8 and files a and h.
constexpr u64 EDGE = 0xff818181818181ffULL;
// Files b-g on ranks 1 to 7: the pawn side's king, near its promotion square,
// counts as free when it can step into this region. It differs from the
// draw recognisers' inner region (ranks 2-7) by rank 1.
constexpr u64 KRKP_INNER = 0x007e7e7e7e7e7e7eULL;
constexpr u64 CORNERS = 0x8100000000000081ULL;

constexpr u64 bit(int s) { return u64(1) << s; }
constexpr int fileOf(int s) { return FILE_OF[s]; }
constexpr int rankOf(int s) { return RANK_OF[s]; }

// A KRKP position in the frame: the rook side White with K and R, the pawn
// side Black with k and p.
struct Frame {
    int K, R, k, p;
    int Q;  // the promotion square
    bool rookToMove;
    u64 occ;
    u64 ra;  // the squares the rook attacks
    bool pawnSideInCheck;
};

Frame frameOf(const Board& b) {
    Frame f;
    if (b.pieceBB[W_ROOK]) {
        f.K = b.kingSquare[WHITE];
        f.R = lsb(b.pieceBB[W_ROOK]);
        f.k = b.kingSquare[BLACK];
        f.p = lsb(b.pieceBB[B_PAWN]);
        f.rookToMove = b.sideToMove == WHITE;
    } else {
        f.K = FLIP_SQUARE[b.kingSquare[BLACK]];
        f.R = FLIP_SQUARE[lsb(b.pieceBB[B_ROOK])];
        f.k = FLIP_SQUARE[b.kingSquare[WHITE]];
        f.p = FLIP_SQUARE[lsb(b.pieceBB[W_PAWN])];
        f.rookToMove = b.sideToMove == BLACK;
    }
    f.Q = f.p & 7;
    f.occ = bit(f.K) | bit(f.R) | bit(f.k) | bit(f.p);
    f.ra = b.rookAttacksFrom(f.R, f.occ);
    f.pawnSideInCheck = (f.ra >> f.k) & 1;
    return f;
}

// The rook pins the pawn on its rank: the pawn's king stands beyond the pawn
// on the rook's line along that rank, and the rook's king is not in between.
bool pawnPinnedOnRank(const Board& b, const Frame& f) {
    const u64 rank = RANK_BB[rankOf(f.p)];
    return (b.lineBeyond[f.R][f.p] & rank & bit(f.k)) && !(b.between[f.R][f.k] & rank & bit(f.K));
}

// The three-man position a capture leaves, the rook side to move: the black
// man `piece` on s and the black king on blackKing, against K.
int probeAfterCapture(const Evaluator& e, const Frame& f, int piece, int s, int blackKing) {
    return e.endgameTables->probeBitbase(piece, s, f.K, blackKing, WHITE, e.board->gamePly);
}

// Listed(k', p', rook to move): the rook-to-move list with k and p replaced.
bool listedRookToMove(const Frame& f, int pawnKing, int pawn) {
    return isListedKRKPWin(f.K, pawnKing, f.R, pawn, false);
}

// Whether some king step s of k that is not a king step of K, not the pawn
// and not attacked by the rook reaches a listed rook-to-move win.
bool kingStepReachesListedWin(const Board& b, const Frame& f) {
    for (u64 steps = b.kingAttacks[f.k] & ~b.kingAttacks[f.K] & ~bit(f.p) & ~f.ra; steps;)
        if (listedRookToMove(f, popLsb(steps), f.p)) return true;
    return false;
}

bool isListed(std::span<const u32> list, u32 key) {
    int low = 0, high = int(list.size()) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        if (list[middle] == key) return true;
        if (list[middle] < key)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return false;
}

}  // namespace

std::span<const u16> krkpDrawList() { return KRKP_DRAW_LIST; }
std::span<const u32> krkpPawnWinsList(bool pawnToMove) {
    return pawnToMove ? std::span<const u32>(KrkpPawnWinsPawnToMove) : std::span<const u32>(KrkpPawnWinsRookToMove);
}

void KrkpDrawTable::unpack() {
    kingStepMasks(kingAdj);
    for (auto& row : sets)
        for (u64& set : row) set = 0;
    for (const u16 word : KRKP_DRAW_LIST) {
        const int K = word >> 9, k = (word >> 3) & 63;
        const int p = k + PAWN_DIRECTIONS[word & 7];
        sets[K][p - A2] |= bit(k);
    }
}

bool KrkpDrawTable::contains(int rookKing, int pawnKing, int pawn) const {
    if (rookKing < 0 || rookKing > 63 || pawnKing < 0 || pawnKing > 63 || pawn < 0 || pawn > 63) return false;
    if (fileOf(rookKing) >= 5) {
        rookKing ^= 7;
        pawnKing ^= 7;
        pawn ^= 7;
    }
    if (pawn < A2 || pawn > H7) return false;
    return (sets[rookKing][pawn - A2] >> pawnKing) & 1;
}

bool EndgameTables::probeKrkpDrawTable(int pawn, int rookKing, int pawnKing) {
    if (!krkpDraws.contains(rookKing, pawnKing, pawn)) return false;
    ++tbHits;
    return true;
}

bool isListedKRKPWin(int rookKing, int pawnKing, int rook, int pawn, bool pawnToMove) {
    if (rookKing < 0 || rookKing > 63 || pawnKing < 0 || pawnKing > 63 || rook < 0 || rook > 63 || pawn < 0 ||
        pawn > 63)
        return false;
    if (fileOf(rookKing) >= 5) {
        rookKing ^= 7;
        pawnKing ^= 7;
        rook ^= 7;
        pawn ^= 7;
    }
    const u32 key = u32(rookKing) << 18 | u32(pawnKing) << 12 | u32(rook) << 6 | u32(pawn);
    return isListed(krkpPawnWinsList(pawnToMove), key);
}

// The pawn side's win test, up to the look-up in the pawn-to-move list.
KrkpRulesVerdict krkpRulesVerdict(const Evaluator& e) {
    using enum KrkpRulesVerdict;
    const Board& b = *e.board;
    const Frame f = frameOf(b);
    const int K = f.K, R = f.R, k = f.k, p = f.p, Q = f.Q;
    const u64 ra = f.ra;

    // Step 1. Rook side to move: only a listed position one step from
    // promotion.
    if (f.rookToMove) return rankOf(p) == 2 && listedRookToMove(f, k, p) ? PawnSideWins : NoWin;

    // Step 2. Pawn side to move: a capture of the rook that wins.
    if (b.pawnAttacks[BLACK][p] & bit(R)) {
        if (rankOf(p) >= 3) {
            if (probeAfterCapture(e, f, B_PAWN, R, k) != 0) return PawnSideWins;
        } else {
            if (probeAfterCapture(e, f, B_QUEEN, R, k) != 0) return PawnSideWins;
            if (probeAfterCapture(e, f, B_ROOK, R, k) != 0) return PawnSideWins;
        }
    }
    if ((b.kingAttacks[k] & bit(R)) && !(b.kingAttacks[K] & bit(R)) && probeAfterCapture(e, f, B_PAWN, p, R) != 0)
        return PawnSideWins;

    // Step 3. A pawn further back does not win; nor one on rank 3 in check.
    if (rankOf(p) >= 4) return NoWin;
    if (rankOf(p) == 3 && f.pawnSideInCheck) return NoWin;

    // Step 4. Flags.
    const u64 pawnFile = FILE_BB[fileOf(p)], pawnKingFile = FILE_BB[fileOf(k)];
    const bool canPush = !f.pawnSideInCheck && !(f.occ & bit(p - 8)) && !pawnPinnedOnRank(b, f);
    const bool queenChecks = (b.queenRays[Q] & bit(K)) && !(b.between[Q][K] & f.occ & ~bit(p));
    bool rookReply;
    if (queenChecks) {
        rookReply = false;
    } else if (b.kingAttacks[k] & ~b.kingAttacks[K] & KRKP_INNER) {
        rookReply = false;
    } else if (b.kingAttacks[p] & bit(K)) {
        rookReply = true;
    } else {
        rookReply = EDGE & b.rookRays[R] & b.rookRays[k] & ~b.lineBeyond[k][R] & ~b.lineBeyond[k][K] &
                    ~b.queenRays[Q] & ~bit(K) & ~b.kingAttacks[k];
    }
    const bool trapA = fileOf(p) == fileOf(k) && (e.KingZone2[k] & bit(K)) && (EDGE & bit(K)) &&
                       (b.knightAttacks[K] & e.KingZone2[K] & pawnFile & ra & ~b.kingAttacks[k]);
    const bool trapB = fileOf(p) == fileOf(k) && (e.KingZone2[k] & bit(K)) && (CORNERS & bit(K)) &&
                       !(e.AdjacentFilesMask[k] & bit(K)) && (e.KingZone3[K] & pawnFile & CENTER_CROSS & ra);
    const bool trapC = (p == C2 || p == F2) && (e.AdjacentFilesMask[p] & bit(K)) &&
                       (fileOf(K) == 2 || fileOf(K) == 7) && ((FILE_BB[fileOf(K)] | e.AdjacentFilesMask[K]) & bit(k)) &&
                       rankOf(R) == rankOf(K) - 1;

    // Step 5. Pawn on rank 3: the push must reach a listed win.
    if (rankOf(p) == 3) return canPush && listedRookToMove(f, k, p - 8) ? PawnSideWins : NoWin;

    // Step 6. Pawn on rank 2: the promotion that wins at once.
    const bool queenSafe = !(ra & bit(Q));
    const bool noRankOneCheck =
        queenChecks ||
        (rankOf(K) == 1 && !(RANK_BB[1] & b.lineBeyond[Q][k] & ~b.lineBeyond[k][K] & ~bit(K) & (bit(R) | ra)));
    const bool queenNotTaken = !(b.kingAttacks[K] & bit(Q)) || (b.kingAttacks[k] & bit(Q));
    const bool noSkewer =
        !(RANK_BB[1] & b.lineBeyond[k][Q] & ~b.lineBeyond[Q][K] & ~bit(K) & (bit(R) | (ra & b.kingAttacks[K])));
    const bool rookNotBehind = !(b.lineBeyond[Q][p] & bit(R)) || (b.lineBeyond[p][K] & bit(R));
    if (canPush && queenSafe && rankOf(k) + rankOf(R) > 2 && noRankOneCheck && queenNotTaken && noSkewer &&
        rookNotBehind)
        return PawnSideWins;

    // Step 7. In check or blocked: a king step must reach a listed win.
    if (!canPush) return kingStepReachesListedWin(b, f) ? PawnSideWins : NoWin;

    // Steps 8 and 9 decide whether the quick win of step 10 can be judged.
    bool toStep11 = !rookNotBehind || !queenSafe;  // Step 8
    if (!toStep11) {
        // Step 9.
        const u64 x = (bit(R) | (ra & ~b.rays[DIR_N][K])) & b.lineBeyond[Q][k] & b.rookRays[Q] &
                      (~b.kingAttacks[k] | b.kingAttacks[K]) & ~bit(K);
        toStep11 = x || ((b.kingAttacks[K] & bit(Q)) && !(b.kingAttacks[k] & bit(Q)));
        const u64 pawnFileStepsAttacked = pawnFile & b.kingAttacks[K] & ra;
        if (!toStep11 && (rankOf(R) > rankOf(k) + 2 || rankOf(R) < rankOf(k) - 2 || pawnFileStepsAttacked)) {
            const bool stepsOnTwoFiles = !(b.kingAttacks[k] & ~b.kingAttacks[K] & ~(pawnKingFile | pawnFile));
            const bool kingFileOpen = !(pawnKingFile & (bit(K) | b.lineBeyond[k][K]) & ra);
            const bool kingFileAttacked = pawnKingFile & ra;
            toStep11 = stepsOnTwoFiles && kingFileOpen && kingFileAttacked &&
                       (rankOf(k) < 6 || pawnFileStepsAttacked);
        }
    }

    // Step 10. The quick win, when no defence of the rook side applies.
    if (!toStep11) {
        const bool noFileCheck = fileOf(p) != fileOf(k) || !(pawnKingFile & b.kingAttacks[K] & ra);
        const bool noRankOneGuard =
            !(RANK_BB[1] & RANK_BB[rankOf(k)] & (bit(R) | ra) & b.kingAttacks[K] & ~b.kingAttacks[k]);
        const bool noRankTwoCut = !(rankOf(k) == 2 && (FILE_BB[fileOf(K)] & bit(k)) && (e.KingZone2[K] & bit(k)) &&
                                    (RANK_BB[2] & FILE_BB[fileOf(R)] & b.lineBeyond[p][k] & ~e.KingZone2[k]));
        const bool noKnightFork = !((K == A2 || K == H2) && (b.knightAttacks[Q] & bit(K)) &&
                                    (b.knightAttacks[k] & bit(K)) && rankOf(K) != rankOf(R));
        if (!rookReply && !trapA && !trapB && !trapC && noFileCheck && noRankOneGuard && noRankTwoCut && noKnightFork)
            return PawnSideWins;
    }

    // Step 11. A rook check near the promotion square: a king step must reach
    // a listed win.
    if ((b.lineBeyond[Q][k] & b.rookRays[Q] & e.KingZone2[k] & ~b.kingAttacks[K] & ra) &&
        kingStepReachesListedWin(b, f))
        return PawnSideWins;

    // Step 12 is the look-up in the pawn-to-move list.
    return AskPawnToMoveList;
}

bool krkpPawnSideWins(const Evaluator& e) {
    switch (krkpRulesVerdict(e)) {
        case KrkpRulesVerdict::PawnSideWins: return true;
        case KrkpRulesVerdict::NoWin: return false;
        default: break;
    }
    const Frame f = frameOf(*e.board);
    return isListedKRKPWin(f.K, f.k, f.R, f.p, true);
}

bool isDrawKRKP(const Evaluator& e) {
    const Board& b = *e.board;
    EndgameTables& tables = *e.endgameTables;
    const Frame f = frameOf(b);
    const int K = f.K, R = f.R, k = f.k, p = f.p;

    // Step 1. Rook side to move: the table, unless the pawn side wins.
    if (f.rookToMove) {
        if (rankOf(p) == 2 && krkpPawnSideWins(e)) return false;
        return tables.probeKrkpDrawTable(p, K, k);
    }

    // Step 2. Pawn side to move and winning.
    if (krkpPawnSideWins(e)) return false;

    // Step 3. A capture of the rook that draws.
    const bool pawnTakes = b.pawnAttacks[BLACK][p] & bit(R);
    const bool kingTakes = (b.kingAttacks[k] & bit(R)) && !(b.kingAttacks[K] & bit(R));
    auto pawnCaptureDraws = [&] {
        if (rankOf(p) == 2)
            return probeAfterCapture(e, f, B_QUEEN, R, k) == 0 && probeAfterCapture(e, f, B_ROOK, R, k) == 0;
        return probeAfterCapture(e, f, B_PAWN, R, k) == 0;
    };
    auto kingCaptureDraws = [&] { return probeAfterCapture(e, f, B_PAWN, p, R) == 0; };
    if (pawnTakes && !kingTakes && pawnCaptureDraws()) return true;
    if (pawnTakes && kingTakes && pawnCaptureDraws() && kingCaptureDraws()) return true;
    if (!pawnTakes && kingTakes && kingCaptureDraws()) return true;

    // Step 4. The recorded draw.
    if (tables.probeKrkpDrawTable(p, K, k)) return true;

    // Step 5. The pawn's king near its pawn: one king step or one push to a
    // recorded draw.
    const int d = e.DistanceTable[k][p];
    if (d <= 2) {
        for (u64 steps = b.kingAttacks[k] & b.kingAttacks[p] & ~b.kingAttacks[K] & ~f.ra &
                         ~(b.rookRays[R] & b.lineBeyond[R][k]);
             steps;)
            if (tables.probeKrkpDrawTable(p, K, popLsb(steps))) return true;
        if (!f.pawnSideInCheck && !(f.occ & bit(p - 8)) && !pawnPinnedOnRank(b, f) &&
            tables.probeKrkpDrawTable(p - 8, K, k))
            return true;
        return false;
    }

    // Step 6. Three steps away: the double step from rank 7.
    if (d == 3) {
        if (rankOf(p) == 7 && rankOf(K) >= 7 && !(f.occ & (bit(p - 8) | bit(p - 16))) && !f.pawnSideInCheck &&
            !pawnPinnedOnRank(b, f))
            return tables.probeKrkpDrawTable(p - 16, K, k);
        return false;
    }

    // Step 7. Further away: no claim.
    return false;
}

// A pawn-side win is scored as queen against rook; anything else as the
// rook's advantage, with bonuses for a rook behind the pawn or on the
// promotion rank, a king in front of the pawn, the race of the kings to the
// promotion square, the move, and a pawn left alone by its king.
int evalKRKP(const Evaluator& e) {
    const Board& b = *e.board;
    const int rookSide = b.pieceBB[W_ROOK] ? WHITE : BLACK, pawnSide = 1 - rookSide;
    const int queen = PieceValues[W_QUEEN - 1].eg, rook = PieceValues[W_ROOK - 1].eg, pawnValue = PieceValues[W_PAWN - 1].eg;

    // Step 1.
    if (krkpPawnSideWins(e)) {
        const int score = queen - rook - pawnValue - 50;
        return b.sideToMove == pawnSide ? score : -score;
    }

    // Step 2.
    const int pawn = lsb(b.pieceBB[makePiece(pawnSide, PAWN)]);
    const int rookSquare = lsb(b.pieceBB[makePiece(rookSide, ROOK)]);
    const int rookKing = b.kingSquare[rookSide], pawnKing = b.kingSquare[pawnSide];
    const int promotion = pawnSide == WHITE ? (pawn & 7) + 56 : pawn & 7;
    const u64 path = b.rays[pawnSide == WHITE ? DIR_N : DIR_S][pawn];
    int bonus = 0;
    if (fileOf(rookSquare) == fileOf(pawn) && !(path & bit(rookSquare))) bonus += 20;
    if (rankOf(rookSquare) == rankOf(promotion)) bonus += 10;
    if (path & bit(rookKing)) bonus += 100;
    bonus += 50 * (e.DistanceTable[pawnKing][promotion] - e.DistanceTable[rookKing][promotion]);
    bonus += b.sideToMove == rookSide ? 25 : -25;
    bonus += 10 * e.DistanceTable[pawnKing][pawn] - 10;

    // Step 3.
    const int score = rook - pawnValue + bonus;
    return b.sideToMove == rookSide ? score : -score;
}
