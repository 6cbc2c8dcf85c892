#include "tools/passers.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/names.h"
#include "engine/engine.h"
#include "engine/output.h"
#include "eval/evaluator.h"
#include "search/search.h"
#include "search/time_control.h"

namespace {

constexpr int PASSER_SEED = 6;
constexpr int PAWNS_PER_SIDE = 4;
constexpr int SEARCH_MS = 5000;
constexpr int SEARCH_DEPTH = 99;
// A search score at least this large confirms a winning passer.
constexpr int DECISIVE_SCORE = 500;
constexpr int PROGRESS_EVERY = 100;

int drawSquare(RandomGenerator& random, int range) { return random.next() % range; }

bool kingsTouch(int a, int b) { return std::abs(a % 8 - b % 8) <= 1 && std::abs(a / 8 - b / 8) <= 1; }

bool isTaken(const PieceListSetup& setup, int whiteCount, int blackCount, int s) {
    for (int i = 0; i < whiteCount; ++i)
        if (setup.whiteSquares[i] == s) return true;
    for (int i = 0; i < blackCount; ++i)
        if (setup.blackSquares[i] == s) return true;
    return false;
}

std::string verdictName(int verdict) { return verdict < 0 ? COLOR_NAMES[WHITE] : verdict > 0 ? COLOR_NAMES[BLACK] : "NONE"; }

// "E" or "M", the number right-aligned in four characters, and the FEN,
// padded to thirty characters.
std::string taggedFen(char tag, int number, const std::string& fen) {
    std::string text(1, tag);
    text += formatThousandsRight(number, 4);
    text += ": ";
    text += fen;
    return padRight(text, 30);
}

std::string countColumn(int count) { return padRight(formatThousands(count), 10); }

}  // namespace

// Each square is drawn again until it fits, so the sequence of draws (and
// with the fixed seed, every position) is the same in every run.
void drawPasserPosition(RandomGenerator& random, const Board& board, PieceListSetup& setup) {
    setup = PieceListSetup{};
    setup.side = WHITE;
    setup.ep = NO_SQUARE;
    setup.castling = 0;
    for (int i = 0; i < 17; ++i) setup.whiteSquares[i] = setup.blackSquares[i] = NO_SQUARE;

    // Step 1. The kings.
    const int whiteKing = drawSquare(random, 64);
    int blackKing = drawSquare(random, 64);
    while (kingsTouch(whiteKing, blackKing)) blackKing = drawSquare(random, 64);
    setup.whiteSquares[0] = whiteKing;
    setup.whiteTypes[0] = KING;
    setup.blackSquares[0] = blackKing;
    setup.blackTypes[0] = KING;

    // Step 2. White's pawns, none attacking the Black king.
    for (int n = 1; n <= PAWNS_PER_SIDE; ++n) {
        int s;
        do s = 8 + drawSquare(random, 48);
        while (isTaken(setup, n, 1, s) || (board.pawnAttacks[WHITE][s] & SQUARE_BB[blackKing]));
        setup.whiteSquares[n] = s;
        setup.whiteTypes[n] = PAWN;
    }

    // Step 3. Black's pawns, none attacking the White king.
    for (int n = 1; n <= PAWNS_PER_SIDE; ++n) {
        int s;
        do s = 8 + drawSquare(random, 48);
        while (isTaken(setup, PAWNS_PER_SIDE + 1, n, s) || (board.pawnAttacks[BLACK][s] & SQUARE_BB[whiteKing]));
        setup.blackSquares[n] = s;
        setup.blackTypes[n] = PAWN;
    }
}

// The parts of the evaluation the verdict needs: the attack maps of the
// pieces and the pawn entry, kept as the evaluator's current one.
int passerTestScore(Evaluator& evaluator) {
    evaluator.prepare();
    evaluator.evaluatePiecesWhite();
    evaluator.evaluatePiecesBlack();
    evaluator.pawnEntryPtr = evaluator.pawnEntry();
    return evaluator.unstoppablePassers();
}

