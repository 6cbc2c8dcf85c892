// Material and imbalance, cached per material signature.
#include <cstdlib>

#include "eval/evaluator.h"

// The game phase from the material on the board: 64 for the opening
// material or more, 0 for bare kings and pawns.
int Evaluator::phaseOfBoard() const {
    const int* count = board->pieceCount;
    int value = 9 * (count[W_QUEEN] + count[B_QUEEN]) + 5 * (count[W_ROOK] + count[B_ROOK]) +
                3 * (count[W_KNIGHT] + count[B_KNIGHT] + count[W_BISHOP] + count[B_BISHOP]) +
                count[W_PAWN] + count[B_PAWN] - 14;
    return value < 0 ? 0 : (value > 64 ? 64 : value);
}

// Adds the piece values and imbalance terms of both colours to Black's
// accumulators as differences (Black minus White) and sets the material work
// fields. The common case, the same signature as the previous evaluation,
// costs one key comparison.
void Evaluator::evaluateMaterial() {
    const Board& b = *board;
    u64 key = b.state().materialKey;

    // Step 1. The signature of the previous evaluation.
    if (materialEntryPtr && materialEntryPtr->key == key) {
        mg[BLACK] += materialEntryPtr->mgDifference;
        eg[BLACK] += materialEntryPtr->egDifference;
        return;
    }

    // Step 2. The material hash.
    ++materialHash.probes;
    MaterialEntry* entry = &materialHash.table[key & materialHash.mask];
    if (entry->key == key) {
        ++materialHash.hits;
        materialEntryPtr = entry;
        mg[BLACK] += entry->mgDifference;
        eg[BLACK] += entry->egDifference;
        for (int c = WHITE; c <= BLACK; ++c) {
            material[c] = entry->material[c];
            pieceMaterial[c] = material[c] - 100 * b.pieceCount[makePiece(c, PAWN)];
        }
        materialFlag = entry->flag;
        phase = entry->phase;
        return;
    }

    // Step 3. Piece values of each colour.
    for (int c = WHITE; c <= BLACK; ++c) {
        int sumMg = 0, sumEg = 0;
        for (int type = PAWN; type <= QUEEN; ++type) {
            int piece = makePiece(c, type);
            sumMg += b.pieceCount[piece] * PieceValues[piece - 1].mg;
            sumEg += b.pieceCount[piece] * PieceValues[piece - 1].eg;
        }
        mg[c] += sumMg;
        eg[c] += sumEg;
        material[c] = sumMg;
        pieceMaterial[c] = material[c] - 100 * b.pieceCount[makePiece(c, PAWN)];
    }

    // Step 4. The material flag of the endgame scale.
    materialFlag = MATERIAL_PLAIN;
    if (b.majorCount[WHITE] == 1 && b.majorCount[BLACK] == 1 && b.pieceCount[W_BISHOP] == 1 &&
        b.pieceCount[B_BISHOP] == 1)
        materialFlag = MATERIAL_BISHOPS_ONLY;
    if (b.pieceCount[W_PAWN] + b.pieceCount[B_PAWN] == 0 && std::abs(material[WHITE] - material[BLACK]) < 400)
        materialFlag = MATERIAL_PAWNLESS_EVEN;

    // Step 5. Imbalance, White first.
    evaluateImbalanceWhite();
    evaluateImbalanceBlack();

    // Step 6. Phase.
    phase = phaseOfBoard();

    // Step 7. Keep only the differences.
    mg[BLACK] -= mg[WHITE];
    eg[BLACK] -= eg[WHITE];
    mg[WHITE] = eg[WHITE] = 0;

    // Step 8. Always replace.
    entry->key = key;
    entry->mgDifference = mg[BLACK];
    entry->egDifference = eg[BLACK];
    entry->material[WHITE] = material[WHITE];
    entry->material[BLACK] = material[BLACK];
    entry->flag = materialFlag;
    entry->phase = phase;
    materialEntryPtr = entry;
}

void Evaluator::evaluateImbalanceWhite() { evaluateImbalance<WHITE>(); }
void Evaluator::evaluateImbalanceBlack() { evaluateImbalance<BLACK>(); }

// Imbalance terms of one colour: trading down when ahead, the bishop pair,
// rook with bishop, minor pieces against pawns and the queen against many
// pieces. Runs only on a material-hash miss, on top of the colour's piece
// values.
template <int Us>
void Evaluator::evaluateImbalance() {
    constexpr int Them = 1 - Us;
    const Board& b = *board;
    const int* count = b.pieceCount;
    const int ownPawns = count[makePiece(Us, PAWN)];
    const int enemyPawns = count[makePiece(Them, PAWN)];
    const int ownMinors = count[makePiece(Us, KNIGHT)] + count[makePiece(Us, BISHOP)];
    const int enemyMinors = count[makePiece(Them, KNIGHT)] + count[makePiece(Them, BISHOP)];
    const int d = material[Us] - material[Them];

    // Step 1. Trade down when ahead in pieces; when behind, pawns the enemy lacks help.
    if (pieceMaterial[Us] > pieceMaterial[Them]) {
        int x = FULL_PIECE_MATERIAL - pieceMaterial[Them];
        mg[Us] += x * weightMg(11) / 256;
        eg[Us] += x * weightEg(11) / 256;
    } else if (pieceMaterial[Us] < pieceMaterial[Them]) {
        eg[Us] += (8 - enemyPawns) * weightEg(12);
    }

    // Step 2. A pawnless side ahead: nothing without mating material, and a
    // small lead counts for less.
    if (ownPawns == 0 && d > 0) {
        bool canMate = Us == WHITE ? b.whiteHasMatingMaterial() : b.blackHasMatingMaterial();
        if (!canMate)
            eg[Us] = eg[Us] / 4;
        else if (d < 400)
            eg[Us] += -weightEg(7) * d / 16;
    }

    // Step 3. The bishop pair.
    if (count[makePiece(Us, BISHOP)] == 2) {
        mg[Us] += weightMg(6);
        eg[Us] += weightEg(6);
    }

    // Step 4. Rook and bishop together.
    if (count[makePiece(Us, ROOK)] >= 1 && count[makePiece(Us, BISHOP)] >= 1) {
        mg[Us] += weightMg(8);
        eg[Us] += weightEg(8);
    }

    // Step 5. More minor pieces against at least three pawns more.
    if (ownMinors > enemyMinors && ownPawns < enemyPawns - 2) mg[Us] += weightMg(10);

    // Step 6. A queen against many pieces: worse against two rooks, better
    // against minor pieces only.
    if (count[makePiece(Us, QUEEN)] >= 1 && b.majorCount[Us] + 2 <= b.majorCount[Them] && ownMinors + 3 <= enemyMinors) {
        if (count[makePiece(Them, ROOK)] == 2) {
            mg[Us] += -37;
            eg[Us] += -37;
        }
        if (count[makePiece(Them, ROOK)] == 0) {
            mg[Us] += 79;
            eg[Us] += 79;
        }
    }
}
