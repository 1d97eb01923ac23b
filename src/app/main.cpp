// The command line: builds the platform and runs the requested mode.
#include <cstdio>
#include <cstring>

#include "shell/render_command.h"

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--render") == 0)
        return RunRenderCommand({argv + 2, size_t(argc - 2)}, stderr);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("veskaro %s\n", VESKARO_VERSION);
            return 0;
        }
    }
    std::printf("Usage: veskaro [--help] [--version]\n");
    return 0;
}
