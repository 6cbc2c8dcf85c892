// A test suite base that owns one board and one evaluator for the whole
// suite, with the evaluation tables derived first.
#pragma once

#include <gtest/gtest.h>

#include "core/board.h"
#include "eval/evaluator.h"
#include "eval/weights.h"

class EvaluatorSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        loadDefaultEvalWeights();
        initEvalTables();
        board = new Board;
        evaluator = new Evaluator(board, nullptr, history);
    }
    static void TearDownTestSuite() {
        delete evaluator;
        delete board;
        evaluator = nullptr;
        board = nullptr;
    }

    static inline Board* board = nullptr;
    static inline Evaluator* evaluator = nullptr;
    static inline int history[13][64] = {};
};
