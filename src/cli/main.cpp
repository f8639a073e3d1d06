// mivola-disk: scripts disk files with the same core the program uses.
#include <cstdio>
#include <cstring>
#include <string>

namespace {
const char* kUsage =
    "usage: mivola-disk COMMAND [ARGS]\n"
    "\n"
    "  --help       show this help\n"
    "  --version    show the version\n";
}

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("mivola-disk %s\n", MIVOLA_VERSION);
        return 0;
    }
    std::fputs(kUsage, stderr);
    return 1;
}
