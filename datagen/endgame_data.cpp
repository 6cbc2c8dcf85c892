// Generator of the engine's endgame lists: the KPKP blocked-pawn list, the
// KRKP draw list and the two KRKP win lists, all derived from our own exact
// tablebases (datagen/tablebase.h).
//
// Build and run (from the repository root):
//   cmake --build build --target gen_endgame_data
//   build/gen_endgame_data --out data          # writes the four lists
//   build/gen_endgame_data --check             # compares the engine's KRKP rules with the tablebase
//
// The pawn-to-move win list holds the wins that the engine's own KRKP rules
// do not find, and those rules read the compiled rook-to-move list. When a
// run changes the rook-to-move list it therefore leaves the pawn-to-move
// list alone and asks for a rebuild and a second run. The lists take about
// half a minute on 8 threads.
//
// Options:
//   --out DIR     directory of the four .inc files (default data)
//   --threads N   tablebase workers (default 8)
//   --check       do not write; check the committed lists and the engine's
//                 KRKP rules against the tablebase and print the figures
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/board.h"
#include "datagen/tablebase.h"
#include "endgame/blocked_pawns.h"
#include "endgame/endgame_tables.h"
#include "endgame/krkp.h"
#include "eval/evaluator.h"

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
int startupEncoding(TbResult r) {
    if (r.wdl == TbWdl::Draw) return 0;
    return r.wdl == TbWdl::Win ? 126 - r.moves() : r.moves() - 126;
}

TbPosition makePosition(int side, std::initializer_list<TbMan> men) {
    TbPosition p;
    p.sideToMove = side;
    for (const TbMan& m : men) p.men[p.count++] = m;
    return p;
}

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

// Whether a placement takes a word of the list.
bool isKeptPlacement(int wk, int bk, int wp) {
    const int bp = wp + 8;
    return wk != bk && wk != wp && wk != bp && bk != wp && bk != bp && !adjacent(wk, bk);
}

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
                    side == WHITE ? makePosition(BLACK, {{W_KING, to}, {B_KING, bk}, {W_PAWN, wp}})
                                  : makePosition(WHITE, {{W_KING, wk}, {B_KING, to}, {B_PAWN, bp}});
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
                    if (!isKeptPlacement(wk, bk, wp)) continue;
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

// The list words in the enumeration order of the engine's unpacking.
std::vector<u16> generateBlockedPawnList(TablebaseSet& tables) {
    const std::vector<int> value = analyseBlockedPawns(tables);
    auto encode = [](int v) { return v == VALUE_ILLEGAL ? -127 : startupEncoding(resultOf(v)); };
    std::vector<u16> words;
    for (int wk = 0; wk < 64; ++wk) {
        if (fileOf(wk) >= 4) continue;
        for (int bk = 0; bk < 64; ++bk)
            for (int wp = 8; wp < 48; ++wp) {
                if (!isKeptPlacement(wk, bk, wp)) continue;
                const int w = encode(value[BlockedIndex::of(wk, bk, wp, WHITE)]);
                const int b = encode(value[BlockedIndex::of(wk, bk, wp, BLACK)]);
                words.push_back(u16((w + 128) << 8 | (b + 128)));
            }
    }
    return words;
}

// ---------------------------------------------------------------------------
// KRKP, rook side White (king K, rook R), pawn side Black (king k, pawn p)

// The steps from k to the pawn in the order of the list's direction field.
constexpr int PAWN_DIRECTIONS[8] = {9, 8, 7, 1, -1, -7, -8, -9};

std::optional<TbResult> probeKrkp(TablebaseSet& tables, int side, int K, int R, int k, int p) {
    return tables.probe(makePosition(side, {{W_KING, K}, {W_ROOK, R}, {B_KING, k}, {B_PAWN, p}}));
}

// Placements of K on files a-d, k, and a pawn a king step from k on ranks
// 2-5 where, with the rook side to move, no legal rook square wins.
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

u32 krkpKey(int K, int k, int R, int p) { return u32(K) << 18 | u32(k) << 12 | u32(R) << 6 | u32(p); }

