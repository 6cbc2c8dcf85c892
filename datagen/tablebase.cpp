// Retrograde computation of exact endgame tablebases of up to four men.
//
// Every table stores one signed 16-bit value per position class: a win or a
// loss with its distance to mate in plies, or a draw. The computation runs
// in rounds n = 1, 2, ...: round n decides exactly the positions whose
// distance to mate is n plies. A position is looked at in round n only when
// something it depends on was decided in round n - 1: a successor inside the
// table (found by taking moves back from the positions decided last round),
// or a move that leaves the table (a capture or promotion) whose result,
// known from a smaller table, has that distance. Each candidate is then
// judged by generating its moves forward, so the rule that decides a
// position is the plain definition of a win or a loss; the backward moves
// only choose which positions to look at, and looking at too many is
// harmless. What no round decides is a draw.
//
// Successor values known in round n are those with a distance below n; all
// others (undecided positions, and table exits with a longer distance) count
// as a draw for the moment, which is exactly what value iteration would see.
#include "datagen/tablebase.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "core/board.h"
#include "core/tables.h"

namespace {

// ---------------------------------------------------------------------------
// Values

using Value = int16_t;

constexpr Value VALUE_ILLEGAL = INT16_MIN;
constexpr Value VALUE_UNKNOWN = INT16_MAX;
constexpr Value VALUE_DRAW = 0;
// A win in d plies is WIN_BASE - d, a loss in d plies d - WIN_BASE: the
// larger value is always the better one for the side to move.
constexpr int WIN_BASE = 30000;
constexpr Value VALUE_MATED = Value(-WIN_BASE);
// Marks a position without any move that leaves the table.
constexpr Value NO_EXIT = INT16_MIN;

constexpr bool isDecided(Value v) { return v != VALUE_ILLEGAL && v != VALUE_UNKNOWN && v != VALUE_DRAW; }
constexpr int pliesOf(Value v) { return v > 0 ? WIN_BASE - v : v + WIN_BASE; }

// The value of a position for its side to move, reached through a move to a
// position of value v for the other side: a loss there is a win one ply
// longer here and the other way round.
constexpr Value throughMove(Value v) {
    if (v == VALUE_DRAW || v == VALUE_UNKNOWN) return VALUE_DRAW;
    return v > 0 ? Value(-v + 1) : Value(-v - 1);
}

// A value of the side to move as it counts in round n: known when decided
// with a distance of at most n plies, otherwise no better than a draw.
constexpr Value knownInRound(Value v, int n) { return isDecided(v) && pliesOf(v) <= n ? v : VALUE_DRAW; }

TbResult resultOf(Value v) {
    if (v == VALUE_DRAW || v == VALUE_UNKNOWN) return {};
    return {v > 0 ? TbWdl::Win : TbWdl::Loss, pliesOf(v)};
}

// ---------------------------------------------------------------------------
// Board geometry of our own, so that the tables do not rest on the engine's
// move generator that they are used to check.

constexpr int DIRECTIONS[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

struct Geometry {
    u64 king[64];
    u64 knight[64];
    u64 pawn[2][64];
    u64 ray[8][64];

    Geometry() {
        constexpr int KNIGHT_STEPS[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
        for (int s = 0; s < 64; ++s) {
            const int f = s & 7, r = s >> 3;
            king[s] = knight[s] = pawn[WHITE][s] = pawn[BLACK][s] = 0;
            for (int d = 0; d < 8; ++d) {
                king[s] |= bit(f + DIRECTIONS[d][0], r + DIRECTIONS[d][1]);
                knight[s] |= bit(f + KNIGHT_STEPS[d][0], r + KNIGHT_STEPS[d][1]);
                ray[d][s] = 0;
                for (int k = 1; k < 8; ++k) ray[d][s] |= bit(f + k * DIRECTIONS[d][0], r + k * DIRECTIONS[d][1]);
            }
            pawn[WHITE][s] = bit(f - 1, r + 1) | bit(f + 1, r + 1);
            pawn[BLACK][s] = bit(f - 1, r - 1) | bit(f + 1, r - 1);
        }
    }
    static u64 bit(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8 ? u64(1) << (8 * r + f) : 0; }

    // The squares a slider on s reaches along direction d, the first
    // occupied square included.
    u64 slide(int d, int s, u64 occ) const {
        const u64 line = ray[d][s];
        const u64 blockers = line & occ;
        if (!blockers) return line;
        // Directions 0, 2, 4 and 5 go towards higher squares.
        const bool up = d == 0 || d == 2 || d == 4 || d == 5;
        const int b = up ? std::countr_zero(blockers) : 63 - std::countl_zero(blockers);
        return line & ~ray[d][b];
    }
    u64 attacks(int piece, int s, u64 occ) const {
        switch (PIECE_TYPE[piece]) {
            case PAWN: return pawn[COLOR_OF[piece]][s];
            case KNIGHT: return knight[s];
            case KING: return king[s];
            case BISHOP: return slide(4, s, occ) | slide(5, s, occ) | slide(6, s, occ) | slide(7, s, occ);
            case ROOK: return slide(0, s, occ) | slide(1, s, occ) | slide(2, s, occ) | slide(3, s, occ);
            case QUEEN: return attacks(piece - QUEEN + BISHOP, s, occ) | attacks(piece - QUEEN + ROOK, s, occ);
            default: return 0;
        }
    }
};

const Geometry& geometry() {
    static const Geometry g;
    return g;
}

// The eight symmetries of the board on a square of file f and rank r.
constexpr int transformSquare(int t, int s) {
    const int f = s & 7, r = s >> 3;
    switch (t) {
        case 1: return 8 * f + (7 - r);
        case 2: return 8 * (7 - r) + (7 - f);
        case 3: return 8 * (7 - f) + r;
        case 4: return 8 * f + r;  // the a1-h8 reflection
        case 5: return 8 * r + (7 - f);
        case 6: return 8 * (7 - f) + (7 - r);
        case 7: return 8 * (7 - r) + f;
        default: return s;
    }
}

// A table without pawns keeps the White king in the triangle a1-d1-d4 (file
// index f <= 3, rank index r <= f), ten squares.
struct Symmetry {
    int transform[8][64];
    int kingTransform[64];  // a transform that brings the square into the triangle
    int triangleSlot[64];   // -1 off the triangle
    int triangleSquare[10];

    Symmetry() {
        for (int t = 0; t < 8; ++t)
            for (int s = 0; s < 64; ++s) transform[t][s] = transformSquare(t, s);
        int slots = 0;
        for (int s = 0; s < 64; ++s) {
            const int f = s & 7, r = s >> 3;
            triangleSlot[s] = r <= f && f <= 3 ? slots++ : -1;
            if (triangleSlot[s] >= 0) triangleSquare[triangleSlot[s]] = s;
        }
        for (int s = 0; s < 64; ++s) {
            kingTransform[s] = -1;
            for (int t = 0; t < 8 && kingTransform[s] < 0; ++t)
                if (triangleSlot[transform[t][s]] >= 0) kingTransform[s] = t;
        }
    }
};

const Symmetry& symmetry() {
    static const Symmetry s;
    return s;
}

// ---------------------------------------------------------------------------
// Materials

constexpr const char* PIECE_LETTERS = " PNBRQK";

int letterType(char c) {
    switch (c) {
        case 'P': return PAWN;
        case 'N': return KNIGHT;
        case 'B': return BISHOP;
        case 'R': return ROOK;
        case 'Q': return QUEEN;
        default: return 0;
    }
}

// The men besides the kings: types of each side, strongest first.
struct Material {
    std::vector<int> side[2];

    std::string name() const {
        std::string n = "K";
        for (int t : side[WHITE]) n += PIECE_LETTERS[t];
        n += 'K';
        for (int t : side[BLACK]) n += PIECE_LETTERS[t];
        return n;
    }
    // White is the stronger side: more men, or as many and the more valuable
    // ones (compared man by man, strongest first).
    bool whiteIsStronger() const {
        if (side[WHITE].size() != side[BLACK].size()) return side[WHITE].size() > side[BLACK].size();
        return !std::lexicographical_compare(side[WHITE].begin(), side[WHITE].end(), side[BLACK].begin(),
                                             side[BLACK].end());
    }
    Material flipped() const {
        Material m;
        m.side[WHITE] = side[BLACK];
        m.side[BLACK] = side[WHITE];
        return m;
    }
    bool hasPawns() const {
        for (int c = 0; c < 2; ++c)
            for (int t : side[c])
                if (t == PAWN) return true;
        return false;
    }
};

std::optional<Material> parseMaterial(const std::string& text) {
    if (text.size() < 2 || text[0] != 'K') return std::nullopt;
    const size_t second = text.find('K', 1);
    if (second == std::string::npos || text.find('K', second + 1) != std::string::npos) return std::nullopt;
    Material m;
    for (size_t i = 1; i < text.size(); ++i) {
        if (i == second) continue;
        const int t = letterType(text[i]);
        if (!t) return std::nullopt;
        m.side[i < second ? WHITE : BLACK].push_back(t);
    }
    if (m.side[WHITE].size() + m.side[BLACK].size() > 2) return std::nullopt;
    for (auto& s : m.side) std::sort(s.begin(), s.end(), std::greater<int>());
    return m;
}

// A key of the men besides the kings that tells materials apart: the count
// of each piece code as a digit in base 3.
constexpr std::array<u32, 13> MATERIAL_DIGIT = {0, 1, 3, 9, 27, 81, 0, 243, 729, 2187, 6561, 19683, 0};

Material materialOfKey(u32 key) {
    Material m;
    for (int piece = QUEEN; piece >= PAWN; --piece)
        for (int c = 0; c < 2; ++c) {
            const u32 digit = (key / MATERIAL_DIGIT[makePiece(c, piece)]) % 3;
            for (u32 k = 0; k < digit; ++k) m.side[c].push_back(piece);
        }
    return m;
}

// ---------------------------------------------------------------------------
// Positions as the computation handles them: men in the table's slot order
// (White king, Black king, then the others as the material lists them).

struct Pos {
    int side;
    int count;
    int square[4];
    int piece[4];

    u64 occupancy() const {
        u64 occ = 0;
        for (int i = 0; i < count; ++i) occ |= u64(1) << square[i];
        return occ;
    }
    u32 materialKey() const {
        u32 key = 0;
        for (int i = 0; i < count; ++i) key += MATERIAL_DIGIT[piece[i]];
        return key;
    }
    int kingOf(int color) const {
        for (int i = 0; i < count; ++i)
            if (piece[i] == makePiece(color, KING)) return square[i];
        return NO_SQUARE;
    }
    // Whether the king of `color` stands attacked.
    bool inCheck(int color) const {
        const Geometry& g = geometry();
        const int k = kingOf(color);
        const u64 occ = occupancy();
        for (int i = 0; i < count; ++i)
            if (COLOR_OF[piece[i]] != color && (g.attacks(piece[i], square[i], occ) >> k & 1)) return true;
        return false;
    }
    // Colours exchanged and the board turned: the same position seen from the
    // other side.
    Pos flippedColours() const {
        Pos p = *this;
        p.side = 1 - side;
        for (int i = 0; i < count; ++i) {
            p.square[i] = square[i] ^ 56;
            p.piece[i] = COLOR_SWAP[piece[i]];
        }
        return p;
    }
};

// A legal move and the position after it. exits: a capture or a promotion,
// which leads into another table. epThreat: a double step after which an
// enemy pawn may take en passant, landing on epTarget.
struct GeneratedMove {
    TbMove move;
    Pos after;
    bool exits;
    int epTarget;
};

// Generates the legal moves of p for the side to move and hands each to f.
// The men of `after` keep their slots; a captured man is removed and the
// later slots move up.
template <typename F>
void forEachLegalMove(const Pos& p, int epSquare, F&& f) {
    const Geometry& g = geometry();
    const int us = p.side, them = 1 - us;
    const u64 occ = p.occupancy();
    u64 own = 0, enemy = 0;
    for (int i = 0; i < p.count; ++i) (COLOR_OF[p.piece[i]] == us ? own : enemy) |= u64(1) << p.square[i];
    const int enemyKing = p.kingOf(them);
    enemy &= ~(u64(1) << enemyKing);

    auto emit = [&](int i, int to, int promotion, int victimSquare, int epTarget) {
        GeneratedMove gm;
        gm.move = {p.square[i], to, promotion};
        gm.after = p;
        gm.after.side = them;
        gm.after.square[i] = to;
        if (promotion != EMPTY) gm.after.piece[i] = promotion;
        if (victimSquare != NO_SQUARE) {
            int j = 0;
            while (p.square[j] != victimSquare) ++j;
            for (int k = j; k + 1 < p.count; ++k) {
                gm.after.square[k] = gm.after.square[k + 1];
                gm.after.piece[k] = gm.after.piece[k + 1];
            }
            --gm.after.count;
        }
        if (gm.after.inCheck(us)) return;
        gm.exits = promotion != EMPTY || victimSquare != NO_SQUARE;
        gm.epTarget = epTarget;
        f(gm);
    };

    for (int i = 0; i < p.count; ++i) {
        const int piece = p.piece[i];
        if (COLOR_OF[piece] != us) continue;
        const int from = p.square[i];
        if (PIECE_TYPE[piece] != PAWN) {
            u64 targets = g.attacks(piece, from, occ) & ~own & ~(u64(1) << enemyKing);
            while (targets) {
                const int to = std::countr_zero(targets);
                targets &= targets - 1;
                emit(i, to, EMPTY, (enemy >> to & 1) ? to : int(NO_SQUARE), NO_SQUARE);
            }
            continue;
        }
        const int forward = us == WHITE ? 8 : -8;
        const int lastRank = us == WHITE ? 7 : 0;
        const int startRank = us == WHITE ? 1 : 6;
        auto pawnTo = [&](int to, int victim, int epTarget) {
            if ((to >> 3) == lastRank) {
                for (int type : {QUEEN, ROOK, BISHOP, KNIGHT}) emit(i, to, makePiece(us, type), victim, NO_SQUARE);
            } else {
                emit(i, to, EMPTY, victim, epTarget);
            }
        };
        const int one = from + forward;
        if (!(occ >> one & 1)) {
            pawnTo(one, NO_SQUARE, NO_SQUARE);
            const int two = one + forward;
            if ((from >> 3) == startRank && !(occ >> two & 1)) {
                // A double step that lands beside an enemy pawn offers it the
                // en-passant capture on the square passed over.
                int epTarget = NO_SQUARE;
                for (int j = 0; j < p.count; ++j)
                    if (p.piece[j] == makePiece(them, PAWN) && (g.pawn[us][one] >> p.square[j] & 1)) epTarget = one;
                pawnTo(two, NO_SQUARE, epTarget);
            }
        }
        u64 captures = g.pawn[us][from] & enemy;
        while (captures) {
            const int to = std::countr_zero(captures);
            captures &= captures - 1;
            pawnTo(to, to, NO_SQUARE);
        }
        if (epSquare != NO_SQUARE && (g.pawn[us][from] >> epSquare & 1) && !(occ >> epSquare & 1)) {
            const int victim = epSquare - forward;
            for (int j = 0; j < p.count; ++j)
                if (p.square[j] == victim && p.piece[j] == makePiece(them, PAWN))
                    emit(i, epSquare, EMPTY, victim, NO_SQUARE);
        }
    }
}

// ---------------------------------------------------------------------------
// Threads

int defaultThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    return int(std::clamp(n == 0 ? 1u : n, 1u, 8u));
}

// Runs body(begin, end, worker) over [0, n) split into one range per worker.
template <typename F>
void parallelFor(int threads, size_t n, F&& body) {
    if (threads <= 1 || n < 4096) {
        body(size_t(0), n, 0);
        return;
    }
    std::vector<std::thread> workers;
    const size_t chunk = (n + threads - 1) / threads;
    for (int t = 0; t < threads; ++t) {
        const size_t begin = std::min(n, t * chunk), end = std::min(n, begin + chunk);
        workers.emplace_back([&body, begin, end, t] { body(begin, end, t); });
    }
    for (auto& w : workers) w.join();
}

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// ---------------------------------------------------------------------------
// One table

struct Tablebase::Impl {
    TablebaseSet* owner;
    Material material;
    int count;       // men, kings included
    int piece[4];    // piece code of each slot
    bool pawns;
    bool identical;  // slots 2 and 3 hold the same piece
    int kingSlots;   // 10 without pawns, 32 with
    u32 key;         // material key of the stored colour order
    size_t size;
    std::vector<Value> values;

    // Tables that captures and promotions lead into, by material key; flip
    // when the position must be seen with the colours exchanged there.
    struct Exit {
        u32 key;
        const Impl* table;
        bool flip;
    };
    std::vector<Exit> exits;

    Impl(TablebaseSet* set, const Material& m) : owner(set), material(m) {
        count = 2 + int(m.side[WHITE].size() + m.side[BLACK].size());
        piece[0] = W_KING;
        piece[1] = B_KING;
        int slot = 2;
        for (int c = 0; c < 2; ++c)
            for (int t : m.side[c]) piece[slot++] = makePiece(c, t);
        pawns = m.hasPawns();
        identical = count == 4 && piece[2] == piece[3];
        kingSlots = pawns ? 32 : 10;
        key = 0;
        for (int i = 2; i < count; ++i) key += MATERIAL_DIGIT[piece[i]];
        size = size_t(2) * kingSlots;
        for (int i = 1; i < count; ++i) size *= 64;
    }

    // ---- indexing ----

    // The index of a position given by its slot squares and side to move,
    // after the symmetry that stores it.
    size_t indexOf(const int* squareIn, int side) const {
        int s[4];
        for (int i = 0; i < count; ++i) s[i] = squareIn[i];
        if (pawns) {
            if (s[0] & 4)
                for (int i = 0; i < count; ++i) s[i] ^= 7;
        } else {
            const Symmetry& sym = symmetry();
            const int* t = sym.transform[sym.kingTransform[s[0]]];
            for (int i = 0; i < count; ++i) s[i] = t[s[i]];
            // On the a1-h8 diagonal the king stays where it is under the
            // reflection in that diagonal; of the two images the one with the
            // smaller squares (Black king first) is stored.
            if ((s[0] & 7) == (s[0] >> 3)) {
                int r[4];
                for (int i = 0; i < count; ++i) r[i] = sym.transform[4][s[i]];
                sortIdentical(s);
                sortIdentical(r);
                if (std::lexicographical_compare(r + 1, r + count, s + 1, s + count))
                    for (int i = 0; i < count; ++i) s[i] = r[i];
            }
        }
        sortIdentical(s);
        const int kingSlot = pawns ? 4 * (s[0] >> 3) + (s[0] & 3) : symmetry().triangleSlot[s[0]];
        size_t index = size_t(side) * kingSlots + kingSlot;
        for (int i = 1; i < count; ++i) index = index * 64 + s[i];
        return index;
    }
    void sortIdentical(int* s) const {
        if (identical && s[2] > s[3]) std::swap(s[2], s[3]);
    }
    Pos positionOf(size_t index) const {
        Pos p;
        p.count = count;
        for (int i = count - 1; i >= 1; --i) {
            p.square[i] = int(index % 64);
            index /= 64;
        }
        const int kingSlot = int(index % kingSlots);
        p.side = int(index / kingSlots);
        p.square[0] = pawns ? 8 * (kingSlot >> 2) + (kingSlot & 3) : symmetry().triangleSquare[kingSlot];
        for (int i = 0; i < count; ++i) p.piece[i] = piece[i];
        return p;
    }

    // Whether the slots of p describe a legal position: all squares
    // different, no pawn on its first or last rank, the side not to move not
    // in check.
    bool isLegal(const Pos& p) const {
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < i; ++j)
                if (p.square[i] == p.square[j]) return false;
            const int rank = p.square[i] >> 3;
            if (PIECE_TYPE[p.piece[i]] == PAWN && (rank == 0 || rank == 7)) return false;
        }
        return !p.inCheck(1 - p.side);
    }

