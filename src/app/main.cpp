// The command line: builds the platform and runs the requested mode.
#include <cstdio>
#include <cstring>

#include "shell/info_command.h"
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
        if (std::strcmp(argv[i], "--info") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "veskaro: --info needs a file\n");
                return 1;
            }
            return RunInfoCommand(argv[i + 1], stdout, stderr);
        }
    }
    std::printf("Usage: veskaro [--help] [--version] [--info FILE]\n"
                "  --info FILE  load FILE (3DS, ASC, PLY, MD2, LWO; recognised by content) and print\n"
                "               its statistics: unique edges, faces, vertices, separate chunks\n");
    return 0;
}
