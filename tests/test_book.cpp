// The opening book: the pseudo-random generator, the record format, the
// pick-and-store pass into the transposition table, the whole built-in book
// against every property the engine relies on, its picks over many new
// games, and book files written by the tests, through the real binary.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "book/book.h"
#include "core/board.h"
#include "core/notation.h"
#include "core/random.h"
#include "search/tt.h"
#include "tests/engine_dir_fixture.h"
#include "tests/engine_fixture.h"
#include "tests/engine_process.h"

namespace {

namespace fs = std::filesystem;

const std::string NOT_VALID = " is not a valid Qel opening book";

// The moves of the built-in book's start position with their weights.
const std::vector<std::pair<std::string, int>> START_RUN = {
    {"e2e4", 46}, {"d2d4", 36}, {"g1f3", 9}, {"c2c4", 8}, {"g2g3", 1}};

Move startMove(const std::string& text) {
    Board board;
    board.setStartPosition();
    return board.parseMoveText(text) & MOVE_MASK;
}

std::string record(u64 key, u32 move, u32 weight) {
    unsigned char bytes[BOOK_ENTRY_BYTES];
    encodeBookEntry(BookEntry{u32(key), u32(key >> 32), move, weight}, bytes);
    return std::string(reinterpret_cast<char*>(bytes), BOOK_ENTRY_BYTES);
}

std::string startRecord(const std::string& move, u32 weight) {
    return record(BOOK_MARKER_KEY, startMove(move), weight);
}

// The key of a position a few plies from the start.
u64 keyAfter(const std::vector<std::string>& moves) {
    Board board;
    board.setStartPosition();
    for (const auto& m : moves) board.makeMove(board.parseMoveText(m));
    return board.state().key;
}

// A copy of the generator's next draw as the pick makes it: 1..100.
int nextDraw(RandomGenerator copy) { return copy.next() % 100 + 1; }

// ---- the generator and the record format ----

TEST(RandomGenerator, FollowsTheCLibraryRecurrence) {
    // The first values of the C library's generator of this kind after a
    // seed of 1, and the recurrence itself for another seed.
    RandomGenerator fresh;
    for (int expected : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(fresh.next(), expected);
    RandomGenerator seeded;
    seeded.seed(6);
    u32 state = 6;
    for (int i = 0; i < 1000; ++i) {
        state = state * 214013u + 2531011u;
        ASSERT_EQ(seeded.next(), int((state >> 16) % 32768));
    }
}

TEST(BookEntry, IsFourLittleEndianWords) {
    const BookEntry e{0x04030201u, 0x08070605u, 0x0c0b0a09u, 0x100f0e0du};
    unsigned char bytes[BOOK_ENTRY_BYTES];
    encodeBookEntry(e, bytes);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], i + 1);
    const BookEntry back = decodeBookEntry(bytes);
    EXPECT_EQ(back.key(), 0x0807060504030201ull);
    EXPECT_EQ(back.move, e.move);
    EXPECT_EQ(back.weight, e.weight);
}

TEST(BookEntry, MarkerKeyIsTheInitialPositionsKey) {
    Board board;
    board.setStartPosition();
    EXPECT_EQ(board.state().key, BOOK_MARKER_KEY);
}

// ---- storing into the table ----

class BookStore : public ::testing::Test {
protected:
    void SetUp() override {
        tt.resize(1);
        tt.clear();
    }
    TTEntry& slot(u64 key, int i) { return tt.bucketOf(key)[i]; }
    TranspositionTable tt;
    int ply = 10;
};

TEST_F(BookStore, WritesAnExactDepth99EntryOfTheCurrentAge) {
    const u64 key = 0x1234567a9abcdef0ull;  // its high word's low bits pick slot 2
    storeBookMove(tt, key, 0xff800000u | 0x1234u);
    const TTEntry& e = slot(key, 2);
    EXPECT_EQ(e.keyLow, u32(key));
    EXPECT_EQ(e.keyHigh, u32(key >> 32));
    EXPECT_EQ(e.moveDepth, 0x1234u | 99u << 25);
    EXPECT_EQ(e.info, 2u << 29 | 65536u << 12 | 1u << 3 | 1u);
    EXPECT_EQ(tt.filled, 1u);

    const TTProbe p = tt.probe(key, &ply);
    EXPECT_EQ(p.bound, BOUND_EXACT);
    EXPECT_EQ(p.depth, BOOK_DEPTH);
    EXPECT_EQ(p.score, 0);
    EXPECT_EQ(p.move, 0x1234u);

    // The same key again: rewritten in place, not counted again.
    storeBookMove(tt, key, 0x777u);
    EXPECT_EQ(slot(key, 2).moveDepth, 0x777u | 99u << 25);
    EXPECT_EQ(tt.filled, 1u);
}