    // ---- looking up values ----

    Value valueIn(const Pos& p) const { return values[indexOf(p.square, p.side)]; }

    // The value of a position of this material whose men may stand in any
    // order, with the colours exchanged first when flip is set.
    Value valueOfAny(const Pos& in, bool flip) const {
        const Pos p = flip ? in.flippedColours() : in;
        int s[4];
        bool used[4] = {false, false, false, false};
        for (int slot = 0; slot < count; ++slot)
            for (int i = 0; i < p.count; ++i)
                if (!used[i] && p.piece[i] == piece[slot]) {
                    used[i] = true;
                    s[slot] = p.square[i];
                    break;
                }
        return values[indexOf(s, p.side)];
    }

    // The value of a position that a capture or promotion has left.
    Value exitValue(const Pos& p) const {
        const u32 k = p.materialKey();
        for (const Exit& e : exits)
            if (e.key == k) {
                const Value v = e.table->valueOfAny(p, e.flip);
                if (v == VALUE_ILLEGAL) throw std::logic_error("a legal move led to an illegal position");
                return v;
            }
        throw std::logic_error("a move left the table for a material not prepared");
    }

    // The value, for the side that made a double step to reach `after`, of
    // the enemy pawn's en-passant capture on epTarget (its best such capture),
    // or NO_EXIT when the capture is not legal.
    Value enPassantReply(const Pos& after, int epTarget) const {
        Value best = NO_EXIT;
        forEachLegalMove(after, epTarget, [&](const GeneratedMove& m) {
            if (m.move.to == epTarget && PIECE_TYPE[after.piece[slotAt(after, m.move.from)]] == PAWN)
                best = std::max(best, throughMove(exitValue(m.after)));
        });
        return best;
    }
    static int slotAt(const Pos& p, int square) {
        for (int i = 0; i < p.count; ++i)
            if (p.square[i] == square) return i;
        return -1;
    }

