// Transcripts of "go", "stop", "ponderhit" and "quit" through the real
// binary: the limits of the go line, the reply and the totals line, ponder
// searches, positions without a move, commands held back while a search
// runs, and mates found at their distance.
#include <gtest/gtest.h>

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

// Runs lines to the end of a search started by the last of them, then quits.
std::vector<std::string> searchTranscript(const std::vector<std::string>& commands) {
    EngineSession s;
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

// A transcript of a search from fen ends in one well-formed reply whose move
// is legal (and is the expected one, when one is given) and whose ponder
// move, if any, is legal after it.
void expectReply(const std::vector<std::string>& lines, const std::string& fen, const std::string& expected) {
    int replies = 0;
    for (const std::string& line : lines) {
        if (!startsWith(line, "bestmove")) continue;
        ++replies;
        const Reply reply = parseReply(line);
        ASSERT_TRUE(reply.wellFormed) << line;
        EXPECT_TRUE(isLegalIn(fen, {}, reply.move)) << fen << ": " << line;
        if (!expected.empty()) EXPECT_EQ(reply.move, expected) << fen;
        if (!reply.ponder.empty()) EXPECT_TRUE(isLegalIn(fen, {reply.move}, reply.ponder)) << fen << ": " << line;
    }
    EXPECT_EQ(replies, 1) << fen;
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

// A depth line without the fields that depend on the clock.
std::string withoutTiming(const std::string& line) {
    std::istringstream in(line);
    std::string result;
    for (std::string token; in >> token;) {
        if (token == "time" || token == "nps") {
            in >> token;
            continue;
        }
        result += (result.empty() ? "" : " ") + token;
    }
    return result;
}

// The first line that starts with the prefix, or an empty one.
std::string firstLineStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines)
        if (startsWith(line, prefix)) return line;
    return std::string();
}

// "nodes" and "searchmoves" are no limits of this engine: the go line's
// other limits give the very search they give without them, depth line for
// depth line and move for move. h5f7 gives the queen away (Kxf7), and the
// answer is another move. The depth lines count their own depth alone, so
// their nodes add up to the totals line's, far beyond every node limit here.
TEST(GoCommand, NodesAndSearchmovesAreIgnored) {
    const std::string queenOut = "r1bqkbnr/pppp1ppp/2n5/4p2Q/4P3/8/PPPP1PPP/RNB1KBNR w KQkq - 2 3";
    struct Case {
        std::string fen;
        std::string go;
        std::string plain;
        std::size_t depth;
    };
    const std::vector<Case> cases = {
        {START_FEN, "go nodes 1 depth 5", "go depth 5", 5},
        {START_FEN, "go depth 5 nodes 1000", "go depth 5", 5},
        {queenOut, "go searchmoves h5f7 depth 6", "go depth 6", 6},
        {queenOut, "go searchmoves h5f7 d2d3 nodes 1 depth 6", "go depth 6", 6},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = searchTranscript({"position fen " + c.fen, c.go});
        const std::vector<std::string> plain = searchTranscript({"position fen " + c.fen, c.plain});
        const std::vector<std::string> depths = depthLines(lines);
        const std::vector<std::string> plainDepths = depthLines(plain);
        ASSERT_EQ(depths.size(), c.depth) << c.go;
        ASSERT_EQ(plainDepths.size(), c.depth) << c.plain;
        long sum = 0;
        for (std::size_t i = 0; i < c.depth; ++i) {
            EXPECT_EQ(withoutTiming(depths[i]), withoutTiming(plainDepths[i])) << c.go;
            sum += fieldOf(depths[i], "nodes");
        }
        const std::string reply = firstLineStartingWith(lines, "bestmove");
        EXPECT_EQ(reply, firstLineStartingWith(plain, "bestmove")) << c.go;
        expectReply(lines, c.fen, "");
        EXPECT_NE(parseReply(reply).move, "h5f7") << c.go;
        const long total = fieldOf(firstLineStartingWith(lines, "info time "), "nodes");
        EXPECT_EQ(total, sum) << c.go;
        EXPECT_GT(total, 1000) << c.go;
    }
}

