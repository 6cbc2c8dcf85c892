// Retrograde generation of the KRK, KQK and KPK tables.
//
// The generation starts from the positions whose result is plain (mates,
// stalemates, a piece left hanging, a promotion into a known KQK or KRK
// position) and then runs cycles: a loss pass finds the weak-to-move
// positions lost in n from the strong-to-move wins in n, and a win pass the
// strong-to-move positions that win in n + 1 from those losses. Each cycle
// only expands what the previous one decided, so the whole table is never
// scanned again after the initial pass.
#include "endgame/bitbase.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "core/bitboard.h"
#include "core/board.h"
#include "core/clock.h"
#include "core/processors.h"
#include "core/spin_barrier.h"
#include "core/tables.h"

namespace {

// The eight symmetries of the board, applied to a square of file f and rank
// r (both 0-based): 0 identity, 1 (7-r, f), 2 (7-f, 7-r), 3 (r, 7-f), 4 (r, f)
// the a1-h8 reflection, 5 (7-f, r) the file mirror, 6 (7-r, 7-f), 7 (f, 7-r)
// the rank mirror.
constexpr int transformSquare(int t, int s) {
    const int f = s & 7, r = s >> 3;
    int nf = f, nr = r;
    switch (t) {
        case 1: nf = 7 - r; nr = f; break;
        case 2: nf = 7 - f; nr = 7 - r; break;
        case 3: nf = r; nr = 7 - f; break;
        case 4: nf = r; nr = f; break;
        case 5: nf = 7 - f; nr = r; break;
        case 6: nf = 7 - r; nr = 7 - f; break;
        case 7: nf = f; nr = 7 - r; break;
        default: break;
    }
    return 8 * nr + nf;
}

constexpr auto SQUARE_TRANSFORMS = [] {
    std::array<std::array<int, 64>, 8> table{};
    for (int t = 0; t < 8; ++t)
        for (int s = 0; s < 64; ++s) table[t][s] = transformSquare(t, s);
    return table;
}();

// The transform chosen by the strong king's square in KRK and KQK, rank 1
// first. It brings the strong king into the triangle a1-d1-d4.
constexpr std::array<int, 64> KING_TRANSFORM = {
    0, 0, 0, 0, 5, 5, 5, 5,   // rank 1
    4, 0, 0, 0, 5, 5, 5, 3,   // rank 2
    4, 4, 0, 0, 5, 5, 3, 3,   // rank 3
    4, 4, 4, 0, 5, 3, 3, 3,   // rank 4
    1, 1, 1, 1, 6, 6, 6, 6,   // rank 5
    1, 1, 1, 7, 2, 6, 6, 6,   // rank 6
    1, 1, 7, 7, 2, 2, 6, 6,   // rank 7
    1, 7, 7, 7, 2, 2, 2, 6};  // rank 8

// The stored strong-king squares of KRK and KQK and their index.
constexpr std::array<int, 10> TRIANGLE = {A1, B1, C1, D1, B2, C2, D2, C3, D3, D4};
constexpr auto TRIANGLE_INDEX = [] {
    std::array<int, 64> index{};
    index.fill(-1);
    for (int i = 0; i < 10; ++i) index[TRIANGLE[i]] = i;
    return index;
}();

constexpr bool transformsReachTriangle() {
    for (int s = 0; s < 64; ++s)
        if (TRIANGLE_INDEX[SQUARE_TRANSFORMS[KING_TRANSFORM[s]][s]] < 0) return false;
    return true;
}
static_assert(transformsReachTriangle());

constexpr int FILE_MIRROR = 5;

// The symmetry tables of both kinds of table, worked out at compile time
// from the transforms above: KPK mirrors a strong king on files e-h and
// numbers the 32 squares of files a-d rank by rank; KRK and KQK bring the
// strong king into the triangle.
constexpr BitbaseSymmetry makeSymmetry(bool pawn) {
    BitbaseSymmetry symmetry{};
    for (int sk = 0; sk < 64; ++sk) {
        const int t = pawn ? ((sk & 4) ? FILE_MIRROR : 0) : KING_TRANSFORM[sk];
        for (int s = 0; s < 64; ++s) symmetry.square[sk][s] = u8(SQUARE_TRANSFORMS[t][s]);
        const int image = SQUARE_TRANSFORMS[t][sk];
        const int kingIndex = pawn ? 4 * (image >> 3) + (image & 3) : TRIANGLE_INDEX[image];
        symmetry.kingBits[sk] = kingIndex << 13;
        symmetry.identity[sk] = t == 0;
    }
    return symmetry;
}

constexpr BitbaseSymmetry PIECE_SYMMETRY = makeSymmetry(false);
constexpr BitbaseSymmetry PAWN_SYMMETRY = makeSymmetry(true);

// The strong-king squares b2, c3 and d4 lie on the a1-h8 diagonal, so a
// position with the strong king there and its reflection are stored apart.
// A king step from one of them to these squares leads, once stored, only to
// the reflection; the win pass expands these squares' losses as they stand
// to reach the other one as well.
constexpr std::array<int, 7> DIAGONAL_NEIGHBOURS = {A2, A3, B3, B4, C4, C5, D5};

constexpr BitbaseCode withStrongKing(BitbaseCode c, int s) { return (c & ~(BitbaseCode(63) << 12)) | BitbaseCode(s) << 12; }
constexpr BitbaseCode withWeakKing(BitbaseCode c, int s) { return (c & ~(BitbaseCode(63) << 6)) | BitbaseCode(s) << 6; }
constexpr BitbaseCode withPieceSquare(BitbaseCode c, int s) { return (c & ~BitbaseCode(63)) | BitbaseCode(s); }
constexpr BitbaseCode otherSide(BitbaseCode c) { return c ^ (BitbaseCode(1) << 18); }

// Table entries that several threads may write in the same pass are read
// and replaced through these, so that each loss or win is taken by exactly
// one thread; one thread alone uses plain reads and writes.
template <bool Shared>
int8_t loadEntry(int8_t& slot) {
    if constexpr (Shared)
        return std::atomic_ref<int8_t>(slot).load(std::memory_order_relaxed);
    else
        return slot;
}

template <bool Shared>
bool replaceEntry(int8_t& slot, int8_t expected, int8_t value) {
    if constexpr (Shared) {
        return std::atomic_ref<int8_t>(slot).compare_exchange_strong(expected, value, std::memory_order_relaxed);
    } else {
        slot = value;
        return true;
    }
}

// The KPK table's four independent parts, by the pawn's file and its mirror.
constexpr int FILE_PAIRS = 4;
// At most this many threads share the cycles of the KRK or KQK table.
constexpr int MAX_SHARED_PARTS = 6;
// The threads that share one of them.
constexpr int PAWN_SHARES = 2;
constexpr int MAX_PARTS = std::max(PAWN_SHARES * FILE_PAIRS, MAX_SHARED_PARTS);
constexpr int filePairOf(int square) { return std::min(square & 7, 7 - (square & 7)); }

// A strong-to-move position one move before a known result takes the new
// value only when it is a faster win than the one it holds, if any.
inline bool improvesWin(int current, int win) {
    return current == BITBASE_UNKNOWN || (current > 0 && current < win);
}

}  // namespace

