// Check mode of the draw recognisers of the five-man rook endings and of two
// minor pieces against a rook (KRPKR, KRBKR, KRNKR, KNNKR, KBNKR, KBBKR).
//
// These endings have no tables of their own, so their claims are tested one
// move deep against the exact four-man tablebases: in a sample of random
// legal positions of each ending, in both colour orders, a claimed draw in
// which the side to move can capture into a four-man position that the
// tablebase scores as lost for the other side is a refuted claim. (The
// four-man endings, KRKR and KRKB among them, are compared position by
// position by check_recognizers.)
//
// Build and run (from the repository root):
//   cmake --build build --target check_five_man_draws
//   build/check_five_man_draws [--threads N] [--show K] [--sample N] [ENDING ...]
//
// Exits non-zero when a claim is refuted or a recogniser and the dispatch
// disagree.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/notation.h"
#include "datagen/tablebase.h"
#include "endgame/endgame_tables.h"
#include "endgame/recognizers.h"
#include "eval/evaluator.h"

namespace {

// A random legal position with the kings and the pieces of `men` (piece
// codes), the side to move drawn at random too.
void randomPosition(Board& board, std::mt19937_64& rng, const std::vector<int>& men) {
    for (;;) {
        char squares[64] = {};
        for (int piece : men) {
            const bool pawn = piece == W_PAWN || piece == B_PAWN;
            int s;
            do s = int(rng() % 64);
            while (squares[s] || (pawn && (s < A2 || s > H7)));
            squares[s] = "PNBRQKpnbrqk"[piece - 1];
        }
        std::string fen;
        for (int rank = 7; rank >= 0; --rank) {
            int empty = 0;
            for (int file = 0; file < 8; ++file) {
                const char c = squares[8 * rank + file];
                if (!c) {
                    ++empty;
                    continue;
                }
                if (empty) fen += char('0' + empty);
                empty = 0;
                fen += c;
            }
            if (empty) fen += char('0' + empty);
            if (rank) fen += '/';
        }
        fen += (rng() & 1) ? " w - - 0 1" : " b - - 0 1";
        if (board.setFen(fen) == 0) return;
    }
}

int checkFiveMen(TablebaseSet& set, Board& board, Evaluator& evaluator, const std::string& name,
                 const std::vector<int>& men, bool (*recogniser)(const Evaluator&), int64_t sample, int show) {
    std::mt19937_64 rng(std::hash<std::string>{}(name));
    int64_t claims = 0, refuted = 0;
    int disagreements = 0, shown = 0;
    for (int64_t i = 0; i < sample; ++i) {
        randomPosition(board, rng, men);
        const bool claim = recogniser(evaluator);
        if (claim != isRecognizedDraw(evaluator) && disagreements++ < 10)
            std::printf("  FAIL the dispatch differs on %s\n", board.toFen().c_str());
        if (!claim) continue;
        ++claims;
        MoveList* moves = board.fillMoveList(0);
        for (u32 j = 0; j < moves->count; ++j) {
            const Move m = moves->slots[j];
            board.makeMove(m);
            const std::optional<TbResult> r = board.menCount <= 4 ? set.probe(board) : std::nullopt;
            board.unmakeMove(m);
            if (r && r->wdl == TbWdl::Loss) {
                ++refuted;
                if (shown++ < show)
                    std::printf("  refuted claim: %s by %s\n", board.toFen().c_str(), moveToString(m).c_str());
                break;
            }
        }
        moves->count = 0;
    }
    std::printf("%s: %lld random positions, %lld claimed, %lld claims refuted one capture deep\n", name.c_str(),
                (long long)sample, (long long)claims, (long long)refuted);
    return disagreements + (refuted > 0);
}

}  // namespace

int main(int argc, char** argv) {
    int threads = 8, show = 20;
    int64_t sample = 1000000;
    std::vector<std::string> materials;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--threads" && i + 1 < argc)
            threads = std::atoi(argv[++i]);
        else if (a == "--show" && i + 1 < argc)
            show = std::atoi(argv[++i]);
        else if (a == "--sample" && i + 1 < argc)
            sample = std::atoll(argv[++i]);
        else
            materials.push_back(a);
    }
    if (materials.empty()) materials = {"KRPKR", "KRBKR", "KRNKR", "KNNKR", "KBNKR", "KBBKR"};
    // The five-man endings in both colour orders.
    const struct {
        const char* ending;
        const char* name;
        std::vector<int> men;
        bool (*recogniser)(const Evaluator&);
    } fiveMen[] = {
        {"KRPKR", "KRPKR", {W_KING, B_KING, W_ROOK, W_PAWN, B_ROOK}, isDrawKRPKR},
        {"KRPKR", "KRKRP", {W_KING, B_KING, W_ROOK, B_ROOK, B_PAWN}, isDrawKRPKR},
        {"KRBKR", "KRBKR", {W_KING, B_KING, W_ROOK, W_BISHOP, B_ROOK}, isDrawKRBKR},
        {"KRBKR", "KRKRB", {W_KING, B_KING, W_ROOK, B_ROOK, B_BISHOP}, isDrawKRBKR},
        {"KRNKR", "KRNKR", {W_KING, B_KING, W_ROOK, W_KNIGHT, B_ROOK}, isDrawKRNKR},
        {"KRNKR", "KRKRN", {W_KING, B_KING, W_ROOK, B_ROOK, B_KNIGHT}, isDrawKRNKR},
        {"KNNKR", "KNNKR", {W_KING, B_KING, W_KNIGHT, W_KNIGHT, B_ROOK}, isDrawTwoMinorsKR},
        {"KNNKR", "KRKNN", {W_KING, B_KING, W_ROOK, B_KNIGHT, B_KNIGHT}, isDrawTwoMinorsKR},
        {"KBNKR", "KBNKR", {W_KING, B_KING, W_BISHOP, W_KNIGHT, B_ROOK}, isDrawTwoMinorsKR},
        {"KBNKR", "KRKBN", {W_KING, B_KING, W_ROOK, B_BISHOP, B_KNIGHT}, isDrawTwoMinorsKR},
        {"KBBKR", "KBBKR", {W_KING, B_KING, W_BISHOP, W_BISHOP, B_ROOK}, isDrawTwoMinorsKR},
        {"KBBKR", "KRKBB", {W_KING, B_KING, W_ROOK, B_BISHOP, B_BISHOP}, isDrawTwoMinorsKR},
    };

    Board board;
    EndgameTables endgameTables(&board);
    int history[13][64] = {};
    Evaluator evaluator(&board, &endgameTables, history);
    TablebaseSet set(threads);
    int failures = 0;
    for (const std::string& m : materials) {
        bool known = false;
        for (const auto& f : fiveMen) {
            if (m != f.ending) continue;
            known = true;
            failures += checkFiveMen(set, board, evaluator, f.name, f.men, f.recogniser, sample, show);
        }
        if (!known) {
            std::printf("unknown ending %s\n", m.c_str());
            ++failures;
        }
    }
    std::printf("%s\n", failures ? "FAILED" : "done");
    return failures ? 1 : 0;
}
