// The endings scored by a formula of their own instead of the general
// evaluation. Each scorer returns the final score from the side to move's
// view: no tempo is added and nothing is cached. The formulas drive the
// stronger king toward the weaker one and the weaker king toward the corner
// or edge where it can be mated.
#pragma once

#include <array>

class Evaluator;

// King, bishop and knight against king.
int evalKBNK(Evaluator& e);
// Queen against rook.
int evalKQKR(Evaluator& e);
// Queen against pawn (when no draw was recognised).
int evalKQKP(Evaluator& e);
// Rook and pawn against rook.
int evalKRPKR(Evaluator& e);

// Whether a rook-and-pawn against rook position is a won pattern for the
// pawn side. Squares are given in the frame where the pawn side plays White
// (k, r the defending king and rook; K, R, P the pawn side's king, rook and
// pawn); side is 0 with the pawn side to move, 1 otherwise. The in-check
// flag is read from the board's current position.
bool krpkrPatternTest(const Evaluator& e, int k, int K, int R, int P, int r, int side);

namespace scorer_detail {

using SquareTable = std::array<int, 64>;

// The tables are written as the board is seen, rank 8 first; `flip` also
// mirrors the ranks.
constexpr SquareTable fromPicture(const SquareTable& rows, int flip = 0) {
    SquareTable table{};
    for (int s = 0; s < 64; ++s) {
        const int seen = s ^ flip;
        table[s] = rows[(7 - seen / 8) * 8 + seen % 8];
    }
    return table;
}

// A light-squared bishop mates in a8 or h1: those corners score highest.
constexpr SquareTable LIGHT_BISHOP_CORNERS = {
    130, 120, 110, 100,  90,  80,  70,  60,
    120, 100,  90,  80,  70,  60,  50,  70,
    110,  90,  80,  70,  60,  50,  60,  80,
    100,  80,  70,  40,  30,  60,  70,  90,
     90,  70,  60,  30,  40,  70,  80, 100,
     80,  60,  50,  60,  70,  80,  90, 110,
     70,  50,  60,  70,  80,  90, 100, 120,
     60,  70,  80,  90, 100, 110, 120, 130,
};

constexpr SquareTable EDGES = {
    100,  90,  80,  70,  70,  80,  90, 100,
     90,  70,  60,  50,  50,  60,  70,  90,
     80,  60,  40,  30,  30,  40,  60,  80,
     70,  50,  30,  20,  20,  30,  50,  70,
     70,  50,  30,  20,  20,  30,  50,  70,
     80,  60,  40,  30,  30,  40,  60,  80,
     90,  70,  60,  50,  50,  60,  70,  90,
    100,  90,  80,  70,  70,  80,  90, 100,
};

}  // namespace scorer_detail

// The weak king's square values of KBNK by the colour of the bishop's
// square (0 light, 1 dark): a dark-squared bishop mates in a1 or h8, so its
// row is the light row with the ranks mirrored.
inline constexpr std::array<scorer_detail::SquareTable, 2> KbnkCornerTable = {
    scorer_detail::fromPicture(scorer_detail::LIGHT_BISHOP_CORNERS),
    scorer_detail::fromPicture(scorer_detail::LIGHT_BISHOP_CORNERS, 56)};

// The weak king's square values of KQKR: highest in the corners, lowest in
// the centre.
inline constexpr scorer_detail::SquareTable EdgeTable = scorer_detail::fromPicture(scorer_detail::EDGES);
