// Produces data/internal_book.bin, the built-in opening book, with the
// engine's own search.
//
// The book grows from the start position, most likely positions first. A
// position's likelihood is the chance that a game reaches it along the book:
// the sum, over the book positions already expanded that lead to it, of
// their likelihood times the weight of the move times the chance `follow`
// that play stays in the book for one more ply (an opponent may leave it at
// any move), so that long lines of single moves grow no more likely than
// the positions beside them. Each expanded position is
// analysed by a fixed-depth multi-line search from empty tables; its
// candidates are the lines within a small window of the best, weighted by
// their distance from it. The start position's run is fixed.
//
// Expansion stops at exactly the wanted number of positions. The most likely
// positions keep every line of their window until the book has as many
// multi-move positions as it is to hold; every later position keeps its best
// line alone. While multi-move positions are taken, the number of lines a
// position keeps is held within what the remaining ones can still make up
// (2 to `lines` each), so the moves add up exactly as well.
//
// Every analysis starts from cleared tables, so its result depends on the
// position alone; positions are analysed in fixed batches and the results
// are taken in batch order. The book is therefore the same, byte for byte,
// whatever the number of threads.
//
// Build and run from the repository root (about 20 minutes on 8 cores):
//   cmake --build build --target gen_internal_book
//   build/gen_internal_book --threads 8 --out data/internal_book.bin < /dev/null
// The defaults of the options below are the parameters of the committed book.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "book/book.h"
#include "core/board.h"
#include "core/notation.h"
#include "engine/engine.h"
#include "search/root.h"
#include "search/stats.h"

namespace {

struct Options {
    int depth = 10;         // fixed search depth of every analysis
    int lines = 5;          // lines of the multi-line search
    int window = 2;         // centipawns behind the best that still count as candidates
    int wideWindow = 12;    // the same while multi-move positions are behind their pace
    int multiUntil = 36000; // the positions over which the multi-move ones are spread
    int follow = 80;        // percent: the chance that play stays in the book for one more ply
    int batch = 512;        // positions analysed together
    int threads = 8;        // worker threads (no effect on the result)
    int positions = INTERNAL_BOOK_POSITIONS;
    int moves = INTERNAL_BOOK_MOVES;
    int singles = 43779;    // positions with a single move
    int hashMb = 16;
    std::string out = "data/internal_book.bin";
    // Keeps every analysis, so that a later run with other selection
    // parameters (but the same depth, lines and hash) searches only new
    // positions. Empty: none.
    std::string cache;
};

constexpr int MAX_RUN = 9;

// The fixed run of the start position.
const std::pair<const char*, int> START_RUN[] = {{"e2e4", 46}, {"d2d4", 36}, {"g1f3", 9}, {"c2c4", 8}, {"g2g3", 1}};

struct Line {
    u32 move;
    int score;
};

struct Node {
    std::string fen;
    u64 key = 0;
    double reach = 0;
    bool expanded = false;
    bool queued = false;           // taken for analysis
    int order = -1;                // position in the expansion order
    std::vector<Line> lines;       // analysis, best first
    std::vector<u64> childKeys;    // key after each line's move
    int kept = 0;                  // candidates kept: a prefix of lines
    std::vector<int> weights;      // of the kept candidates
};

// ---- analysis ----

// A fixed-depth multi-line search of one position with the engine's
// iterative deepening and root search, from cleared tables and history.
// Returns the scored lines, best first.
std::vector<Line> analyse(Engine& engine, const std::string& fen, int depth, int lines) {
    Board& board = *engine.board;
    board.resetStateStack();
    if (board.setFen(fen) != 0) {
        std::fprintf(stderr, "bad FEN %s\n", fen.c_str());
        std::exit(1);
    }
    engine.clearHashTables();
    std::memset(engine.history, 0, sizeof(engine.history));
    engine.multiPv = lines;
    engine.timeControl = nullptr;
    engine.pollInterval = INT_MAX;
    engine.pollCountdown = INT_MAX;
    engine.stats.reset();

    engine.stop = 0;
    MoveList* moves = board.fillMoveList(-1);
    if (moves->count == 0) {
        delete moves;
        engine.stop = 1;
        return {};
    }
    engine.orderRootMoves(moves);
    auto list = std::make_unique<RootMoveList>();
    list->fill(moves);

    int score = NO_SCORE;
    for (int d = 1; d <= depth; ++d) {
        IterationCounters counters;
        counters.start(d);
        engine.iteration = &counters;
        const u32 best = engine.searchRoot(list.get(), d, &score);
        if (best) engine.extractPv(0);
        engine.stats.merge(counters.seldepth, counters.depth, counters.nodes, best, score);
        engine.iteration = nullptr;
        if (!engine.rootInterrupted) engine.storePv(score, 0, d, engine.pv->pv);
        if (engine.stop) break;
    }
    engine.stop = 1;

    std::vector<Line> result;
    for (u32 i = 0; i < list->count && int(result.size()) < lines; ++i) {
        const RootMove& e = list->entries[i];
        if (e.score == NO_SCORE) break;
        result.push_back(Line{e.move & MOVE_MASK, e.score});
    }
    return result;
}

// ---- weights ----

// Integer weights 1..100 adding up to 100, non-increasing, for lines whose
// gaps behind the best are given (non-decreasing): every line gets 1, and the
// rest is shared in proportion to window + 1 - gap (at least 1), the
// remainders going to the largest fractions, earlier lines first on ties.
std::vector<int> weightsFor(const std::vector<int>& gaps, int window) {
    const int n = int(gaps.size());
    std::vector<long> raw(gaps.size());
    long sum = 0;
    for (int i = 0; i < n; ++i) {
        raw[size_t(i)] = std::max(1, window + 1 - gaps[size_t(i)]);
        sum += raw[size_t(i)];
    }
    const long share = 100 - n;
    std::vector<int> w(gaps.size());
    std::vector<std::pair<long, int>> remainders;
    int given = 0;
    for (int i = 0; i < n; ++i) {
        w[size_t(i)] = 1 + int(share * raw[size_t(i)] / sum);
        given += w[size_t(i)];
        remainders.push_back({-(share * raw[size_t(i)] % sum), i});
    }
    std::sort(remainders.begin(), remainders.end());
    for (int k = 0; given < 100; ++k, ++given) ++w[size_t(remainders[size_t(k)].second)];
    std::sort(w.begin(), w.end(), std::greater<int>());
    return w;
}

std::vector<int> gapsOf(const Node& node, int kept) {
    std::vector<int> gaps;
    for (int i = 0; i < kept; ++i) gaps.push_back(node.lines[0].score - node.lines[size_t(i)].score);
    return gaps;
}

// ---- the generator ----

class BookBuilder {
public:
    explicit BookBuilder(const Options& o) : opt(o) {}

