#include "engine/input_reader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace {

// A byte source that plays back a fixed list of reads. An empty chunk stands
// for a read that found nothing yet; once the list is used up every read
// gives `endResult` (0 for end of input, -1 for a failure). Only one thread
// ever uses it at a time.
struct ScriptedSource {
    std::vector<std::string> chunks;
    long endResult = 0;
    size_t next = 0;
    int reads = 0;
    size_t largestRequest = 0;

    long read(char* buf, size_t size) {
        ++reads;
        largestRequest = std::max(largestRequest, size);
        if (next == chunks.size())
            return endResult;
        std::string& chunk = chunks[next];
        if (chunk.empty()) {
            ++next;
            return InputReader::noInputYet;
        }
        size_t count = std::min(size, chunk.size());
        std::memcpy(buf, chunk.data(), count);
        chunk.erase(0, count);
        if (chunk.empty())
            ++next;
        return static_cast<long>(count);
    }

    InputReader::ReadFunction function() {
        return [this](char* buf, size_t size) { return read(buf, size); };
    }
};

// A byte source fed by the test while the reader thread runs. A read waits
// up to 10 ms for bytes and otherwise answers "nothing yet", as the real
// standard-input reader does.
class LiveSource {
public:
    void push(const std::string& bytes) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(bytes);
        }
        changed.notify_all();
    }

    void close() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            closed = true;
        }
        changed.notify_all();
    }

    int readCount() const { return reads.load(); }

    bool hasUnreadBytes() {
        std::lock_guard<std::mutex> lock(mutex);
        return !queue.empty();
    }

    InputReader::ReadFunction function() {
        return [this](char* buf, size_t size) { return read(buf, size); };
    }

private:
    long read(char* buf, size_t size) {
        reads.fetch_add(1);
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::milliseconds(10),
                         [this] { return !queue.empty() || closed; });
        if (queue.empty())
            return closed ? 0 : InputReader::noInputYet;
        std::string& chunk = queue.front();
        size_t count = std::min(size, chunk.size());
        std::memcpy(buf, chunk.data(), count);
        chunk.erase(0, count);
        if (chunk.empty())
            queue.pop_front();
        return static_cast<long>(count);
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> queue;
    bool closed = false;
    std::atomic<int> reads{0};
};

// Waits for the reader to hand over a line. The deadline only keeps a broken
// reader from hanging the test run; it is not a measure of speed.
std::string waitForLine(InputReader& reader) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!reader.hasPendingLine()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "no line arrived";
            return "<none>";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return reader.takeLine();
}

// Takes lines until "quit" (included) has arrived.
std::vector<std::string> takeUntilQuit(InputReader& reader) {
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i) {
        lines.push_back(waitForLine(reader));
        if (lines.back() == "quit" || lines.back() == "<none>")
            break;
    }
    return lines;
}

// One readLine call: the text it returns and how many reads have been made
// once it has returned.
struct Step {
    std::string line;
    int readsSoFar;
};

struct ReadLineCase {
    const char* name;
    std::vector<std::string> chunks;
    long endResult;
    std::vector<Step> steps;
};

TEST(InputReader, ReadLineCutsLinesAndPairsLineEnds) {
    const std::vector<ReadLineCase> cases = {
        {"CR LF ends one line", {"uci\r\n"}, 0, {{"uci", 1}, {"", 2}}},
        {"LF CR ends one line", {"uci\n\r"}, 0, {{"uci", 1}, {"", 2}}},
        {"LF alone", {"uci\n"}, 0, {{"uci", 1}, {"", 2}}},
        {"CR alone", {"uci\r"}, 0, {{"uci", 1}, {"", 2}}},
        {"CR CR gives an empty line", {"uci\r\r"}, 0, {{"uci", 1}, {"", 1}, {"", 2}}},
        {"LF LF gives an empty line", {"uci\n\n"}, 0, {{"uci", 1}, {"", 1}, {"", 2}}},
        {"CR LF CR LF gives an empty line", {"uci\r\n\r\n"}, 0, {{"uci", 1}, {"", 1}, {"", 2}}},
        {"LF CR LF: the pair, then a new line end", {"uci\n\r\n"}, 0,
         {{"uci", 1}, {"", 1}, {"", 2}}},
        {"CR and LF split over two reads", {"uci\r", "\nisready\n"}, 0,
         {{"uci", 1}, {"isready", 2}, {"", 3}}},
        {"LF and CR split over two reads", {"uci\n", "\risready\n"}, 0,
         {{"uci", 1}, {"isready", 2}, {"", 3}}},
        {"second half of the pair alone in a read", {"uci\r", "\n", "go\n"}, 0,
         {{"uci", 1}, {"", 2}, {"go", 3}, {"", 4}}},
        {"several lines in one read need no further read", {"uci\r\nisready\r\nucinewgame\r\n"}, 0,
         {{"uci", 1}, {"isready", 1}, {"ucinewgame", 1}, {"", 2}}},
        {"a line split over reads", {"posi", "tion start", "pos\n"}, 0,
         {{"", 1}, {"", 2}, {"position startpos", 3}}},
        {"a read that finds nothing yet is asked again", {"", "", "uci\n"}, 0,
         {{"uci", 3}, {"", 4}}},
        {"a line of blanks only", {"   \n"}, 0, {{"   ", 1}}},
        {"unterminated last line at end of input", {"uci\ngo infinite"}, 0,
         {{"uci", 1}, {"go infinite", 2}, {"", 2}}},
        {"unterminated last line when the read fails", {"stop"}, -1, {{"", 1}, {"stop", 2}, {"", 2}}},
        {"nothing at all", {}, 0, {{"", 1}, {"", 1}}},
    };
    for (const ReadLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSource source{c.chunks, c.endResult};
        InputReader reader(source.function(), false);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("readLine call " + std::to_string(i + 1));
            EXPECT_EQ(reader.readLine(), c.steps[i].line);
            EXPECT_EQ(source.reads, c.steps[i].readsSoFar);
        }
        EXPECT_FALSE(reader.hasPendingLine());
    }
}

