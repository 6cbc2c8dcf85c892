// The three-man endgame tables (king and rook, king and queen, king and pawn
// against a bare king), computed by retrograde analysis at every start-up.
//
// Each table holds one signed byte per placement of the three men and side
// to move: the result from the side to move's view with the distance to mate.
// The tables are built with the strong side as White; the probe normalises
// the colours of a real position.
#pragma once

#include <cstdint>
#include <vector>

#include "core/types.h"

class Board;

// A three-man position packed into 22 bits: piece square (bits 0-5), weak
// king (6-11), strong king (12-17), side to move (18: 0 strong, 1 weak) and
// piece type (19-21: 1 pawn, 4 rook, 5 queen).
using BitbaseCode = u32;

constexpr int BITBASE_ILLEGAL = -127;
constexpr int BITBASE_UNKNOWN = 127;
constexpr int BITBASE_MATED = -126;
constexpr int BITBASE_MATE_IN_1 = 125;

constexpr int BITBASE_STRONG_TO_MOVE = 0;
constexpr int BITBASE_WEAK_TO_MOVE = 1;

constexpr int KRK_TABLE_SIZE = 10 * 2 * 64 * 64;
constexpr int KPK_TABLE_SIZE = 32 * 2 * 64 * 64;

constexpr BitbaseCode makeBitbaseCode(int type, int strongKing, int weakKing, int pieceSquare, int side) {
    return BitbaseCode(pieceSquare) | BitbaseCode(weakKing) << 6 | BitbaseCode(strongKing) << 12 |
           BitbaseCode(side) << 18 | BitbaseCode(type) << 19;
}
constexpr int codePieceSquare(BitbaseCode c) { return c & 63; }
constexpr int codeWeakKing(BitbaseCode c) { return (c >> 6) & 63; }
constexpr int codeStrongKing(BitbaseCode c) { return (c >> 12) & 63; }
constexpr int codeSide(BitbaseCode c) { return (c >> 18) & 1; }
constexpr int codeType(BitbaseCode c) { return (c >> 19) & 7; }

// The generator's move lists: king steps plus the 27 moves of a queen are
// the most any position of these tables has.
struct BitbaseMoveList {
    int count;
    BitbaseCode codes[35];
};

// The symmetry the tables store positions under, by strong-king square:
// where it sends each square, the table-index bits of the strong king's
// image, and whether the square is stored as it stands. KRK and KQK use the
// eight symmetries of the board, KPK only the file mirror.
struct BitbaseSymmetry {
    u8 square[64][64];
    int kingBits[64];
    bool identity[64];
};

// The lists one generation works through: the wins whose weak-side
// predecessors the next loss pass examines, the KPK wins just before a
// promotion (examined by every loss pass), the losses the last loss pass
// found, and two move lists: the moves of a position and, nested inside,
// those of each of its neighbours.
struct BitbaseWork {
    std::vector<BitbaseCode> winsToExpand;
    std::vector<BitbaseCode> promotionSeeds;
    std::vector<BitbaseCode> freshLosses;
    BitbaseMoveList moveList[2];
};

class Bitbase {
public:
    // KRK (id 4) or KQK (id 5).
    Bitbase(int id, Board* board);
    // KPK (id 6); promotions are looked up in the finished KRK and KQK tables.
    Bitbase(Board* board, Bitbase* krk, Bitbase* kqk);
    // KPK in two steps, so that the first can run while the KRK and KQK
    // tables are still being generated: the constructor runs the initial
    // pass without the promotions, finishPawnTable the rest. The table is
    // the same as the one-step constructor's.
    explicit Bitbase(Board* board);
    void finishPawnTable(Bitbase* krk, Bitbase* kqk);
    ~Bitbase();
    Bitbase(const Bitbase&) = delete;
    Bitbase& operator=(const Bitbase&) = delete;

    int id;
    Board* board;
    u32 generationMs = 0;
    Bitbase* krk = nullptr;
    Bitbase* kqk = nullptr;
    int8_t* table = nullptr;
    int passes = 0;
    BitbaseWork work;
    int pieceType;

    // False when the table could not be allocated, or the KPK table has no
    // finished KRK and KQK tables to promote into.
    bool isReady() const { return table != nullptr; }
    int tableSize() const { return pieceType == PAWN ? KPK_TABLE_SIZE : KRK_TABLE_SIZE; }

    void generate();
    // The raw table byte of a placement (any squares; symmetry is applied).
    int value(int type, int strongKing, int weakKing, int pieceSquare, int side) const;
    // The table index of a code; the code need not be canonical.
    int symIndex(BitbaseCode code) const;
    // The code with the symmetry transform of its strong king applied to all
    // three squares, so that the strong king stands on a stored square.
    BitbaseCode canonical(BitbaseCode code) const;
    // The code of a table index.
    BitbaseCode codeOfIndex(int index) const;
    // Whether a code describes a legal placement.
    bool isLegalCode(BitbaseCode code) const;

private:
    void allocate();
    void initialPass();
    // The two steps of the initial pass over one part of the table (see
    // INITIAL_STRETCH); every part's first step must be done before any
    // part's second.
    void initialStrongPass(int part, int parts);
    template <bool Shared>
    void initialWeakPass(BitbaseWork& w, int part, int parts);
    // The promotions of one pair of mirrored pawn files (0: a and h, 1: b
    // and g, ...).
    void promotionPass(BitbaseWork& w, int filePair, int share, int shares);
    void runCycles(BitbaseWork* parts, int count);
    template <typename Prepare>
    void runParallelCycles(BitbaseWork* parts, int count, int stages, Prepare prepare);
    void runSharedCycles();
    void runPawnCycles();
    // The passes of one part of the work; Shared when other threads work on
    // other parts of the same cycle.
    template <bool Shared>
    int lossPass(BitbaseWork& w, int v);
    template <bool Shared>
    int winPass(BitbaseWork& w, int win, int part, int parts);
    void resolveUnknownAsDraw();
    // The symmetry of this table's piece type.
    const BitbaseSymmetry* symmetry;
    int indexOf(BitbaseCode code) const {
        const int sk = codeStrongKing(code);
        const u8* map = symmetry->square[sk];
        return symmetry->kingBits[sk] | codeSide(code) << 12 | map[codeWeakKing(code)] << 6 |
               map[codePieceSquare(code)];
    }
    int8_t& entry(BitbaseCode code) { return table[indexOf(code)]; }
    int read(BitbaseCode code) const { return table[indexOf(code)]; }
    u64 strongAttacks(BitbaseCode code, u64 occupied) const;
    void strongMoves(BitbaseCode code, bool backward, bool kingOnly, BitbaseMoveList& list) const;
    void weakKingMoves(BitbaseCode code, BitbaseMoveList& list) const;
    void weakKingUnmoves(BitbaseCode code, BitbaseMoveList& list) const;
    template <bool Shared>
    void expandLoss(BitbaseWork& work, BitbaseCode loss, int w, bool kingOnly, int& marked);
};
