#pragma once
// The engine's entry: starts the core, creates the game, runs the frame loop
// until quit, shuts the game and the core down.

#include <cstdint>

#include "app/Engine_Application.h"

// Provided by the game: the one application, in a pointer that holds its only
// reference.
Core::SmartPointer<Engine::Application> CreateGame();

// Runs the game to its end; the command line is not used. Answers the
// process's exit code: 0, or 1 when no game could be created.
int32_t EngineMain(const char* commandLine);
