// The "position", "ucinewgame" and "reset" commands and moves typed as
// commands: transcripts through the real binary, and the same handlers driven
// on an engine object where the board and the table must be looked at.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/engine_fixture.h"
#include "core/board.h"
#include "core/notation.h"
#include "engine/engine.h"
#include "tests/engine_process.h"

namespace {

const std::string BANNER = "Qel 3.0 v658 x32 [2016.1.3]\n";
const std::string START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const std::string MISSING_MOVES = "Missing keyword ''moves''! Ignoring the rest of the line\n";
const std::string NO_KEYWORD = "Keywords startpos or fen expected\n";
const std::string INVALID_FEN = "Invalid FEN string !\n";
const std::string NO_OPENING_KNOWLEDGE = "info Engine does not access opening knowledge! Is this intended?\n";

// Knights out and back: the start position comes back every four plies and
// nothing is captured, so the halfmove clock never resets.
std::string knightShuffle(int plies) {
    static const char* const CYCLE[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::string moves;
    for (int i = 0; i < plies; ++i) moves += std::string(i ? " " : "") + CYCLE[i % 4];
    return moves;
}

// Both knight pairs out and back: eight distinct positions, so a position
// repeats only eight plies later.
std::string doubleKnightShuffle(int plies) {
    static const char* const CYCLE[8] = {"g1f3", "g8f6", "b1c3", "b8c6", "f3g1", "f6g8", "c3b1", "c6b8"};
    std::string moves;
    for (int i = 0; i < plies; ++i) moves += std::string(i ? " " : "") + CYCLE[i % 8];
    return moves;
}

TEST(PositionTranscript, CommandsAndReplies) {
    struct Case {
        const char* name;
        std::string input;
        std::string replies;
    };
    const std::string afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3";
    const Case cases[] = {
        // Moves typed as commands; the later lines show which position they left.
        {"bare move twice", "e2e4\ne2e4\ne7e5\n", "Illegal move : e2e4\n"},
        {"bare moves, rest of line ignored", "e2e4 e7e5\ne7e5\ng1f3 junk\n", ""},
        {"bare move with line end and blanks", "e2e4  \r\ne7e5\r\n", ""},
        {"bare texts that are moves of no piece", "a1a1\ne2e4q\ne4e5\ne2e4\n",
         "Illegal move : a1a1\nIllegal move : e2e4q\nIllegal move : e4e5\n"},
        {"words that are no moves", "E2E4\ne2-e4\ne2e\n",
         "Unknown command : E2E4\nUnknown command : e2-e4\nUnknown command : e2e\n"},
        {"bare queen promotion", "position fen k7/4P3/8/8/8/8/8/4K3 w - - 0 1\ne7e8q\na8b8\na8a7\ne8b5\n",
         "Illegal move : a8b8\n"},
        {"bare knight promotion", "position fen k7/4P3/8/8/8/8/8/4K3 w - - 0 1\ne7e8n\na8b8\ne8d6\n", ""},
        {"bare promotion without letter", "position fen k7/4P3/8/8/8/8/8/4K3 w - - 0 1\ne7e8\na8b8\na8a7\ne8e1\n",
         "Illegal move : a8b8\nIllegal move : e8e1\n"},
        // "position startpos".
        {"startpos moves", "position startpos moves e2e4 e7e5\ng1f3\ne7e5\n", "Illegal move : e7e5\n"},
        {"illegal move in the list is skipped", "position startpos moves e2e4 e2e4 e7e5\ng1f3\n",
         "Illegal move: e2e4\n"},
        {"unreadable moves in the list", "position startpos moves e2e4 xyz e7e5 e2e5 ,, e7e8qq g1f3\ng8f6\n",
         "Illegal move: xyz\nIllegal move: e2e5\nIllegal move: ,,\nIllegal move: e7e8qq\n"},
        {"empty move between two blanks", "position startpos moves e2e4  e7e5\ng1f3\n", "Illegal move: \n"},
        {"missing keyword moves", "e2e4\nposition startpos e2e4 e7e5\ne2e4\n", MISSING_MOVES},
        {"no moves after the keyword", "e2e4\nposition startpos moves\ne2e4\n", ""},
        {"replaces the previous game", "position startpos moves e2e4\nposition startpos moves d2d4\ne7e5\ne2e4\n", ""},
        {"keyword missing or wrong", "position\nposition start\nposition  startpos\nposition Startpos\n",
         NO_KEYWORD + NO_KEYWORD + NO_KEYWORD + NO_KEYWORD},
        // "position fen".
        {"fen with moves", "position fen " + START_FEN + " moves e2e4 e7e5\ng1f3\n", ""},
        {"fen of four fields", "position fen " + afterE4 + " moves e7e5\ng1f3\n", ""},
        {"fen of two fields", "position fen 4k3/8/8/8/8/8/4P3/4K3 b\ne8d7\ne2e4\n", ""},
        {"fen with a seventh field", "e2e4\nposition fen " + START_FEN + " 7 moves e2e4\ne2e4\n", MISSING_MOVES},
        {"fen castling and en passant taken over",
         "position fen r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3 0 1 moves d4e3 e1g1\ne8c8\n", ""},
        // No Chess960: castling rights by file letters are dropped, and the
        // king taking its own rook is no castling.
        {"fen castling by file letters",
         "position fen r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1\ne1g1\ne1c1\ne1f1\ne8g8\n",
         "Illegal move : e1g1\nIllegal move : e1c1\nIllegal move : e8g8\n"},
        {"castling as the king taking its rook",
         "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1\ne1g1\n", "Illegal move: e1h1\n"},
        // Bad FEN texts leave the position as it was.
        {"fen with nothing", "e2e4\nposition fen\ne7e5\n", INVALID_FEN},
        {"fen of one field", "e2e4\nposition fen 8/8/8/8/8/8/8/8\ne7e5\n", INVALID_FEN},
        {"fen of garbage", "e2e4\nposition fen garbage more garbage\ne7e5\n", INVALID_FEN},
        {"fen without kings", "e2e4\nposition fen 8/8/8/8/8/8/8/8 w - - 0 1\ne7e5\n", INVALID_FEN},
        {"fen with a bad side", "e2e4\nposition fen " + START_FEN.substr(0, 43) + " x KQkq - 0 1\ne7e5\n",
         INVALID_FEN},
        {"fen with a long rank", "e2e4\nposition fen rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w\ne7e5\n",
         INVALID_FEN},
        {"fen with the keyword in place of the side", "e2e4\nposition fen " + START_FEN.substr(0, 43) +
                                                          " moves e2e4\ne7e5\n",
         INVALID_FEN},
        {"fen of symbols", "e2e4\nposition fen /////// Kk\nposition fen \x01\x02 \xff\ne7e5\n",
         INVALID_FEN + INVALID_FEN},
        {"fen with a blank in front", "e2e4\nposition fen  " + START_FEN + "\ne7e5\n", INVALID_FEN},
        // A FEN that passes the screen but has the side not to move in check:
        // the old position comes back.
        {"fen refused by the board", "e2e4\nposition fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1 moves e7e8\ne7e5\n",
         INVALID_FEN},
        {"fen refused, then a good one", "position fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1\nposition fen " + afterE4 +
                                             "\ne7e5\n",
         INVALID_FEN},
        // A refused FEN keeps the castling rights and the en-passant square of
        // the position before it, whatever field made it fail.
        {"refused fen keeps castling rights",
         "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1\nposition fen 4k3/8/8/8/8/8/8/4K3 w - z9 0 1\n"
         "position fen 4k2R/8/8/8/8/8/8/4K3 w - - 0 1\ne1g1\ne8c8\n",
         INVALID_FEN + INVALID_FEN},
        {"refused fen keeps the en-passant square",
         "position fen 4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1\nposition fen 4k3/8/8/8/8/8/8/4K3 w - e9\nd4e3\n",
         INVALID_FEN},
        // "ucinewgame" and "reset" start again from the start position.
        {"ucinewgame", "e2e4\nucinewgame\ne2e4\n", ""},
        {"reset", "e2e4\nreset\ne2e4\n", ""},
        {"ucinewgame without opening knowledge",
         "setoption name OwnBook value false\nsetoption name Fallback to Internal Book value false\nucinewgame\n"
         "reset\n",
         NO_OPENING_KNOWLEDGE + NO_OPENING_KNOWLEDGE},
        {"ucinewgame with the internal book only", "setoption name OwnBook value false\nucinewgame\n", ""},
        {"ucinewgame with a missing book file", "setoption name Book File value no-such-book.qbk\nucinewgame\n", ""},
    };
    for (const Case& c : cases) {
        EngineRun run = runEngine(c.input);
        EXPECT_EQ(run.output, BANNER + c.replies) << c.name;
        EXPECT_EQ(run.exitCode, 0) << c.name;
    }
}

// A game far longer than the state stack: the engine keeps going and the
// position after it is the right one.
TEST(PositionTranscript, GameLongerThanTheHistory) {
    std::string input = "position startpos moves " + knightShuffle(1500) + " e2e4\n" + "e2e4\ne7e5\ng1f3\n" +
                        "position startpos moves " + doubleKnightShuffle(2003) + "\nb8c6\nb1c3\n";
    EngineRun run = runEngine(input);
    EXPECT_EQ(run.output, BANNER + "Illegal move : e2e4\nIllegal move : b1c3\n");
    EXPECT_EQ(run.exitCode, 0);
}

// The handlers on an engine object of this process, for what only the board
// and the table show.
class PositionCommand : public EngineSuite {
protected:
    void SetUp() override { engine->stop = 1; }

    // Runs a command line through the dispatcher and returns what it printed.
    static std::string run(const std::string& line) {
        ::testing::internal::CaptureStdout();
        engine->dispatchCommand(line);
        return ::testing::internal::GetCapturedStdout();
    }

    static Board& board() { return *engine->board; }
    static StateStack& stack() { return *engine->board->states; }

    // The repetition counters must count exactly the records 0..index.
    static void expectCountersMatchRecords() {
        std::vector<int> counts(16384, 0);
        for (int j = 0; j <= stack().index; ++j) ++counts[stack().records[j].key & 0x3fff];
        for (int k = 0; k < 16384; ++k) ASSERT_EQ(stack().repetitionCount[k], u8(counts[k])) << k;
    }

};


TEST_F(PositionCommand, StartposMovesKeepsTheGameHistory) {
    EXPECT_EQ(run("position startpos moves e2e4 e7e5"), "");
    EXPECT_EQ(board().toFen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
    EXPECT_EQ(stack().index, 2);
    EXPECT_EQ(moveToString(stack().records[1].move), "e2e4");
    EXPECT_EQ(moveToString(stack().records[2].move), "e7e5");
    expectCountersMatchRecords();

    EXPECT_EQ(run("position fen " + START_FEN + " moves g1f3 g8f6 f3g1 f6g8"), "");
    EXPECT_EQ(stack().index, 4);
    EXPECT_EQ(board().state().repetition, 1);
}

TEST_F(PositionCommand, AgeAndFillCount) {
    TranspositionTable& tt = engine->tt;
    struct Case {
        const char* line;
        int ageSteps;
        bool fillReset;
    };
    const Case cases[] = {
        {"position startpos moves e2e4", 1, true},
        {"position startpos moves", 1, true},
        {"position startpos", 1, true},
        {"position fen 4k3/8/8/8/8/8/8/4K3 b - -", 1, true},
        {"position startpos e2e4", 0, true},
        {"position fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", 0, false},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", 0, false},
        {"position startpos moves e2e4 e2e4", 1, true},
        {"position", 0, false},
        {"e7e5", 1, false},
        {"e7e5", 0, false},
        {"g1f3", 1, false},
    };
    for (const Case& c : cases) {
        u32 age = tt.age;
        tt.filled = 5;
        run(c.line);
        EXPECT_EQ(tt.age, (age + u32(c.ageSteps)) & 7) << c.line;
        if (c.ageSteps)
            EXPECT_EQ(tt.filled, 0u) << c.line;
        else
            EXPECT_EQ(tt.filled, c.fillReset ? 0u : 5u) << c.line;
    }
    u32 age = tt.age;
    run("position startpos moves d2d4");
    run("position startpos moves d2d4");
    EXPECT_EQ(tt.age, (age + 2) & 7);
}

TEST_F(PositionCommand, FourFieldFenAndRefusedFen) {
    EXPECT_EQ(run("position fen 4k3/8/8/8/8/8/8/4K3 b - - moves e8d7"), "");
    EXPECT_EQ(board().toFen(), "8/3k4/8/8/8/8/8/4K3 w - - 1 1");

    // Screened out: nothing changes, the history included.
    run("position startpos moves e2e4 e7e5");
    EXPECT_EQ(run("position fen rnbqkbnr/pppppppp w"), INVALID_FEN);
    EXPECT_EQ(stack().index, 2);
    EXPECT_EQ(board().toFen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");

    // Refused by the board: the same, the history and castling rights included.
    EXPECT_EQ(run("position fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1 moves e7e8 e1e2"), INVALID_FEN);
    EXPECT_EQ(run("position fen 4k3/8/8/8/8/8/8/4K3 w - z9 0 1"), INVALID_FEN);
    EXPECT_EQ(stack().index, 2);
    EXPECT_EQ(board().toFen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
    EXPECT_TRUE(board().isConsistent());
}

// Games longer than the state stack: the history is cut back before it fills,
// always leaving room for a search, and repetitions stay visible.
TEST_F(PositionCommand, LongGamesStillSeeRepetitions) {
    struct Case {
        const char* name;
        std::string moves;
        int repetition;
        std::string fen;
    };
    const std::string start = START_FEN.substr(0, 52);
    const Case cases[] = {
        {"1,500 plies of knight shuffles", knightShuffle(1500), 1, start + " 1500 751"},
        {"1,499 plies of knight shuffles", knightShuffle(1499), 1,
         "rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 1499 750"},
        {"a repetition eight plies back, right after the cut", doubleKnightShuffle(768), 1, start + " 768 385"},
        {"a repetition eight plies back, long after the cut", doubleKnightShuffle(2000), 1, start + " 2000 1001"},
        {"a pawn move after 1,200 plies", knightShuffle(1200) + " e2e4", 0,
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 601"},
        {"a repetition after the pawn move", knightShuffle(1200) + " e2e4 e7e5 " + knightShuffle(4), 1,
         "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 4 604"},
        {"no repetition within four plies of the pawn move", knightShuffle(1200) + " e2e4 e7e5 " + knightShuffle(3),
         0, "rnbqkb1r/pppp1ppp/5n2/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 3 603"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run("position startpos moves " + c.moves), "") << c.name;
        EXPECT_EQ(board().state().repetition, c.repetition) << c.name;
        EXPECT_EQ(board().toFen(), c.fen) << c.name;
        EXPECT_EQ(board().state().key, board().computeHashKey()) << c.name;
        EXPECT_LE(stack().index + 2 * MAX_PLY, STATE_STACK_SIZE) << c.name;
        expectCountersMatchRecords();
    }
}

// Moves typed as commands go through the same history keeping.
TEST_F(PositionCommand, LongGameOfTypedMoves) {
    run("position startpos");
    static const char* const CYCLE[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 1500; ++i) ASSERT_EQ(run(CYCLE[i % 4]), "") << i;
    EXPECT_EQ(board().state().repetition, 1);
    EXPECT_EQ(board().toFen(), START_FEN.substr(0, 52) + " 1500 751");
    EXPECT_LE(stack().index + 2 * MAX_PLY, STATE_STACK_SIZE);
    expectCountersMatchRecords();
    EXPECT_EQ(run("e7e5"), "Illegal move : e7e5\n");
}

TEST_F(PositionCommand, NewGameAndReset) {
    TranspositionTable& tt = engine->tt;
    run("position startpos moves e2e4 e7e5");
    tt.nextAge();
    EXPECT_EQ(run("ucinewgame"), "");
    EXPECT_EQ(board().toFen(), START_FEN);
    EXPECT_EQ(stack().index, 0);
    EXPECT_EQ(tt.age, 2u);
    EXPECT_EQ(tt.prevAge, 1u);

    run("position startpos moves e2e4");
    tt.nextAge();
    EXPECT_EQ(run("reset"), "");
    EXPECT_EQ(board().toFen(), START_FEN);
    EXPECT_EQ(tt.age, 2u);
}

// While a search runs, the commands that would change the position or the
// tables under it refuse.
TEST_F(PositionCommand, RefusedWhileSearching) {
    TranspositionTable& tt = engine->tt;
    run("position startpos moves e2e4");
    tt.nextAge();
    u32 age = tt.age;
    engine->stop = 0;
    const std::string refusal = " not supported when engine is searching ! Send stop first !\n";
    EXPECT_EQ(run("ucinewgame"), "Command ucinewgame" + refusal);
    EXPECT_EQ(run("reset"), "Command ucinewgame" + refusal);
    EXPECT_EQ(run("position startpos"), "Command position" + refusal);
    EXPECT_EQ(run("e7e5"), "Command e7e5" + refusal);
    engine->stop = 1;
    EXPECT_EQ(tt.age, age);
    EXPECT_EQ(stack().index, 1);
    EXPECT_EQ(board().toFen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
}

}  // namespace
