/*
 * Turns the program's arguments into one ViewerCommand and prints the help text. The parser makes
 * a single pass from left to right, filling options, steps and output path as it goes, and returns
 * early on an error or on an option that replaces the normal run. Whether the result is a batch is
 * decided after the pass, since --do, -o and FILE may come in any order. The parser prints
 * nothing: errors travel in the returned value.
 */
#include "shell/viewer_command.h"

#include <cstring>

// argv[0] is skipped as the program name. With kError, fields filled before the bad argument keep
// their values, so look at action first.
ViewerCommand ParseViewerCommand(int argc, const char* const* argv)
{
    ViewerCommand c;
    bool onlyFiles = false;  // after "--" every argument is a file name
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A lone "-" has no second character and so counts as a file name, not as an option.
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
            else if (std::strcmp(arg, "--list-commands") == 0)
                c.action = ViewerCommand::Action::kListCommands;
            else if (std::strcmp(arg, "--do") == 0 || std::strcmp(arg, "-o") == 0) {
                // The value is the next argument whatever it looks like: "--do --help" stores
                // "--help" as a step.
                if (i + 1 == argc) {
                    c.action = ViewerCommand::Action::kError;
                    c.error = std::string(arg) + " needs a value";
                    return c;
                }
                // The second character tells the two apart: 'o' in "-o", '-' in "--do". A repeated
                // -o replaces the path, while each --do adds a step.
                if (arg[1] == 'o')
                    c.outPath = argv[++i];
                else
                    c.steps.emplace_back(argv[++i]);
                continue;
            } else {
                c.action = ViewerCommand::Action::kError;
                c.error = std::string("unknown option ") + arg;
                return c;
            }
            // Help, version and the command list end the parse here, so "--help --bogus" still
            // shows help, but "--bogus --help" is an error. --trace, --timing and "--" leave kRun
            // and go on.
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
    // Example: --do "remove cracks" a.3ds -o b.stl gives one step, startFile a.3ds and outPath
    // b.stl, hence kBatch. Setting kBatch inside the loop would make the kRun test there return at
    // the next --trace.
    if (!c.steps.empty() || !c.outPath.empty()) {
        c.action = ViewerCommand::Action::kBatch;
        // Only a batch requires FILE; a plain run without one stays kRun.
        if (!c.options.startFile) {
            c.action = ViewerCommand::Action::kError;
            c.error = "--do and -o need the object file";
        }
    }
    return c;
}

void PrintUsage(std::FILE* out)
{
    // The adjacent literals join into one string; fputs adds no line end, so each line carries its
    // own.
    std::fputs(
        "Usage: veskaro [--trace] [--timing] [FILE]\n"
        "       veskaro [--do COMMAND]... FILE [-o OUT]\n"
        "       veskaro --list-commands\n"
        "       veskaro --info FILE\n"
        "       veskaro --render OUT.png [--do COMMAND]... [--mode N] [--size WxH] [--turn A,B,C]\n"
        "               [--zoom Z] [FILE]\n"
        "       veskaro --help | --version\n"
        "\n"
        "Without options: opens the viewer window with FILE (3DS, ASC, PLY, MD2, LWO, STL\n"
        "or OBJ, recognised by content), or asks for a file; cancelling shows the built-in\n"
        "heart. In the window Ctrl+Z undoes a change of the object, Ctrl+Shift+Z or Ctrl+Y\n"
        "redoes it.\n"
        "\n"
        "  --trace     print the status line texts and the chosen commands to stdout\n"
        "  --timing    print the time from start to the first painted frame\n"
        "  --do        run a menu command on FILE without a window, as a click on it does;\n"
        "              COMMAND is its label with the lines joined by one space, or the\n"
        "              heading above it (\"remove cracks\", \"splines objects\");\n"
        "              \"LABEL=VALUE\" sets it to that value and runs it (\"show chunks=on\";\n"
        "              values without names by number, \"displaying model=3\"). Repeat for\n"
        "              more; one frame of the view follows each. The counts are printed before\n"
        "              and after; the view does not turn unless \"run / stop=run\" is given\n"
        "  -o          write the object to OUT in the format of its extension\n"
        "              (.3ds, .stl, .ply, .asc, .obj); FILE -o OUT alone converts\n"
        "  --list-commands  list the commands: label (or heading) | values, the initial one\n"
        "              starred | keys | whether it runs without a window\n"
        "  --info      print the counts of FILE's object (no window)\n"
        "  --render    draw one frame of the view into a PNG file (no window); with --do,\n"
        "              the frame after the commands, overlays included\n"
        "  --help      show this text\n"
        "  --version   show the version\n"
        "\n"
        "Errors of --do, -o and --info: one line on stderr, exit status 1, nothing written.\n"
        "\n"
        "Keys: the menu's shortcuts (Space shading mode, F3/F4 zoom, F12 rotation axis, ...),\n"
        "N open, M open and join, X texture picture, Escape quit.\n",
        out);
}
