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
#include "datagen/endgame_lists.h"
#include "datagen/tablebase.h"
#include "endgame/blocked_pawns.h"
#include "endgame/endgame_tables.h"
#include "endgame/krkp.h"
#include "eval/evaluator.h"

namespace {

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
    return makeTbPosition(side, {{W_KING, K}, {W_ROOK, R}, {B_KING, k}, {B_PAWN, p}});
}

// The pawn-side wins with the pawn side to move that the engine's rules do
// not find before they consult the pawn-to-move list.
std::vector<u32> krkpPawnToMoveList(TablebaseSet& tables, EngineContext& engine) {
    return generateKrkpPawnWins(tables, BLACK, [&](int K, int k, int R, int p) {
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
        if (wk % 8 >= 4) continue;
        for (int bk = 0; bk < 64; ++bk)
            for (int wp = 8; wp < 48; ++wp) {
                if (!isKeptBlockedPlacement(wk, bk, wp)) continue;
                const u16 word = words[next++];
                for (int side = 0; side < 2; ++side) {
                    const std::optional<TbResult> r =
                        tables.probe(makeTbPosition(side, {{W_KING, wk}, {B_KING, bk}, {W_PAWN, wp}, {B_PAWN, wp + 8}}));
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
    const std::vector<u32> rookToMove = generateKrkpPawnWins(tables, WHITE);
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
