// The protocol's identification and configuration: the "uci" and "isready"
// replies, the "setoption" command with every option, and the console
// command "showoption" that lists the options' current values.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "book/book.h"
#include "core/format.h"
#include "engine/engine.h"

namespace {

// The Hash option's advertised default and range, in megabytes.
constexpr int DEFAULT_HASH_MB = 128;
constexpr int MIN_HASH_MB = 1;
constexpr int MAX_HASH_MB = 8192;

// The MultiPV option's advertised default and range; the search needs at
// least one line.
constexpr int DEFAULT_MULTI_PV = 1;
constexpr int MIN_MULTI_PV = 1;
constexpr int MAX_MULTI_PV = 64;

const std::string USAGE_TEXT = "Usage: setoption name <name> value <value>";

// The advertised lines, shared by the "uci" reply and "showoption".
const std::string PONDER_LINE = "option name Ponder type check default true";
const std::string HASH_LINE =
    "option name Hash type spin default " + intToString(DEFAULT_HASH_MB) + " min " + intToString(MIN_HASH_MB) +
    " max " + intToString(MAX_HASH_MB);
const std::string CLEAR_HASH_LINE = "option name Clear Hash type button";
const std::string OWN_BOOK_LINE = "option name OwnBook type check default true";
const std::string BOOK_FILE_LINE = "option name Book File type string default medium.qbk";
const std::string INTERNAL_BOOK_LINE = "option name Fallback to Internal Book type check default true";
const std::string MULTI_PV_LINE = "option name MultiPV type spin default " + intToString(DEFAULT_MULTI_PV) + " min " +
                                  intToString(MIN_MULTI_PV) + " max " + intToString(MAX_MULTI_PV);
const std::string SEARCH_DEPTH_INFO_LINE = "option name Output Search Depth Info type check default true";
const std::string CURRENT_MOVE_INFO_LINE = "option name Output Current Move Info type check default false";
const std::string TOTAL_TIME_AND_NODES_LINE = "option name Output Total Time and Nodes type check default true";
const std::string COMMAND_FILE_LINE = "option name CommandFile type string default <none>";
const std::string CONSOLE_MODE_LINE = "option name Console Mode type check default false";

// Upper-cases a token byte by byte. Bytes outside ASCII (a UTF-8 option
// name, say) go through toupper as unsigned char values, which leaves them
// unchanged instead of handing the C library a negative value.
std::string upperCased(const std::string& text) {
    std::string result = text;
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// A check option is on only for the exact texts "true" and "TRUE"; "True",
// "1" and everything else switch it off.
u8 parseCheckValue(const std::string& value) { return (value == "true" || value == "TRUE") ? 1 : 0; }

std::string checkText(bool on) { return on ? "true" : "false"; }

// GUIs press a button by sending its name with no value at all, so a line
// whose name ends it and names a button acts even though it has no value
// keyword. Only "Clear Hash" is a button.
bool isValuelessButtonLine(const std::vector<std::string>& tokens) {
    if (tokens.size() < 3 || upperCased(tokens[1]) != "NAME") return false;
    std::string name = upperCased(tokens[2]);
    for (size_t i = 3; i < tokens.size(); ++i) {
        name += ' ';
        name += upperCased(tokens[i]);
    }
    return name == "CLEAR HASH";
}

// Everything after the "value" keyword of a "setoption" line as it was
// typed: for a file name that may hold blanks and capitals.
std::string rawValueText(const std::string& line) {
    std::string text = line;
    const std::vector<std::string> tokens = splitString(text, " ");
    size_t i = 3;
    while (i < tokens.size() && upperCased(tokens[i]) != "VALUE") ++i;
    std::string value;
    for (size_t k = i + 1; k < tokens.size(); ++k) value += (k > i + 1 ? " " : "") + tokens[k];
    return value;
}

// Sets or clears one output category in the mask.
void setOutputBit(int& mask, int category, bool on) {
    if (on)
        mask |= category;
    else
        mask &= ~category;
}

}  // namespace

// Bounds a requested table size to the advertised range, so that neither a
// zero or negative value nor a huge one ever reaches the table's resize.
int boundHashMegabytes(int requested) { return std::clamp(requested, MIN_HASH_MB, MAX_HASH_MB); }

// The "uci" reply: identification, every option with its advertised default
// (never the current value), the built-in book's size (whether or not that
// book is switched on), then "uciok".
void onUci() {
    sendLine("id name " + engineName());
    sendLine("id author the Qel developers");
    sendLine(PONDER_LINE);
    sendLine(HASH_LINE);
    sendLine(CLEAR_HASH_LINE);
    sendLine(OWN_BOOK_LINE);
    sendLine(BOOK_FILE_LINE);
    sendLine(INTERNAL_BOOK_LINE);
    sendLine(MULTI_PV_LINE);
    sendLine(SEARCH_DEPTH_INFO_LINE);
    sendLine(CURRENT_MOVE_INFO_LINE);
    sendLine(TOTAL_TIME_AND_NODES_LINE);
    sendLine(COMMAND_FILE_LINE);
    sendLine(CONSOLE_MODE_LINE);
    sendLine("info internal book positions " + intToString(INTERNAL_BOOK_POSITIONS) + " moves " +
             intToString(INTERNAL_BOOK_MOVES));
    sendLine("uciok");
}

// Answered at once, also while a search runs.
void onIsReady() { sendLine("readyok"); }

// The "setoption" command. Every token but the last is upper-cased, so
// option names and keywords are matched without regard to case while a
// value in the usual last place keeps its case (file names need it).
void Engine::onSetOption(const std::string& line) {
    // Step 1. A running search reads the options and the table: leave them alone.
    if (stop == 0) {
        sendLine("Command setoption not supported when engine is searching ! Send stop first !");
        return;
    }

    // Step 2. Split the line at single blanks.
    std::string text = line;
    std::vector<std::string> tokens = splitString(text, " ");
    const size_t n = tokens.size();

    // Step 3. A button pressed without a value acts at once.
    if (isValuelessButtonLine(tokens)) {
        clearHashTables();
        return;
    }

    // Step 4. Too short to hold a name and a value: explain and list the options.
    if (n < 5) {
        sendLine(USAGE_TEXT);
        onShowOption();
        return;
    }

    // Step 5. Upper-case every token except the last.
    for (size_t t = 0; t + 1 < n; ++t) tokens[t] = upperCased(tokens[t]);

    // Step 6. Collect the name, which may be several words, up to the keyword.
    std::string name = tokens[2];
    size_t i = 3;
    while (i < n && tokens[i] != "VALUE") {
        name += ' ';
        name += tokens[i];
        ++i;
    }

    // Step 7. The value is the one token after the keyword.
    const std::string value = i + 1 < n ? tokens[i + 1] : std::string();

    // Step 8. Without the keywords the line is ignored silently.
    if (i >= n || tokens[1] != "NAME") return;

    // Step 9. Perform the named option's action; an unknown name is ignored.
    if (name == "OUTPUT SEARCH DEPTH INFO") {
        setOutputBit(outputMask, OUTPUT_SEARCH_DEPTH_INFO, parseCheckValue(value));
    } else if (name == "OUTPUT CURRENT MOVE INFO") {
        setOutputBit(outputMask, OUTPUT_CURRENT_MOVE_INFO, parseCheckValue(value));
    } else if (name == "OUTPUT TOTAL TIME AND NODES") {
        setOutputBit(outputMask, OUTPUT_TOTAL_TIME_AND_NODES, parseCheckValue(value));
    } else if (name == "PONDER") {
        ponderOption = parseCheckValue(value);
    } else if (name == "HASH") {
        hashMb = boundHashMegabytes(stringToInt(value, DEFAULT_HASH_MB));
        const TTEntry* before = tt.entries;
        tt.resize(u64(hashMb));
        // A new table is fresh memory again.
        if (tt.entries != before) warmUpTables(false);
    } else if (name == "CLEAR HASH") {
        clearHashTables();
    } else if (name == "OWNBOOK") {
        ownBook = parseCheckValue(value);
    } else if (name == "BOOK FILE") {
        // Nothing is loaded now; a name that opens no file switches the book
        // file off until another name is set.
        bookFile = fileExists(value) ? value : std::string();
    } else if (name == "FALLBACK TO INTERNAL BOOK") {
        internalBook = parseCheckValue(value);
    } else if (name == "MULTIPV") {
        // Kept inside the advertised range, as Hash is.
        multiPv = std::clamp(stringToInt(value, DEFAULT_MULTI_PV), MIN_MULTI_PV, MAX_MULTI_PV);
    } else if (name == "COMMANDFILE") {
        // The whole value is the file's name, blanks and case as given.
        const std::string path = rawValueText(line);
        if (fileExists(path))
            runCommandFile(path, true);
        else
            sendLine("File: " + path + " not found");
    } else if (name == "CONSOLE MODE") {
        consoleMode = parseCheckValue(value);
    }
}

// The "showoption" command: each option's advertised line with its current
// value. The button and the command file have no value to show.
void Engine::onShowOption() {
    sendLine(PONDER_LINE + " value " + checkText(ponderOption != 0));
    sendLine(HASH_LINE + " value " + intToString(hashMb));
    sendLine(OWN_BOOK_LINE + " value " + checkText(ownBook != 0));
    sendLine(BOOK_FILE_LINE + " value " + bookFile);
    sendLine(INTERNAL_BOOK_LINE + " value " + checkText(internalBook != 0));
    sendLine(MULTI_PV_LINE + " value " + intToString(multiPv));
    sendLine(SEARCH_DEPTH_INFO_LINE + " value " + checkText((outputMask & OUTPUT_SEARCH_DEPTH_INFO) != 0));
    sendLine(CURRENT_MOVE_INFO_LINE + " value " + checkText((outputMask & OUTPUT_CURRENT_MOVE_INFO) != 0));
    sendLine(TOTAL_TIME_AND_NODES_LINE + " value " + checkText((outputMask & OUTPUT_TOTAL_TIME_AND_NODES) != 0));
    sendLine(CONSOLE_MODE_LINE + " value " + checkText(consoleMode != 0));
}
