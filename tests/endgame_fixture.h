// Shared objects and position helpers of the endgame-rule tests: one board
// with its generated endgame tables and an evaluator, positions from FEN
// texts or drawn at random for a material signature, and the colour and
// file twins of a position.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "core/board.h"
#include "endgame/endgame_tables.h"
#include "eval/evaluator.h"

struct EndgameSetup {
    std::unique_ptr<Board> board = std::make_unique<Board>();
    std::unique_ptr<EndgameTables> tables = std::make_unique<EndgameTables>(board.get());
    int history[13][64] = {};
    std::unique_ptr<Evaluator> evaluator = std::make_unique<Evaluator>(board.get(), tables.get(), history);
};

// Built once for the whole test program: the table generation is the slow part.
EndgameSetup& endgameSetup();

// Sets the shared board from a FEN text; fails the test when it is refused.
Board& setEndgamePosition(const std::string& fen);

// A random legal position with the men of `white` and `black` (piece letters
// besides the kings, such as "BN" and "N"), the side to move drawn too. The
// side not to move is never in check and no pawn stands on rank 1 or 8.
std::string randomEndgameFen(std::mt19937_64& rng, const std::string& white, const std::string& black);

// The FEN text of the colour twin (ranks mirrored, colours and the side to
// move exchanged) and of the file twin (files a and h exchanged).
std::string colourTwin(const std::string& fen);
std::string fileTwin(const std::string& fen);
