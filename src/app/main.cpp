// The command line: builds the platform and runs the requested mode.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("veskaro %s\n", VESKARO_VERSION);
            return 0;
        }
    }
    std::printf("Usage: veskaro [--help] [--version]\n");
    return 0;
}
