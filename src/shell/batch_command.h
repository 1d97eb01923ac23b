#pragma once
// `veskaro [--do "LABEL" | --do "LABEL=VALUE"]... IN [-o OUT]`: the menu's commands run
// without a window. IN is loaded as the window loads it, each command is chosen as a click
// chooses it (or set to the named value and run as choosing it runs), one frame of the view
// follows each command as in the window (drawn, not shown), and OUT is written in the format
// its extension names. --render runs its --do commands through the same steps.
//
// A command is named by its menu label with the lines joined by one space, or by the heading
// above it ("splines objects"); a value by its text, or by its number 0 .. count - 1 where
// the values have no names ("displaying model=3"). Commands that act on what the pointer
// picks or drags, and the open dialogs, are refused by name.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct App;

// One --do, resolved: the command and the value to set, or kChooseValue to step it.
inline constexpr int kChooseValue = -1;
struct BatchStep {
    int command = 0;
    int value = kChooseValue;
    std::string text;  // as given, for messages
};

// Resolves "LABEL" or "LABEL=VALUE" (labels and values hold no '='). False with a one-line
// `error` for an unknown label or value, a value given to a command without values, and a
// command that needs the pointer in every use or for the value named.
bool ParseBatchStep(BatchStep& step, std::string_view text, std::string& error);

// Why `command` cannot run without a window when it takes `value`, or null when it can.
// With kChooseValue (a click, whose value is known only when the command runs) the commands
// that need the pointer for every value but "off" are refused too: a click moves them off
// "off". A click that reaches a refused value of another command is refused when it runs.
const char* WhyNeedsWindow(int command, int value);

// An App without a window, driven as the window drives it.
class BatchPlatform;  // the platform of the run (batch_command.cpp): no window, no dialogs
struct BatchRun {
    BatchRun();
    ~BatchRun();
    std::unique_ptr<BatchPlatform> platform;
    std::unique_ptr<App> app;  // declared after its platform, so destroyed before it
};

struct BatchStart {
    std::string objectPath;         // empty: the built-in heart
    int32_t viewWidth = 1520;       // the view of a 1920 x 1080 screen, as --render's default
    int32_t viewHeight = 1008;      // multiples of 8
    uint8_t shadingMode = 0;        // the state of "displaying model"
    uint8_t turn[3] = {0, 0, 0};    // byte angles about x, y and z
    float zoom = 0.0f;              // pixels per object unit; 0: half the view height
    std::FILE* progress = nullptr;  // where long passes print how far they are
};

// Checks and loads the object (a missing, unreadable or unusable file is an error, not the
// heart), builds the App with the view and shading mode given and stops the automatic
// rotation, so
// that the view, and what depends on it (the 3DS file's seen vertices, the choice of faces
// to split), does not turn with the number of frames; "run / stop=run" turns it on again.
// Then draws the first frame, as the window does before anything can be chosen.
bool StartBatchRun(BatchRun& run, const BatchStart& start, std::string& error);

// Runs one step and the frame after it. False with `error` when the command needs the
// pointer for the value it reaches, or its action reports a failure (App::commandFailure,
// or a message for the user). What the command says in the status line when it did its
// work ("Remove cracks: 12 faces split"), if anything, is printed on `report`, one line.
bool RunBatchStep(BatchRun& run, const BatchStep& step, std::FILE* report, std::string& error);

// Draws one more frame of the view, as the window would show it now. False with `error`
// when the frame could not be drawn as asked (too many layers for depth peeling).
bool DrawBatchFrame(BatchRun& run, std::string& error);

struct BatchCommand {
    std::vector<std::string> steps;  // the --do texts in order
    std::string inPath;
    std::string outPath;  // empty: nothing is written
    std::FILE* progress = nullptr;
};

// Resolves every step and the output's format, loads, prints the counts (as --info), runs
// the steps, prints the counts again and writes OUT. Returns the exit status: 0, or 1 after
// one line on `err` (nothing is written then).
int RunBatchCommand(const BatchCommand& command, std::FILE* out, std::FILE* err);

// `--list-commands`: one line per command in menu order: label (and heading), values with
// the initial one starred, shortcut keys, and whether it runs without a window.
void ListCommands(std::FILE* out);
