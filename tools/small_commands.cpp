/*
 * Answers small console commands by sending text lines. The free functions touch no engine state:
 * one prints a move word field by field, the others send a fixed reply. The two Engine members
 * change the engine's board in place between their progress messages.
 */
#include "tools/small_commands.h"

#include "core/board.h"
#include "core/format.h"
#include "core/names.h"
#include "core/notation.h"
#include "engine/engine.h"

// Captured Sq has its own line because it can differ from To Sq: en passant from b5 to c6 lands on
// c6 but takes the pawn on c5.
std::vector<std::string> moveDecompositionLines(Move word) {
    // The number indexes SQUARE_NAMES unchecked, so it must be a valid square index.
    auto squareText = [](int s) { return intToString(s) + " [" + SQUARE_NAMES[s] + "]"; };
    return {
        "Move (" + uintToString(word) + ") : " + moveToString(word),
        "Moved Piece    : " + intToString(moveMover(word)),
        "Start Sq       : " + squareText(moveFrom(word)),
        "To Sq          : " + squareText(moveTo(word)),
        "Captured Piece : " + intToString(moveCaptured(word)),
        "Captured Sq    : " + squareText(capturedSquare(word)),
        "Promote To     : " + intToString(movePromotionIndex(word)),
        "Is Capture     : " + intToString(isCapture(word) ? 1 : 0),
        "Is Promotion   : " + intToString(isPromotionMove(word) ? 1 : 0),
        "",
    };
}

void onMove(Move word) {
    for (const std::string& line : moveDecompositionLines(word)) sendLine(line);
}

void onEval(const std::string&) { sendLine("Detailed evaluation information not available!"); }

void onBuildEgEpds() { sendLine("Gaviota TableBase Support required but not compiled"); }

void onVerify() { sendLine("Gaviota TableBase Support not compiled"); }

// The position is seen from the other side; its history restarts.
void Engine::onFlip() {
    sendLine("Flipping board along the horizontally line between 4th and 5th rank !");
    board->flip();
    // Only a report: nothing after flip() touches the history here.
    sendLine("Resetting board history!");
    sendLine("Done !");
}

// Castling cannot survive the mirror, so the rights are dropped, with a
// warning when there were any.
void Engine::onFlop() {
    sendLine("Mirroring board along the vertical line between d and e rank !");
    // Tested before the flop, because afterwards no rights would be left to warn about.
    if (board->state().castling != 0) sendLine("Casteling rights are present! Removing them while flopping ...");
    board->flop(true);
    sendLine("Resetting board history!");
    sendLine("Done !");
}