// No pawn of a test position gives check, so a position without a legal
// move is a stalemate and scores 0.
int searchPasserPosition(Engine& engine, int moveTimeMs) {
    TimeControl control(0, 0, engine.board->sideToMove, 0, 0, 0, moveTimeMs, SEARCH_DEPTH, false, false);
    engine.timeControl = &control;
    engine.pollInterval = engine.pollCountdown = control.pollInterval();
    engine.stats.reset();
    int score = 0;
    if (engine.iterativeDeepening(&score) == 0) score = noMovesScore(engine.board);
    engine.timeControl = nullptr;
    return score;
}

// A position where the evaluation names a side that the search does not
// confirm is an error; one where it names nobody while the search finds a
// decisive score is a miss. The searches print nothing (the output mask is
// 0 meanwhile) and each has a time control of its own for its five seconds.
void Engine::onPassers(const std::string& line) {
    // Step 1. The count and the display.
    std::string text = line;
    const std::vector<std::string> words = splitString(text, " ");
    int pairs = words.size() > 1 ? stringToInt(words[1], 0) / 2 : 0;
    const std::string display = words.size() > 2 ? words[2] : std::string();
    const bool showAll = display == "-a", showMissed = display == "-m";

    // Step 2. A count too small for one pair explains the command.
    if (pairs <= 0) {
        sendLine("Looking for unstoppable passers in 2 positions");
        sendLine(" Use: passers <POS_COUNT> [-a | -m] to change");
        sendLine("  -a ... display all info");
        sendLine("  -m ... display missed passers");
        pairs = 1;
    } else {
        sendLine("Looking for unstoppable passers in " + std::to_string(2 * int64_t(pairs)) + " positions");
        sendLine("");
    }

    // Step 3.
    const int savedMask = outputMask;
    outputMask = 0;
    RandomGenerator& random = sharedRandom();
    random.seed(PASSER_SEED);

    int found = 0, errors = 0, missed = 0, notExist = 0;
    PieceListSetup setup;
    for (int k = 0; k < pairs; ++k) {
        drawPasserPosition(random, *board, setup);

        // Step 4. The same men with either side to move.
        for (int side = WHITE; side <= BLACK; ++side) {
            setup.side = side;
            board->setupFromPieceLists(setup);
            const int e = evaluator->evaluate();
            board->flip();
            const int flipped = evaluator->evaluate();
            board->flip();
            if (e != flipped) sendLine("Symmetry Error with FEN: " + board->toFen());
            const std::string fen = board->toFen();

            const int verdict = passerTestScore(*evaluator);

            const int score = searchPasserPosition(*this, SEARCH_MS);
            if (quitRequested) {
                outputMask = savedMask;
                return;
            }

            if (showAll)
                sendLine("FEN: " + fen + " USP: " + verdictName(verdict) + "  S: " + scoreText(score, *board));
            if (verdict != 0) {
                const bool forMover = (verdict < 0) == (side == WHITE);
                const bool confirmed = forMover ? score >= DECISIVE_SCORE : score <= -DECISIVE_SCORE;
                if (confirmed) {
                    ++found;
                } else {
                    ++errors;
                    sendLine(taggedFen('E', k, fen) + " USP: " +
                             verdictName(verdict) + " S: " + scoreText(score, *board));
                }
            } else if (std::abs(score) >= DECISIVE_SCORE) {
                ++missed;
                if (showMissed)
                    sendLine(taggedFen('M', missed, fen) +
                             " S: " + scoreText(score, *board));
            } else {
                ++notExist;
            }
        }

        // Step 5. Progress every hundred pairs, counting pair k.
        if (k % PROGRESS_EVERY == 0)
            sendLine(formatThousandsRight(2 * int64_t(k), 4) + ": " + countColumn(found) + countColumn(errors) +
                     countColumn(missed) + countColumn(notExist));
    }

    // The totals.
    sendLine(padRight("Found", 10) + padRight("Error", 10) + padRight("Missed", 10) + padRight("Not exist.", 10));
    sendLine(countColumn(found) + countColumn(errors) + countColumn(missed) + countColumn(notExist));
    outputMask = savedMask;
}
