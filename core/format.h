// Number and text formatting used by every reply, report and parser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::string intToString(int value);
std::string uintToString(unsigned int value);

// Decimal text with a '.' between groups of three digits: 1234567 -> 1.234.567.
std::string formatThousands(int64_t value);
std::string formatThousandsRight(int64_t value, int width);

std::string padRight(const std::string& text, int width);
std::string twoDigitText(int value);

std::string floatToFixedText(float value, int precision, int width);
std::string floatToText(float value);

// Reads the integer at the start of the text (leading white space skipped, a
// sign allowed); returns the default when there is none. Values beyond the
// range of int are clamped to it.
int stringToInt(const std::string& text, int defaultValue);
int parseIntStream(const std::string& text);

// Cuts trailing blanks and tabs from the text (in place), then splits it at
// every separator. Empty pieces are kept: "go  depth" gives "go", "", "depth".
std::vector<std::string> splitString(std::string& text, const std::string& separator);

int lastNonBlank(const std::string& text);
bool fileExists(const std::string& name);

// Writes the text and a line feed to standard output and flushes.
void sendLine(const std::string& text);