    // ---- the computation ----

    void prepareExits();
    void compute(int threads);
};

// Every material a capture or a promotion can lead to, built first.
void Tablebase::Impl::prepareExits() {
    std::vector<u32> keys;
    const u32 full = key;
    auto add = [&](u32 key) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    };
    for (int i = 2; i < count; ++i) {
        add(full - MATERIAL_DIGIT[piece[i]]);  // man i captured
        if (PIECE_TYPE[piece[i]] != PAWN) continue;
        for (int type = KNIGHT; type <= QUEEN; ++type) {
            const u32 promoted = full - MATERIAL_DIGIT[piece[i]] + MATERIAL_DIGIT[makePiece(COLOR_OF[piece[i]], type)];
            add(promoted);
            for (int j = 2; j < count; ++j)
                if (j != i && COLOR_OF[piece[j]] != COLOR_OF[piece[i]]) add(promoted - MATERIAL_DIGIT[piece[j]]);
        }
    }
    for (const u32 k : keys) {
        const Material m = materialOfKey(k);
        const bool flip = !m.whiteIsStronger();
        const Tablebase& t = owner->build((flip ? m.flipped() : m).name());
        exits.push_back({k, t.impl_.get(), flip});
    }
}

void Tablebase::Impl::compute(int threads) {
    values.assign(size, VALUE_ILLEGAL);
    std::vector<Value> exitBest(size, NO_EXIT);

    // Round alarms: (round, index) pairs at which a table exit decides.
    struct Alarm {
        int round;
        u32 index;
    };
    std::vector<std::vector<Alarm>> alarms(threads);
    std::vector<std::vector<u32>> mated(threads);

    // Step 1. Legal positions, mates and stalemates, and the best result of
    // the moves that leave the table.
    parallelFor(threads, size, [&](size_t begin, size_t end, int worker) {
        for (size_t index = begin; index < end; ++index) {
            const Pos p = positionOf(index);
            if (!isLegal(p) || indexOf(p.square, p.side) != index) continue;
            int moves = 0;
            Value best = NO_EXIT;
            forEachLegalMove(p, NO_SQUARE, [&](const GeneratedMove& m) {
                ++moves;
                if (m.exits) {
                    best = std::max(best, throughMove(exitValue(m.after)));
                } else if (m.epTarget != NO_SQUARE) {
                    const Value reply = enPassantReply(m.after, m.epTarget);
                    if (reply != NO_EXIT && isDecided(reply))
                        alarms[worker].push_back({pliesOf(reply) + 1, u32(index)});
                }
            });
            if (moves == 0) {
                values[index] = p.inCheck(p.side) ? VALUE_MATED : VALUE_DRAW;
                if (values[index] == VALUE_MATED) mated[worker].push_back(u32(index));
                continue;
            }
            values[index] = VALUE_UNKNOWN;
            exitBest[index] = best;
            if (best != NO_EXIT && isDecided(best)) alarms[worker].push_back({pliesOf(best), u32(index)});
        }
    });

    int lastAlarm = 0;
    for (const auto& list : alarms)
        for (const Alarm& a : list) lastAlarm = std::max(lastAlarm, a.round);
    std::vector<std::vector<u32>> alarmsByRound(lastAlarm + 1);
    for (const auto& list : alarms)
        for (const Alarm& a : list) alarmsByRound[a.round].push_back(a.index);
    alarms.clear();

    std::vector<u32> decided;
    for (const auto& list : mated) decided.insert(decided.end(), list.begin(), list.end());

    std::vector<std::atomic<u64>> marks((size + 63) / 64);
    auto mark = [&](size_t index) { marks[index / 64].fetch_or(u64(1) << (index % 64), std::memory_order_relaxed); };

    // Step 2. Rounds until nothing is decided and no exit can decide later.
    for (int round = 1; !decided.empty() || round <= lastAlarm; ++round) {
        // Step 2a. Candidates: one move back from last round's decisions, and
        // the positions whose exits decide in this round.
        parallelFor(threads, decided.size(), [&](size_t begin, size_t end, int) {
            const Geometry& g = geometry();
            for (size_t k = begin; k < end; ++k) {
                const Pos d = positionOf(decided[k]);
                const int mover = 1 - d.side;
                const u64 occ = d.occupancy();
                for (int i = 0; i < count; ++i) {
                    if (COLOR_OF[d.piece[i]] != mover) continue;
                    const int to = d.square[i];
                    u64 origins;
                    if (PIECE_TYPE[d.piece[i]] == PAWN) {
                        const int back = mover == WHITE ? -8 : 8;
                        const int one = to + back;
                        origins = 0;
                        if ((one >> 3) != (mover == WHITE ? 0 : 7) && !(occ >> one & 1)) {
                            origins |= u64(1) << one;
                            const int two = one + back;
                            if ((to >> 3) == (mover == WHITE ? 3 : 4) && !(occ >> two & 1)) origins |= u64(1) << two;
                        }
                    } else {
                        origins = g.attacks(d.piece[i], to, occ) & ~occ;
                    }
                    while (origins) {
                        Pos q = d;
                        q.side = mover;
                        q.square[i] = std::countr_zero(origins);
                        origins &= origins - 1;
                        const size_t qi = indexOf(q.square, q.side);
                        if (values[qi] == VALUE_UNKNOWN) mark(qi);
                    }
                }
            }
        });
        if (round <= lastAlarm)
            for (const u32 index : alarmsByRound[round])
                if (values[index] == VALUE_UNKNOWN) mark(index);

        // Step 2b. Judge each candidate by its moves.
        std::vector<std::vector<std::pair<u32, Value>>> found(threads);
        parallelFor(threads, marks.size(), [&](size_t begin, size_t end, int worker) {
            for (size_t w = begin; w < end; ++w) {
                u64 bits = marks[w].exchange(0, std::memory_order_relaxed);
                while (bits) {
                    const size_t index = w * 64 + std::countr_zero(bits);
                    bits &= bits - 1;
                    const Pos p = positionOf(index);
                    Value best = exitBest[index] == NO_EXIT ? Value(-WIN_BASE - 1) : knownInRound(exitBest[index], round);
                    forEachLegalMove(p, NO_SQUARE, [&](const GeneratedMove& m) {
                        if (m.exits) return;
                        Value reply = knownInRound(valueIn(m.after), round - 1);
                        if (m.epTarget != NO_SQUARE) {
                            const Value ep = enPassantReply(m.after, m.epTarget);
                            if (ep != NO_EXIT) reply = std::max(reply, knownInRound(ep, round - 1));
                        }
                        best = std::max(best, throughMove(reply));
                    });
                    if (best != VALUE_DRAW && best >= -WIN_BASE) found[worker].push_back({u32(index), best});
                }
            }
        });

        // Step 2c. Record the decisions. Every one must have this round's
        // distance; anything else means a candidate was missed earlier.
        decided.clear();
        for (const auto& list : found)
            for (const auto& [index, v] : list) {
                if (pliesOf(v) != round) throw std::logic_error("a position was decided in the wrong round");
                values[index] = v;
                decided.push_back(index);
            }
    }

    // Step 3. What no round decided is a draw.
    for (Value& v : values)
        if (v == VALUE_UNKNOWN) v = VALUE_DRAW;
}