TEST_F(BookStore, NeverReplacesALiveEntry) {
    const u64 key = 0x0000000300000040ull;
    // Four other positions of the same bucket, written by the search: live.
    for (u64 k = 0; k < 4; ++k) tt.store(0x100u + u32(k), key + ((k + 1) << 40), ply, 3, BOUND_LOWER, 5);
    storeBookMove(tt, key, 0x55u);
    EXPECT_EQ(tt.probe(key, &ply).bound, BOUND_NONE);
    EXPECT_EQ(tt.filled, 4u);

    // After two age steps they are stale, and the book takes the first one
    // in the key's probe order.
    tt.nextAge();
    tt.nextAge();
    storeBookMove(tt, key, 0x55u);
    EXPECT_EQ(slot(key, 3).keyLow, u32(key));
    EXPECT_EQ(tt.probe(key, &ply).move, 0x55u);
}

// ---- the pick ----

// One draw per run, the first record whose running sum of weights reaches
// it; only the low byte of a weight counts.
TEST_F(BookStore, PickFollowsTheDrawAndTheLowByteOfTheWeights) {
    const u64 key = BOOK_MARKER_KEY;
    const u64 other = keyAfter({"e2e4"});
    struct Case {
        const char* name;
        std::vector<std::pair<u32, u32>> run;  // move, weight
        // The move stored for a draw, 0 for none.
        u32 (*expected)(int draw);
    };
    const Case cases[] = {
        {"weight 300 counts as 44", {{0x11, 300}, {0x22, 56}},
         [](int r) { return r <= 44 ? 0x11u : 0x22u; }},
        {"a run adding up to less than the draw stores nothing", {{0x11, 300}},
         [](int r) { return r <= 44 ? 0x11u : 0u; }},
        {"a weight of 0 adds nothing", {{0x11, 0}, {0x22, 30}, {0x33, 70}},
         [](int r) { return r <= 30 ? 0x22u : 0x33u; }},
        {"a first weight of 100 always wins", {{0x11, 100}, {0x22, 100}}, [](int) { return 0x11u; }},
    };
    for (const Case& c : cases) {
        std::set<u32> seen;
        for (u32 seed = 0; seed < 300; ++seed) {
            std::string bytes;
            for (auto [move, weight] : c.run) bytes += record(key, move, weight);
            bytes += record(other, 0x44, 100);
            tt.clear();
            RandomGenerator random(seed);
            const int draw = nextDraw(random);
            EXPECT_EQ(pickAndStoreBook(tt, random, reinterpret_cast<const unsigned char*>(bytes.data()),
                                       bytes.size() / BOOK_ENTRY_BYTES),
                      2);
            const u32 expected = c.expected(draw);
            EXPECT_EQ(tt.probe(key, &ply).move, expected) << c.name << ", draw " << draw;
            EXPECT_EQ(tt.probe(other, &ply).move, 0x44u) << c.name;
            seen.insert(expected);
        }
        if (c.expected(1) != c.expected(100)) {
            EXPECT_EQ(seen.size(), 2u) << c.name;
        }
    }
}

TEST_F(BookStore, AKeyInTwoRunsCountsTwiceAndTheLaterRunWins) {
    const std::string bytes =
        record(BOOK_MARKER_KEY, 0x11, 100) + record(keyAfter({"d2d4"}), 0x22, 100) + record(BOOK_MARKER_KEY, 0x33, 100);
    RandomGenerator random(7);
    EXPECT_EQ(pickAndStoreBook(tt, random, reinterpret_cast<const unsigned char*>(bytes.data()), 3), 3);
    EXPECT_EQ(tt.probe(BOOK_MARKER_KEY, &ply).move, 0x33u);
}

// ---- the built-in book ----