Bitbase::Bitbase(int tableId, Board* b)
    : id(tableId), board(b), pieceType(tableId == KQK ? QUEEN : ROOK), symmetry(&PIECE_SYMMETRY) {
    allocate();
    if (isReady()) generate();
}

Bitbase::Bitbase(Board* b, Bitbase* rookTable, Bitbase* queenTable)
    : id(KPK), board(b), krk(rookTable), kqk(queenTable), pieceType(PAWN), symmetry(&PAWN_SYMMETRY) {
    allocate();
    // Without its promotion tables the table cannot be computed; it is then
    // reported missing rather than left full of illegal entries.
    if (!krk || !kqk || !krk->isReady() || !kqk->isReady()) {
        delete[] table;
        table = nullptr;
    }
    if (isReady()) generate();
}

Bitbase::~Bitbase() { delete[] table; }

// Allocates the table, every entry illegal until the initial pass says
// otherwise. A failure leaves the pointer null; the owner reports it
// (isReady).
void Bitbase::allocate() {
    const int size = tableSize();
    table = new (std::nothrow) int8_t[size];
    if (table) std::memset(table, BITBASE_ILLEGAL, size);
    // The KPK initial pass's wins, which runPawnCycles then deals out; KRK
    // and KQK start theirs in the lists of the threads that find them.
    if (pieceType == PAWN) work.winsToExpand.reserve(8192);
}

int Bitbase::symIndex(BitbaseCode code) const { return indexOf(code); }