// ---------------------------------------------------------------------------
// Tablebase

Tablebase::Tablebase(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { name_ = impl_->material.name(); }
Tablebase::~Tablebase() = default;

namespace {

// The slots of a table position for a probed position of either colour
// order; false when the men do not match the table.
bool toTableSlots(const Tablebase::Impl& t, const TbPosition& in, Pos& out, int& epSquare) {
    if (in.count != t.count) return false;
    Pos p;
    p.side = in.sideToMove;
    p.count = in.count;
    for (int i = 0; i < in.count; ++i) {
        if (in.men[i].square < 0 || in.men[i].square > 63 || in.men[i].piece < W_PAWN || in.men[i].piece > B_KING)
            return false;
        p.square[i] = in.men[i].square;
        p.piece[i] = in.men[i].piece;
    }
    epSquare = in.epSquare >= 0 && in.epSquare < 64 && EP_VICTIM[in.epSquare] != NO_SQUARE ? in.epSquare : NO_SQUARE;
    Pos a = p;
    if (a.materialKey() != t.key) {
        a = p.flippedColours();
        if (epSquare != NO_SQUARE) epSquare ^= 56;
    }
    out.side = a.side;
    out.count = t.count;
    bool used[4] = {false, false, false, false};
    for (int slot = 0; slot < t.count; ++slot) {
        bool placed = false;
        for (int i = 0; i < a.count && !placed; ++i)
            if (!used[i] && a.piece[i] == t.piece[slot]) {
                used[i] = placed = true;
                out.square[slot] = a.square[i];
                out.piece[slot] = t.piece[slot];
            }
        if (!placed) return false;
    }
    return true;
}

TbPosition toTbPosition(const Pos& p, int epSquare) {
    TbPosition t;
    t.sideToMove = p.side;
    t.epSquare = epSquare;
    t.count = p.count;
    for (int i = 0; i < p.count; ++i) t.men[i] = {p.piece[i], p.square[i]};
    return t;
}

// The value of a table position with an en-passant square for its side to
// move: its stored value, or an en-passant capture when that is better.
Value valueWithEnPassant(const Tablebase::Impl& t, const Pos& p, int epSquare) {
    Value v = t.valueIn(p);
    if (v == VALUE_ILLEGAL || epSquare == NO_SQUARE) return v;
    forEachLegalMove(p, epSquare, [&](const GeneratedMove& m) {
        if (m.move.to == epSquare && m.exits && PIECE_TYPE[p.piece[Tablebase::Impl::slotAt(p, m.move.from)]] == PAWN)
            v = std::max(v, throughMove(t.exitValue(m.after)));
    });
    return v;
}

}  // namespace

std::optional<TbResult> Tablebase::probe(const TbPosition& position) const {
    Pos p;
    int ep;
    if (!toTableSlots(*impl_, position, p, ep)) return std::nullopt;
    if (!impl_->isLegal(p)) return std::nullopt;
    return resultOf(valueWithEnPassant(*impl_, p, ep));
}

std::vector<Tablebase::Successor> Tablebase::successors(const TbPosition& position) const {
    std::vector<Successor> list;
    Pos p;
    int ep;
    if (!toTableSlots(*impl_, position, p, ep) || !impl_->isLegal(p)) return list;
    // Squares in the table's colour order; a flipped probe is turned back.
    const bool flipped = p.side != position.sideToMove;
    forEachLegalMove(p, ep, [&](const GeneratedMove& m) {
        Value v;
        if (m.exits) {
            v = impl_->exitValue(m.after);
        } else {
            v = impl_->valueIn(m.after);
            if (m.epTarget != NO_SQUARE) {
                const Value reply = impl_->enPassantReply(m.after, m.epTarget);
                if (reply != NO_EXIT) v = std::max(v, reply);
            }
        }
        TbMove move = m.move;
        if (flipped) {
            move.from ^= 56;
            move.to ^= 56;
            if (move.promotion != EMPTY) move.promotion = COLOR_SWAP[move.promotion];
        }
        list.push_back({move, resultOf(v)});
    });
    return list;
}

void Tablebase::forEachPosition(const std::function<void(const TbPosition&, TbResult)>& visit,
                                bool symmetryClasses) const {
    const Impl& t = *impl_;
    if (symmetryClasses) {
        for (size_t index = 0; index < t.size; ++index) {
            if (t.values[index] == VALUE_ILLEGAL) continue;
            visit(toTbPosition(t.positionOf(index), NO_SQUARE), resultOf(t.values[index]));
        }
        return;
    }
    Pos p;
    p.count = t.count;
    for (int i = 0; i < t.count; ++i) p.piece[i] = t.piece[i];
    const int placements = 1 << (6 * t.count);
    for (int side = 0; side < 2; ++side) {
        p.side = side;
        for (int code = 0; code < placements; ++code) {
            for (int i = 0; i < t.count; ++i) p.square[i] = (code >> (6 * (t.count - 1 - i))) & 63;
            if (t.identical && p.square[2] > p.square[3]) continue;
            const Value v = t.valueIn(p);
            if (v == VALUE_ILLEGAL || !t.isLegal(p)) continue;
            visit(toTbPosition(p, NO_SQUARE), resultOf(v));
        }
    }
}

// ---------------------------------------------------------------------------
// TablebaseSet

TablebaseSet::TablebaseSet(int threads) : threads_(threads > 0 ? threads : defaultThreads()) {}
TablebaseSet::~TablebaseSet() = default;

const Tablebase& TablebaseSet::build(const std::string& name) {
    if (auto it = tables_.find(name); it != tables_.end()) return *it->second;
    const std::optional<Material> m = parseMaterial(name);
    auto impl = std::make_unique<Tablebase::Impl>(this, *m);
    impl->prepareExits();
    const int64_t start = nowMs();
    impl->compute(threads_);
    std::unique_ptr<Tablebase> table(new Tablebase(std::move(impl)));
    table->generationMs_ = nowMs() - start;

    const Tablebase::Impl& t = *table->impl_;
    Tablebase::Summary& s = table->summary_;
    for (size_t index = 0; index < t.size; ++index) {
        const Value v = t.values[index];
        if (v == VALUE_ILLEGAL) continue;
        const int side = int(index / (t.size / 2));
        ++s.positions[side];
        if (v == VALUE_DRAW) {
            ++s.draws[side];
        } else if (v > 0) {
            ++s.wins[side];
            s.longestWinPlies[side] = std::max(s.longestWinPlies[side], pliesOf(v));
        } else {
            ++s.losses[side];
            s.longestLossPlies[side] = std::max(s.longestLossPlies[side], pliesOf(v));
        }
    }
    order_.push_back(name);
    return *(tables_[name] = std::move(table));
}

const Tablebase& TablebaseSet::table(const std::string& material) {
    const std::string name = canonicalMaterialName(material);
    if (name.empty()) throw std::invalid_argument("not a material of at most four men: " + material);
    return build(name);
}

std::vector<std::string> TablebaseSet::computed() const { return order_; }

namespace {

std::string materialNameOf(const TbPosition& position) {
    Material m;
    int kings[2] = {0, 0};
    for (int i = 0; i < position.count; ++i) {
        const int piece = position.men[i].piece;
        if (piece < W_PAWN || piece > B_KING) return "";
        if (PIECE_TYPE[piece] == KING)
            ++kings[COLOR_OF[piece]];
        else
            m.side[COLOR_OF[piece]].push_back(PIECE_TYPE[piece]);
    }
    if (kings[WHITE] != 1 || kings[BLACK] != 1 || position.count > 4) return "";
    return canonicalMaterialName(m.name());
}

}  // namespace

std::optional<TbResult> TablebaseSet::probe(const TbPosition& position) {
    const std::string name = materialNameOf(position);
    if (name.empty()) return std::nullopt;
    return build(name).probe(position);
}

std::optional<TbResult> TablebaseSet::probe(const Board& board) {
    const std::optional<TbPosition> p = TbPosition::fromBoard(board);
    if (!p) return std::nullopt;
    return probe(*p);
}

std::optional<TbResult> TablebaseSet::probe(const std::string& fen) {
    Board board;
    if (board.setFen(fen) != 0) return std::nullopt;
    return probe(board);
}

std::optional<TbMove> TablebaseSet::bestMove(const TbPosition& position) {
    const std::string name = materialNameOf(position);
    if (name.empty()) return std::nullopt;
    const std::vector<Tablebase::Successor> list = build(name).successors(position);
    std::optional<TbMove> best;
    int bestScore = 0;
    for (const auto& s : list) {
        // The successor's result is the opponent's: rank by our own value.
        Value theirs = s.result.wdl == TbWdl::Draw  ? VALUE_DRAW
                       : s.result.wdl == TbWdl::Win ? Value(WIN_BASE - s.result.plies)
                                                    : Value(s.result.plies - WIN_BASE);
        const int ours = throughMove(theirs);
        if (!best || ours > bestScore) {
            best = s.move;
            bestScore = ours;
        }
    }
    return best;
}

Move TablebaseSet::bestMove(Board& board) {
    const std::optional<TbPosition> p = TbPosition::fromBoard(board);
    if (!p) return 0;
    const std::optional<TbMove> m = bestMove(*p);
    if (!m) return 0;
    board.plyLists[MAX_PLY - 1]->count = 0;
    MoveList* list = board.fillMoveList(MAX_PLY - 1);
    Move found = 0;
    for (u32 i = 0; i < list->count; ++i) {
        const Move w = list->slots[i];
        const int promotion = isPromotionMove(w) ? promotedPiece(w) : EMPTY;
        if (moveFrom(w) == m->from && moveTo(w) == m->to && promotion == m->promotion) found = w & MOVE_MASK;
    }
    list->count = 0;
    return found;
}

// ---------------------------------------------------------------------------
// Positions, moves and names

std::string TbPosition::fen() const {
    char mailbox[64];
    std::fill(std::begin(mailbox), std::end(mailbox), '.');
    for (int i = 0; i < count; ++i) {
        const int piece = men[i].piece;
        const char letter = PIECE_LETTERS[PIECE_TYPE[piece]];
        mailbox[men[i].square] = COLOR_OF[piece] == WHITE ? letter : char(letter - 'A' + 'a');
    }
    std::string text;
    for (int rank = 7; rank >= 0; --rank) {
        int run = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = mailbox[8 * rank + file];
            if (c == '.') {
                ++run;
                continue;
            }
            if (run) text += char('0' + run);
            run = 0;
            text += c;
        }
        if (run) text += char('0' + run);
        if (rank) text += '/';
    }
    text += sideToMove == WHITE ? " w - " : " b - ";
    if (epSquare >= 0 && epSquare < 64) {
        text += char('a' + (epSquare & 7));
        text += char('1' + (epSquare >> 3));
    } else {
        text += '-';
    }
    return text + " 0 1";
}