// Every property of the built-in book, over all of it. Its positions are
// found by walking from the start position along book moves; every one of
// them must be reached, so that every move is checked legal in its position.
TEST(InternalBook, HoldsItsCountsAndEveryInvariant) {
    ASSERT_EQ(internalBookBytes(), 1270144u);
    const size_t records = internalBookBytes() / BOOK_ENTRY_BYTES;
    ASSERT_EQ(records, size_t(INTERNAL_BOOK_MOVES));

    struct Run {
        size_t first;
        int length;
    };
    std::unordered_map<u64, Run> runs;
    int singles = 0;
    int64_t lastKey = 0;
    for (size_t i = 0; i < records;) {
        const BookEntry head = decodeBookEntry(internalBookRecords() + i * BOOK_ENTRY_BYTES);
        size_t j = i;
        int sum = 0, previous = 100;
        for (; j < records; ++j) {
            const BookEntry e = decodeBookEntry(internalBookRecords() + j * BOOK_ENTRY_BYTES);
            if (e.key() != head.key()) break;
            ASSERT_GE(e.weight, 1u) << i;
            ASSERT_LE(e.weight, 100u) << i;
            ASSERT_LE(int(e.weight), previous) << "weights rise within the run at " << j;
            ASSERT_EQ(e.move & ~MOVE_MASK, 0u) << j;
            previous = int(e.weight);
            sum += int(e.weight);
        }
        const int length = int(j - i);
        ASSERT_GE(length, 1);
        ASSERT_LE(length, 9) << i;
        ASSERT_EQ(sum, 100) << "run at " << i;
        // Strictly ascending between runs: sorted, and no key in two runs.
        if (i > 0) {
            ASSERT_GT(int64_t(head.key()), lastKey) << i;
        }
        lastKey = int64_t(head.key());
        runs[head.key()] = Run{i, length};
        singles += length == 1;
        i = j;
    }
    EXPECT_EQ(runs.size(), size_t(INTERNAL_BOOK_POSITIONS));
    EXPECT_EQ(singles, 43779);

    // The start position's run.
    ASSERT_TRUE(runs.count(BOOK_MARKER_KEY));
    const Run start = runs[BOOK_MARKER_KEY];
    ASSERT_EQ(start.length, int(START_RUN.size()));
    for (int k = 0; k < start.length; ++k) {
        const BookEntry e = decodeBookEntry(internalBookRecords() + (start.first + size_t(k)) * BOOK_ENTRY_BYTES);
        EXPECT_EQ(e.move, startMove(START_RUN[size_t(k)].first)) << k;
        EXPECT_EQ(int(e.weight), START_RUN[size_t(k)].second) << k;
    }

    // Every move legal where it is played, and every position reached.
    Board board;
    board.setStartPosition();
    std::set<u64> reached{BOOK_MARKER_KEY};
    std::vector<std::string> queue{board.toFen()};
    while (!queue.empty()) {
        const std::string fen = queue.back();
        queue.pop_back();
        board.resetStateStack();
        ASSERT_EQ(board.setFen(fen), 0);
        const Run run = runs.at(board.state().key);
        for (int k = 0; k < run.length; ++k) {
            const Move m = decodeBookEntry(internalBookRecords() + (run.first + size_t(k)) * BOOK_ENTRY_BYTES).move;
            ASSERT_TRUE(board.isLegalMove(m)) << fen << " " << moveToString(m);
            board.makeMove(m);
            const u64 child = board.state().key;
            if (runs.count(child) && reached.insert(child).second) queue.push_back(board.toFen());
            board.unmakeMove(m);
        }
    }
    EXPECT_EQ(reached.size(), size_t(INTERNAL_BOOK_POSITIONS));
}

// Over many new games "go" in the start position answers each of the five
// book moves about as often as its weight says, at once from the book. The
// seeds stand for new games started in consecutive seconds; a new game's
// other steps (the evaluation caches and search tables emptied) do not
// touch the book's picks and are left out to keep the test short.
class InternalBookPicks : public EngineSuite {};

TEST_F(InternalBookPicks, GoAnswersTheStartMovesWithTheirWeights) {
    engine->tt.resize(1);
    const int games = 1000;
    std::map<std::string, int> count;
    for (int game = 0; game < games; ++game) {
        engine->board->resetStateStack();
        engine->board->setStartPosition();
        engine->tt.clear();
        sharedRandom().seed(u32(1700000000 + game));
        engine->loadInternalBook();
        ::testing::internal::CaptureStdout();
        engine->onGo("go");
        const std::string out = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(out.rfind("info depth 99 ", 0), 0u) << out;
        const size_t at = out.find("\nbestmove ");
        ASSERT_NE(at, std::string::npos) << out;
        ++count[out.substr(at + 10, 4)];
    }
    int total = 0;
    for (const auto& [text, weight] : START_RUN) {
        const int n = count[text];
        total += n;
        // Five standard deviations of a binomial count of this weight.
        const double expected = games * weight / 100.0;
        const double bound = 5 * std::sqrt(expected * (1 - weight / 100.0)) + 1;
        EXPECT_NEAR(n, expected, bound) << text;
    }
    EXPECT_EQ(total, games) << "a move outside the book's five";
}

// ---- through the real binary ----

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class BookTranscript : public EngineDirTest {
protected:
    // The replies to a new game with this book file (and the built-in book
    // switched as given), then a "go" in the start position: without limits
    // when a book move is to answer it, else to a small depth.
    std::vector<std::string> newGameAndGo(const std::string& bookFile, bool internal, const std::string& go) {
        std::string input = "setoption name Book File value " + bookFile + "\n";
        if (!internal) input += "setoption name Fallback to Internal Book value false\n";
        return linesOf(replies(input + "ucinewgame\nposition startpos\n" + go + "\nquit\n"));
    }
};