    void run();

private:
    Node& nodeFor(u64 key, const std::string& fen);
    void expand(Node& node);
    int keptLines(const Node& node, int& window);
    void analyseBatch(std::vector<Node*>& batch);
    void verifyAndWrite();
    void report();

    int gapAt(const Node& n, int i) const { return n.lines[0].score - n.lines[size_t(i)].score; }
    bool inBook(u64 key) const {
        auto it = nodes.find(key);
        return it != nodes.end() && it->second->expanded;
    }
    Options opt;
    // The multi-move positions so far and their moves, and the positions that
    // kept fewer lines than their window held, to meet the counts.
    int multis = 0, multiMoves = 0, forced = 0;
    std::unordered_map<u64, std::unique_ptr<Node>> nodes;
    std::vector<Node*> book;  // expanded positions in expansion order
    Node* start = nullptr;
    // Frontier: best reach first, smaller key first on ties; stale items
    // (reach changed or already expanded) are skipped when popped.
    std::set<std::pair<double, u64>, std::greater<>> frontier;
    std::vector<std::unique_ptr<Engine>> engines;
    Board scratch;
    std::unordered_map<u64, std::vector<Line>> cached;
    FILE* cacheFile = nullptr;

    void openCache();
};

// The cache file: a header line with the analysis parameters, then per
// position its key, the number of lines and each line's move and score.
void BookBuilder::openCache() {
    if (opt.cache.empty()) return;
    const std::string header = "qel book analysis depth " + std::to_string(opt.depth) + " lines " +
                               std::to_string(opt.lines) + " hash " + std::to_string(opt.hashMb) + "\n";
    if (FILE* in = std::fopen(opt.cache.c_str(), "rb")) {
        std::string head(header.size(), 0);
        if (std::fread(head.data(), 1, head.size(), in) != head.size() || head != header) {
            std::fprintf(stderr, "%s was made with other parameters\n", opt.cache.c_str());
            std::exit(1);
        }
        u64 key;
        unsigned char n;
        while (std::fread(&key, 8, 1, in) == 1 && std::fread(&n, 1, 1, in) == 1) {
            std::vector<Line> lines(n);
            if (n && std::fread(lines.data(), sizeof(Line), n, in) != n) break;
            cached[key] = std::move(lines);
        }
        std::fclose(in);
        cacheFile = std::fopen(opt.cache.c_str(), "ab");
    } else {
        cacheFile = std::fopen(opt.cache.c_str(), "wb");
        if (cacheFile) std::fwrite(header.data(), 1, header.size(), cacheFile);
    }
    if (!cacheFile) {
        std::fprintf(stderr, "cannot write %s\n", opt.cache.c_str());
        std::exit(1);
    }
    std::fprintf(stderr, "%zu analyses cached\n", cached.size());
}

Node& BookBuilder::nodeFor(u64 key, const std::string& fen) {
    auto& slot = nodes[key];
    if (!slot) {
        slot = std::make_unique<Node>();
        slot->fen = fen;
        slot->key = key;
    }
    return *slot;
}

// How many of its lines a position keeps, and the window it counts them
// with. The lines within the window of the best count, but only while
// multi-move positions are still wanted: once there are as many as the book
// holds, every later (less likely) position keeps its best move alone. The
// multi-move positions are to be spread over the first `multiUntil`
// positions: a position taken while their count is behind that pace uses
// the wide window, and when only as many positions are left as multi-move
// positions are still wanted, any second line counts. The number of lines is
// also held within what the remaining multi-move positions can make up, at 2
// to `lines` moves each, so that the moves add up exactly.
int BookBuilder::keptLines(const Node& node, int& window) {
    const int wantedMultis = opt.positions - opt.singles;
    const int multisLeft = wantedMultis - multis;
    const int positionsLeft = opt.positions - node.order;
    const bool behind = int64_t(multis) * opt.multiUntil < int64_t(wantedMultis) * node.order;
    window = positionsLeft <= multisLeft ? INT_MAX / 2 : behind ? opt.wideWindow : opt.window;
    int natural = 1;
    while (natural < int(node.lines.size()) && natural < MAX_RUN && gapAt(node, natural) <= window) ++natural;
    if (natural == 1 || multisLeft <= 0) return 1;
    const int movesLeft = opt.moves - opt.singles - multiMoves;
    const int most = std::min(movesLeft - 2 * (multisLeft - 1), int(node.lines.size()));
    const int least = std::max(2, movesLeft - opt.lines * (multisLeft - 1));
    const int kept = std::clamp(natural, std::min(least, most), most);
    if (kept != natural) ++forced;
    return std::max(kept, 1);
}

// The position joins the book with its kept candidates, and passes its
// likelihood on to the positions its candidates lead to.
void BookBuilder::expand(Node& node) {
    node.expanded = true;
    node.order = int(book.size());
    book.push_back(&node);
    if (&node != start) {
        int window = opt.window;
        node.kept = keptLines(node, window);
        node.weights = weightsFor(gapsOf(node, node.kept), std::min(window, opt.wideWindow));
    }
    if (node.kept > 1) {
        ++multis;
        multiMoves += node.kept;
    }
    for (int i = 0; i < int(node.lines.size()); ++i) {
        scratch.resetStateStack();
        scratch.setFen(node.fen);
        scratch.makeMove(node.lines[size_t(i)].move);
        const u64 childKey = scratch.state().key;
        node.childKeys.push_back(childKey);
        if (i >= node.kept) continue;
        Node& child = nodeFor(childKey, scratch.toFen());
        if (child.expanded || child.queued) continue;
        frontier.erase({child.reach, child.key});
        child.reach += node.reach * node.weights[size_t(i)] / 100.0 * opt.follow / 100.0;
        frontier.insert({child.reach, child.key});
    }
}

void BookBuilder::analyseBatch(std::vector<Node*>& batch) {
    std::vector<Node*> todo;
    for (Node* n : batch) {
        auto hit = cached.find(n->key);
        if (hit != cached.end())
            n->lines = hit->second;
        else
            todo.push_back(n);
    }
    std::atomic<size_t> next{0};
    auto work = [&](Engine* engine) {
        for (size_t i; (i = next.fetch_add(1)) < todo.size();)
            todo[i]->lines = analyse(*engine, todo[i]->fen, opt.depth, opt.lines);
    };
    std::vector<std::thread> workers;
    for (auto& e : engines) workers.emplace_back(work, e.get());
    for (auto& t : workers) t.join();
    if (cacheFile) {
        for (Node* n : todo) {
            const unsigned char count = static_cast<unsigned char>(n->lines.size());
            std::fwrite(&n->key, 8, 1, cacheFile);
            std::fwrite(&count, 1, 1, cacheFile);
            if (count) std::fwrite(n->lines.data(), sizeof(Line), count, cacheFile);
        }
        std::fflush(cacheFile);
    }
}

void BookBuilder::run() {
    const auto t0 = std::chrono::steady_clock::now();

    // The engines are built one after the other: their constructors fill
    // tables that every engine shares.
    for (int i = 0; i < opt.threads; ++i) {
        engines.push_back(std::make_unique<Engine>());
        Engine& e = *engines.back();
        e.tt.resize(u64(opt.hashMb));
        e.quiet = 1;
        e.outputMask = 0;
    }

    openCache();

    // The start position with its fixed run.
    scratch.resetStateStack();
    scratch.setStartPosition();
    start = &nodeFor(scratch.state().key, scratch.toFen());
    start->reach = 1.0;
    for (const auto& [text, weight] : START_RUN) {
        start->lines.push_back(Line{scratch.parseMoveText(text) & MOVE_MASK, 0});
        start->weights.push_back(weight);
    }
    start->kept = int(start->lines.size());
    expand(*start);

    // Best first, in batches.
    while (int(book.size()) < opt.positions && !frontier.empty()) {
        std::vector<Node*> batch;
        const size_t wanted = size_t(std::min(opt.batch, opt.positions - int(book.size())));
        while (batch.size() < wanted && !frontier.empty()) {
            auto top = *frontier.begin();
            frontier.erase(frontier.begin());
            Node* n = nodes.at(top.second).get();
            n->queued = true;
            batch.push_back(n);
        }
        analyseBatch(batch);
        for (Node* n : batch)
            if (!n->lines.empty()) expand(*n);  // a position without moves stays out
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::fprintf(stderr, "\r%d positions, frontier %zu, %.0f s", int(book.size()), frontier.size(), s);
    }
    std::fprintf(stderr, "\n");
    if (int(book.size()) != opt.positions) {
        std::fprintf(stderr, "the tree ran out at %zu positions\n", book.size());
        std::exit(1);
    }

    std::fprintf(stderr, "multi-move positions: %d of %d with %d moves; %d kept fewer lines than the window held\n",
                 multis, opt.positions - opt.singles, multiMoves, forced);
    verifyAndWrite();
    report();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::fprintf(stderr, "done in %.0f s on %d threads\n", s, opt.threads);
}

// Checks every property the engine relies on, then writes the records,
// runs sorted by key as signed numbers.
void BookBuilder::verifyAndWrite() {
    std::vector<Node*> sorted = book;
    std::sort(sorted.begin(), sorted.end(),
              [](const Node* a, const Node* b) { return int64_t(a->key) < int64_t(b->key); });
    std::vector<unsigned char> bytes;
    int singles = 0;
    for (Node* n : sorted) {
        scratch.resetStateStack();
        scratch.setFen(n->fen);
        if (scratch.state().key != n->key || n->kept < 1 || n->kept > MAX_RUN) std::exit(2);
        int sum = 0;
        for (int i = 0; i < n->kept; ++i) {
            const u32 m = n->lines[size_t(i)].move;
            if (!scratch.isLegalMove(m)) std::exit(3);
            const int w = n->weights[size_t(i)];
            if (w < 1 || w > 100 || (i > 0 && w > n->weights[size_t(i - 1)])) std::exit(4);
            sum += w;
            unsigned char rec[BOOK_ENTRY_BYTES];
            encodeBookEntry(BookEntry{u32(n->key), u32(n->key >> 32), m, u32(w)}, rec);
            bytes.insert(bytes.end(), rec, rec + BOOK_ENTRY_BYTES);
        }
        if (sum != 100) std::exit(5);
        singles += n->kept == 1;
    }
    if (bytes.size() != size_t(opt.moves) * BOOK_ENTRY_BYTES || singles != opt.singles) {
        std::fprintf(stderr, "the book has %zu moves and %d single-move positions instead of %d and %d\n",
                     bytes.size() / BOOK_ENTRY_BYTES, singles, opt.moves, opt.singles);
        std::exit(6);
    }
    FILE* f = std::fopen(opt.out.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", opt.out.c_str());
        std::exit(1);
    }
    std::fprintf(stderr, "wrote %zu bytes to %s\n", bytes.size(), opt.out.c_str());
}

// How deep the book reaches: the plies from the start of every book position
// along book moves, and the length of the book lines that games following
// the book's picks play before they leave it.
void BookBuilder::report() {
    std::unordered_map<u64, int> ply{{start->key, 0}};
    std::vector<Node*> level{start};
    while (!level.empty()) {
        std::vector<Node*> next;
        for (Node* n : level)
            for (int i = 0; i < n->kept; ++i) {
                const u64 k = n->childKeys[size_t(i)];
                if (!inBook(k) || ply.count(k)) continue;
                ply[k] = ply[n->key] + 1;
                next.push_back(nodes.at(k).get());
            }
        level = std::move(next);
    }
    std::vector<int> plies;
    for (auto& [k, p] : ply) plies.push_back(p);
    std::sort(plies.begin(), plies.end());
    std::fprintf(stderr, "book positions reached along book moves: %zu of %zu; ply median %d, max %d\n",
                 plies.size(), book.size(), plies[plies.size() / 2], plies.back());

    // A game that comes back to a position it has seen ends there: book
    // lines can repeat positions, and a game would be drawn by them.
    RandomGenerator random(1);
    std::vector<int> lengths;
    int repeated = 0;
    for (int game = 0; game < 100000; ++game) {
        Node* n = start;
        int length = 0;
        std::unordered_set<u64> seen;
        while (n && seen.insert(n->key).second) {
            int r = random.next() % 100 + 1, acc = 0, i = 0;
            while ((acc += n->weights[size_t(i)]) < r) ++i;
            ++length;
            const u64 k = n->childKeys[size_t(i)];
            n = inBook(k) ? nodes.at(k).get() : nullptr;
        }
        repeated += n != nullptr;
        lengths.push_back(length);
    }
    std::fprintf(stderr, "games that repeat a position inside the book: %d of 100000\n", repeated);
    std::sort(lengths.begin(), lengths.end());
    std::fprintf(stderr, "book line of a game (plies): shortest %d, 10th percentile %d, median %d, 90th percentile %d, longest %d\n",
                 lengths.front(), lengths[lengths.size() / 10], lengths[lengths.size() / 2],
                 lengths[lengths.size() * 9 / 10], lengths.back());
}

int intArgument(const char* text) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (*end != 0 || v < 1 || v > 1000000) {
        std::fprintf(stderr, "bad number %s\n", text);
        std::exit(1);
    }
    return int(v);
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    const std::map<std::string, int Options::*> numbers = {
        {"--depth", &Options::depth},   {"--lines", &Options::lines},         {"--window", &Options::window},
        {"--batch", &Options::batch},   {"--threads", &Options::threads},     {"--positions", &Options::positions},
        {"--moves", &Options::moves},   {"--singles", &Options::singles},     {"--hash", &Options::hashMb},
        {"--wide-window", &Options::wideWindow}, {"--follow", &Options::follow}, {"--multi-until", &Options::multiUntil}};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--out")
            opt.out = argv[i + 1];
        else if (name == "--cache")
            opt.cache = argv[i + 1];
        else if (numbers.count(name))
            opt.*numbers.at(name) = intArgument(argv[i + 1]);
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 1;
        }
    }
    if (opt.lines > MAX_RUN) opt.lines = MAX_RUN;
    BookBuilder(opt).run();
    return 0;
}