// With no other limit the line is a bare "go", which runs on until "stop",
// long past the node limit.
TEST(GoCommand, NodesOrSearchmovesAloneSearchUntilStop) {
    for (const std::string go : {"go nodes 1000", "go searchmoves e2e4"}) {
        EngineSession s;
        s.send("position startpos");
        s.send(go);
        ASSERT_TRUE(s.waitFor("info depth 10 ")) << go;
        const std::size_t mark = s.output.size();
        s.send("isready");
        ASSERT_TRUE(s.waitFor("readyok", mark)) << go;
        EXPECT_EQ(s.output.find("bestmove"), std::string::npos) << go;
        s.send("stop");
        ASSERT_TRUE(s.waitFor("info time ", mark)) << go;
        EXPECT_EQ(s.quit(), 0);
        const std::vector<std::string> lines = linesOf(s.output);
        expectReply(lines, START_FEN, "");
        EXPECT_GT(fieldOf(lines.back(), "nodes"), 1000) << go;
    }
}

// What a search sends, with "Output Current Move Info" on: depth lines, the
// current root move from depth 9 on (every legal move once, numbered in
// order), the reply and the totals; nothing else, no "info string" and no
// bound on a score.
TEST(GoCommand, CurrentMoveLinesFromDepthNineOn) {
    const std::vector<std::string> lines = searchTranscript(
        {"setoption name Output Current Move Info value true", "position startpos", "go depth 10"});
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], BANNER);
    // The current moves sent after each depth line (after none, for the first).
    std::vector<std::vector<std::string>> currentMoves(1);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (startsWith(line, "info depth ")) {
            EXPECT_EQ(line.find("bound"), std::string::npos) << line;
            currentMoves.emplace_back();
        } else if (startsWith(line, "info currmove ")) {
            std::istringstream in(line);
            std::vector<std::string> tokens;
            for (std::string token; in >> token;) tokens.push_back(token);
            ASSERT_EQ(tokens.size(), 5u) << line;
            EXPECT_EQ(tokens[3], "currmovenumber") << line;
            EXPECT_EQ(tokens[4], std::to_string(currentMoves.back().size() + 1)) << line;
            currentMoves.back().push_back(tokens[2]);
        } else {
            EXPECT_TRUE(startsWith(line, "bestmove ") || startsWith(line, "info time ")) << line;
        }
    }
    ASSERT_EQ(currentMoves.size(), 11u);
    for (std::size_t after = 0; after < currentMoves.size(); ++after) {
        const std::vector<std::string>& moves = currentMoves[after];
        // Depths 9 and 10 are searched after depth lines 8 and 9.
        if (after != 8 && after != 9) {
            EXPECT_TRUE(moves.empty()) << "after depth line " << after;
            continue;
        }
        EXPECT_EQ(moves.size(), 20u) << "after depth line " << after;
        for (std::size_t i = 0; i < moves.size(); ++i) {
            EXPECT_TRUE(isLegalIn(START_FEN, {}, moves[i])) << moves[i];
            for (std::size_t j = 0; j < i; ++j) EXPECT_NE(moves[i], moves[j]);
        }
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
        expectReply(lines, c.fen, c.move);
    }
}

