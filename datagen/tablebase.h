// Exact endgame tablebases of up to four men, computed by retrograde analysis.
//
// A development tool, not part of the engine: the programs in datagen/ use it
// to produce the endgame lists under data/, and the tests and check modes use
// it as the independent truth against which the engine's endgame rules are
// measured. The engine never loads these tables.
//
// Materials: the two kings plus at most two other men, each a queen, rook,
// bishop, knight or pawn of either colour ("KQKR", "KRKP", "KPKP", "KNNK",
// "KBK", "KK" ...). A table is computed on first request, together with every
// smaller table that its captures and promotions lead into, and is kept by
// the `TablebaseSet` that built it.
//
// Results are exact distances to mate under the rules of chess without the
// fifty-move rule: the side to move wins, draws or loses, and a win or loss
// carries the number of plies (half-moves) until mate with best play, the
// winner mating as fast as it can and the loser holding out as long as it
// can. Castling rights are ignored (no position of four men can castle in a
// way that matters here); an en-passant capture is honoured both inside the
// tables (a double step next to an enemy pawn lets that pawn take it) and in
// a probed position whose en-passant square is set.
//
// Typical use:
//
//     TablebaseSet tables;                        // up to 8 threads
//     const Tablebase& krkp = tables.table("KRKP");
//     TbResult r = tables.probe("8/8/8/8/8/2k5/2p5/K6R w - - 0 1").value();
//     krkp.forEachPosition([&](const TbPosition& p, TbResult r) { ... });
//     Move m = tables.bestMove(board);            // playing an ending out
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/move.h"
#include "core/types.h"

class Board;

// The outcome for the side to move.
enum class TbWdl : int { Loss = -1, Draw = 0, Win = 1 };

struct TbResult {
    TbWdl wdl = TbWdl::Draw;
    // Distance to mate in plies: for a win, the plies until the side to move
    // gives mate (1 = mate with its next move); for a loss, the plies until
    // the side to move is mated (0 = it is checkmated now). 0 for a draw.
    int plies = 0;

    // The same distance counted in the winner's moves: a win in 2n - 1 plies
    // and a loss in 2n plies both give n. This is how the engine's start-up
    // tables count ("mate in n").
    int moves() const { return (plies + 1) / 2; }
    bool operator==(const TbResult&) const = default;
};

// One man: a piece code of core/types.h (W_PAWN .. B_KING) and its square.
struct TbMan {
    int piece;
    int square;
};

// A position of a table: the two kings and the other men, the side to move
// (WHITE or BLACK) and an en-passant square (NO_SQUARE when none). Men can be
// listed in any order.
struct TbPosition {
    int sideToMove = WHITE;
    int epSquare = NO_SQUARE;
    int count = 0;
    TbMan men[4] = {};

    // The position as a FEN text (no castling rights, clocks 0 1).
    std::string fen() const;
    // The position of a board; false when it has more than four men.
    static std::optional<TbPosition> fromBoard(const Board& board);
    // The position of an entry of the KQKP exception list (white king, black
    // king, white queen and black pawn squares, six bits each from the top),
    // Black, the pawn side, to move.
    static TbPosition fromKqkpException(u32 key);
};

// A move of a table position: from and to squares and, for a promotion, the
// piece code it promotes to (EMPTY otherwise).
struct TbMove {
    int from = 0;
    int to = 0;
    int promotion = EMPTY;

    // Coordinate text such as "e7e8q".
    std::string text() const;
};

class TablebaseSet;

// The table of one material, stored with the side listed first as White
// ("KRKP": White has king and rook, Black king and pawn). Positions of the
// same material with the colours exchanged ("KPKR") are answered by the same
// table after a colour flip.
class Tablebase {
public:
    Tablebase(const Tablebase&) = delete;
    Tablebase& operator=(const Tablebase&) = delete;
    ~Tablebase();

    // The material with the stored White first, such as "KRKP".
    const std::string& name() const { return name_; }

