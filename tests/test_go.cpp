// Transcripts of "go", "stop", "ponderhit" and "quit" through the real
// binary: the limits of the go line, the reply and the totals line, ponder
// searches, positions without a move, commands held back while a search
// runs, and mates found at their distance.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/notation.h"
#include "tests/engine_process.h"

namespace {

const std::string BANNER = "Qel 3.0 v658 x32 [2016.1.3]";
const std::string REFUSAL = " not supported when engine is searching ! Send stop first !";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The number after a keyword of an info line, or -1.
long fieldOf(const std::string& line, const std::string& keyword) {
    std::istringstream in(line);
    for (std::string token; in >> token;) {
        if (token != keyword) continue;
        long value = -1;
        in >> value;
        return value;
    }
    return -1;
}

std::vector<std::string> depthLines(const std::vector<std::string>& lines) {
    std::vector<std::string> result;
    for (const std::string& line : lines)
        if (startsWith(line, "info depth ")) result.push_back(line);
    return result;
}

// The engine as a dialogue partner: lines go in one at a time and the test
// waits for an expected piece of output before it sends the next, so a
// command can be placed during a search, during a ponder wait or after it.
class Session {
public:
    Session() {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        signal(SIGPIPE, SIG_IGN);
        pid = fork();
        if (pid == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[0]);
            close(toChild[1]);
            close(fromChild[0]);
            close(fromChild[1]);
            execl(QEL_BINARY, QEL_BINARY, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        toEngine = toChild[1];
        fromEngine = fromChild[0];
    }
    ~Session() {
        if (toEngine >= 0) close(toEngine);
        if (pid > 0 && !exited) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (fromEngine >= 0) close(fromEngine);
    }

    void send(const std::string& line) {
        const std::string text = line + "\n";
        ssize_t written = write(toEngine, text.data(), text.size());
        (void)written;
    }

    // Reads until the output (from `from` on) holds the text; false when the
    // engine ends or the time runs out first.
    bool waitFor(const std::string& text, std::size_t from = 0, int timeoutMs = 60000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (output.find(text, from) == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd pfd{fromEngine, POLLIN, 0};
            if (poll(&pfd, 1, int(left.count())) <= 0) continue;
            char buffer[4096];
            const ssize_t n = read(fromEngine, buffer, sizeof(buffer));
            if (n <= 0) return false;
            output.append(buffer, std::size_t(n));
        }
        return true;
    }

    // Sends "quit" and collects the rest; the exit code, or -1.
    int quit() {
        send("quit");
        while (waitFor("\x01", output.size(), 20000)) {
        }
        int status = 0;
        if (waitpid(pid, &status, 0) == pid) exited = true;
        return exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string output;

private:
    pid_t pid = -1;
    int toEngine = -1;
    int fromEngine = -1;
    bool exited = false;
};

// Runs lines to the end of a search started by the last of them, then quits.
std::vector<std::string> searchTranscript(const std::vector<std::string>& commands) {
    Session s;
    for (const std::string& c : commands) s.send(c);
    EXPECT_TRUE(s.waitFor("bestmove"));
    EXPECT_TRUE(s.waitFor("\n", s.output.find("bestmove")));
    EXPECT_EQ(s.quit(), 0);
    return linesOf(s.output);
}

// True when the move text is legal in the position reached by the moves.
bool isLegalIn(const std::string& fen, const std::vector<std::string>& moves, const std::string& text) {
    Board board;
    if (board.setFen(fen) != 0) return false;
    for (const std::string& m : moves) {
        const Move word = board.parseMoveText(m);
        if (!board.isLegalMove(word)) return false;
        board.makeMove(word);
    }
    const Move word = board.parseMoveText(text);
    return word != 0 && board.isLegalMove(word);
}

const std::string START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The reply "bestmove <move>" or "bestmove <move> ponder <reply>", split.
struct Reply {
    std::string move;
    std::string ponder;
    bool wellFormed = false;
};

Reply parseReply(const std::string& line) {
    Reply r;
    std::istringstream in(line);
    std::string word, extra;
    in >> word >> r.move;
    if (word != "bestmove" || r.move.empty()) return r;
    if (in >> word) {
        if (word != "ponder" || !(in >> r.ponder) || (in >> extra)) return r;
    }
    r.wellFormed = true;
    return r;
}

TEST(GoCommand, DepthFivePrintsEveryDepthThenTheReplyAndTheTotals) {
    const std::vector<std::string> lines = searchTranscript({"position startpos", "go depth 5"});
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], BANNER);
    for (int d = 1; d <= 5; ++d) {
        const std::string& line = lines[d];
        EXPECT_TRUE(startsWith(line, "info depth " + std::to_string(d) + " seldepth ")) << line;
        const char* const fields[] = {" score cp ", " nodes ", " nps ",      " time ",
                                      " multipv 1 pv ", " hashfull ", " tbhits "};
        for (const char* field : fields) EXPECT_NE(line.find(field), std::string::npos) << line;
    }
    const Reply reply = parseReply(lines[6]);
    ASSERT_TRUE(reply.wellFormed) << lines[6];
    EXPECT_TRUE(isLegalIn(START_FEN, {}, reply.move));
    if (!reply.ponder.empty()) {
        EXPECT_TRUE(isLegalIn(START_FEN, {reply.move}, reply.ponder));
    }
    // The depth line's principal variation starts with the move played.
    EXPECT_NE(lines[5].find(" pv " + reply.move), std::string::npos);
    EXPECT_TRUE(startsWith(lines[7], "info time ")) << lines[7];
    EXPECT_GE(fieldOf(lines[7], "nodes"), fieldOf(lines[5], "nodes"));
    EXPECT_GE(fieldOf(lines[7], "nps"), 0);
    EXPECT_EQ(lines.size(), 8u);
}

// The depth limit as the go line gives it: an unreadable value reads as 4,
// a mate limit overrides the depth, the last of two values counts, a
// keyword that ends the line is ignored.
TEST(GoCommand, DepthLimitOfTheGoLine) {
    struct Case {
        std::string go;
        int lastDepth;
    };
    const std::vector<Case> cases = {
        {"go depth abc", 4},
        {"go depth 20 mate 2", 4},
        {"go mate 3", 6},
        {"go depth 1 depth 3", 3},
        {"go depth 0", 1},
        {"go movetime 600000 depth 2 wtime", 2},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> depths = depthLines(searchTranscript({"position startpos", c.go}));
        ASSERT_EQ(depths.size(), std::size_t(c.lastDepth)) << c.go;
        EXPECT_EQ(fieldOf(depths.back(), "depth"), c.lastDepth) << c.go;
    }
}

// Mates are found at their distance: the unique mating move (each found by
// an exhaustive search of the position) and a line reporting the mate in
// full moves, for White and for Black to move.
TEST(GoCommand, MatesAreAnsweredWithTheMatingMove) {
    struct Case {
        std::string fen;
        int mateIn;
        std::string move;
    };
    const std::vector<Case> cases = {
        {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 2, "d5f6"},
        {"r1b2k1r/ppp1bppp/8/1B1Q4/5q2/2P5/PPP2PPP/R3R1K1 w - - 1 1", 2, "d5d8"},
        {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 2, "f6f7"},
        {"6r1/8/8/8/8/5k2/8/7K b - - 0 1", 2, "f3f2"},
        {"2k5/8/3K4/8/8/8/8/7R w - - 0 1", 2, "h1b1"},
        {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", 3, "f6a6"},
        {"7k/7p/8/8/4b3/5r2/5P1P/R5RK b - - 0 1", 3, "f3a3"},
        {"k7/8/8/3K4/8/8/8/7R w - - 0 1", 3, "d5c6"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines =
            searchTranscript({"position fen " + c.fen, "go mate " + std::to_string(c.mateIn)});
        const std::vector<std::string> depths = depthLines(lines);
        ASSERT_FALSE(depths.empty()) << c.fen;
        EXPECT_NE(depths.back().find(" score mate " + std::to_string(c.mateIn) + " "), std::string::npos)
            << depths.back();
        EXPECT_LE(fieldOf(depths.back(), "depth"), 2 * c.mateIn);
        bool replied = false;
        for (const std::string& line : lines) {
            if (!startsWith(line, "bestmove")) continue;
            replied = true;
            const Reply reply = parseReply(line);
            EXPECT_TRUE(reply.wellFormed) << line;
            EXPECT_EQ(reply.move, c.move) << c.fen;
            if (!reply.ponder.empty()) {
                EXPECT_TRUE(isLegalIn(c.fen, {reply.move}, reply.ponder)) << line;
            }
        }
        EXPECT_TRUE(replied) << c.fen;
    }
}

// Without a legal move the answer comes at once and unfiltered, with no
// totals line, for a ponder search too, and the engine is idle afterwards.
TEST(GoCommand, PositionsWithoutAMoveAnswerNone) {
    const std::vector<std::string> fens = {
        "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",  // mated
        "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",                                 // stalemate
    };
    const std::vector<std::string> gos = {"go", "go ponder", "go depth 3"};
    for (const std::string& fen : fens) {
        for (const std::string& go : gos) {
            const EngineRun run = runEngine("position fen " + fen + "\n" + go + "\nucinewgame\nisready\nquit\n");
            EXPECT_FALSE(run.timedOut);
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(run.output, BANNER + "\nbestmove (none) ponder (none)\nreadyok\n") << fen << " / " << go;
        }
    }
}

// "isready" is answered while the search goes on; "stop" ends "go infinite"
// with its best move.
TEST(GoCommand, InfiniteSearchAnswersIsreadyAndStops) {
    Session s;
    s.send("position startpos moves e2e4");
    s.send("go infinite");
    ASSERT_TRUE(s.waitFor("info depth 4 "));
    const std::size_t mark = s.output.size();
    s.send("isready");
    ASSERT_TRUE(s.waitFor("readyok", mark));
    EXPECT_EQ(s.output.find("bestmove"), std::string::npos);
    s.send("stop");
    ASSERT_TRUE(s.waitFor("info time ", mark));
    EXPECT_EQ(s.quit(), 0);
    const std::vector<std::string> lines = linesOf(s.output);
    ASSERT_GE(lines.size(), 3u);
    const Reply reply = parseReply(lines[lines.size() - 2]);
    ASSERT_TRUE(reply.wellFormed) << lines[lines.size() - 2];
    EXPECT_TRUE(isLegalIn(START_FEN, {"e2e4"}, reply.move));
    if (!reply.ponder.empty()) {
        EXPECT_TRUE(isLegalIn(START_FEN, {"e2e4", reply.move}, reply.ponder));
    }
    EXPECT_TRUE(startsWith(lines.back(), "info time "));
}

// While a search runs the commands that would change what it reads are
// refused; "uci" and unknown words are answered as usual.
TEST(GoCommand, CommandsAreHeldBackWhileSearching) {
    Session s;
    s.send("position startpos");
    s.send("go infinite");
    ASSERT_TRUE(s.waitFor("info depth 3 "));
    const std::vector<std::string> held = {"position startpos", "go depth 1", "reset", "setoption name Hash value 1",
                                           "ucinewgame", "perft 3", "perftTT 3", "divide 2", "evaltest", "e2e4"};
    for (const std::string& c : held) s.send(c);
    s.send("isready");
    ASSERT_TRUE(s.waitFor("readyok"));
    for (const std::string& c : held) {
        // "reset" refuses as the new game it starts with.
        const std::string word = c == "reset" ? "ucinewgame" : c.substr(0, c.find(' '));
        EXPECT_NE(s.output.find("Command " + word + REFUSAL + "\n"), std::string::npos) << c;
    }
    EXPECT_EQ(s.output.find("bestmove"), std::string::npos);
    s.send("stop");
    ASSERT_TRUE(s.waitFor("bestmove"));
    // Idle again: the same commands act.
    const std::size_t mark = s.output.size();
    s.send("perft 2");
    ASSERT_TRUE(s.waitFor("400", mark));
    EXPECT_EQ(s.quit(), 0);
}

// A ponder search that reaches its limit first waits silently; "ponderhit"
// or "stop" releases the reply. During the wait the commands that would
// change the position are refused, "ucinewgame" included.
TEST(GoCommand, FinishedPonderSearchWaitsForPonderhitOrStop) {
    for (const std::string release : {"ponderhit", "stop"}) {
        Session s;
        s.send("position startpos");
        s.send("go ponder depth 3");
        ASSERT_TRUE(s.waitFor("info depth 3 "));
        // Lines taken by the wait prove that the search is over.
        s.send("isready");
        ASSERT_TRUE(s.waitFor("readyok"));
        s.send("ucinewgame");
        s.send("position startpos moves e2e4");
        s.send("isready");
        ASSERT_TRUE(s.waitFor("readyok", s.output.find("readyok") + 1));
        EXPECT_EQ(s.output.find("bestmove"), std::string::npos);
        EXPECT_NE(s.output.find("Command ucinewgame" + REFUSAL), std::string::npos);
        EXPECT_NE(s.output.find("Command position" + REFUSAL), std::string::npos);
        s.send(release);
        ASSERT_TRUE(s.waitFor("info time "));
        EXPECT_EQ(s.quit(), 0);
        const std::vector<std::string> lines = linesOf(s.output);
        ASSERT_GE(lines.size(), 2u);
        const Reply reply = parseReply(lines[lines.size() - 2]);
        ASSERT_TRUE(reply.wellFormed) << release;
        EXPECT_TRUE(isLegalIn(START_FEN, {}, reply.move));
        EXPECT_EQ(depthLines(lines).size(), 3u);
    }
}

// "ponderhit" turns the ponder search into a timed one that ends on its
// own; "stop" ends it at once.
TEST(GoCommand, PonderSearchWithPonderhitOrStop) {
    for (const std::string release : {"ponderhit", "stop"}) {
        Session s;
        s.send("position startpos moves d2d4");
        s.send("go ponder wtime 3000 btime 3000");
        ASSERT_TRUE(s.waitFor("info depth 4 "));
        EXPECT_EQ(s.output.find("bestmove"), std::string::npos);
        s.send(release);
        ASSERT_TRUE(s.waitFor("info time ")) << release;
        EXPECT_EQ(s.quit(), 0);
        const std::vector<std::string> lines = linesOf(s.output);
        const Reply reply = parseReply(lines[lines.size() - 2]);
        ASSERT_TRUE(reply.wellFormed) << release;
        EXPECT_TRUE(isLegalIn(START_FEN, {"d2d4"}, reply.move));
        if (!reply.ponder.empty()) {
            EXPECT_TRUE(isLegalIn(START_FEN, {"d2d4", reply.move}, reply.ponder));
        }
    }
}

// "quit" during a search or a ponder wait ends the search as "stop" does,
// sends its best move and ends the program.
TEST(GoCommand, QuitDuringASearchSendsTheMoveAndEnds) {
    const std::vector<std::string> gos = {"go infinite", "go ponder depth 2", "go ponder"};
    for (const std::string& go : gos) {
        const EngineRun run = runEngine("position startpos\n" + go + "\nquit\nisready\n", false, 20000);
        EXPECT_FALSE(run.timedOut) << go;
        EXPECT_EQ(run.exitCode, 0) << go;
        const std::vector<std::string> lines = linesOf(run.output);
        ASSERT_GE(lines.size(), 3u) << go;
        EXPECT_TRUE(parseReply(lines[lines.size() - 2]).wellFormed) << run.output;
        EXPECT_TRUE(startsWith(lines.back(), "info time ")) << run.output;
        EXPECT_EQ(run.output.find("readyok"), std::string::npos);
    }
}

// "stop" and "ponderhit" with no search running print nothing.
TEST(GoCommand, StopAndPonderhitWhileIdleAreSilent) {
    const EngineRun run = runEngine("stop\nponderhit\nisready\nquit\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, BANNER + "\nreadyok\n");
}

// MultiPV lines follow each depth line, numbered 2 and 3.
TEST(GoCommand, MultiPvLinesFollowTheDepthLine) {
    const std::vector<std::string> lines =
        searchTranscript({"setoption name MultiPV value 3", "position startpos", "go depth 3"});
    const std::vector<std::string> depths = depthLines(lines);
    ASSERT_EQ(depths.size(), 9u);
    for (std::size_t i = 0; i < depths.size(); ++i) {
        EXPECT_EQ(fieldOf(depths[i], "multipv"), long(i % 3 + 1)) << depths[i];
        const long depth = fieldOf(depths[i], "depth");
        EXPECT_TRUE(depth == long(i / 3 + 1) || depth == long(i / 3)) << depths[i];
    }
}

// The endgame tables answer at depth 1: a won blocked KPKP ending is a mate
// (the table's mate in 10 for Black), a recorded KRKP draw scores 0, and the
// info line counts the probes.
TEST(GoCommand, EndgameTablesGiveTheirVerdictAtDepthOne) {
    struct Case {
        std::string fen;
        std::string score;
    };
    const Case cases[] = {{"8/8/8/8/8/2p5/2P5/K1k5 b - - 0 1", " score mate 10 "},
                          {"8/8/8/8/8/8/2kp4/KR6 w - - 0 1", " score cp 0 "}};
    for (const Case& c : cases) {
        const std::vector<std::string> depths = depthLines(searchTranscript({"position fen " + c.fen, "go depth 1"}));
        ASSERT_EQ(depths.size(), 1u) << c.fen;
        EXPECT_NE(depths[0].find(c.score), std::string::npos) << depths[0];
        EXPECT_GT(fieldOf(depths[0], "tbhits"), 0) << depths[0];
    }
}

}  // namespace