BitbaseCode Bitbase::canonical(BitbaseCode code) const {
    const int sk = codeStrongKing(code);
    if (symmetry->identity[sk]) return code;
    const u8* map = symmetry->square[sk];
    return makeBitbaseCode(codeType(code), map[sk], map[codeWeakKing(code)], map[codePieceSquare(code)],
                           codeSide(code));
}

BitbaseCode Bitbase::codeOfIndex(int index) const {
    const int kingIndex = index >> 13;
    const int sk = pieceType == PAWN ? 8 * (kingIndex >> 2) + (kingIndex & 3) : TRIANGLE[kingIndex];
    return makeBitbaseCode(pieceType, sk, (index >> 6) & 63, index & 63, (index >> 12) & 1);
}

int Bitbase::value(int type, int strongKing, int weakKing, int pieceSquare, int side) const {
    if (!table) return 0;
    return read(makeBitbaseCode(type, strongKing, weakKing, pieceSquare, side));
}

// The squares the strong side attacks with the given men on the board.
u64 Bitbase::strongAttacks(BitbaseCode code, u64 occupied) const {
    const int ps = codePieceSquare(code);
    u64 attacks = board->kingAttacks[codeStrongKing(code)];
    if (pieceType == PAWN)
        attacks |= board->pawnAttacks[WHITE][ps];
    else if (pieceType == ROOK)
        attacks |= board->rookAttacksFrom(ps, occupied);
    else
        attacks |= board->queenAttacksFrom(ps, occupied);
    return attacks;
}

bool Bitbase::isLegalCode(BitbaseCode code) const {
    const int sk = codeStrongKing(code), wk = codeWeakKing(code), ps = codePieceSquare(code);
    if (sk == wk || sk == ps || wk == ps) return false;
    if (board->kingAttacks[sk] & SQUARE_BB[wk]) return false;
    const bool strongToMove = codeSide(code) == BITBASE_STRONG_TO_MOVE;
    if (pieceType == PAWN && (RANK_OF[ps] == 1 || (RANK_OF[ps] == 8 && strongToMove))) return false;
    if (strongToMove) {
        const u64 occupied = SQUARE_BB[sk] | SQUARE_BB[wk] | SQUARE_BB[ps];
        if (strongAttacks(code, occupied) & SQUARE_BB[wk]) return false;
    }
    return true;
}

// Strong-side moves (forward) or un-moves (backward) of a code, of the king
// alone when kingOnly is set. King moves are brought into canonical form at
// once; rook and queen moves include the
// occupied squares of their attack set, whose codes are illegal and are
// skipped by the callers through their table value.
void Bitbase::strongMoves(BitbaseCode code, bool backward, bool kingOnly, BitbaseMoveList& list) const {
    const int sk = codeStrongKing(code), wk = codeWeakKing(code), ps = codePieceSquare(code);
    const u64 occupied = SQUARE_BB[sk] | SQUARE_BB[wk] | SQUARE_BB[ps];
    const BitbaseCode flipped = otherSide(code);
    list.count = 0;

    u64 steps = board->kingAttacks[sk] & ~occupied & ~board->kingAttacks[wk];
    while (steps) list.codes[list.count++] = canonical(withStrongKing(flipped, popLsb(steps)));
    if (kingOnly) return;

    if (pieceType == PAWN) {
        const int dir = backward ? -8 : 8;
        const int one = ps + dir;
        if (one < 0 || one > 63 || (occupied & SQUARE_BB[one])) return;
        list.codes[list.count++] = withPieceSquare(flipped, one);
        const int two = one + dir;
        const bool doubleStep = backward ? RANK_OF[ps] == 4 : RANK_OF[ps] == 2;
        if (doubleStep && !(occupied & SQUARE_BB[two])) list.codes[list.count++] = withPieceSquare(flipped, two);
        return;
    }
    u64 targets = pieceType == ROOK ? board->rookAttacksFrom(ps, occupied) : board->queenAttacksFrom(ps, occupied);
    while (targets) list.codes[list.count++] = withPieceSquare(flipped, popLsb(targets));
}