// The fifty-move rule through the whole engine. With the halfmove clock at
// 99 every move of the queen ending reaches 100 and draws, so the won ending
// scores 0; at 98 the replies still see the won table position. A mate
// given with the hundredth ply stands.
TEST(GoCommand, FiftyMoveRuleDrawsAtTheHundredthPly) {
    struct Case {
        std::string fen;
        std::string score;  // of the last depth line
        std::string move;   // the reply's move, or empty for any
    };
    const std::vector<Case> cases = {
        {"8/8/8/3k4/8/8/8/Q3K3 w - - 99 80", " score cp 0 ", ""},
        {"8/8/8/3k4/8/8/8/Q3K3 w - - 98 80", " score mate ", ""},
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 99 80", " score mate 1 ", "d1d8"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = searchTranscript({"position fen " + c.fen, "go depth 4"});
        const std::vector<std::string> depths = depthLines(lines);
        ASSERT_EQ(depths.size(), 4u) << c.fen;
        EXPECT_NE(depths.back().find(c.score), std::string::npos) << c.fen << ": " << depths.back();
        expectReply(lines, c.fen, c.move);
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
    EngineSession s;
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
    EngineSession s;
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
        EngineSession s;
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
        EngineSession s;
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

// A FEN that passes the screen but is refused by the board leaves the
// previous position to search, consistent and with its check: Black is in
// check here, so the pawn may not promote.
TEST(GoCommand, RefusedFenLeavesThePreviousPositionToSearch) {
    const std::string previous = "4k3/8/8/8/8/8/p3R3/4K3 b - - 0 1";
    const std::vector<std::string> refused = {
        "4k3/8/8/8/8/8/8/4K3 w - z9 0 1",  // an en-passant field that is no square
        "4k3/8/8/8/8/8/8/4K3 w - e9",      // a rank that cannot hold one
        "4k2R/8/8/8/8/8/8/4K3 w - - 0 1",  // the side not to move in check
        "8/8/8/8/8/8/3kK3/8 b - - 0 1",    // the kings side by side
    };
    for (const std::string& fen : refused) {
        const std::vector<std::string> lines =
            searchTranscript({"position fen " + previous, "position fen " + fen, "go depth 6"});
        ASSERT_GE(lines.size(), 2u) << fen;
        EXPECT_EQ(lines[1], "Invalid FEN string !") << fen;
        EXPECT_EQ(depthLines(lines).size(), 6u) << fen;
        for (const std::string& line : lines)
            if (startsWith(line, "bestmove")) {
                const Reply reply = parseReply(line);
                EXPECT_TRUE(reply.wellFormed) << line;
                EXPECT_TRUE(isLegalIn(previous, {}, reply.move)) << fen << ": " << line;
            }
    }
}

// An analysis ("go infinite") answers only when asked: a search that ends by
// itself (a lone legal move after depth 7, a mate found down to the depth
// limit) waits for "stop" or "quit", taking other lines meanwhile, and a
// "ponderhit" does not release it. Without a legal move the answer still
// comes at once.
TEST(GoCommand, InfiniteSearchAnswersOnlyOnStopOrQuit) {
    struct Case {
        std::string fen;
        std::string go;
        std::string lastDepth;
        std::string move;
    };
    const std::vector<Case> cases = {
        {"7k/8/8/8/8/8/1q6/K7 w - - 0 1", "go infinite", "info depth 7 ", "a1b2"},
        {"7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", "go infinite", "info depth 100 ", "b1b8"},
        {"7k/8/8/8/8/8/1q6/K7 w - - 0 1", "go ponder infinite", "info depth 7 ", "a1b2"},
        {"7k/8/8/8/8/8/1q6/K7 w - - 0 1", "go wtime 1000 infinite", "info depth 1 ", "a1b2"},
    };
    for (const Case& c : cases) {
        for (const std::string release : {"stop", "quit"}) {
            EngineSession s;
            s.send("position fen " + c.fen);
            s.send(c.go);
            ASSERT_TRUE(s.waitFor(c.lastDepth)) << c.go;
            // Taken by the wait, so the search is over.
            s.send("isready");
            ASSERT_TRUE(s.waitFor("readyok")) << c.go;
            s.send("ponderhit");
            s.send("isready");
            ASSERT_TRUE(s.waitFor("readyok", s.output.find("readyok") + 1)) << c.go;
            EXPECT_EQ(s.output.find("bestmove"), std::string::npos) << c.go;
            if (release == "stop") {
                s.send("stop");
                ASSERT_TRUE(s.waitFor("info time ")) << c.go;
                EXPECT_EQ(s.quit(), 0);
            } else {
                s.send("quit");
                EXPECT_EQ(s.waitForExit(), 0);
            }
            const std::vector<std::string> lines = linesOf(s.output);
            ASSERT_GE(lines.size(), 2u);
            const Reply reply = parseReply(lines[lines.size() - 2]);
            EXPECT_TRUE(reply.wellFormed) << c.go << " / " << release << ": " << s.output;
            EXPECT_EQ(reply.move, c.move) << c.go << " / " << release;
            EXPECT_TRUE(startsWith(lines.back(), "info time ")) << c.go;
        }
    }
    const EngineRun run = runEngine("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\ngo infinite\nisready\nquit\n", false);
    EXPECT_EQ(run.output, BANNER + "\nbestmove (none) ponder (none)\nreadyok\n");
}

// Numbers from the go line are taken as they come: a mate distance too deep
// to search gives the deepest depth, 127, and no value of any keyword, huge,
// negative, unreadable or missing, upsets the search (the sanitizer build
// aborts on any overflow). A "stop" right behind the go line still gets a
// scored move.
TEST(GoCommand, OutsideNumbersInTheGoLine) {
    struct Case {
        std::string go;
        int lastDepth;
    };
    const std::vector<Case> depths = {
        {"go mate 63", 126},
        {"go mate 64", 127},
        {"go mate 2147483647", 127},
        {"go mate 99999999999999999999", 127},
        {"go depth 2147483647", 127},
        {"go depth -2147483648", 1},
    };
    for (const Case& c : depths) {
        const std::vector<std::string> lines = searchTranscript({"position fen 7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", c.go});
        const std::vector<std::string> found = depthLines(lines);
        ASSERT_FALSE(found.empty()) << c.go;
        EXPECT_EQ(fieldOf(found.back(), "depth"), c.lastDepth) << c.go;
    }

    const std::vector<std::string> keywords = {"wtime",     "btime",    "winc",     "binc", "mate",
                                               "movestogo", "infinite", "movetime", "depth"};
    const std::vector<std::string> values = {"2147483647",
                                             "-2147483648",
                                             "99999999999999999999",
                                             "-99999999999999999999",
                                             "-1",
                                             "0",
                                             "abc",
                                             "-",
                                             ""};
    EngineSession s;
    s.send("position startpos moves e2e4");
    std::vector<std::string> gos;
    for (const std::string& keyword : keywords)
        for (const std::string& value : values) {
            const std::string go = "go " + keyword + (value.empty() ? "" : " " + value);
            // The search has taken "stop" before the line after it, so the
            // reply comes before "readyok".
            const std::size_t mark = s.output.size();
            s.send(go);
            s.send("stop");
            s.send("isready");
            ASSERT_TRUE(s.waitFor("readyok", mark)) << go;
            gos.push_back(go);
        }
    // Each search was stopped as soon as it could take the line, yet every
    // depth line reports a real score and a line of moves.
    std::vector<std::string> replies;
    for (const std::string& line : linesOf(s.output)) {
        if (startsWith(line, "bestmove")) replies.push_back(line);
        if (!startsWith(line, "info depth ")) continue;
        EXPECT_EQ(line.find(" score cp -1000000 "), std::string::npos) << line;
        EXPECT_EQ(line.find(" pv  "), std::string::npos) << line;
    }
    ASSERT_EQ(replies.size(), gos.size());
    for (std::size_t i = 0; i < gos.size(); ++i) {
        const Reply reply = parseReply(replies[i]);
        EXPECT_TRUE(reply.wellFormed) << gos[i] << ": " << replies[i];
        EXPECT_TRUE(isLegalIn(START_FEN, {"e2e4"}, reply.move)) << gos[i] << ": " << replies[i];
    }
    EXPECT_EQ(s.quit(), 0);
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

// A search cut by its time during the first depth sends no MultiPV line for
// a move that has no score yet: no minus infinity, no empty line, no depth 0.
TEST(GoCommand, MultiPvLineWithoutAScoreIsNotSent) {
    const std::vector<std::string> lines = searchTranscript(
        {"setoption name MultiPV value 2",
         "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1 moves a2a4 e7d8 f3e3 "
         "b6c4 c3a2",
         "go movetime 1"});
    const std::vector<std::string> depths = depthLines(lines);
    ASSERT_FALSE(depths.empty());
    for (const std::string& line : depths) {
        EXPECT_GE(fieldOf(line, "depth"), 1) << line;
        EXPECT_EQ(line.find(" cp -1000000 "), std::string::npos) << line;
        EXPECT_EQ(line.find(" pv  "), std::string::npos) << line;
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
