#include "engine/input_reader.h"

#include <cerrno>
#include <chrono>
#include <utility>

#include <poll.h>
#include <unistd.h>

namespace {

constexpr char CR = 13;
constexpr char LF = 10;

bool isLineEnd(char c) { return c == CR || c == LF; }

// Reads standard input without ever blocking for long: poll waits at most
// 10 ms for input, so the reader thread regains control often enough to see
// a shut-down request and can always be joined. An interrupted call is not
// an end of input; it simply counts as "nothing yet" and is asked again.
long readStandardInput(char* buf, size_t size) {
    pollfd request{};
    request.fd = 0;
    request.events = POLLIN;
    int ready = ::poll(&request, 1, 10);
    if (ready == 0)
        return InputReader::noInputYet;
    if (ready < 0)
        return (errno == EINTR || errno == EAGAIN) ? InputReader::noInputYet : -1;
    // Readable, hung up or in error: read tells which (bytes, 0 or failure).
    ssize_t count = ::read(0, buf, size);
    if (count < 0)
        return (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                   ? InputReader::noInputYet
                   : -1;
    return static_cast<long>(count);
}

}  // namespace

InputReader::InputReader() : InputReader(readStandardInput, true) {}

InputReader::InputReader(ReadFunction read, bool startThread) : readFunction(std::move(read)) {
    if (startThread)
        thread = std::thread(&InputReader::threadProc, this);
}

// The reader may be waiting for the main thread to empty the mailbox; the
// destructor empties it itself (the line is of no use any more) and wakes the
// reader, which then sees `quit` and ends. Otherwise the reader is at most one
// short read away from checking `quit`, so the join is brief and the texts the
// thread uses stay alive until it has finished.
InputReader::~InputReader() {
    {
        std::lock_guard<std::mutex> lock(handOverLock);
        quit.store(1, std::memory_order_release);
        hasLine.store(0, std::memory_order_release);
    }
    emptied.notify_all();
    if (thread.joinable())
        thread.join();
}

bool InputReader::hasPendingLine() const { return hasLine.load(std::memory_order_acquire) != 0; }

// The acquire load pairs with the reader's release store of 1, so `pending` is
// complete when we read it; the release store of 0 tells the reader we are
// done with it before it writes the next line. The store is made under the
// lock that the reader checks the flag under, so the wake-up cannot be missed.
std::string InputReader::takeLine() {
    if (hasLine.load(std::memory_order_acquire) == 0)
        return {};
    std::string line = std::move(pending);
    {
        std::lock_guard<std::mutex> lock(handOverLock);
        hasLine.store(0, std::memory_order_release);
    }
    emptied.notify_one();
    return line;
}

// The predicate is checked under the lock that publish also takes, so a line
// published between the check and the wait still wakes this thread.
void InputReader::waitForLine(int maxMs) {
    std::unique_lock<std::mutex> lock(handOverLock);
    handOver.wait_for(lock, std::chrono::milliseconds(maxMs),
                      [this] { return hasLine.load(std::memory_order_acquire) != 0; });
}

long InputReader::readOnce(char* buf) {
    while (quit.load(std::memory_order_acquire) == 0) {
        long count = readFunction(buf, readSize);
        if (count != noInputYet)
            return count;
    }
    return noInputYet;
}

// A CR directly followed by LF, or an LF directly followed by CR, ends one
// line only, so the second byte of such a pair is dropped when it shows up,
// which may be at the start of a later read.
void InputReader::dropSecondHalfOfLineEnd() {
    if (partial.empty())
        return;
    char first = partial.front();
    if ((first == LF && lastTerminator == CR) || (first == CR && lastTerminator == LF)) {
        partial.erase(0, 1);
        lastTerminator = 0;
    }
}

std::string InputReader::cutLine() {
    for (size_t p = 0; p < partial.size(); ++p) {
        char c = partial[p];
        if (isLineEnd(c)) {
            std::string line = partial.substr(0, p);
            lastTerminator = static_cast<u8>(c);
            partial.erase(0, p + 1);
            return line;
        }
        lastTerminator = 0;
    }
    return {};
}

// While a complete line is still buffered no read happens, so a burst of
// lines is handed out one at a time without pulling in more input. At end of
// input the unterminated rest still counts as a line.
std::string InputReader::readLine() {
    dropSecondHalfOfLineEnd();
    if (partial.find_first_of("\r\n") != std::string::npos)
        return cutLine();

    if (!endOfInput) {
        char buf[readSize];
        long count = readOnce(buf);
        if (count > 0) {
            partial.append(buf, static_cast<size_t>(count));
            dropSecondHalfOfLineEnd();
            return cutLine();
        }
        if (count == noInputYet)
            return {};  // Shut-down requested: nothing was read.
        endOfInput = true;
    }

    std::string last = std::move(partial);
    partial.clear();
    lastTerminator = 0;
    return last;
}

// The flags are read under the lock that takeLine and the destructor store
// them under, so a mailbox emptied between the check and the wait still wakes
// this thread. Each wait is bounded all the same, by the reader's own polling
// interval, so that a wake-up lost below (library or kernel) would cost at
// most that long, not the engine's hearing.
bool InputReader::waitForEmptyMailbox() {
    std::unique_lock<std::mutex> lock(handOverLock);
    while (hasLine.load(std::memory_order_acquire) != 0 && quit.load(std::memory_order_acquire) == 0)
        emptied.wait_for(lock, std::chrono::milliseconds(10));
    return quit.load(std::memory_order_acquire) == 0;
}

void InputReader::publish(std::string line) {
    pending = std::move(line);
    {
        std::lock_guard<std::mutex> lock(handOverLock);
        hasLine.store(1, std::memory_order_release);
    }
    handOver.notify_one();
}

// Empty lines are dropped here and never reach the main thread. At end of
// input the reader hands over a final "quit" so that the engine ends cleanly,
// even from inside a running search, and then the thread ends.
void InputReader::threadProc() {
    while (quit.load(std::memory_order_acquire) == 0) {
        if (!waitForEmptyMailbox())
            return;
        std::string line = readLine();
        if (!line.empty()) {
            publish(std::move(line));
        } else if (endOfInput && partial.empty()) {
            if (waitForEmptyMailbox())
                publish("quit");
            return;
        }
    }
}
