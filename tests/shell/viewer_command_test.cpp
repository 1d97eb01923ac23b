#include "shell/viewer_command.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

ViewerCommand Parse(std::vector<const char*> args)
{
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ViewerCommand v = Parse(c.args);
        EXPECT_EQ(v.action, c.action);
        if (c.file)
            EXPECT_EQ(v.options.startFile, std::optional<std::string>(c.file));
        else
            EXPECT_FALSE(v.options.startFile);
    }
    EXPECT_TRUE(Parse({"--trace"}).options.trace);
}

}  // namespace
