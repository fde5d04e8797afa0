#include <malloc.h>

#include "app/App.h"

int main(int argc, char** argv) {
    // Large blocks (rasters, decoded sounds) go straight back to the system
    // when freed, so the peak memory is what is alive, not what once was.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    return app::Main(argc, argv);
}
