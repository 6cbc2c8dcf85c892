// The console-mode display of the search: with "Console Mode" on, each
// completed depth (and each fail low at the root) is shown as a line meant
// for a person at a console instead of a protocol "info" line: depth, clock,
// score in pawns, the principal variation in numbered short algebraic moves
// wrapped over several lines, and the node count. The numbered move text is
// also what "analyze" prints.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"
#include "search/stats.h"

// Continuation lines of the display start under the first move text.
constexpr int CONSOLE_INDENT = 19;

// "m:ss" below an hour, "h:mm:ss" from an hour on.
std::string msToClockText(u32 ms);

// The principal variation (the live line, or the rebuilt one when the live
// one is empty) as numbered moves from the root at game ply `ply`, cut after
// the first full move that makes a piece longer than 50 characters. Every
// piece ends with a blank; an empty line gives no pieces.
std::vector<std::string> pvToNumberedSan(PvLine* store, int ply);
std::vector<std::string> numberedSan(const u32* moves, int ply);

// The whole display of one depth, with embedded line breaks. The At form
// takes the current tick instead of reading it.
std::string consoleInfoLine(const IterationCounters& counters, const std::string& score,
                            const std::vector<std::string>& pvLines);
std::string consoleInfoLineAt(u32 nowTick, const IterationCounters& counters, const std::string& score,
                              const std::vector<std::string>& pvLines);
