// The position: mailbox and bitboards, the history of state records with
// repetition counters, the key table, the attack tables, the endgame-id map
// and one move list per search ply.
#pragma once

#include <map>
#include <string>

#include "core/magics.h"
#include "core/move.h"
#include "core/tables.h"
#include "core/types.h"
#include "core/zobrist.h"

// One position of the game and search history.
struct alignas(64) StateRecord {
    u64 key;
    u64 pawnKey;
    u64 materialKey;
    int halfmoveClock;
    int castling;
    int epSquare;
    Move move;
    u8 inCheck;
    int repetition;
    int endgameId;
    int staticEval;
};
static_assert(sizeof(StateRecord) == 64);

struct StateStack {
    StateRecord records[STATE_STACK_SIZE];
    int index;
    // How many records 0..index have a key with these low 14 bits; a filter
    // in front of the repetition scan. Wraps modulo 256.
    u8 repetitionCount[16384];
    const ZobristTable* keys;
};

// Directions of Board::rays, in index order.
enum Direction : int { DIR_W, DIR_E, DIR_N, DIR_S, DIR_NE, DIR_NW, DIR_SW, DIR_SE };

// Pieces and rights of a position to set up from lists (board transforms and
// the endgame generators use it).
struct PieceListSetup {
    int side;
    int ep;
    int castling;
    int whiteSquares[17];
    int blackSquares[17];
    u8 whiteTypes[17];
    u8 blackTypes[17];
};

// Material signatures of at most five men; each covers both colour orders.
enum EndgameId : int {
    UNKNOWN, KK, KNK, KBK, KRK, KQK, KPK, KNKN, KPKP, KBKN, KBKB, KNNK, KBNK, KBBK,
    KRKP, KRKN, KRKB, KRKR, KBKP, KNKP, KBPK, KQKP, KQKR, KQKQ, KNNKN, KNNKB, KBPKP,
    KBNKN, KBNKB, KBBKN, KBBKB, KNNKR, KBNKR, KBBKR, KRNKR, KRBKR, KRPKR, KBPPK, KPPKP,
    KPPKN, KPPKB, ENDGAME_ID_COUNT
};

using EndgameIdMap = std::map<u64, int>;

// The threat tests read the evaluator's pawn masks and exchange values.
class Evaluator;

class Board {
public:
    Board();
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // ---- position ----
    int squares[64];
    u64 colorBB[2];
    u64 pieceBB[13];
    int majorCount[2];
    int pieceCount[13];
    int menCount;
    u64 emptyBB;
    u64 occupiedBB;
    int kingSquare[2];

    // ---- attack and geometry tables, built once ----
    u64 pawnAttacks[2][64];
    u64 knightAttacks[64];
    u64 bishopRays[64];
    u64 rookRays[64];
    u64 queenRays[64];
    // Entry 64 (no square) is empty, so a rule that asks for the squares next
    // to a square that does not exist reads no squares.
    u64 kingAttacks[65];
    u64 bishopMask[64];
    u64 rookMask[64];
    u64 rays[8][65];
    u64 sideNeighbours[64];
    u64 lineBeyond[64][64];
    u64 between[64][64];
    u64 rookAttacks[ROOK_ATTACK_ENTRIES];
    u64 bishopAttacks[BISHOP_ATTACK_ENTRIES];

    int sideToMove;
    int gamePly;
    u64 highlightBB;
    StateStack* states;
    ZobristTable zobrist;
    EndgameIdMap endgameIdMap;
    MoveList* plyLists[MAX_PLY];

    // Slider attacks through the magic tables.
    u64 rookAttacksFrom(int s, u64 occ) const {
        const MagicEntry& m = ROOK_MAGICS[s];
        return rookAttacks[m.offset + (((occ & rookMask[s]) * m.magic) >> m.shift)];
    }
    u64 bishopAttacksFrom(int s, u64 occ) const {
        const MagicEntry& m = BISHOP_MAGICS[s];
        return bishopAttacks[m.offset + (((occ & bishopMask[s]) * m.magic) >> m.shift)];
    }
    u64 queenAttacksFrom(int s, u64 occ) const { return rookAttacksFrom(s, occ) | bishopAttacksFrom(s, occ); }

