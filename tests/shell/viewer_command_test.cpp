/*
 * Checks how a command line turns into an action, a file to open and batch steps. A table of
 * argument lists goes through one helper that builds the argv, and each result is compared on
 * action and file; the trace flag, the steps and the output path are checked after the loop.
 */
#include "shell/viewer_command.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

ViewerCommand Parse(std::vector<const char*> args)
{
    // The program name fills argv[0], so the arguments under test start at index 1, as in main.
    // The vector is a copy, which leaves the table's own lists unchanged.
    args.insert(args.begin(), "veskaro");
    return ParseViewerCommand(int(args.size()), args.data());
}

TEST(ParseViewerCommand, OptionsAndTheFileToOpen)
{
    using A = ViewerCommand::Action;
    struct Case {
        const char* name;
        std::vector<const char*> args;
        A action;
        const char* file;  // nullptr: none
    };
    const Case cases[] = {
        {"nothing: ask in the dialog", {}, A::kRun, nullptr},
        {"a file", {"spot.ply"}, A::kRun, "spot.ply"},
        {"trace and timing before the file", {"--trace", "--timing", "a.3ds"}, A::kRun, "a.3ds"},
        {"help wins", {"x.ply", "--help"}, A::kHelp, "x.ply"},
        {"version", {"--version"}, A::kVersion, nullptr},
        {"unknown option", {"--frobnicate"}, A::kError, nullptr},
        {"two files", {"a.ply", "b.ply"}, A::kError, "a.ply"},
        {"a file named like an option after --", {"--", "-odd.ply"}, A::kRun, "-odd.ply"},
        {"commands and an output", {"--do", "x", "a.ply", "-o", "b.stl"}, A::kBatch, "a.ply"},
        {"an output alone converts", {"a.ply", "-o", "b.stl"}, A::kBatch, "a.ply"},
        {"commands need the file", {"--do", "remove cracks"}, A::kError, nullptr},
        {"--do needs its command", {"a.ply", "--do"}, A::kError, "a.ply"},
        {"the list", {"--list-commands"}, A::kListCommands, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ViewerCommand v = Parse(c.args);
        EXPECT_EQ(v.action, c.action);
        // The file is compared for kHelp and kError too: after "a.ply b.ply" the result still
        // holds the first, a.ply.
        if (c.file)
            EXPECT_EQ(v.options.startFile, std::optional<std::string>(c.file));
        else
            EXPECT_FALSE(v.options.startFile);
    }
    EXPECT_TRUE(Parse({"--trace"}).options.trace);
    // "b" comes before "a=1" so that sorted steps would fail.
    const ViewerCommand batch = Parse({"--do", "b", "--do", "a=1", "in.ply", "-o", "out.ply"});
    EXPECT_EQ(batch.steps, (std::vector<std::string>{"b", "a=1"}));  // in the order given
    EXPECT_EQ(batch.outPath, "out.ply");
}

}  // namespace
