// A test suite base that owns one board, its endgame tables and one
// evaluator for the whole suite, with the evaluation tables derived first.
#pragma once

#include <gtest/gtest.h>

#include "core/board.h"
#include "endgame/endgame_tables.h"
#include "eval/evaluator.h"
#include "eval/weights.h"

class EvaluatorSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        loadDefaultEvalWeights();
        initEvalTables();
        board = new Board;
        tables = new EndgameTables(board);
        evaluator = new Evaluator(board, tables, history);
    }
    static void TearDownTestSuite() {
        delete evaluator;
        delete tables;
        delete board;
        evaluator = nullptr;
        tables = nullptr;
        board = nullptr;
    }

    static inline Board* board = nullptr;
    static inline EndgameTables* tables = nullptr;
    static inline Evaluator* evaluator = nullptr;
    static inline int history[13][64] = {};
};