    StateRecord& state() { return states->records[states->index]; }
    const StateRecord& state() const { return states->records[states->index]; }

    bool whiteHasMatingMaterial() const;
    bool blackHasMatingMaterial() const;
    int countMajors(int color) const;
    int countMen() const;
    void rebuildBitboards();

    // ---- keys ----
    void initZobrist();
    u64 computeHashKey() const;
    u64 computePawnKey() const;
    u64 computeMaterialKey() const;
    u64 sideNeutralKey() const;

    // ---- attack tables ----
    void initAttackTables();

    // ---- endgame ids ----
    void buildEndgameIdMap();
    int endgameId() const;

    // ---- make and unmake ----
    void makeMove(Move m);
    void unmakeMove(Move m);
    void makeNullMove();
    void unmakeNullMove();
    void movePiece(Move m);
    void unmovePiece(Move m);
    // Colour-generic bodies of makeMove and unmakeMove (core/makemove.cpp);
    // Us is the colour of the side that makes or made the move.
    template <int Us>
    void makeMoveFor(Move m);
    template <int Us>
    void unmakeMoveFor(Move m);
    // Pushes the record shared by a move and a null move.
    void pushState(Move m, bool resetsClock);
    // Called only when the stack is full: forgets the oldest records.
    void compactHistory();
    // Debug check of every derived field and key against the mailbox.
    bool isConsistent() const;

    // ---- set-up and FEN ----
    void setStartPosition();
    void finishSetup(int castling, int epSquare, int halfmoveClock);
    void resetStateStack();
    // Sets a FEN position; -1, with the board and its history untouched,
    // when the text is refused.
    int setFen(const std::string& fen);
    // Whether setFen would take the text; the board does not change.
    bool acceptsFen(const std::string& fen) const;
    std::string toFen() const;

    // ---- board transforms (core/transforms.cpp) ----
    // Mirrors the ranks and swaps the colours; always true.
    bool flip();
    // Mirrors the files; refused (false, board unchanged) when the position
    // has castling rights and force is false. Castling rights are dropped.
    bool flop(bool force);
    // Builds the position of two lists of men (each ended by NO_SQUARE).
    void setupFromPieceLists(const PieceListSetup& rec);
    // Whether a castling-right set holds the named right.
    static bool canCastleWK(int rights);
    static bool canCastleWQ(int rights);
    static bool canCastleBK(int rights);
    static bool canCastleBQ(int rights);

    // ---- move notation (core/notation.cpp) ----
    Move parseMoveText(const std::string& text) const;
    std::string sanToCoordinate(const std::string& san) const;

    // ---- legality and attack tests ----
    bool isInCheck() const;
    bool isLegalPosition() const;
    // Whether `side`, to move, could take the enemy king in the position of
    // these piece bitboards (indexed by piece code, entry EMPTY unused).
    bool attacksEnemyKing(const u64 (&pieces)[13], int side) const;
    bool isAttackedByWhiteXrayKing(int s) const;
    bool isAttackedByBlackXrayKing(int s) const;
    bool exposedToWhiteSlider(int from, int to, int s) const;
    bool exposedToBlackSlider(int from, int to, int s) const;
    bool isLegal(int k, Move m) const;
    bool isLegalQuietWhite(Move m) const;
    bool isLegalQuietBlack(Move m) const;
    bool isLegalCaptureWhite(Move m) const;
    bool isLegalCaptureBlack(Move m) const;
    bool isLegalEnPassantWhite(Move m) const;
    bool isLegalEnPassantBlack(Move m) const;
    bool moveAttacksSquare(Move m, int s) const;

    // Colour-generic bodies of the tests above. They live here, inline,
    // because the generators run them on every king move and every move of a
    // position with a possible pin. Us is the colour whose king is concerned,
    // By the attacking colour.

