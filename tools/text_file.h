// Reading the text files the console tools take (EPD and FEN files, command
// files): every line whole, ended by LF, CR LF, LF CR or CR, so files written
// on any system read alike. Only a regular file that fits in memory is read:
// a named pipe or a device is refused as a file that cannot be read.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/whole_file.h"

using TextFileStatus = FileReadStatus;

// Reads every line of the file into lines (replacing what they held). On a
// failure lines hold nothing, so a caller can keep its old state untouched.
TextFileStatus readTextLines(const std::string& path, std::vector<std::string>& lines);

// As readTextLines, but a file that cannot be opened is tried again, up to
// `attempts` times in all; after every failed opening onOpenFailure is told
// how many tries are left (attempts - 1 down to 0), and may wait there.
TextFileStatus readTextLinesWithRetries(const std::string& path, std::vector<std::string>& lines, int attempts,
                                        const std::function<void(int triesLeft)>& onOpenFailure);

// The message for a file that opened but could not be read to its end.
std::string readErrorMessage(const std::string& path);
