#pragma once
// `veskaro --render OUT.png [--do COMMAND]... [--mode N] [--size WxH] [--turn X,Y,Z]
// [--zoom Z] [FILE]`: draws one frame of the 3D view headless, exactly as the window would
// show it at that view size, and writes it as a PNG. Without FILE the built-in heart is
// drawn. Without --do the object alone is drawn, straight from the file; with --do the
// App's frame after the commands (shell/batch_command), overlays included.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

struct RenderOptions {
    std::string outPath;
    std::string objectPath;  // empty: the built-in heart
    int32_t mode = 0;        // shading mode 0..21
    int32_t width = 1520;    // the view of a 1920 x 1080 screen
    int32_t height = 1008;
    uint8_t turn[3] = {0, 0, 0};        // byte angles about x, y and z, units of pi/127
    float zoom = 0.0f;                  // pixels per object unit; 0: half the view height
    std::vector<std::string> commands;  // the --do texts in order
};

// Parses the arguments that follow "--render". False with `error` set when an option is
// unknown, repeated where it may not be, missing its value, or out of range: the mode must
// be 0..21, the size two multiples of 8 from 8 to 8192, the angles 0..255, the zoom a
// positive finite number.
bool ParseRenderOptions(RenderOptions& options, std::span<char* const> args, std::string& error);

// Parses, loads, runs the commands, draws and writes. Returns the process exit status: 0
// when the picture was written, 1 after a one-line message on `err` (an unknown or refused
// command, one that failed, a file that cannot be used or written). Long passes of the
// commands print how far they are on `progress` when it is not null.
int RunRenderCommand(std::span<char* const> args, std::FILE* err, std::FILE* progress = nullptr);