    // The attack test after a move: the king of Us on k, the occupancy
    // changed to occ, and only the enemy pieces on keep still counting.
    template <int Us>
    bool kingAttackedAfter(int k, u64 occ, u64 keep) const {
        constexpr int T = 6 * (1 - Us);
        return (knightAttacks[k] & pieceBB[W_KNIGHT + T] & keep) ||
               (pawnAttacks[Us][k] & pieceBB[W_PAWN + T] & keep) ||
               (rookAttacksFrom(k, occ) & (pieceBB[W_ROOK + T] | pieceBB[W_QUEEN + T]) & keep) ||
               (bishopAttacksFrom(k, occ) & (pieceBB[W_BISHOP + T] | pieceBB[W_QUEEN + T]) & keep);
    }

    // Attacked by By with the other side's king taken off the board, so that
    // a king cannot retreat along the line of a slider that checks it.
    template <int By>
    bool isAttackedByXrayKing(int s) const {
        constexpr int B = 6 * By;
        const u64 occ = occupiedBB & SQUARE_CLEAR[kingSquare[1 - By]];
        return (kingAttacks[s] & pieceBB[W_KING + B]) || (knightAttacks[s] & pieceBB[W_KNIGHT + B]) ||
               (pawnAttacks[1 - By][s] & pieceBB[W_PAWN + B]) ||
               (rookAttacksFrom(s, occ) & (pieceBB[W_ROOK + B] | pieceBB[W_QUEEN + B])) ||
               (bishopAttacksFrom(s, occ) & (pieceBB[W_BISHOP + B] | pieceBB[W_QUEEN + B]));
    }

    // The slider pre-test: only a piece with an enemy slider somewhere beyond
    // it on a line from its king can be pinned.
    template <int Us>
    bool enemySliderBeyond(int k, int from) const {
        constexpr int T = 6 * (1 - Us);
        return lineBeyond[k][from] & (pieceBB[W_BISHOP + T] | pieceBB[W_ROOK + T] | pieceBB[W_QUEEN + T]);
    }

    // Legality of a non-capture, a capture (not en passant) and an en-passant
    // capture of Us while Us is not in check.
    template <int Us>
    bool legalQuiet(Move m) const {
        const int k = kingSquare[Us], f = moveFrom(m);
        if (!enemySliderBeyond<Us>(k, f)) return true;
        return !kingAttackedAfter<Us>(k, (occupiedBB & SQUARE_CLEAR[f]) | SQUARE_BB[moveTo(m)], ~u64(0));
    }
    template <int Us>
    bool legalCapture(Move m) const {
        const int k = kingSquare[Us], f = moveFrom(m), t = moveTo(m);
        if (!enemySliderBeyond<Us>(k, f)) return true;
        return !kingAttackedAfter<Us>(k, (occupiedBB & SQUARE_CLEAR[f]) | SQUARE_BB[t], SQUARE_CLEAR[t]);
    }
    // Besides the capturer's own line this also looks at the line through the
    // captured pawn: in a position set up from a FEN text that pawn can be the
    // only piece shielding the king on a diagonal.
    template <int Us>
    bool legalEnPassant(Move m) const {
        const int k = kingSquare[Us], f = moveFrom(m), t = moveTo(m), v = EP_VICTIM[t];
        if (v == NO_SQUARE) return false;
        if (!enemySliderBeyond<Us>(k, f) && !enemySliderBeyond<Us>(k, v)) return true;
        const u64 occ = (occupiedBB & SQUARE_CLEAR[f] & SQUARE_CLEAR[v]) | SQUARE_BB[t];
        return !kingAttackedAfter<Us>(k, occ, SQUARE_CLEAR[v]);
    }

