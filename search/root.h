// The root of the search: the list of legal root moves with their scores
// and principal variations, kept across the depths of iterative deepening
// (Engine::iterativeDeepening and Engine::searchRoot in search/root.cpp).
#pragma once

#include <string>

#include "core/move.h"
#include "core/types.h"

// One root move and what the depths found for it.
struct RootMove {
    static constexpr int PV_LENGTH = 128;

    // The move word as it came from the ordered list, ordering key included;
    // readers compare the low 23 bits.
    u32 move;
    // Score at the current depth; NO_SCORE until the move raised alpha there.
    int score;
    // Score at the previous depth.
    int prevScore;
    // The move followed by its principal variation, 0-terminated; empty
    // until the move first raised alpha.
    u32 pv[PV_LENGTH];
};

// The root moves of one search, best first after every sort.
struct RootMoveList {
    // More than any chess position has legal moves.
    static constexpr u32 CAPACITY = 256;

    u32 count = 0;
    RootMove entries[CAPACITY];

    // One entry per move of the list, in list order, without score or line;
    // then deletes the list.
    void fill(MoveList* list);
    // Starts a depth: every score becomes the previous score.
    void resetScores();
    // The first entry of this move goes to the front, the ones before it
    // shift down by one; nothing when the move is not in the list.
    void moveToFront(u32 move);
    void setScore(int index, int score);
    // The entry of this move gets the move followed by the given line.
    void setPv(u32 move, const u32* line);
    // Stable, best score first; entries without a score sink to the end.
    void sortByScore();
    // Line k counts from 1 and reads entry min(k - 1, count - 1).
    bool hasScore(int line) const;
    int scoreOrPrevious(int line) const;
    // The index of the entry of this move, or -1.
    int find(u32 move) const;

private:
    const RootMove& lineEntry(int line) const;
};

// The principal variation of MultiPV line k as coordinate moves.
std::string pvLineText(const RootMoveList* list, int line);
