// Plays won endings out: the engine binary, at a fixed time per move, has
// the winning side, and the exact tablebase defends (the move that holds out
// longest). Reports for each start position how many moves the engine took
// to mate, against the tablebase's distance with best play, and whether the
// mate came within the fifty-move rule.
//
// The start positions are the hardest of each ending, positions with the
// longest win for White to move (a few spread over the table's fixed order,
// each a different symmetry class), and any FEN texts given.
//
// Build and run (from the repository root):
//   cmake --build build --target qel endgame_playout
//   build/endgame_playout [--engine build/qel] [--movetime MS] [--starts N] [--threads N]
//                         [KBNK] [KQKR] [--fen "FEN"]...
// Exits non-zero when a game is not won within the fifty-move rule.
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/notation.h"
#include "datagen/tablebase.h"

namespace {

// The engine as a child process, spoken to through two pipes.
class EngineProcess {
public:
    explicit EngineProcess(const std::string& path) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) std::exit(1);
        pid_ = fork();
        if (pid_ < 0) std::exit(1);
        if (pid_ == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        in_ = toChild[1];
        out_ = fdopen(fromChild[0], "r");
    }
    ~EngineProcess() {
        send("quit");
        close(in_);
        if (out_) std::fclose(out_);
        int status = 0;
        waitpid(pid_, &status, 0);
    }

    void send(const std::string& line) {
        const std::string text = line + "\n";
        if (write(in_, text.data(), text.size()) != ssize_t(text.size())) std::exit(1);
    }
    // The next line the engine prints; empty when it has ended.
    std::string readLine() {
        char buffer[4096];
        if (!out_ || !std::fgets(buffer, sizeof buffer, out_)) return "";
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        return line;
    }
    // The move of "bestmove" after a search, empty when the engine ended;
    // lastInfo receives the search's last depth line.
    std::string bestMove(const std::string& position, int movetime, std::string& lastInfo) {
        send(position);
        send("go movetime " + std::to_string(movetime));
        for (std::string line = readLine();; line = readLine()) {
            if (line.rfind("info depth ", 0) == 0) lastInfo = line;
            if (line.rfind("bestmove ", 0) == 0) {
                const std::string rest = line.substr(9);
                return rest.substr(0, rest.find(' '));
            }
            if (line.empty() && std::feof(out_)) return "";
        }
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    FILE* out_ = nullptr;
};

struct GameResult {
    bool mated = false;
    int engineMoves = 0;
    int longestClock = 0;  // the largest halfmove clock reached, in plies
    std::string end;
    std::string moves;
    std::string lastInfo;  // the engine's last depth line
};

// One game from `fen` with the side to move winning.
GameResult playOut(EngineProcess& engine, TablebaseSet& tables, const std::string& fen, int movetime) {
    GameResult result;
    Board board;
    board.setFen(fen);
    const int winner = board.sideToMove;
    engine.send("ucinewgame");
    std::string moveTexts;
    std::map<u64, int> seen;
    for (int ply = 0; ply < 400; ++ply) {
        MoveList* legal = board.fillMoveList(0);
        const bool none = legal->count == 0;
        legal->count = 0;
        if (none) {
            result.mated = board.state().inCheck && board.sideToMove != winner;
            result.end = result.mated ? "mate" : "stalemate or mated the wrong way";
            break;
        }
        const int clock = board.state().halfmoveClock;
        result.longestClock = std::max(result.longestClock, clock);
        if (clock >= 100) {
            result.end = "fifty-move rule";
            break;
        }
        if (++seen[board.state().key] >= 3) {
            result.end = "threefold repetition";
            break;
        }
        Move m = 0;
        if (board.sideToMove == winner) {
            const std::string position = "position fen " + fen + (moveTexts.empty() ? "" : " moves" + moveTexts);
            const std::string text = engine.bestMove(position, movetime, result.lastInfo);
            m = board.parseMoveText(text);
            if (text.empty() || !board.isLegalMove(m)) {
                result.end = "engine gave no legal move (" + text + ")";
                break;
            }
            ++result.engineMoves;
        } else {
            m = tables.bestMove(board);
            if (!m) {
                result.end = "position left the tables";
                break;
            }
        }
        moveTexts += " " + moveToString(m);
        board.makeMove(m);
    }
    if (result.end.empty()) result.end = "move limit";
    result.moves = moveTexts;
    return result;
}

// `count` start positions with the longest win for White to move, spread
// evenly over those the table holds in its fixed order.
std::vector<std::string> hardestStarts(TablebaseSet& tables, const std::string& material, int count) {
    const Tablebase& table = tables.table(material);
    const int longest = table.summary().longestWinPlies[WHITE];
    std::vector<std::string> all;
    table.forEachPosition(
        [&](const TbPosition& p, TbResult r) {
            if (p.sideToMove == WHITE && r.wdl == TbWdl::Win && r.plies == longest) all.push_back(p.fen());
        },
        true);
    std::vector<std::string> fens;
    for (int i = 0; i < count && i < int(all.size()); ++i) fens.push_back(all[all.size() * i / count]);
    return fens;
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    std::string enginePath = "build/qel";
    int movetime = 100, starts = 3, threads = 8;
    std::vector<std::string> materials, fens;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--engine" && i + 1 < argc)
            enginePath = argv[++i];
        else if (a == "--movetime" && i + 1 < argc)
            movetime = std::atoi(argv[++i]);
        else if (a == "--starts" && i + 1 < argc)
            starts = std::atoi(argv[++i]);
        else if (a == "--threads" && i + 1 < argc)
            threads = std::atoi(argv[++i]);
        else if (a == "--fen" && i + 1 < argc)
            fens.push_back(argv[++i]);
        else
            materials.push_back(a);
    }
    if (materials.empty() && fens.empty()) materials = {"KBNK", "KQKR"};
    if (access(enginePath.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "no engine at %s (build it with: cmake --build build --target qel)\n",
                     enginePath.c_str());
        return 2;
    }
    TablebaseSet tables(threads);
    std::vector<std::string> games = fens;
    for (const std::string& m : materials)
        for (const std::string& fen : hardestStarts(tables, m, starts)) games.push_back(fen);

    EngineProcess engine(enginePath);
    std::printf("engine %s, %d ms per move, the tablebase defending\n", enginePath.c_str(), movetime);
    int failures = 0;
    for (const std::string& fen : games) {
        const std::optional<TbResult> best = tables.probe(fen);
        const GameResult r = playOut(engine, tables, fen, movetime);
        const bool ok = r.mated;
        failures += !ok;
        if (ok)
            std::printf("%-40s  best play mates in %2d, the engine mated in %2d moves, longest halfmove clock %d\n",
                        fen.c_str(), best ? best->moves() : -1, r.engineMoves, r.longestClock);
        else
            std::printf("%-40s  best play mates in %2d, the engine did not mate: %s after %d moves\n", fen.c_str(),
                        best ? best->moves() : -1, r.end.c_str(), r.engineMoves);
        std::printf("    moves:%s\n", r.moves.c_str());
        if (!ok) std::printf("    the engine's last search: %s\n", r.lastInfo.substr(0, 160).c_str());
        std::fflush(stdout);
    }
    return failures ? 1 : 0;
}
