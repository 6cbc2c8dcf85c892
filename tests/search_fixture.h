// A test suite base that owns one engine for the whole suite. Before each
// test the search state is what a root search would leave: running, fresh
// depth counters, empty tables and no poll within reach.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/board.h"
#include "engine/engine.h"
#include "search/stats.h"
#include "tests/engine_fixture.h"

class SearchSuite : public EngineSuite {
protected:
    static void SetUpTestSuite() {
        EngineSuite::SetUpTestSuite();
        engine->tt.resize(1);
    }
    void SetUp() override {
        resetTables();
        engine->stop = 0;
        engine->quitRequested = false;
        engine->timeControl = nullptr;
        engine->pollInterval = 1 << 30;
        engine->pollCountdown = 1 << 30;
        counters = IterationCounters{};
        engine->iteration = &counters;
    }
    void TearDown() override {
        engine->iteration = nullptr;
        engine->timeControl = nullptr;
        engine->stop = 1;
    }

    // Everything a search learns, so that two searches start alike.
    static void resetTables() {
        engine->clearHashTables();
        for (auto& row : engine->history)
            for (int& h : row) h = 0;
    }
    static Board& board() { return *engine->board; }
    static void setFen(const std::string& fen) {
        board().resetStateStack();
        ASSERT_EQ(board().setFen(fen), 0) << fen;
    }

    IterationCounters counters;
};
