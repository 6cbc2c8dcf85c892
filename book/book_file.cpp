// The book file: read whole, checked for the initial position's record, and
// loaded over the built-in book's entries.
#include <cerrno>
#include <memory>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "book/book.h"
#include "core/format.h"
#include "core/random.h"
#include "engine/engine.h"

namespace {

// The memory of the machine: a file larger than this cannot be held. An
// allocation of that size may still be granted by an overcommitting system,
// which then ends the program while the file is being read into it.
u64 physicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? u64(pages) * u64(pageSize) : ~u64(0);
}

struct FileBytes {
    std::unique_ptr<unsigned char[]> data;
    size_t size = 0;
};

// Reads a book file whole. Only a regular file is read: a directory, a pipe
// or a device has no end to read to (or no bytes at all) and is refused like
// a file that cannot be opened, as is a file too large for memory. The open
// does not wait for a pipe's writer. False means the file cannot be used.
bool readWholeFile(const std::string& name, FileBytes& out) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
              u64(info.st_size) <= physicalMemoryBytes();
    if (ok) {
        out.size = size_t(info.st_size);
        out.data.reset(new (std::nothrow) unsigned char[out.size > 0 ? out.size : 1]);
        ok = out.data != nullptr;
    }
    // Read what the file held when it was opened; a file that shrinks
    // meanwhile gives fewer bytes, one that grows is read to its old size.
    size_t done = 0;
    while (ok && done < out.size) {
        const ssize_t n = ::read(fd, out.data.get() + done, out.size - done);
        if (n > 0)
            done += size_t(n);
        else if (n == 0)
            break;
        else if (errno != EINTR)
            ok = false;
    }
    out.size = done;
    ::close(fd);
    return ok;
}

}  // namespace

void Engine::loadBookFile() {
    // Step 1. Only a named file that is there.
    if (ownBook != 1 || bookFile.empty() || !fileExists(bookFile)) return;

    // Step 2 and 3. The whole file; a last record of fewer than 16 bytes is dropped.
    FileBytes file;
    if (!readWholeFile(bookFile, file)) {
        sendLine("cannot open opening book " + bookFile);
        return;
    }
    const size_t records = file.size / BOOK_ENTRY_BYTES;

    // Step 4. A book of this engine holds the initial position.
    bool marked = false;
    for (size_t i = 0; i < records && !marked; ++i)
        marked = decodeBookEntry(file.data.get() + i * BOOK_ENTRY_BYTES).key() == BOOK_MARKER_KEY;
    if (!marked) {
        sendLine(bookFile + " is not a valid Qel opening book");
        return;
    }

    // Step 5 and 6.
    const int positions = pickAndStoreBook(tt, sharedRandom(), file.data.get(), records);
    sendLine("info book positions " + intToString(positions) + " moves " + uintToString(unsigned(records)));
}
