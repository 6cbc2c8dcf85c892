// Reading a file whole, as the opening book and the tools' text files are
// read: only a regular file that fits in the machine's memory.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct FileBytes {
    std::unique_ptr<unsigned char[]> data;
    size_t size = 0;
};

enum class FileReadStatus { OK, OPEN_FAILED, READ_FAILED };

// OPEN_FAILED when the name cannot be opened at all. READ_FAILED when it
// opens but is not a regular file (a directory, a named pipe or a device has
// no end to read to, or no bytes at all), is larger than the machine's
// memory, or fails while it is read. The open never waits for a pipe's
// writer. On a failure `out` holds nothing.
FileReadStatus readWholeFile(const std::string& path, FileBytes& out);