// Weak-king moves: the steps to empty squares that the strong side does not
// attack once the weak king is lifted off the board, so that the king cannot
// step back along the line of a checking rook or queen. Taking the piece is
// left out; the initial pass decides those positions.
void Bitbase::weakKingMoves(BitbaseCode code, BitbaseMoveList& list) const {
    const int sk = codeStrongKing(code), wk = codeWeakKing(code), ps = codePieceSquare(code);
    const u64 others = SQUARE_BB[sk] | SQUARE_BB[ps];
    u64 steps = board->kingAttacks[wk] & ~others & ~strongAttacks(code, others);
    const BitbaseCode flipped = otherSide(code);
    list.count = 0;
    while (steps) list.codes[list.count++] = withWeakKing(flipped, popLsb(steps));
}

// Weak-king un-moves: the steps to empty squares away from the strong king.
void Bitbase::weakKingUnmoves(BitbaseCode code, BitbaseMoveList& list) const {
    const int sk = codeStrongKing(code), wk = codeWeakKing(code), ps = codePieceSquare(code);
    const u64 occupied = SQUARE_BB[sk] | SQUARE_BB[wk] | SQUARE_BB[ps];
    u64 steps = board->kingAttacks[wk] & ~occupied & ~board->kingAttacks[sk];
    const BitbaseCode flipped = otherSide(code);
    list.count = 0;
    while (steps) list.codes[list.count++] = withWeakKing(flipped, popLsb(steps));
}

// Gives every legal code its first value: illegal codes keep -127, strong
// side to move starts undecided, and weak side to move is decided when the
// result is plain. Every strong-to-move code is initialised before the weak
// pass, which writes mates in one into them. The KPK positions just after a
// promotion are left to promotionPass, which needs the KRK and KQK tables.
void Bitbase::initialPass() {
    initialStrongPass(0, 1);
    initialWeakPass<false>(work, 0, 1);
}

namespace {

// The initial passes deal the table out among their parts in stretches of
// this many entries, stretch k to part k % parts.
constexpr int INITIAL_STRETCH = 512;

}  // namespace

// Step 1. Strong side to move: undecided when legal.
void Bitbase::initialStrongPass(int part, int parts) {
    const int size = tableSize();
    for (int first = part * INITIAL_STRETCH; first < size; first += parts * INITIAL_STRETCH)
        for (int index = first; index < first + INITIAL_STRETCH; ++index) {
            if ((index >> 12) & 1) continue;
            if (isLegalCode(codeOfIndex(index))) table[index] = BITBASE_UNKNOWN;
        }
}

// Step 2. Weak side to move; the wins it finds go to w's list. Shared when
// other parts run the same pass: each writes only its own weak-to-move
// entries, and a mate in one that two of them find is taken by one.
template <bool Shared>
void Bitbase::initialWeakPass(BitbaseWork& w, int part, int parts) {
    const int size = tableSize();
    BitbaseMoveList& list = w.moveList[0];
    for (int first = part * INITIAL_STRETCH; first < size; first += parts * INITIAL_STRETCH)
        for (int index = first; index < first + INITIAL_STRETCH; ++index) {
            if (!((index >> 12) & 1)) continue;
            const BitbaseCode code = codeOfIndex(index);
            const int sk = codeStrongKing(code), wk = codeWeakKing(code), ps = codePieceSquare(code);
            if (pieceType == PAWN && RANK_OF[ps] == 8) continue;
            if (!isLegalCode(code)) continue;
            const bool takesPiece =
                (board->kingAttacks[wk] & SQUARE_BB[ps]) && !(board->kingAttacks[sk] & SQUARE_BB[ps]);

            // Step 3. Check, flight squares, mate, stalemate and a hanging piece.
            const u64 others = SQUARE_BB[sk] | SQUARE_BB[ps];
            const u64 attacks = strongAttacks(code, others);
            const bool inCheck = attacks & SQUARE_BB[wk];
            const u64 flights = board->kingAttacks[wk] & ~attacks & ~SQUARE_BB[sk];
            if (!flights) {
                if (!inCheck) {
                    table[index] = 0;
                    continue;
                }
                table[index] = BITBASE_MATED;
                strongMoves(code, true, false, list);
                for (int i = 0; i < list.count; ++i) {
                    const BitbaseCode before = list.codes[i];
                    int8_t& slot = entry(before);
                    const int8_t current = loadEntry<Shared>(slot);
                    if (current == BITBASE_ILLEGAL || !improvesWin(current, BITBASE_MATE_IN_1)) continue;
                    if (!replaceEntry<Shared>(slot, current, BITBASE_MATE_IN_1)) continue;
                    w.winsToExpand.push_back(canonical(before));
                }
                continue;
            }
            table[index] = takesPiece ? 0 : BITBASE_UNKNOWN;
        }
}

