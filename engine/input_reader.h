// The standard-input reader: a thread that does nothing but read the input,
// cut it into lines and hand them to the main thread one at a time through a
// one-line mailbox. The main thread runs every command and the search, and
// takes a line whenever it chooses to look.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/types.h"

class InputReader {
public:
    // A byte source. It reads up to `size` bytes into buf and returns the
    // count, 0 at end of input and a negative value on a permanent failure.
    // It may wait for input, but only briefly (about 10 ms): when nothing has
    // arrived by then it returns noInputYet, so that the reader can notice a
    // shut-down between two calls and never sits in a read it cannot leave.
    using ReadFunction = std::function<long(char* buf, size_t size)>;

    // The "nothing has arrived yet, ask again" answer of a ReadFunction.
    static constexpr long noInputYet = -2;

    // The most bytes one read asks for.
    static constexpr size_t readSize = 500;

    // Reads the process's standard input and starts the reader thread.
    InputReader();

    // Reads from the given byte source; tests can leave the thread unstarted
    // and drive readLine themselves.
    explicit InputReader(ReadFunction read, bool startThread = true);

    // Stops the reader thread and waits for it; this returns within about
    // 10 ms because the thread checks for shut-down between short reads.
    ~InputReader();

    InputReader(const InputReader&) = delete;
    InputReader& operator=(const InputReader&) = delete;

    // Main thread: whether a line is waiting in the mailbox.
    bool hasPendingLine() const;

    // Main thread: takes the waiting line, or returns "" when there is none.
    std::string takeLine();

    // Main thread: returns as soon as a line is waiting in the mailbox, or
    // after maxMs milliseconds when none arrives; it does not take the line.
    void waitForLine(int maxMs);

    // Reader thread only: cuts the next line out of the bytes read so far,
    // reading once if no complete line is there. Returns "" when no line is
    // complete yet, for an empty line, and at end of input once every
    // buffered byte has been handed out.
    std::string readLine();

    // The reader thread's body.
    void threadProc();

private:
    // Reader thread: one read from the byte source, repeated while it answers
    // noInputYet. Returns the source's answer, or noInputYet when a shut-down
    // was requested before any bytes arrived.
    long readOnce(char* buf);

    // Reader thread: drops the first byte of `partial` when it completes the
    // two-byte line end (CR LF or LF CR) that ended the previous line.
    void dropSecondHalfOfLineEnd();

    // Reader thread: cuts the first complete line out of `partial`, or
    // returns "" leaving the bytes in place when there is none.
    std::string cutLine();

    // Reader thread: waits, without using the CPU, until the main thread has
    // emptied the mailbox. False means a shut-down was requested instead.
    bool waitForEmptyMailbox();

    // Reader thread: puts a line into the empty mailbox.
    void publish(std::string line);

    ReadFunction readFunction;

    // Bytes read and not yet handed out (reader thread only).
    std::string partial;
    // The CR (13) or LF (10) that ended the last line cut from `partial`;
    // 0 once any other byte has been passed over (reader thread only).
    u8 lastTerminator = 0;
    // Set once the byte source has reported end of input or failed
    // (reader thread only).
    bool endOfInput = false;

    // 1 while `pending` holds a line the main thread has not taken yet.
    std::atomic<uint8_t> hasLine{0};
    // The mailbox: one line without its line end.
    std::string pending;
    // Set by the destructor to end the reader thread.
    std::atomic<uint8_t> quit{0};
    // `hasLine` is the hand-over itself. Both threads change it under
    // this lock and check it under this lock before they wait, so that a
    // thread about to wait cannot miss the wake-up: `handOver` wakes the
    // main thread when the reader fills the mailbox, `emptied` wakes the
    // reader when the main thread (or the destructor) empties it.
    std::mutex handOverLock;
    std::condition_variable handOver;
    std::condition_variable emptied;

    // Declared last so that every field above exists before the thread runs.
    std::thread thread;
};
