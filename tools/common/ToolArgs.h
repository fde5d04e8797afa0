#pragma once
// What the command-line tools that run the game (the monkey, the save crash
// test) share: their options read one by one, whole numbers read strictly,
// and SDL's dummy drivers, since they run the game without a screen or a
// sound card.

#include <stdlib.h>

#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

namespace tools {

/// A whole number within [lo, hi]: an optional minus and digits, nothing else.
inline bool ParseWholeNumber(std::string_view text, long long lo, long long hi, long long& out) {
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

/// Walks a command line option by option; an option's value is the argument after it.
class ArgWalker {
public:
    ArgWalker(int argc, char** argv) : mArgc(argc), mArgv(argv) {}
    /// Moves to the next option; false after the last.
    bool Next() {
        if (mNext >= mArgc) return false;
        mOption = mArgv[mNext++];
        return true;
    }
    const std::string& option() const { return mOption; }
    /// The option's value as a whole number within [lo, hi]; false (and
    /// `out` untouched) when it is missing or no such number.
    bool Number(long long lo, long long hi, long long& out) {
        std::string text;
        return Text(text) && ParseWholeNumber(text, lo, hi, out);
    }
    /// The option's value; false when the command line ends first.
    bool Text(std::string& out) {
        if (mNext >= mArgc) return false;
        out = mArgv[mNext++];
        return true;
    }

private:
    int mArgc;
    char** mArgv;
    int mNext = 1;  // argv[0] is the program
    std::string mOption;
};

/// Headless and silent: the game this process runs (or starts) opens no window or sound card.
inline void UseDummyDrivers() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace tools
