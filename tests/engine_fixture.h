// A test suite base that owns one engine object of this process for the
// whole suite, built with its start-up banner swallowed.
//
// The engine's reader thread reads this process's standard input, which the
// test runner may have closed (the reader would then hand over "quit") or
// may connect to anything. For the suite's lifetime standard input is a pipe
// that stays open and silent, so the engine sees an idle console and its
// searches are never interrupted by stray input.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/engine.h"

class EngineSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        savedStdin = ::dup(0);
        if (::pipe(silentInput) == 0) ::dup2(silentInput[0], 0);
        ::testing::internal::CaptureStdout();
        engine = new Engine;
        ::testing::internal::GetCapturedStdout();
    }
    static void TearDownTestSuite() {
        delete engine;
        engine = nullptr;
        if (savedStdin >= 0) {
            ::dup2(savedStdin, 0);
            ::close(savedStdin);
        }
        for (int& fd : silentInput)
            if (fd >= 0) ::close(fd);
        savedStdin = silentInput[0] = silentInput[1] = -1;
    }

    static inline Engine* engine = nullptr;
    static inline int savedStdin = -1;
    static inline int silentInput[2] = {-1, -1};
};
