// The engine object: owns every long-lived part of the program and is the
// context that every command handler, the search and the tools receive.
#pragma once

#include <string>

#include "core/board.h"
#include "engine/input_reader.h"

// The engine's name text, as the banner and the "uci" reply give it.
std::string engineName();

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Takes one pending input line, if any, and dispatches it; with none it
    // sleeps sleepMs milliseconds. False means the program is to end.
    bool pollInput(int sleepMs);
    void commandLoop();

    // Runs one command line; false after "quit".
    bool dispatchCommand(const std::string& line);

    InputReader input;
    Board* board = nullptr;

    u8 stop = 1;
    int pondering = 0;
    int quiet = 0;
};

void reportUnknownCommand(const std::string& word);
void reportIllegalMove(const std::string& word);
