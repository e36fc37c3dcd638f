// kavor-helper: the one program that runs with administrator rights, started
// by pkexec for the program. Without arguments it changes nothing and ends
// with 0 (the program runs it so to ask whether the user may act as
// administrator). Commands:
//   open-device [-w] PATH   opens a block or sg device node and passes the
//                           descriptor back over standard output, a socket
#include "security/HelperOpenDevice.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2) return 0;
    if (std::strcmp(argv[1], "open-device") == 0) return HelperOpenDevice(argc - 2, argv + 2, 1);
    std::fprintf(stderr, "kavor-helper: unknown command \"%s\"\n", argv[1]);
    return 2;
}
