// The special endgame scorers: KBNK, KQKR, KQKP and KRPKR.
#include "endgame/scorers.h"

#include <cstdlib>

#include "endgame/rules.h"

namespace {

// The stronger side's advantage v from the side to move's view.
int fromMover(const Board& b, int strongSide, int v) { return b.sideToMove == strongSide ? v : -v; }

}  // namespace

// Material, the weak king's distance from the corner the bishop can mate in,
// and the kings' closeness.
int evalKBNK(Evaluator& e) {
    const Board& b = *e.board;
    const int strong = b.majorCount[WHITE] == 2 ? WHITE : BLACK;
    const int bishop = lsb(b.pieceBB[makePiece(strong, BISHOP)]);
    const int weakKing = b.kingSquare[1 - strong];
    const int v = PieceValues[W_KNIGHT - 1].eg + PieceValues[W_BISHOP - 1].eg +
                  KbnkCornerTable[SQUARE_COLOR[bishop]][weakKing] +
                  8 * (7 - e.DistanceTable[b.kingSquare[strong]][weakKing]);
    return fromMover(b, strong, v);
}

// The material difference, the weak king's nearness to an edge and the
// kings' closeness.
int evalKQKR(Evaluator& e) {
    const Board& b = *e.board;
    const int strong = b.pieceBB[W_QUEEN] ? WHITE : BLACK;
    const int weakKing = b.kingSquare[1 - strong];
    const int v = PieceValues[W_QUEEN - 1].eg - PieceValues[W_ROOK - 1].eg + EdgeTable[weakKing] +
                  20 * (7 - e.DistanceTable[b.kingSquare[strong]][weakKing]);
    return fromMover(b, strong, v);
}

// The material difference, less the further the pawn has come and the
// further the queen side's king stands from it; the rook and bishop pawns,
// which hold draws more often, count 100 less.
int evalKQKP(Evaluator& e) {
    const Board& b = *e.board;
    const int strong = b.pieceBB[W_QUEEN] ? WHITE : BLACK;
    const int pawn = lsb(b.pieceBB[makePiece(1 - strong, PAWN)]);
    const int rank = strong == WHITE ? 9 - rankOf(pawn) : rankOf(pawn);
    int v = PieceValues[W_QUEEN - 1].eg - PieceValues[W_PAWN - 1].eg + 200 +
            5 * (7 - 2 * rank - e.DistanceTable[pawn][b.kingSquare[strong]]);
    const int file = fileOf(pawn);
    if (file == 1 || file == 3 || file == 6 || file == 8) v -= 100;
    return fromMover(b, strong, v);
}

// Rook and pawn against rook, scored in the frame where the pawn side plays
// White: a won pattern scores by the pawn's rank, anything else by the rank
// and by which king is nearer the promotion square.
int evalKRPKR(Evaluator& e) {
    const Board& b = *e.board;
    const Frame f(e, b.pieceBB[W_PAWN] ? WHITE : BLACK);
    const int K = f.man(WHITE, KING), R = f.man(WHITE, ROOK), P = f.man(WHITE, PAWN);
    const int k = f.man(BLACK, KING), r = f.man(BLACK, ROOK);
    const int promo = 56 + fileOf(P) - 1;
    const int rank = rankOf(P);
    int v;
    if (krpkrPatternTest(e, k, K, R, P, r, f.side)) {
        v = 15 * rank + 100;
        if (rankOf(R) == 4) v += 25;
        if (K != promo) v += 10;
    } else {
        const int defenderToPromo = f.distance(k, promo);
        v = 15 * rank + 4 * (2 * defenderToPromo - f.distance(K, promo)) - 28;
        if (rank == 6 && rankOf(r) <= 2 && defenderToPromo <= 1) v -= 20;
        if (rank == 5 && rankOf(r) == 1 && defenderToPromo <= 1) v -= 20;
    }
    return f.side == WHITE ? v : -v;
}