TbPosition TbPosition::fromKqkpException(u32 key) {
    TbPosition p;
    p.sideToMove = BLACK;
    p.count = 4;
    p.men[0] = {W_KING, int(key >> 18 & 63)};
    p.men[1] = {B_KING, int(key >> 12 & 63)};
    p.men[2] = {W_QUEEN, int(key >> 6 & 63)};
    p.men[3] = {B_PAWN, int(key & 63)};
    return p;
}

std::optional<TbPosition> TbPosition::fromBoard(const Board& board) {
    if (board.menCount > 4) return std::nullopt;
    TbPosition p;
    p.sideToMove = board.sideToMove;
    const int ep = board.state().epSquare;
    p.epSquare = ep >= 0 && ep < 64 && EP_VICTIM[ep] != NO_SQUARE ? ep : int(NO_SQUARE);
    for (int s = 0; s < 64; ++s) {
        if (board.squares[s] == EMPTY) continue;
        if (p.count == 4) return std::nullopt;
        p.men[p.count++] = {board.squares[s], s};
    }
    return p;
}

std::string TbMove::text() const {
    std::string t;
    t += char('a' + (from & 7));
    t += char('1' + (from >> 3));
    t += char('a' + (to & 7));
    t += char('1' + (to >> 3));
    if (promotion != EMPTY) t += "  nbrq"[PIECE_TYPE[promotion]];
    return t;
}

std::string canonicalMaterialName(const std::string& material) {
    const std::optional<Material> m = parseMaterial(material);
    if (!m) return "";
    return (m->whiteIsStronger() ? *m : m->flipped()).name();
}
