// Small console commands: "move" shows how a move word decomposes, and
// "eval", "build-eg-epds" and "verify" answer that what they would need is
// not part of this engine. ("flip" and "flop" are Engine members.)
#pragma once

#include <string>
#include <vector>

#include "core/move.h"

// The move "move" always shows: a White pawn capturing en passant from b5
// to c6, taking the Black pawn on c5.
constexpr Move MOVE_COMMAND_WORD = 4696593;

// The ten lines of "move" for a move word, the last one empty.
std::vector<std::string> moveDecompositionLines(Move word);

void onMove(Move word);
void onEval(const std::string& line);
void onBuildEgEpds();
void onVerify();