// Every legal placement with K on files a-d and the pawn on rank 2 that the
// pawn side wins with the given side to move, in ascending key order; with
// a filter, only those it accepts.
std::vector<u32> krkpPawnWins(TablebaseSet& tables, int side,
                              const std::function<bool(int, int, int, int)>& keep = nullptr) {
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

// ---------------------------------------------------------------------------
// The engine's KRKP rules on tablebase positions

// A board, the engine's endgame tables and an evaluator, as the engine's
// rules expect them.
struct EngineContext {
    Board board;
    EndgameTables tables{&board};
    int history[13][64] = {};
    Evaluator evaluator{&board, &tables, history};

    bool setUp(const TbPosition& p) {
        board.resetStateStack();
        return board.setFen(p.fen()) == 0;
    }
};

TbPosition krkpPosition(int side, int K, int R, int k, int p) {
    return makePosition(side, {{W_KING, K}, {W_ROOK, R}, {B_KING, k}, {B_PAWN, p}});
}

// The pawn-side wins with the pawn side to move that the engine's rules do
// not find before they consult the pawn-to-move list.
std::vector<u32> krkpPawnToMoveList(TablebaseSet& tables, EngineContext& engine) {
    return krkpPawnWins(tables, BLACK, [&](int K, int k, int R, int p) {
        engine.setUp(krkpPosition(BLACK, K, R, k, p));
        return krkpRulesVerdict(engine.evaluator) != KrkpRulesVerdict::PawnSideWins;
    });
}

template <typename T>
bool sameList(std::span<const T> compiled, const std::vector<T>& fresh) {
    return compiled.size() == fresh.size() && std::equal(fresh.begin(), fresh.end(), compiled.begin());
}

// ---------------------------------------------------------------------------
// Check mode

int checkFailures = 0;
void check(bool ok, const char* what) {
    std::printf("  %s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++checkFailures;
}

// The blocked-pawn analysis against the full KPKP tablebase, which knows
// nothing of blocked pawns: both must give the same value everywhere.
void checkBlockedAgainstKpkp(TablebaseSet& tables, const std::vector<u16>& words) {
    size_t next = 0;
    int64_t differ = 0;
    for (int wk = 0; wk < 64; ++wk) {
        if (fileOf(wk) >= 4) continue;
        for (int bk = 0; bk < 64; ++bk)
            for (int wp = 8; wp < 48; ++wp) {
                if (!isKeptPlacement(wk, bk, wp)) continue;
                const u16 word = words[next++];
                for (int side = 0; side < 2; ++side) {
                    const std::optional<TbResult> r =
                        tables.probe(makePosition(side, {{W_KING, wk}, {B_KING, bk}, {W_PAWN, wp}, {B_PAWN, wp + 8}}));
                    const int expected = r ? startupEncoding(*r) : -127;
                    const int stored = (side == WHITE ? word >> 8 : word & 0xff) - 128;
                    differ += expected != stored;
                }
            }
    }
    std::printf("  blocked placements that differ from the KPKP tablebase: %lld\n", (long long)differ);
    check(differ == 0, "the blocked-pawn list equals the KPKP tablebase");
}

// The engine's KRKP rules against the tablebase on every legal placement,
// both colour orders of the board.
void checkKrkpRules(TablebaseSet& tables, EngineContext& engine) {
    // Pawn-side wins with the pawn one step from promotion.
    int64_t winPositions[2] = {0, 0}, tbWins[2] = {0, 0}, answered[2] = {0, 0}, byRules[2] = {0, 0},
            byList[2] = {0, 0}, wrong[2] = {0, 0}, missed[2] = {0, 0};
    // Draw claims over all positions.
    int64_t positions = 0, claims = 0, wrongClaims = 0, tbDraws = 0, unclaimedDraws = 0, claimedPawnWins = 0;
    int64_t colourTwinsDiffer = 0;
    Board& b = engine.board;
    for (int side = 0; side < 2; ++side)
        for (int K = 0; K < 64; ++K)
            for (int R = 0; R < 64; ++R)
                for (int k = 0; k < 64; ++k)
                    for (int p = 8; p < 56; ++p) {
                        const TbPosition pos = krkpPosition(side, K, R, k, p);
                        const std::optional<TbResult> r = tables.probe(pos);
                        if (!r) continue;
                        if (!engine.setUp(pos)) {
                            std::printf("  FAIL the engine refuses %s\n", pos.fen().c_str());
                            ++checkFailures;
                            continue;
                        }
                        const bool rookWins = r->wdl == (side == WHITE ? TbWdl::Win : TbWdl::Loss);
                        const bool pawnWins = r->wdl == (side == WHITE ? TbWdl::Loss : TbWdl::Win);
                        ++positions;
                        const bool claim = isDrawKRKP(engine.evaluator);
                        claims += claim;
                        if (claim && rookWins) {
                            if (wrongClaims < 10) std::printf("  wrong draw claim: %s\n", pos.fen().c_str());
                            ++wrongClaims;
                        }
                        claimedPawnWins += claim && pawnWins;
                        tbDraws += r->wdl == TbWdl::Draw;
                        unclaimedDraws += r->wdl == TbWdl::Draw && !claim;
                        if (p < 16) {
                            ++winPositions[side];
                            tbWins[side] += pawnWins;
                            const KrkpRulesVerdict v = krkpRulesVerdict(engine.evaluator);
                            const bool wins = krkpPawnSideWins(engine.evaluator);
                            answered[side] += wins;
                            byRules[side] += wins && side == BLACK && v == KrkpRulesVerdict::PawnSideWins;
                            byList[side] += wins && (side == WHITE || v != KrkpRulesVerdict::PawnSideWins);
                            if (wins && !pawnWins) {
                                if (wrong[side] < 10) std::printf("  wrong win: %s\n", pos.fen().c_str());
                                ++wrong[side];
                            }
                            missed[side] += pawnWins && !wins;
                        }
                        // Every 61st position also with the colours exchanged.
                        if (positions % 61 == 0) {
                            TbPosition twin = pos;
                            twin.sideToMove = 1 - side;
                            for (int i = 0; i < twin.count; ++i) {
                                twin.men[i].square ^= 56;
                                twin.men[i].piece = COLOR_SWAP[twin.men[i].piece];
                            }
                            engine.setUp(twin);
                            colourTwinsDiffer += isDrawKRKP(engine.evaluator) != claim;
                        }
                    }
    (void)b;
    const char* sideName[2] = {"rook side to move", "pawn side to move"};
    for (int side = 0; side < 2; ++side)
        std::printf("  pawn on its seventh rank, %s: %lld positions, tablebase pawn-side wins %lld; "
                    "krkpPawnSideWins true %lld (by the rules %lld, by the lists %lld), wrong %lld, missed %lld\n",
                    sideName[side], (long long)winPositions[side], (long long)tbWins[side], (long long)answered[side],
                    (long long)byRules[side], (long long)byList[side], (long long)wrong[side],
                    (long long)missed[side]);
    check(wrong[0] + wrong[1] == 0, "krkpPawnSideWins never answers true for a position the pawn side does not win");
    std::printf("  isDrawKRKP over %lld positions: %lld draw claims (%lld of them pawn-side wins), %lld claims of a "
                "rook-side win; tablebase draws %lld, of them not claimed %lld\n",
                (long long)positions, (long long)claims, (long long)claimedPawnWins, (long long)wrongClaims,
                (long long)tbDraws, (long long)unclaimedDraws);
    check(wrongClaims == 0, "isDrawKRKP never claims a draw that the rook side wins");
    std::printf("  colour-exchanged twins that answer differently: %lld\n", (long long)colourTwinsDiffer);
    check(colourTwinsDiffer == 0, "isDrawKRKP gives the same answer with the colours exchanged");
}

// ---------------------------------------------------------------------------
// Output

const char* const HEADER =
    "// Generated by datagen/endgame_data.cpp from its own tablebases; regenerate with:\n"
    "//   cmake --build build --target gen_endgame_data && build/gen_endgame_data --out data\n";

template <typename T>
bool writeList(const std::string& path, const std::string& comment, const std::string& declaration,
               const std::vector<T>& words) {
    std::ofstream out(path);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    out << HEADER << comment << declaration << "[" << words.size() << "] = {\n";
    const int perLine = sizeof(T) == 2 ? 12 : 8;
    char buffer[16];
    for (size_t i = 0; i < words.size(); ++i) {
        if (i % perLine == 0) out << "   ";
        std::snprintf(buffer, sizeof buffer, sizeof(T) == 2 ? " 0x%04x," : " 0x%06x,", unsigned(words[i]));
        out << buffer;
        if (i % perLine == perLine - 1 || i + 1 == words.size()) out << "\n";
    }
    out << "};\n";
    std::printf("%s: %zu entries\n", path.c_str(), words.size());
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir = "data";
    int threads = 8;
    bool checkMode = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc)
            outDir = argv[++i];
        else if (a == "--threads" && i + 1 < argc)
            threads = std::atoi(argv[++i]);
        else if (a == "--check")
            checkMode = true;
        else {
            std::fprintf(stderr, "usage: %s [--out DIR] [--threads N] [--check]\n", argv[0]);
            return 2;
        }
    }
    TablebaseSet tables(threads);
    tables.table("KRKP");
    EngineContext engine;

    const std::vector<u16> blocked = generateBlockedPawnList(tables);
    const std::vector<u16> draws = generateKrkpDrawList(tables);
    const std::vector<u32> rookToMove = krkpPawnWins(tables, WHITE);
    const bool rookListCompiled = sameList(krkpPawnWinsList(false), rookToMove);

    if (checkMode) {
        std::printf("committed lists:\n");
        check(sameList(blockedPawnList(), blocked), "BLOCKED_PAWN_LIST equals the generator's");
        check(sameList(krkpDrawList(), draws), "KRKP_DRAW_LIST equals the generator's");
        check(rookListCompiled, "KrkpPawnWinsRookToMove equals the generator's");
        check(sameList(krkpPawnWinsList(true), krkpPawnToMoveList(tables, engine)),
              "KrkpPawnWinsPawnToMove equals the generator's");
        // Entries that the rules rule out before they ask the list are
        // never read; they stay so that the list is exactly the wins the
        // rules do not find.
        int64_t unread = 0;
        for (const u32 key : krkpPawnWinsList(true)) {
            engine.setUp(krkpPosition(BLACK, key >> 18, (key >> 6) & 63, (key >> 12) & 63, key & 63));
            unread += krkpRulesVerdict(engine.evaluator) == KrkpRulesVerdict::NoWin;
        }
        std::printf("  pawn-to-move entries that the rules answer false before the look-up: %lld\n", (long long)unread);
        std::printf("blocked pawns:\n");
        tables.table("KPKP");
        checkBlockedAgainstKpkp(tables, blocked);
        std::printf("KRKP rules:\n");
        checkKrkpRules(tables, engine);
        std::printf("%s\n", checkFailures ? "FAILED" : "all checks passed");
        return checkFailures ? 1 : 0;
    }

    bool ok = writeList(outDir + "/blocked_pawns.inc",
                        "// KPKP with the black pawn directly in front of the white pawn: per kept placement\n"
                        "// (White king on files a-d, Black king, White pawn a2-h6) the value with White to move\n"
                        "// in the high byte and with Black to move in the low byte, each plus 128.\n",
                        "constexpr u16 BLOCKED_PAWN_LIST", blocked);
    ok &= writeList(outDir + "/krkp_draws.inc",
                    "// KRKP placements (rook king in bits 9-15, pawn king in bits 3-8, the step from the pawn\n"
                    "// king to its pawn in bits 0-2) that the rook side to move wins with no rook square.\n",
                    "constexpr u16 KRKP_DRAW_LIST", draws);
    ok &= writeList(outDir + "/krkp_wins_rook_to_move.inc",
                    "// KRKP placements with the rook side to move and the pawn on its seventh rank that the\n"
                    "// pawn side wins: keys rook king << 18 | pawn king << 12 | rook << 6 | pawn, ascending.\n",
                    "constexpr u32 KrkpPawnWinsRookToMove", rookToMove);
    if (!rookListCompiled) {
        std::printf("The rook-to-move list changed: rebuild gen_endgame_data and run it again to write the\n"
                    "pawn-to-move list, which depends on the engine's rules and the compiled list.\n");
        return ok ? 0 : 1;
    }
    ok &= writeList(outDir + "/krkp_wins_pawn_to_move.inc",
                    "// KRKP placements with the pawn side to move and the pawn on its seventh rank that the\n"
                    "// pawn side wins and the engine's rules do not find: keys as in the rook-to-move list.\n",
                    "constexpr u32 KrkpPawnWinsPawnToMove", krkpPawnToMoveList(tables, engine));
    return ok ? 0 : 1;
}
