// The engine object: owns every long-lived part of the program and is the
// context that every command handler, the search and the tools receive.
#pragma once

#include <string>
#include <vector>

#include "core/board.h"
#include "engine/input_reader.h"
#include "engine/table_warmup.h"
#include "endgame/endgame_tables.h"
#include "eval/evaluator.h"
#include "search/ordering.h"
#include "search/stats.h"
#include "search/time_control.h"
#include "search/tt.h"

// The engine's name text, as the banner and the "uci" reply give it.
std::string engineName();

// Output categories: the bits of Engine::outputMask that Engine::send tests.
constexpr int OUTPUT_ALWAYS = 1;
constexpr int OUTPUT_SEARCH_DEPTH_INFO = 2;
constexpr int OUTPUT_CURRENT_MOVE_INFO = 4;
constexpr int OUTPUT_TOTAL_TIME_AND_NODES = 8;

struct RootMoveList;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Takes one pending input line, if any, and dispatches it; with none it
    // waits up to sleepMs milliseconds for one. False means the program is
    // to end.
    bool pollInput(int sleepMs);
    void commandLoop();

    // Runs one command line; false after "quit".
    bool dispatchCommand(const std::string& line);

    // The "setoption" command (given the whole line) and "showoption".
    void onSetOption(const std::string& line);
    void onShowOption();

    // Empties the transposition table and the other hash tables and
    // search tables that a new game starts without.
    void clearHashTables();

    // Maps the transposition table, and with evaluationCaches the evaluation
    // caches, in on a helper thread; every command that may read or write
    // them waits for it first (Engine::dispatchCommand).
    void warmUpTables(bool evaluationCaches);

    // The move-tree counters "perft", "perftTT" and "divide" (given the whole line).
    void onPerft(const std::string& line);
    void onPerftTT(const std::string& line);
    void onDivide(const std::string& line);

    // The evaluation symmetry test "evaltest" (given the whole line).
    void onEvalTest(const std::string& line);

    // "bench": the built-in positions searched from fresh games and a
    // report; the program ends after it. "benchmark" (given the whole line):
    // the built-in EPD lines searched and scored, with result files.
    void onBench();
    void onBenchmark(const std::string& line);

    // The EPD commands (tools/epd_runs.cpp), given the whole line: "loadepd"
    // keeps a file's valid lines in storedEpds, "runepd" searches a file's
    // (or the stored) positions and counts the best moves found.
    int onLoadEpd(const std::string& line);
    int onRunEpd(const std::string& line);

    // The passed-pawn test "passers" (given the whole line).
    void onPassers(const std::string& line);

    // "analyze" (given the whole line): every root move searched and listed;
    // "nps": the node count of a 200 ms search of a fixed position; "vorn70"
    // and "profile": fixed searches and a fixed script of commands.
    void onAnalyze(const std::string& line);
    u64 npsProbe();
    void onVorn70();
    void onProfile();

    // "print" (the board display), "flip" and "flop" (tools/).
    void onPrint();
    void onFlip();
    void onFlop();

    // "runcmdfile" (given the whole line), and the run of one command file
    // that it and the CommandFile option share.
    int onRunCmdFile(const std::string& line);
    int runCommandFile(const std::string& path, bool quietRun);

    // The "position" command (given the whole line), "ucinewgame" and "reset".
    void onPosition(const std::string& line);
    void onUciNewGame();
    void onReset();

    // The opening books (book/): each picks one move per book position at
    // random by the moves' weights and writes it into the transposition
    // table. The built-in book prints nothing; the book file named by the
    // Book File option reports how it went.
    void loadInternalBook();
    void loadBookFile();

    // Plays a coordinate move typed as a command word; false when the word
    // is not a coordinate move at all.
    bool onTypedMove(const std::string& word);

    // Prints a line of search output unless its category is switched off
    // or the engine is quiet.
    void send(int category, const std::string& line);

    // Writes the live principal variation into the transposition table as
    // exact entries, and rebuilds a line from those entries.
    void storePv(int score, int index, int depth, const u32* line);
    void extractPv(int n);

    // The alpha-beta search below the root and the quiescence search at its
    // leaves (search/search.cpp, search/qsearch.cpp). Both are fail-hard and
    // score from the side to move's view; pv receives the node's line
    // (128 words, 0-terminated).
    int search(int ply, int depth, int ext10, int alpha, int beta, bool allowNull, u32* pv);
    int qsearch(int ply, int depth, int alpha, int beta, u32* pv);

    // Iterative deepening and the root search (search/root.cpp). The entry
    // point returns the move to play (0 with no legal move) and its score.
    u32 iterativeDeepening(int* outScore);
    u32 searchRoot(RootMoveList* list, int depth, int* score);
    void orderRootMoves(MoveList* list);

    // The "go" command (given the whole line), the wait of a finished ponder
    // search, and the commands that steer a running search (engine/go.cpp).
    void onGo(const std::string& line);
    void waitWhilePondering();
    void onStop();
    void onPonderHit();
    // "quit" taken while a "go" runs: the search ends as after "stop".
    void onQuitWhileSearching();
    // True while a "go" (or a tool's search) runs, its ponder wait included.
    bool isSearching() const { return stop == 0 || timeControl != nullptr; }

    InputReader input;
    TranspositionTable tt;
    TableWarmUp warmUp;
    // The search's ordering tables; the evaluator reads the history too.
    KillerSlots killers[KILLER_PLIES] = {};
    CounterMoveTable counterMoves = {};
    HistoryTable history = {};
    GainTable gains = {};
    Board* board = nullptr;
    Evaluator* evaluator = nullptr;
    EndgameTables* endgameTables = nullptr;
    // The principal-variation store, the counters of the depth being
    // searched (set by iterative deepening) and the statistics of the last "go".
    PvLine* pv = nullptr;
    IterationCounters* iteration = nullptr;
    SearchStats stats;

    // Protocol options, changed only by "setoption".
    int hashMb = 128;
    int outputMask = OUTPUT_SEARCH_DEPTH_INFO | OUTPUT_TOTAL_TIME_AND_NODES;
    u8 ponderOption = 0;
    u8 ownBook = 1;
    u8 internalBook = 1;
    u8 consoleMode = 0;
    int multiPv = 1;
    std::string bookFile;

    // The lines "loadepd" stored, and the command files running now
    // (outermost first), which a file must not run again.
    std::vector<std::string> storedEpds;
    std::vector<std::string> runningCommandFiles;

    u8 stop = 1;
    int pondering = 0;
    // 1 while a "go infinite" has not received "stop" or "quit": a search
    // that ends by itself holds its best move back until one of them comes.
    int infinite = 0;
    int quiet = 0;

    // The time checks of a running search: nodes between two checks, nodes
    // left until the next one, and the limits of the running "go".
    int pollInterval = 0;
    int pollCountdown = 0;
    TimeControl* timeControl = nullptr;
    // Set by iterative deepening while its first depth runs, so that the
    // input is read only once a scored move exists; every other search
    // (analyze, nps) reads it from its first node.
    bool holdInput = false;
    // Set by a poll that received "quit": the search ends as after "stop",
    // and the command loop ends once the best move has been sent.
    bool quitRequested = false;
    // Set by the root search when a stop cut its depth short, so that the
    // unfinished line is not written back as exact entries of that depth.
    bool rootInterrupted = false;
};

void reportUnknownCommand(const std::string& word);
void reportIllegalMove(const std::string& word);

// Plays a move of the game (from "position" or typed as a command). A very
// long game's history is cut back first, keeping the positions a repetition
// can reach, so that a search always finds room on the state stack.
void makeGameMove(Board& board, Move m);

// The "uci" and "isready" replies.
void onUci();
void onIsReady();

// Bounds a Hash option value to the advertised 1..8192 megabytes.
int boundHashMegabytes(int requested);
