#include "core/whole_file.h"

#include <cerrno>
#include <cstdint>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The memory of the machine: a file larger than this cannot be held. An
// allocation of that size may still be granted by an overcommitting system,
// which then ends the program while the file is being read into it.
uint64_t physicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : ~uint64_t(0);
}

}  // namespace

// What the file held when it was opened is read: a file that shrinks
// meanwhile gives fewer bytes, one that grows is read to its old size.
FileReadStatus readWholeFile(const std::string& path, FileBytes& out) {
    out = FileBytes{};
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return FileReadStatus::OPEN_FAILED;
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
              uint64_t(info.st_size) <= physicalMemoryBytes();
    size_t size = ok ? size_t(info.st_size) : 0;
    if (ok) {
        out.data.reset(new (std::nothrow) unsigned char[size > 0 ? size : 1]);
        ok = out.data != nullptr;
    }
    size_t done = 0;
    while (ok && done < size) {
        const ssize_t n = ::read(fd, out.data.get() + done, size - done);
        if (n > 0)
            done += size_t(n);
        else if (n == 0)
            break;
        else if (errno != EINTR)
            ok = false;
    }
    ::close(fd);
    if (!ok) {
        out = FileBytes{};
        return FileReadStatus::READ_FAILED;
    }
    out.size = done;
    return FileReadStatus::OK;
}
