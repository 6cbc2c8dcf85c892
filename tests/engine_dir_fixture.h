// Transcript tests that run the engine in a fresh, empty working directory
// of their own, so that which files exist there (books, command files) is
// decided by the test alone.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/engine_process.h"

class EngineDirTest : public ::testing::Test {
protected:
    inline static const std::string BANNER = "Qel 3.0 v658 x32 [2016.1.3]\n";

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "qel-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }

    // What the engine prints after its banner for this input, run in the
    // test's directory.
    std::string replies(const std::string& input) {
        const EngineRun run = runEngine(input, true, 20000, dir.string());
        EXPECT_FALSE(run.timedOut) << input;
        EXPECT_EQ(run.exitCode, 0) << input;
        EXPECT_EQ(run.output.substr(0, BANNER.size()), BANNER) << input;
        return run.output.size() >= BANNER.size() ? run.output.substr(BANNER.size()) : run.output;
    }

    std::filesystem::path dir;
};
