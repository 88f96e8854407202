// Writes the template phrase files into the folder named on the command line (data/Lib).
#include "tools/LibPhrases.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    if (!qvtools::WriteLibPhrases(argv[1])) {
        std::fprintf(stderr, "cannot write the phrase files into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