TEST(InputReader, ReadsAtMostReadSizeBytesAtATime) {
    const std::string longLine(1200, 'x');
    ScriptedSource source{{longLine + "\n"}, 0};
    InputReader reader(source.function(), false);
    std::string line;
    for (int i = 0; i < 10 && line.empty(); ++i)
        line = reader.readLine();
    EXPECT_EQ(line, longLine);
    EXPECT_EQ(source.reads, 3);
    EXPECT_EQ(source.largestRequest, InputReader::readSize);
    EXPECT_EQ(InputReader::readSize, 500u);
}

TEST(InputReader, TakeLineWithoutPendingLineIsEmpty) {
    ScriptedSource source{{"uci\n"}, 0};
    InputReader reader(source.function(), false);
    EXPECT_FALSE(reader.hasPendingLine());
    EXPECT_EQ(reader.takeLine(), "");
}

TEST(InputReader, ThreadHandsOverLinesInOrderAndDropsEmptyOnes) {
    LiveSource source;
    InputReader reader(source.function());
    EXPECT_EQ(reader.takeLine(), "");
    source.push("uci\r\n\r\n\n");
    source.push("isready\n\r");
    source.push("\nposition startpos\r");
    source.push("\n\n   \ngo");
    source.push(" infinite\nstop\n");
    EXPECT_EQ(waitForLine(reader), "uci");
    EXPECT_EQ(waitForLine(reader), "isready");
    EXPECT_EQ(waitForLine(reader), "position startpos");
    EXPECT_EQ(waitForLine(reader), "   ");
    EXPECT_EQ(waitForLine(reader), "go infinite");
    EXPECT_EQ(waitForLine(reader), "stop");
    source.close();
    EXPECT_EQ(waitForLine(reader), "quit");
}

struct EndOfInputCase {
    const char* name;
    std::vector<std::string> chunks;
    long endResult;
    std::vector<std::string> lines;
};

TEST(InputReader, EndOfInputHandsOverTheRestThenQuit) {
    const std::vector<EndOfInputCase> cases = {
        {"nothing pending", {}, 0, {"quit"}},
        {"only line ends", {"\r\n\n\r\r"}, 0, {"quit"}},
        {"terminated lines", {"uci\r\n", "isready\r\n"}, 0, {"uci", "isready", "quit"}},
        {"unterminated last line", {"uci\ngo infinite"}, 0, {"uci", "go infinite", "quit"}},
        {"last line of blanks", {"uci\n  "}, 0, {"uci", "  ", "quit"}},
        {"read failure", {"uci\r"}, -1, {"uci", "quit"}},
        {"read failure after an unterminated line", {"uci\nstop"}, -1, {"uci", "stop", "quit"}},
    };
    for (const EndOfInputCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSource source{c.chunks, c.endResult};
        int readsAtEnd = 0;
        {
            InputReader reader(source.function());
            EXPECT_EQ(takeUntilQuit(reader), c.lines);
        }
        // After end of input the thread ends instead of reading on.
        readsAtEnd = source.reads;
        EXPECT_EQ(readsAtEnd, static_cast<int>(c.chunks.size()) + 1);
    }
}