// The line of a "go" answered from the book: one info line of depth 99,
// then the move.
void expectBookAnswer(const std::vector<std::string>& lines, size_t first, const std::string& move) {
    ASSERT_GE(lines.size(), first + 2);
    EXPECT_EQ(lines[first].rfind("info depth 99 ", 0), 0u) << lines[first];
    EXPECT_EQ(lines[first + 1].rfind("bestmove " + move, 0), 0u) << lines[first + 1];
}

TEST_F(BookTranscript, ValidFilesAreCountedAndBeatTheBuiltInBook) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string info;
        std::string move;
    };
    const Case cases[] = {
        {"only the start position", startRecord("a2a3", 100), "info book positions 1 moves 1", "a2a3"},
        {"four bytes beyond the last record", startRecord("h2h4", 100) + "abcd", "info book positions 1 moves 1",
         "h2h4"},
        {"a key in two runs", startRecord("b2b3", 100) + record(keyAfter({"e2e4"}), 0x1234, 100) +
                                  startRecord("b1a3", 100),
         "info book positions 3 moves 3", "b1a3"},
    };
    for (const Case& c : cases) {
        writeFile("my.qbk", c.bytes);
        const auto lines = newGameAndGo("my.qbk", true, "go");
        ASSERT_FALSE(lines.empty()) << c.name;
        EXPECT_EQ(lines[0], c.info) << c.name;
        expectBookAnswer(lines, 1, c.move);
    }
}

TEST_F(BookTranscript, FilesWithoutTheStartPositionAreRefused) {
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"other positions only", record(keyAfter({"e2e4"}), 0x1234, 100) + record(keyAfter({"d2d4"}), 0x99, 100)},
        {"a start record cut short", startRecord("a2a3", 100).substr(0, 15)},
    };
    for (const auto& [name, bytes] : cases) {
        writeFile("bad.qbk", bytes);
        // Without the built-in book the start position is then searched.
        const auto lines = newGameAndGo("bad.qbk", false, "go depth 3");
        ASSERT_GE(lines.size(), 2u) << name;
        EXPECT_EQ(lines[0], "bad.qbk" + NOT_VALID) << name;
        EXPECT_EQ(lines[1].rfind("info depth 1 ", 0), 0u) << name << ": " << lines[1];
    }
}

// A name that is no regular file, or a file too large to hold, is refused
// at once like a file that cannot be opened; none is read without end.
TEST_F(BookTranscript, WhatCannotBeReadIsReportedAsNotOpened) {
    fs::create_directory(dir / "folder.qbk");
    ASSERT_EQ(mkfifo((dir / "pipe.qbk").c_str(), 0600), 0);
    // A sparse file larger than the machine's memory.
    const u64 memory = u64(sysconf(_SC_PHYS_PAGES)) * u64(sysconf(_SC_PAGESIZE));
    const int fd = open((dir / "huge.qbk").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t(memory * 2)), 0);
    close(fd);

    for (const std::string name : {"folder.qbk", "pipe.qbk", "/dev/zero", "huge.qbk"}) {
        const auto lines = newGameAndGo(name, false, "go depth 3");
        ASSERT_GE(lines.size(), 2u) << name;
        EXPECT_EQ(lines[0], "cannot open opening book " + name);
        EXPECT_EQ(lines[1].rfind("info depth 1 ", 0), 0u) << name << ": " << lines[1];
    }
}

// After a new game the start position is answered from the built-in book;
// "reset" and a new game without books leave the search to itself.
TEST_F(BookTranscript, NewGameUsesTheBuiltInBookAndResetForgetsIt) {
    const auto lines = linesOf(replies("ucinewgame\ngo\nquit\n"));
    ASSERT_GE(lines.size(), 2u);
    const std::string move = lines[1].substr(9, 4);
    bool known = false;
    for (const auto& [text, weight] : START_RUN) known |= text == move;
    EXPECT_TRUE(known) << lines[1];
    expectBookAnswer(lines, 0, move);

    const std::string plain[] = {
        "ucinewgame\nreset\ngo depth 2\nquit\n",
        "setoption name Fallback to Internal Book value false\nucinewgame\ngo depth 2\nquit\n",
    };
    for (const std::string& input : plain) {
        auto searched = linesOf(replies(input));
        if (!searched.empty() && searched[0].rfind("info Engine does not access", 0) == 0)
            searched.erase(searched.begin());
        ASSERT_GE(searched.size(), 3u) << input;
        EXPECT_EQ(searched[0].rfind("info depth 1 ", 0), 0u) << input << searched[0];
        EXPECT_EQ(searched[1].rfind("info depth 2 ", 0), 0u) << input << searched[1];
    }
}

}  // namespace