// KPK, weak side to move with a pawn on rank 8, a pawn that has just
// promoted: the weak side takes the new piece, or the result is the worse of
// a queen and a rook there, looked up in the finished KQK and KRK tables.
// A lost position gives the push before it a win, which is seeded into
// every loss pass. A push before a promotion may also hold a mate in one of
// the initial pass; the faster win stays, whichever is written first, so
// that pass can run before the KRK and KQK tables exist. The strong king
// squares are dealt out among the shares of the file pair (every shares-th
// from share), so that each writes only the entries of its own kings.
void Bitbase::promotionPass(BitbaseWork& w, int filePair, int share, int shares) {
    for (int kingIndex = share; kingIndex < 32; kingIndex += shares)
        for (int wk = 0; wk < 64; ++wk)
            for (const int ps : {A8 + filePair, H8 - filePair}) {
                const int index = kingIndex << 13 | 1 << 12 | wk << 6 | ps;
                const BitbaseCode code = codeOfIndex(index);
                const int sk = codeStrongKing(code);
                if (!isLegalCode(code)) continue;
                if ((board->kingAttacks[wk] & SQUARE_BB[ps]) && !(board->kingAttacks[sk] & SQUARE_BB[ps])) {
                    table[index] = 0;
                    continue;
                }
                const int x = std::min(kqk->value(QUEEN, sk, wk, ps, BITBASE_WEAK_TO_MOVE),
                                       krk->value(ROOK, sk, wk, ps, BITBASE_WEAK_TO_MOVE));
                table[index] = int8_t(x);
                if (x < 0) {
                    const BitbaseCode before = makeBitbaseCode(PAWN, sk, wk, ps - 8, BITBASE_STRONG_TO_MOVE);
                    if (isLegalCode(before)) {
                        int8_t& slot = entry(before);
                        if (improvesWin(slot, -x - 1)) slot = int8_t(-x - 1);
                        w.promotionSeeds.push_back(before);
                    }
                }
            }
}

// Finds the weak-to-move positions lost in this cycle's number of moves: an
// undecided position one weak move before a win of value -v whose every
// move leads to a strong win, none of them slower than -v.
template <bool Shared>
int Bitbase::lossPass(BitbaseWork& w, int v) {
    w.freshLosses.clear();
    w.winsToExpand.insert(w.winsToExpand.end(), w.promotionSeeds.begin(), w.promotionSeeds.end());
    BitbaseMoveList& unmoves = w.moveList[0];
    BitbaseMoveList& moves = w.moveList[1];
    int decided = 0;
    for (const BitbaseCode win : w.winsToExpand) {
        if (read(win) != -v) continue;
        weakKingUnmoves(win, unmoves);
        for (int i = 0; i < unmoves.count; ++i) {
            const BitbaseCode before = unmoves.codes[i];
            if (loadEntry<Shared>(entry(before)) != BITBASE_UNKNOWN) continue;
            weakKingMoves(before, moves);
            bool lost = true;
            for (int j = 0; j < moves.count && lost; ++j) {
                const int after = read(moves.codes[j]);
                if (after == BITBASE_ILLEGAL) continue;
                // A draw, an undecided position or a slower win leaves the
                // position for a later cycle or for good.
                if (after <= 0 || after == BITBASE_UNKNOWN || after < -v) lost = false;
            }
            if (!lost || !replaceEntry<Shared>(entry(before), BITBASE_UNKNOWN, int8_t(v))) continue;
            w.freshLosses.push_back(canonical(before));
            ++decided;
        }
    }
    return decided;
}

// Marks a strong-to-move win of value w for every strong un-move of a loss
// (king un-moves only when kingOnly is set) that is undecided or holds a
// slower win.
template <bool Shared>
void Bitbase::expandLoss(BitbaseWork& work, BitbaseCode loss, int w, bool kingOnly, int& marked) {
    BitbaseMoveList& unmoves = work.moveList[0];
    strongMoves(loss, true, kingOnly, unmoves);
    for (int i = 0; i < unmoves.count; ++i) {
        const BitbaseCode before = unmoves.codes[i];
        int8_t& slot = entry(before);
        int8_t current = loadEntry<Shared>(slot);
        while (current != BITBASE_ILLEGAL && improvesWin(current, w)) {
            if (!replaceEntry<Shared>(slot, current, int8_t(w))) {
                current = loadEntry<Shared>(slot);
                continue;
            }
            work.winsToExpand.push_back(canonical(before));
            ++marked;
            break;
        }
    }
}

