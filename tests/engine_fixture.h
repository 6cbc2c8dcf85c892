// A test suite base that owns one engine object of this process for the
// whole suite, built with its start-up banner swallowed.
#pragma once

#include <gtest/gtest.h>

#include "engine/engine.h"

class EngineSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::testing::internal::CaptureStdout();
        engine = new Engine;
        ::testing::internal::GetCapturedStdout();
    }
    static void TearDownTestSuite() {
        delete engine;
        engine = nullptr;
    }

    static inline Engine* engine = nullptr;
};
