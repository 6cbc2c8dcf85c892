// The engine's endgame lists computed from our own tablebases.
#include "datagen/endgame_lists.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// ---------------------------------------------------------------------------
// Squares

int fileOf(int s) { return s & 7; }
int rankOf(int s) { return s >> 3; }
int distance(int a, int b) { return std::max(std::abs(fileOf(a) - fileOf(b)), std::abs(rankOf(a) - rankOf(b))); }
bool adjacent(int a, int b) { return a != b && distance(a, b) == 1; }
bool onBoard(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// Whether a pawn of `color` on s attacks t.
bool pawnAttacks(int color, int s, int t) {
    const int dr = color == WHITE ? 1 : -1;
    return rankOf(t) - rankOf(s) == dr && std::abs(fileOf(t) - fileOf(s)) == 1;
}

// The values of the engine's start-up tables: mate in n moves is 126 - n for
// the side that mates, n - 126 for the side that is mated.
}  // namespace

int startupEncoding(TbResult r) {
    if (r.wdl == TbWdl::Draw) return 0;
    return r.wdl == TbWdl::Win ? 126 - r.moves() : r.moves() - 126;
}

TbPosition makeTbPosition(int side, std::initializer_list<TbMan> men) {
    TbPosition p;
    p.sideToMove = side;
    for (const TbMan& m : men) p.men[p.count++] = m;
    return p;
}

namespace {

// ---------------------------------------------------------------------------
// KPKP with blocked pawns
//
// A white pawn on a2-h6 with a black pawn directly in front: neither pawn can
// move, so only the kings move, and a king that takes a pawn leads into KPK.
// The analysis runs in rounds of plies like the tablebase: round n decides
// the positions whose distance to mate is n, from the positions decided
// before and the KPK results of the captures.

constexpr int VALUE_ILLEGAL = -100000;
constexpr int VALUE_UNKNOWN = 100000;
constexpr int WIN_BASE = 30000;  // a win in d plies is WIN_BASE - d, a loss d - WIN_BASE

bool isDecided(int v) { return v != VALUE_ILLEGAL && v != VALUE_UNKNOWN && v != 0; }
int pliesOf(int v) { return v > 0 ? WIN_BASE - v : v + WIN_BASE; }
int throughMove(int v) { return v == 0 || v == VALUE_UNKNOWN ? 0 : v > 0 ? -v + 1 : -v - 1; }
int known(int v, int round) { return isDecided(v) && pliesOf(v) <= round ? v : 0; }
int valueOf(TbResult r) {
    if (r.wdl == TbWdl::Draw) return 0;
    return r.wdl == TbWdl::Win ? WIN_BASE - r.plies : r.plies - WIN_BASE;
}
TbResult resultOf(int v) {
    if (v == 0) return {};
    return {v > 0 ? TbWdl::Win : TbWdl::Loss, pliesOf(v)};
}

// A blocked placement: White king on files a-d (index 4 x rank + file),
// Black king, White pawn on 8..47.
struct BlockedIndex {
    static int of(int wk, int bk, int wp, int side) {
        if (fileOf(wk) >= 4) {
            wk ^= 7;
            bk ^= 7;
            wp ^= 7;
        }
        return ((side * 32 + 4 * rankOf(wk) + fileOf(wk)) * 64 + bk) * 48 + wp;
    }
    static constexpr int SIZE = 2 * 32 * 64 * 48;
};

}  // namespace

bool isKeptBlockedPlacement(int wk, int bk, int wp) {
    const int bp = wp + 8;
    return wk != bk && wk != wp && wk != bp && bk != wp && bk != bp && !adjacent(wk, bk);
}

namespace {

struct BlockedMove {
    bool exits;    // a king took a pawn: the value comes from KPK
    int index;     // the blocked position reached, when not exits
    int exitValue;  // the value for the mover, when exits
};

// The legal king moves of a blocked position.
std::vector<BlockedMove> blockedMoves(TablebaseSet& tables, int wk, int bk, int wp, int side) {
    std::vector<BlockedMove> moves;
    const int bp = wp + 8;
    const int own = side == WHITE ? wk : bk, enemy = side == WHITE ? bk : wk;
    const int ownPawn = side == WHITE ? wp : bp, enemyPawn = side == WHITE ? bp : wp;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr) continue;
            if (!onBoard(fileOf(own) + df, rankOf(own) + dr)) continue;
            const int to = own + 8 * dr + df;
            if (to == ownPawn || adjacent(to, enemy)) continue;
            if (to != enemyPawn && pawnAttacks(1 - side, enemyPawn, to)) continue;
            if (to == enemyPawn) {
                // The capture is legal only when the enemy king does not guard
                // the pawn (checked above) and leads into KPK.
                const TbPosition after =
                    side == WHITE ? makeTbPosition(BLACK, {{W_KING, to}, {B_KING, bk}, {W_PAWN, wp}})
                                  : makeTbPosition(WHITE, {{W_KING, wk}, {B_KING, to}, {B_PAWN, bp}});
                moves.push_back({true, 0, throughMove(valueOf(*tables.probe(after)))});
                continue;
            }
            const int nwk = side == WHITE ? to : wk, nbk = side == WHITE ? bk : to;
            moves.push_back({false, BlockedIndex::of(nwk, nbk, wp, 1 - side), 0});
        }
    return moves;
}