// Finds the strong-to-move wins of value w, one strong move before the
// losses of this cycle; with several parts, the diagonal squares are dealt
// out among them (part p takes squares p, p + parts, ...), so that no part
// waits for another one's share.
template <bool Shared>
int Bitbase::winPass(BitbaseWork& work, int w, int part, int parts) {
    work.winsToExpand.clear();
    int marked = 0;

    // Step 1. The losses whose strong king stands next to b2, c3 or d4 are
    // also expanded as they stand, to reach both stored reflections of the
    // diagonal squares. Only king un-moves can reach a position that the
    // stored form of the loss does not: a rook or queen un-move keeps the
    // king, and with it the symmetry that stores the position.
    if (pieceType != PAWN) {
        const int loss = -w - 1;
        for (size_t i = part; i < DIAGONAL_NEIGHBOURS.size(); i += parts) {
            const int sk = DIAGONAL_NEIGHBOURS[i];
            // The square's weak-to-move positions fill one block of 4,096
            // entries; most cycles leave no loss of this value in it.
            const int8_t* block = table + (symmetry->kingBits[sk] | 1 << 12);
            if (!std::memchr(block, static_cast<unsigned char>(int8_t(loss)), 4096)) continue;
            for (int wk = 0; wk < 64; ++wk)
                for (int ps = 0; ps < 64; ++ps) {
                    const BitbaseCode code = makeBitbaseCode(pieceType, sk, wk, ps, BITBASE_WEAK_TO_MOVE);
                    if (read(code) == loss) expandLoss<Shared>(work, code, w, true, marked);
                }
        }
    }

    // Step 2. Every loss of this cycle.
    for (const BitbaseCode loss : work.freshLosses) expandLoss<Shared>(work, loss, w, false, marked);
    return marked;
}

void Bitbase::resolveUnknownAsDraw() {
    for (int index = 0; index < tableSize(); ++index)
        if (table[index] == BITBASE_UNKNOWN) table[index] = 0;
}

// Step 1 plain results, step 2 the cycles until a loss pass decides nothing,
// step 3 (KPK) what no cycle decided is a draw.
void Bitbase::generate() {
    const int64_t start = tickCount();
    if (pieceType == PAWN) {
        initialPass();
        runPawnCycles();
    } else {
        runSharedCycles();
    }
    generationMs = u32(tickCount() - start);
}

// The cycles over the given parts of the table in step: each cycle's loss
// passes, and when any of them found a loss, its win passes.
void Bitbase::runCycles(BitbaseWork* parts, int count) {
    for (int v = -125, w = 124; w > 0; ++v, --w) {
        ++passes;
        int losses = 0;
        for (int p = 0; p < count; ++p) losses += lossPass<false>(parts[p], v);
        if (losses == 0) break;
        for (int p = 0; p < count; ++p) winPass<false>(parts[p], w, p, count);
    }
}

namespace {

// Runs part(p) for every p below count, part 0 on this thread and the others
// on helper threads, which wait until all of them exist. Returns false,
// having run nothing, when the helper threads cannot be had. The helpers wait
// by taking a mutex that this thread holds while it starts them: the lock
// cannot be granted before this thread's unlock, which also makes `threaded`
// visible to them, and a mutex cannot leave a waiter asleep once it is free.
template <typename Part>
bool runInParallel(int count, Part& part) {
    std::mutex starting;
    std::unique_lock<std::mutex> allStarted(starting);
    bool threaded = true;
    std::vector<std::thread> helpers;
    helpers.reserve(count - 1);
    try {
        for (int p = 1; p < count; ++p)
            helpers.emplace_back([&, p] {
                { std::lock_guard<std::mutex> gate(starting); }
                if (threaded) part(p);
            });
    } catch (const std::system_error&) {
        threaded = false;
    }
    allStarted.unlock();
    if (threaded) part(0);
    for (std::thread& helper : helpers) helper.join();
    return threaded;
}

}  // namespace

