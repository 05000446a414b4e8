// Writes the minimal sample game into a folder: the files the engine reads at start-up.
// Usage: make_sample_game <folder>
#include <cstdio>
#include <filesystem>

#include "support/window_sample_game.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    testsupport::WriteSampleGame(argv[1]);
    return 0;
}
