// An automation script: the whole program reads, checks and runs it
// headless for at most 30 frames. Nothing crashes; the exit status is 0 or 2.

#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "app/App.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path dir = fuzz::ScratchDir("script");
    // A screenshot writes wherever its line says: not something to let a fuzzer choose.
    if (std::string_view(reinterpret_cast<const char*>(data), size).find("screenshot") != std::string_view::npos)
        return -1;
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::filesystem::path script = dir / "script.txt";
    fuzz::WriteFile(script, data, size);
    std::filesystem::remove_all(dir / "save");
    std::ostringstream out, err;
    const int status = app::Run({"--headless", "--size", "270x480", "--max-frames", "30", "--save-dir",
                                 (dir / "save").string(), "--script", script.string()},
                                out, err);
    FUZZ_CHECK(status == 0 || status == 2, "a script ends normally or is refused");
    return 0;
}