    // True when a piece of Us going from a to b uncovers a slider attack on
    // the king on k; a slider standing on b is captured and does not count.
    template <int Us>
    bool uncoversKing(int k, int a, int b) const {
        constexpr int T = 6 * (1 - Us);
        const u64 occ = (occupiedBB & SQUARE_CLEAR[a]) | SQUARE_BB[b];
        const u64 rest = SQUARE_CLEAR[b];
        return (bishopAttacksFrom(k, occ) & (pieceBB[W_BISHOP + T] | pieceBB[W_QUEEN + T]) & rest) ||
               (rookAttacksFrom(k, occ) & (pieceBB[W_ROOK + T] | pieceBB[W_QUEEN + T]) & rest);
    }

    // ---- move generation ----
    void generateCapturesWhite(MoveList& list);
    void generateCapturesBlack(MoveList& list);
    void generateQuietsWhite(MoveList& list);
    void generateQuietsBlack(MoveList& list);
    void generateEvasionsWhite(MoveList& list);
    void generateEvasionsBlack(MoveList& list);
    // One body per generator for both colours (core/movegen.cpp).
    template <int Us>
    bool needsLegalityTests() const;
    template <int Us>
    void generateCaptures(MoveList& list);
    template <int Us>
    void generateQuiets(MoveList& list);
    template <int Us>
    void generateEvasions(MoveList& list);

    // ---- move-list fillers and stored-move validation ----
    MoveList* fillMoveList(int ply);
    MoveList* fillCaptureList(int ply, bool fresh);
    MoveList* fillQuietList(int ply, bool fresh);
    MoveList* fillEvasionList(int ply, bool fresh);
    MoveList* appendMoveToList(Move m, int ply, bool fresh);
    bool isLegalMove(Move m);
    Move isValidMove(Move m);

    // ---- threat and check tests (search/threats.cpp) ----
    // Read the board as it stands; the twin is chosen by the colour of the
    // moving piece. givesCheck: 1 direct check, 2 discovered check, 0 none.
    int givesCheckWhite(Move m) const;
    int givesCheckBlack(Move m) const;
    bool isActiveQuietMoveWhite(const Evaluator& evaluator, Move m) const;
    bool isActiveQuietMoveBlack(const Evaluator& evaluator, Move m) const;
    bool createsThreat(Move m) const;
    bool parriesThreat(Move threat, Move m) const;
    template <int Us>
    u64 attacksOfMoverFrom(Move m) const;
    template <int Us>
    int givesCheckFor(Move m) const;
    template <int Us>
    bool createsThreatFor(Move m) const;
    template <int Us>
    bool isActiveQuietMoveFor(const Evaluator& evaluator, Move m) const;

    // ---- static exchange (search/see.cpp) ----
    // SEE_SWAP_CAPACITY is room for every piece that can take part.
    static constexpr int SEE_SWAP_CAPACITY = 32;
    // The codes of the pieces that capture on m's target one after another
    // once m has been played, each side with its cheapest unpinned attacker
    // first; returns their number, 0 for a king move.
    int seeSwapList(Move m, int pieces[]) const;
    // What m wins or loses on its target square when both sides go on
    // capturing there and each may stop when going on would lose.
    int see(Move m) const;
    // Whether see(m) >= threshold; cheaper, as it stops once that is known.
    bool seeAtLeast(Move m, int threshold) const;
};

// The exchange value of m on the evaluator's board.
int see(const Evaluator& evaluator, Move m);

// Checks the shape of a FEN text without touching a board: 0 when it passes, -1 otherwise.
int checkFen(const std::string& fen);

// The material key of an endgame name such as "KRKP".
u64 materialKeyFromName(const ZobristTable& keys, const std::string& name);

void squareToFileRank(int sq, int& file, int& rank);
inline bool isOnBoard(int file, int rank) { return file >= 1 && file <= 8 && rank >= 1 && rank <= 8; }
inline bool sameDiagonal(int a, int b) { return a % 8 - a / 8 == b % 8 - b / 8; }
inline bool sameAntiDiagonal(int a, int b) { return a % 8 + a / 8 == b % 8 + b / 8; }