// The won patterns of rook and pawn against rook, tested rule by rule; the
// first rule that decides ends the test. The squares are in the pawn side's
// frame, so "above" is toward rank 8.
bool krpkrPatternTest(const Evaluator& e, int k, int K, int R, int P, int r, int side) {
    const Frame f(e);
    const bool inCheck = e.board->state().inCheck != 0;
    const int promo = 56 + fileOf(P) - 1;
    const int fileP = fileOf(P), fileK = fileOf(k), fileR = fileOf(R), filer = fileOf(r);
    const bool rookPawnOn7 = P == A7 || P == H7;
    const bool seventh = P >= B7 && P <= G7;
    const bool sixth = P >= B6 && P <= G6;
    const bool nextFileToPawn = std::abs(filer - fileP) == 1;

    // Rule 1. Checked pawn side: the rook is lost or the check is a skewer.
    if (side == 0 && inCheck) {
        if (f.distance(k, R) == 1) return false;
        if (in(R, outside(f.beyond(r, K), f.zone2(K)))) return false;
    }
    // Rule 2. Defending side to move: it can take or attack the rook, check
    // from behind, or bring its king to the pawn.
    if (side == 1) {
        if (f.onLineOf(R, r) || f.nextTo(R, k)) return false;
        if (rankOf(r) == 8 && f.distance(k, R) <= 2) return false;
        if (meets(f.kingSteps(k) & f.adjacentFiles(P), ~f.rookLines(R)) && f.distance(k, P) <= 2) return false;
        if (meets(f.rookLines(r) & f.beyond(R, K), ~f.kingSteps(K) | f.kingSteps(k))) return false;
        if (rankOf(K) == 7 && in(K, f.beyond(r, k) & f.rookLines(r)) && f.distance(k, R) <= 2) return false;
    }
    // Rule 3. The defending king near a corner with its rook checking from
    // the side.
    if (in(k, CORNERS_2X2 & ~CORNERS) && f.distance(k, K) <= 2 && (filer == 3 || filer == 6) && filer != fileP)
        return false;
    // Rule 4. A rook pawn on the seventh with the king on or beside the
    // promotion square.
    if (rookPawnOn7 && side == 0 && !inCheck) {
        if (K == promo && f.distance(k, R) > 1 && !nextFileToPawn && !in(k, f.zone3(K))) return true;
        if (f.distance(K, promo) == 1 && f.distance(k, R) > 1 && !nextFileToPawn &&
            !in(R, CORNERS & f.rookLines(K)) && f.distance(k, K) > 2)
            return true;
    }
    // Rule 5. The rook must cut the defending king off from the pawn.
    if (fileK > fileP && !(fileP < fileR && fileR <= fileK)) return false;
    if (fileK < fileP && !(fileK <= fileR && fileR < fileP)) return false;
    // Rule 6. The defending rook must not be far away on the other wing.
    if (filer < fileP - 3 && fileK > fileP) return false;
    if (filer > fileP + 3 && fileK < fileP) return false;
    // Rule 7. The defending king must not be on or beside the pawn's file.
    if (std::abs(fileK - fileP) <= 1) return false;
    // Rule 8.
    if (seventh && K == promo) return true;
    // Rule 9.
    if (side == 0 && !inCheck && f.distance(k, R) > 1) {
        if (sixth && K == promo) return true;
        if (seventh && f.distance(K, promo) <= 1) return true;
    }
    // Rule 10.
    if (side == 1) {
        if (P <= A7) return false;
        if (seventh && f.distance(K, promo) <= 1 && fileOf(R) != fileOf(K) &&
            !((k == A7 || k == H7) && f.distance(k, P) <= 2 && !in(k, f.pawnAttacks(WHITE, P))))
            return true;
    }
    // Rule 11. The king in front of its pawn with the rook on the fourth rank.
    return seventh && fileOf(K) == fileP && rankOf(K) >= 5 && f.distance(k, P) >= 2 && rankOf(R) == 4 &&
           (rankOf(K) == 6 || side == 0 || rankOf(r) <= 6);
}
