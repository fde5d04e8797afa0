#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // Every test is headless: SDL gets its dummy video and audio drivers however the tests are started.
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