TEST(InputReader, NoReadWhileALineIsPending) {
    LiveSource source;
    InputReader reader(source.function());
    source.push("uci\nisready\n");
    while (!reader.hasPendingLine())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int readsWithFullMailbox = source.readCount();
    source.push("go\n");
    // The reader is parked on the full mailbox: neither the buffered
    // "isready" nor the new bytes make it read.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(source.readCount(), readsWithFullMailbox);
    EXPECT_TRUE(source.hasUnreadBytes());
    EXPECT_EQ(reader.takeLine(), "uci");
    EXPECT_EQ(waitForLine(reader), "isready");
    EXPECT_EQ(waitForLine(reader), "go");
}

// Both cases must simply return; a hang would stall the test run.
TEST(InputReader, DestructorReturnsWhileTheMailboxIsFull) {
    LiveSource source;
    {
        InputReader reader(source.function());
        source.push("uci\nisready\n");
        while (!reader.hasPendingLine())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    SUCCEED();
}

TEST(InputReader, DestructorReturnsWhileWaitingForInput) {
    LiveSource source;
    {
        InputReader reader(source.function());
        while (source.readCount() < 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(source.hasUnreadBytes());
}

// Puts the read end of a pipe in place of standard input for the lifetime of
// the object, so that the default constructor's real reader can be tested.
class PipeAsStandardInput {
public:
    PipeAsStandardInput() {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        savedStdin = ::dup(0);
        EXPECT_GE(savedStdin, 0);
        EXPECT_EQ(::dup2(fds[0], 0), 0);
        ::close(fds[0]);
        writeEnd = fds[1];
    }

    ~PipeAsStandardInput() {
        closeWriteEnd();
        ::dup2(savedStdin, 0);
        ::close(savedStdin);
    }

    void write(const std::string& bytes) {
        EXPECT_EQ(::write(writeEnd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    void closeWriteEnd() {
        if (writeEnd >= 0)
            ::close(writeEnd);
        writeEnd = -1;
    }

private:
    int savedStdin = -1;
    int writeEnd = -1;
};

TEST(InputReader, StandardInputLinesThenQuitAtEndOfInput) {
    PipeAsStandardInput input;
    InputReader reader;
    input.write("uci\r\n");
    EXPECT_EQ(waitForLine(reader), "uci");
    input.write("isready\nposition startpos moves e2e4\r\n\r\ngo");
    input.closeWriteEnd();
    EXPECT_EQ(takeUntilQuit(reader),
              (std::vector<std::string>{"isready", "position startpos moves e2e4", "go", "quit"}));
}

TEST(InputReader, StandardInputDestructorReturnsWhileWaitingOrFull) {
    for (bool fillMailbox : {false, true}) {
        SCOPED_TRACE(fillMailbox ? "mailbox full" : "waiting for input");
        PipeAsStandardInput input;
        InputReader reader;
        if (fillMailbox) {
            input.write("uci\nisready\n");
            while (!reader.hasPendingLine())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        // The write end stays open: the reader never sees end of input and
        // must end on the destructor's request alone.
    }
    SUCCEED();
}

std::atomic<int> signalsCaught{0};

void countSignal(int) { signalsCaught.fetch_add(1); }

// A signal that interrupts the wait for input is not an end of input.
TEST(InputReader, StandardInputRetriesInterruptedWaits) {
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = countSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // No SA_RESTART: poll and read fail with EINTR.
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

    PipeAsStandardInput input;
    {
        InputReader reader;
        // The reader thread was created with SIGUSR1 unblocked; block it here
        // so that the signals sent to the process land on the reader.
        sigset_t block, oldMask;
        sigemptyset(&block);
        sigaddset(&block, SIGUSR1);
        ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &block, &oldMask), 0);
        signalsCaught.store(0);
        // One at a time: pending signals of one kind merge into one. Should
        // the reader thread have ended, nobody takes the signal any more;
        // the deadline turns that into a failure instead of a hang.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (int i = 1; i <= 20 && std::chrono::steady_clock::now() < deadline; ++i) {
            ::kill(::getpid(), SIGUSR1);
            while (signalsCaught.load() < i && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(signalsCaught.load(), 20);
        EXPECT_FALSE(reader.hasPendingLine());
        input.write("uci\n");
        input.closeWriteEnd();
        EXPECT_EQ(takeUntilQuit(reader), (std::vector<std::string>{"uci", "quit"}));
        // A signal still pending is taken by the counting handler here.
        ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr), 0);
    }
    ::sigaction(SIGUSR1, &previous, nullptr);
}

}  // namespace
