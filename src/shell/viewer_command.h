#pragma once
// The command line of the viewer: `veskaro [--trace] [--timing] [FILE]`, plus --help and
// --version for every mode.
#include <cstdio>
#include <string>

#include "shell/app.h"

struct ViewerCommand {
    enum class Action : uint8_t { kRun, kHelp, kVersion, kError } action = Action::kRun;
    AppOptions options;
    std::string error;  // for kError: what was wrong
};

ViewerCommand ParseViewerCommand(int argc, const char* const* argv);

// The usage text of every mode of the program.
void PrintUsage(std::FILE* out);