    // The result of a legal position of this material, of either colour
    // order, from the side to move's view. An illegal placement (two men on
    // one square, a pawn on its first or last rank, the side not to move in
    // check) has no result.
    std::optional<TbResult> probe(const TbPosition& position) const;

    // Visits every legal position of the stored colour order, White to move
    // and Black to move, with its result. With symmetryClasses set, each
    // class of positions that the board's symmetries map onto each other
    // (all eight for a table without pawns, the file mirror with pawns; two
    // identical men exchanged) is visited once, as stored; otherwise every
    // placement is visited. The visitor runs on one thread, in a fixed order.
    void forEachPosition(const std::function<void(const TbPosition&, TbResult)>& visit,
                         bool symmetryClasses = false) const;

    // Counts over the stored symmetry classes.
    struct Summary {
        int64_t positions[2] = {0, 0};  // legal positions by side to move
        int64_t wins[2] = {0, 0};
        int64_t draws[2] = {0, 0};
        int64_t losses[2] = {0, 0};
        int longestWinPlies[2] = {0, 0};   // the longest win by side to move
        int longestLossPlies[2] = {0, 0};  // the longest loss by side to move
    };
    const Summary& summary() const { return summary_; }
    // Milliseconds the computation of this table took (its subtables not included).
    int64_t generationMs() const { return generationMs_; }

    // The legal moves of a position of this material and the result of the
    // position each leads to, seen from the side that is to move there.
    struct Successor {
        TbMove move;
        TbResult result;
    };
    std::vector<Successor> successors(const TbPosition& position) const;

    // The computation's own data, defined in tablebase.cpp only.
    struct Impl;

private:
    friend class TablebaseSet;
    explicit Tablebase(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    std::string name_;
    Summary summary_;
    int64_t generationMs_ = 0;
};

// Builds tables on demand and keeps them. Not thread-safe: use one set from
// one thread (the computation itself runs on worker threads).
class TablebaseSet {
public:
    // threads: workers for the computation, at least 1; 0 takes the number
    // of processors, at most 8.
    explicit TablebaseSet(int threads = 0);
    ~TablebaseSet();
    TablebaseSet(const TablebaseSet&) = delete;
    TablebaseSet& operator=(const TablebaseSet&) = delete;

    // The table of a material given as "K...K..." with at most two men
    // besides the kings, in either colour order ("KRKP" or "KPKR"). Computes
    // it, and every table it leads into, when it is not yet known. Throws
    // std::invalid_argument for a name that is not such a material.
    const Tablebase& table(const std::string& material);

    // The result of a position of at most four men (kings included), from the
    // side to move's view, computing the table when needed. No result for a
    // position with more men or an illegal one.
    std::optional<TbResult> probe(const TbPosition& position);
    std::optional<TbResult> probe(const Board& board);
    // Sets the FEN up on a board of its own for each call; for many
    // positions, probe a TbPosition or a board instead.
    std::optional<TbResult> probe(const std::string& fen);

    // The best move of the side to move: the fastest win, else the slowest
    // loss, else any move that keeps the draw; the first such move in a
    // fixed generation order. No move when the side to move has none or the
    // position is not one of the tables.
    std::optional<TbMove> bestMove(const TbPosition& position);
    // The same as the engine's move word for the board (0 when none).
    Move bestMove(Board& board);

    int threads() const { return threads_; }

    // The materials computed so far, in the order they were finished.
    std::vector<std::string> computed() const;

private:
    friend class Tablebase;
    friend struct Tablebase::Impl;
    const Tablebase& build(const std::string& canonicalName);
    int threads_;
    std::map<std::string, std::unique_ptr<Tablebase>> tables_;
    std::vector<std::string> order_;
};

// The canonical name of a material (the stronger side as White: more men
// first, then the more valuable men), or "" when the text is not a material
// of at most four men.
std::string canonicalMaterialName(const std::string& material);
