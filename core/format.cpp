/*
 * Turns numbers into text, and text back into numbers or pieces, and writes finished lines to
 * standard output. The grouping and padding helpers build on the plain conversions. A text without
 * a number yields a default instead of an error.
 */
#include "core/format.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <iomanip>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

std::string intToString(int value) { return std::to_string(value); }

std::string uintToString(unsigned int value) { return std::to_string(value); }

std::string formatThousands(int64_t value) {
    std::string digits = std::to_string(value);
    size_t first = digits[0] == '-' ? 1 : 0;
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        size_t fromRight = digits.size() - i;
        // For -123456 the '1' has six digits from the right but stands at first, so no dot follows
        // the sign; the '4' has three, giving -123.456.
        if (i > first && fromRight % 3 == 0) out += '.';
        out += digits[i];
    }
    return out;
}

std::string formatThousandsRight(int64_t value, int width) {
    std::string text = formatThousands(value);
    // Text already wider than the column is returned whole, so no digit is lost.
    if (int(text.size()) < width) text.insert(0, size_t(width) - text.size(), ' ');
    return text;
}

std::string padRight(const std::string& text, int width) {
    std::string out = text;
    if (int(out.size()) < width) out.append(size_t(width) - out.size(), ' ');
    return out;
}

std::string twoDigitText(int value) {
    std::string text = intToString(value);
    return text.size() < 2 ? "0" + text : text;
}

std::string floatToFixedText(float value, int precision, int width) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(precision) << std::setw(width) << value;
    return out.str();
}

std::string floatToText(float value) {
    std::ostringstream out;
    // Stream defaults give at most six significant digits: 1234567 becomes 1.23457e+06.
    out << value;
    return out.str();
}

int stringToInt(const std::string& text, int defaultValue) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // Only one sign is consumed, so "+-5" then meets no digit and gives the default.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return defaultValue;
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping at every digit keeps long input from overflowing value. The bound is one above
        // INT_MAX because INT_MIN has that magnitude.
        if (value > (long long)INT_MAX + 1) value = (long long)INT_MAX + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return int(value);
}

int parseIntStream(const std::string& text) { return stringToInt(text, 0); }

int lastNonBlank(const std::string& text) {
    for (int i = int(text.size()) - 1; i >= 0; --i)
        if (text[i] != ' ' && text[i] != '\t') return i;
    return -1;
}

std::vector<std::string> splitString(std::string& text, const std::string& separator) {
    int last = lastNonBlank(text);
    if (last >= 0) text.resize(size_t(last) + 1);

    std::vector<std::string> pieces;
    size_t pos = 0;
    for (;;) {
        // An empty separator would match at pos without advancing it, an endless loop, so the text
        // stays one piece.
        size_t next = separator.empty() ? std::string::npos : text.find(separator, pos);
        if (next == std::string::npos) {
            pieces.push_back(text.substr(pos));
            return pieces;
        }
        pieces.push_back(text.substr(pos, next - pos));
        // After a separator at the very end pos equals the size, which substr accepts, adding a
        // last empty piece.
        pos = next + separator.size();
    }
}

// A name counts as an existing file when it can be opened for reading. The
// open does not wait: a named pipe without a writer would otherwise block
// the caller (a "setoption" or a new game) until someone writes to it.
bool fileExists(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void sendLine(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    // Output to a pipe is normally buffered in blocks; without the flush a reader could wait for
    // this line.
    std::fflush(stdout);
}
