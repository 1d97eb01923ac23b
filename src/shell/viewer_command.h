#pragma once
// The command line of the viewer: `veskaro [--trace] [--timing] [FILE]`, plus --help and
// --version for every mode; and of the menu's commands without a window:
// `veskaro [--do COMMAND]... FILE [-o OUT]` and `veskaro --list-commands`.
#include <cstdio>
#include <string>
#include <vector>

#include "shell/app.h"

struct ViewerCommand {
    enum class Action : uint8_t {
        kRun,
        kBatch,  // a --do or -o was given: run the commands on FILE without a window
        kListCommands,
        kHelp,
        kVersion,
        kError
    } action = Action::kRun;
    AppOptions options;              // options.startFile: FILE
    std::vector<std::string> steps;  // for kBatch: the --do texts in order
    std::string outPath;             // for kBatch: -o, empty when not given
    std::string error;               // for kError: what was wrong
};

ViewerCommand ParseViewerCommand(int argc, const char* const* argv);

// The usage text of every mode of the program.
void PrintUsage(std::FILE* out);