// The values of every blocked placement by side to move, in plies.
std::vector<int> analyseBlockedPawns(TablebaseSet& tables) {
    std::vector<int> value(BlockedIndex::SIZE, VALUE_ILLEGAL);
    struct Node {
        int index;
        std::vector<BlockedMove> moves;
    };
    std::vector<Node> open;
    int lastExit = 0;
    for (int side = 0; side < 2; ++side)
        for (int wk = 0; wk < 64; ++wk) {
            if (fileOf(wk) >= 4) continue;
            for (int bk = 0; bk < 64; ++bk)
                for (int wp = 8; wp < 48; ++wp) {
                    if (!isKeptBlockedPlacement(wk, bk, wp)) continue;
                    const int index = BlockedIndex::of(wk, bk, wp, side);
                    // The side not to move in check: the placement cannot arise.
                    const bool whiteChecked = pawnAttacks(BLACK, wp + 8, wk);
                    const bool blackChecked = pawnAttacks(WHITE, wp, bk);
                    if (side == WHITE ? blackChecked : whiteChecked) continue;
                    std::vector<BlockedMove> moves = blockedMoves(tables, wk, bk, wp, side);
                    if (moves.empty()) {
                        value[index] = (side == WHITE ? whiteChecked : blackChecked) ? -WIN_BASE : 0;
                        continue;
                    }
                    value[index] = VALUE_UNKNOWN;
                    for (const BlockedMove& m : moves)
                        if (m.exits && isDecided(m.exitValue)) lastExit = std::max(lastExit, pliesOf(m.exitValue));
                    open.push_back({index, std::move(moves)});
                }
        }

    for (int round = 1;; ++round) {
        std::vector<std::pair<int, int>> found;
        for (const Node& node : open) {
            if (value[node.index] != VALUE_UNKNOWN) continue;
            int best = -WIN_BASE - 1;
            for (const BlockedMove& m : node.moves)
                best = std::max(best, m.exits ? known(m.exitValue, round) : throughMove(known(value[m.index], round - 1)));
            if (best != 0) found.push_back({node.index, best});
        }
        for (const auto& [index, v] : found) {
            if (pliesOf(v) != round) {
                std::fprintf(stderr, "blocked pawns: a position was decided in the wrong round\n");
                std::exit(1);
            }
            value[index] = v;
        }
        if (found.empty() && round > lastExit) break;
    }
    for (int& v : value)
        if (v == VALUE_UNKNOWN) v = 0;
    return value;
}

}  // namespace

// The list words in the enumeration order of the engine's unpacking.
std::vector<u16> generateBlockedPawnList(TablebaseSet& tables) {
    const std::vector<int> value = analyseBlockedPawns(tables);
    auto encode = [](int v) { return v == VALUE_ILLEGAL ? -127 : startupEncoding(resultOf(v)); };
    std::vector<u16> words;
    for (int wk = 0; wk < 64; ++wk) {
        if (fileOf(wk) >= 4) continue;
        for (int bk = 0; bk < 64; ++bk)
            for (int wp = 8; wp < 48; ++wp) {
                if (!isKeptBlockedPlacement(wk, bk, wp)) continue;
                const int w = encode(value[BlockedIndex::of(wk, bk, wp, WHITE)]);
                const int b = encode(value[BlockedIndex::of(wk, bk, wp, BLACK)]);
                words.push_back(u16((w + 128) << 8 | (b + 128)));
            }
    }
    return words;
}

namespace {

// ---------------------------------------------------------------------------
// KRKP, rook side White (king K, rook R), pawn side Black (king k, pawn p)

// The steps from k to the pawn in the order of the list's direction field.
constexpr int PAWN_DIRECTIONS[8] = {9, 8, 7, 1, -1, -7, -8, -9};

std::optional<TbResult> probeKrkp(TablebaseSet& tables, int side, int K, int R, int k, int p) {
    return tables.probe(makeTbPosition(side, {{W_KING, K}, {W_ROOK, R}, {B_KING, k}, {B_PAWN, p}}));
}

}  // namespace

std::vector<u16> generateKrkpDrawList(TablebaseSet& tables) {
    std::vector<u16> words;
    for (int K = 0; K < 64; ++K) {
        if (fileOf(K) >= 4) continue;
        for (int k = 0; k < 64; ++k)
            for (int d = 0; d < 8; ++d) {
                const int p = k + PAWN_DIRECTIONS[d];
                if (p < 0 || p > 63 || !adjacent(k, p) || rankOf(p) < 1 || rankOf(p) > 4) continue;
                if (K == k || K == p) continue;
                int legal = 0;
                bool rookWins = false;
                for (int R = 0; R < 64 && !rookWins; ++R) {
                    if (R == K || R == k || R == p) continue;
                    const std::optional<TbResult> r = probeKrkp(tables, WHITE, K, R, k, p);
                    if (!r) continue;
                    ++legal;
                    rookWins = r->wdl == TbWdl::Win;
                }
                if (legal > 0 && !rookWins) words.push_back(u16(K << 9 | k << 3 | d));
            }
    }
    return words;
}

namespace {

u32 krkpKey(int K, int k, int R, int p) { return u32(K) << 18 | u32(k) << 12 | u32(R) << 6 | u32(p); }

}  // namespace

std::vector<u32> generateKrkpPawnWins(TablebaseSet& tables, int side,
                                      const std::function<bool(int, int, int, int)>& keep) {
    std::vector<u32> keys;
    for (int K = 0; K < 64; ++K) {
        if (fileOf(K) >= 4) continue;
        for (int k = 0; k < 64; ++k)
            for (int R = 0; R < 64; ++R)
                for (int p = 8; p < 16; ++p) {
                    const std::optional<TbResult> r = probeKrkp(tables, side, K, R, k, p);
                    if (!r) continue;
                    const bool pawnWins = r->wdl == (side == WHITE ? TbWdl::Loss : TbWdl::Win);
                    if (pawnWins && (!keep || keep(K, k, R, p))) keys.push_back(krkpKey(K, k, R, p));
                }
    }
    return keys;
}

