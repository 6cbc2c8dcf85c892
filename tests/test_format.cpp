/*
 * Pins the exact output of the text helpers in core/format.h with literal inputs and expected
 * results. Each test stands alone and shares no state, and the table-driven ones stream the input
 * so that a failure names its case.
 */
#include <gtest/gtest.h>

#include <climits>

#include "core/format.h"

namespace {

TEST(Format, Thousands) {
    // The sign must not count as a digit: -999 stays ungrouped while -1000 gains a dot. INT64_MIN
    // has no positive counterpart in int64_t, so plain negation would overflow.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0"},          {999, "999"},       {1000, "1.000"},   {-999, "-999"},
        {-1000, "-1.000"}, {123456, "123.456"}, {1234567, "1.234.567"}, {-123, "-123"},
        {-1234, "-1.234"}, {119060324, "119.060.324"}, {INT64_MIN, "-9.223.372.036.854.775.808"},
    };
    for (auto [value, text] : cases) EXPECT_EQ(formatThousands(value), text) << value;
}

TEST(Format, PaddingAndDigits) {
    EXPECT_EQ(formatThousandsRight(1234, 8), "   1.234");
    EXPECT_EQ(formatThousandsRight(1234, 5), "1.234");
    EXPECT_EQ(formatThousandsRight(1234567, 3), "1.234.567");
    EXPECT_EQ(padRight("ab", 5), "ab   ");
    EXPECT_EQ(padRight("abcdef", 3), "abcdef");
    EXPECT_EQ(twoDigitText(7), "07");
    EXPECT_EQ(twoDigitText(12), "12");
    EXPECT_EQ(intToString(-42), "-42");
    EXPECT_EQ(uintToString(4000000000u), "4000000000");
}

TEST(Format, FloatTexts) {
    EXPECT_EQ(floatToFixedText(3.14159f, 2, 8), "    3.14");
    EXPECT_EQ(floatToFixedText(-1.5f, 1, 0), "-1.5");
    EXPECT_EQ(floatToText(0.5f), "0.5");
    // Six significant digits remain, so 1234567 rounds to 1.23457e+06.
    EXPECT_EQ(floatToText(1234567.0f), "1.23457e+06");
}

TEST(Format, StringToInt) {
    // The default is returned only when no digits can be read; values out of range clamp to
    // INT_MAX or INT_MIN.
    const std::tuple<const char*, int, int> cases[] = {
        {"12abc", -1, 12}, {"abc", -1, -1},  {"", 7, 7},      {"  -15", 0, -15},
        {"+8", 0, 8},      {"-", 3, 3},      {"\t42 x", 0, 42}, {"99999999999", 0, INT_MAX},
        {"-99999999999", 0, INT_MIN},
    };
    for (auto [text, def, expected] : cases) EXPECT_EQ(stringToInt(text, def), expected) << text;
    EXPECT_EQ(parseIntStream("x"), 0);
    EXPECT_EQ(parseIntStream("31"), 31);
}

TEST(Format, SplitString) {
    using Pieces = std::vector<std::string>;
    // Trailing blanks go first, then every single space separates, so a double space yields an
    // empty piece. A line of blanks alone stays untrimmed: three spaces give four empty pieces.
    const std::pair<const char*, Pieces> cases[] = {
        {"go  depth 5", {"go", "", "depth", "5"}},
        {"go depth 5 ", {"go", "depth", "5"}},
        {" quit", {"", "quit"}},
        {"", {""}},
        {"quit", {"quit"}},
        {"a\t \t", {"a"}},
        {"   ", {"", "", "", ""}},
    };
    for (const auto& [text, expected] : cases) {
        std::string line = text;
        EXPECT_EQ(splitString(line, " "), expected) << '"' << text << '"';
    }
    // The trimming also changes the caller's string.
    std::string cut = "go depth 5  \t";
    splitString(cut, " ");
    EXPECT_EQ(cut, "go depth 5");
}

TEST(Format, LastNonBlank) {
    EXPECT_EQ(lastNonBlank("\t "), -1);
    EXPECT_EQ(lastNonBlank(""), -1);
    EXPECT_EQ(lastNonBlank("ab \t"), 1);
}

TEST(Format, FileExists) {
    EXPECT_FALSE(fileExists("/nonexistent/qel-no-such-file"));
    EXPECT_TRUE(fileExists("/proc/self/status"));
}

}  // namespace