// The cycles of several parts of the table, each on a thread of its own,
// after the preparation stages prepare(p, 0) .. prepare(p, stages - 1) of
// each part: every part's loss pass, and when any of them found a loss,
// every part's win pass. Parts may reach each other's entries, so a stage or
// pass of one waits for that of all before it begins. Without helper
// threads, or with fewer processors than parts (threads that meet after
// every pass would only wait for each other's turn), the parts run in step
// on this one.
template <typename Prepare>
void Bitbase::runParallelCycles(BitbaseWork* parts, int count, int stages, Prepare prepare) {
    std::array<int, MAX_PARTS> losses{};
    bool anyLoss = false;
    auto endOfLossPasses = [&]() noexcept {
        ++passes;
        int total = 0;
        for (const int n : losses) total += n;
        anyLoss = total != 0;
    };
    SpinBarrier lossesFound(count, endOfLossPasses);
    SpinBarrier winsFound(count, NoCompletion{});
    std::atomic<bool> outOfMemory = false;
    auto runPart = [&](int p) {
        try {
            for (int stage = 0; stage < stages; ++stage) {
                prepare(p, stage);
                winsFound.arriveAndWait();
            }
            for (int v = -125, w = 124; w > 0; ++v, --w) {
                losses[p] = lossPass<true>(parts[p], v);
                lossesFound.arriveAndWait();
                if (!anyLoss) break;
                winPass<true>(parts[p], w, p, count);
                winsFound.arriveAndWait();
            }
        } catch (const std::bad_alloc&) {
            // The table is lost; the other parts run to their end.
            outOfMemory = true;
            losses[p] = 0;
            lossesFound.arriveAndDrop();
            winsFound.arriveAndDrop();
        }
    };
    if (count == 1 || usableProcessors() < count || !runInParallel(count, runPart)) {
        for (int stage = 0; stage < stages; ++stage)
            for (int p = 0; p < count; ++p) prepare(p, stage);
        runCycles(parts, count);
    }
    if (outOfMemory) throw std::bad_alloc();
}

// KRK and KQK, the initial pass included. Its two steps and the passes of
// each cycle are shared by several threads: each expands its own part of
// the wins and losses, and an entry that two of them reach is taken by one,
// so that the table is the same as one thread alone would make it.
void Bitbase::runSharedCycles() {
    const int count = std::clamp(usableProcessors() / 2, 1, MAX_SHARED_PARTS);
    std::array<BitbaseWork, MAX_SHARED_PARTS> parts;
    runParallelCycles(parts.data(), count, 2, [&](int p, int stage) {
        if (stage == 0)
            initialStrongPass(p, count);
        else
            initialWeakPass<true>(parts[p], p, count);
    });
}

// KPK. The pawn never leaves its file, and the file mirror that stores the
// table pairs file a with h, b with g and so on, so the table falls into four
// parts that no move connects; each part runs its own promotions. The cycles
// run in step, and the threads of one part share its passes as those of
// KRK and KQK do.
void Bitbase::runPawnCycles() {
    // Where there are the processors, two threads share each of the four
    // parts: part p works on the file pair p / share.
    const int share = usableProcessors() >= PAWN_SHARES * FILE_PAIRS ? PAWN_SHARES : 1;
    const int count = share * FILE_PAIRS;
    std::array<BitbaseWork, PAWN_SHARES * FILE_PAIRS> parts;
    for (size_t i = 0; i < work.winsToExpand.size(); ++i) {
        const BitbaseCode win = work.winsToExpand[i];
        parts[filePairOf(codePieceSquare(win)) * share + int(i) % share].winsToExpand.push_back(win);
    }
    work.winsToExpand.clear();
    runParallelCycles(parts.data(), count, 1,
                      [&](int p, int) { promotionPass(parts[p], p / share, p % share, share); });
    resolveUnknownAsDraw();
}

Bitbase::Bitbase(Board* b) : id(KPK), board(b), pieceType(PAWN), symmetry(&PAWN_SYMMETRY) {
    allocate();
    const int64_t start = tickCount();
    if (isReady()) initialPass();
    generationMs = u32(tickCount() - start);
}

void Bitbase::finishPawnTable(Bitbase* rookTable, Bitbase* queenTable) {
    krk = rookTable;
    kqk = queenTable;
    if (!krk || !kqk || !krk->isReady() || !kqk->isReady()) {
        delete[] table;
        table = nullptr;
    }
    if (!isReady()) return;
    const int64_t start = tickCount();
    runPawnCycles();
    generationMs += u32(tickCount() - start);
}
