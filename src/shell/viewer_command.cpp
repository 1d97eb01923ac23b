#include "shell/viewer_command.h"

#include <cstring>

ViewerCommand ParseViewerCommand(int argc, const char* const* argv)
{
    ViewerCommand c;
    bool onlyFiles = false;  // after "--" every argument is a file name
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!onlyFiles && arg[0] == '-' && arg[1] != '\0') {
            if (std::strcmp(arg, "--") == 0)
                onlyFiles = true;
            else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)
                c.action = ViewerCommand::Action::kHelp;
            else if (std::strcmp(arg, "--version") == 0)
                c.action = ViewerCommand::Action::kVersion;
            else if (std::strcmp(arg, "--trace") == 0)
                c.options.trace = true;
            else if (std::strcmp(arg, "--timing") == 0)
                c.options.timing = true;
            else {
                c.action = ViewerCommand::Action::kError;
                c.error = std::string("unknown option ") + arg;
                return c;
            }
            if (c.action != ViewerCommand::Action::kRun)
                return c;
            continue;
        }
        if (c.options.startFile) {
            c.action = ViewerCommand::Action::kError;
            c.error = "only one file can be opened";
            return c;
        }
        c.options.startFile = arg;
    }
    return c;
}

void PrintUsage(std::FILE* out)
{
    std::fputs(
        "Usage: veskaro [--trace] [--timing] [FILE]\n"
        "       veskaro --info FILE\n"
        "       veskaro --render OUT.png [--mode N] [--size WxH] [--turn A,B,C] [--zoom Z] [FILE]\n"
        "       veskaro --help | --version\n"
        "\n"
        "Without options: opens the viewer window with FILE (3DS, ASC, PLY, MD2 or LWO,\n"
        "recognised by content), or asks for a file; cancelling shows the built-in heart.\n"
        "\n"
        "  --trace     print the status line texts and the chosen commands to stdout\n"
        "  --timing    print the time from start to the first painted frame\n"
        "  --info      print the counts of FILE's object (no window)\n"
        "  --render    draw one frame of the view into a PNG file (no window)\n"
        "  --help      show this text\n"
        "  --version   show the version\n"
        "\n"
        "Keys: the menu's shortcuts (Space shading mode, F3/F4 zoom, F12 rotation axis, ...),\n"
        "N open, M open and join, X texture picture, Escape quit.\n",
        out);
}
