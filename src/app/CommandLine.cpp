/*
 * Turns the program's arguments into an Options record and supplies the help text.
 * ParseCommandLine walks the list once from left to right, and a branch whose option takes a value
 * also moves the index past that value. The first bad argument ends the walk with a message in the
 * caller's error string, while options stored before it stay in the record. Nothing is printed or
 * started here, so acting on the flags is left to the caller.
 */
#include "app/CommandLine.h"

#include <charconv>

#include "effects/EffectComponents.h"

namespace app {

namespace {
// The whole string must be one decimal number: "12" and "-3" pass, while "12px", "+5" and a value
// too large for long long fail. from_chars stops at the first character it cannot use, so
// comparing p with the end is what catches trailing text.
bool ParseInt(const std::string& s, long long& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

// Written by hand apart from the parser, so an option added to ParseCommandLine, or an effect
// added to the names it checks, has to be entered here too.
std::string UsageText() {
    return "Usage: cupid [options]\n"
           "\n"
           "A cupid archer puzzle game: drag to aim, release to shoot, make the animals fall in love.\n"
           "\n"
           "Options:\n"
           "  --headless          run without a window (software rendering, fixed 1/60 s frames)\n"
           "  --size WxH          screen size in pixels (default 540x960 in a window, 1080x1920 headless)\n"
           "  --safe-area T,R,B,L take these safe-area insets (pixels) as the platform's, to try a notched phone\n"
           "  --save-dir DIR      folder of the saved settings (default: the per-user preference folder)\n"
           "  --assets DIR        folder of the game's assets (default: the installed ones, else the source tree's)\n"
           "  --script FILE       run an automation script (\"-\" reads standard input)\n"
           "  --autoplay [N]      play N levels with their recorded solutions, then quit (default: all)\n"
           "  --shots DIR         with --autoplay: save a screenshot of each passed level in DIR\n"
           "  --fps               show the frames-per-second display\n"
           "  --effect NAME       switch a screen effect on for the main camera: blur, outline, color, edges\n"
           "  --sandbox           open the physics testbed (props and arrows) instead of the game\n"
           "  --max-frames N      stop after N frames\n"
           "  --help              show this text\n"
           "  --version           show the version\n"
           "\n"
           "Script commands (one a line, # starts a comment):\n"
           "  wait N | state | quit | down X Y | move X Y | up | tap X Y | drag X1 Y1 X2 Y2 N\n"
           "  tap-ui PATH | host-call NAME | screenshot FILE\n";
}

bool ParseCommandLine(const std::vector<std::string>& args, Options& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps i onto the value, so the loop's own increment then reaches the next option. An
        // argument beginning with two dashes counts as a missing value, which makes "--save-dir
        // --fps" an error instead of a folder called "--fps"; a lone "-" is accepted. The
        // reference a was bound before i moves, so messages still name the option.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size() || (args[i + 1].size() > 1 && args[i + 1].rfind("--", 0) == 0)) {
                error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--version") {
            out.version = true;
        } else if (a == "--headless") {
            out.headless = true;
        } else if (a == "--fps") {
            out.fps = true;
        } else if (a == "--size") {
            const std::string* v = value("a size such as 1080x1920");
            if (!v) return false;
            auto x = v->find('x');
            long long w = 0, h = 0;
            // Splits at the first x: "1080x1920" gives 1080 and 1920, while "10x20x30" fails
            // because "20x30" is not a number. The limits are tested on the long long values,
            // before the casts to int.
            if (x == std::string::npos || !ParseInt(v->substr(0, x), w) || !ParseInt(v->substr(x + 1), h) || w < 16 ||
                h < 16 || w > 8192 || h > 8192) {
                error = "--size needs WIDTHxHEIGHT in pixels, each 16 to 8192 (got \"" + *v + "\")";
                return false;
            }
            out.width = static_cast<int>(w);
            out.height = static_cast<int>(h);
        } else if (a == "--safe-area") {
            const std::string* v = value("insets such as 120,0,60,0");
            if (!v) return false;
            std::array<int, 4> insets{};
            std::size_t at = 0;
            bool ok = true;
            for (int k = 0; k < 4 && ok; ++k) {
                const std::size_t comma = v->find(',', at);
                const bool last = k == 3;
                // A comma must follow each of the first three numbers and not the fourth, so too
                // few and too many values both fail here. In "120,0,60,0" the commas are found at
                // 3, 5 and 8, and the fourth search finds none.
                if (last != (comma == std::string::npos)) ok = false;
                long long n = 0;
                ok = ok && ParseInt(v->substr(at, last ? std::string::npos : comma - at), n) && n >= 0 && n <= 4096;
                insets[static_cast<std::size_t>(k)] = static_cast<int>(n);
                at = comma + 1;
            }
            if (!ok) {
                error = "--safe-area needs TOP,RIGHT,BOTTOM,LEFT in pixels, each 0 to 4096 (got \"" + *v + "\")";
                return false;
            }
            out.safeArea = insets;
        } else if (a == "--save-dir") {
            const std::string* v = value("a folder");
            if (!v) return false;
            out.saveDir = *v;
        } else if (a == "--assets") {
            const std::string* v = value("a folder");
            if (!v) return false;
            out.assetsDir = *v;
        } else if (a == "--script") {
            if (i + 1 >= args.size()) {
                error = "--script needs a file (or - for standard input)";
                return false;
            }
            out.script = args[++i];
        } else if (a == "--autoplay") {
            // The count is optional: 0 stands unless the next argument is a whole number. In
            // "--autoplay --shots out" the second option is left for the next turn of the loop,
            // whereas "--autoplay 0" is refused.
            out.autoplay = 0;
            long long n = 0;
            if (i + 1 < args.size() && ParseInt(args[i + 1], n)) {
                if (n < 1) {
                    error = "--autoplay needs a positive number of levels (got " + args[i + 1] + ")";
                    return false;
                }
                out.autoplay = static_cast<int>(n);
                ++i;
            }
        } else if (a == "--effect") {
            const std::string* v = value("an effect name");
            if (!v) return false;
            bool known = false;
            std::string names;
            // The search runs through the whole list even after a match, because it also joins the
            // names for the error message.
            for (const auto& n : ScreenEffectNames()) {
                known = known || n == *v;
                names += (names.empty() ? "" : ", ") + std::string(n);
            }
            if (!known) {
                error = "unknown effect \"" + *v + "\" (one of: " + names + ")";
                return false;
            }
            out.effect = *v;
        } else if (a == "--sandbox") {
            out.scene = "Sandbox";
        } else if (a == "--shots") {
            const std::string* v = value("a folder");
            if (!v) return false;
            out.autoplayShots = *v;
        } else if (a == "--max-frames") {
            const std::string* v = value("a number of frames");
            if (!v) return false;
            long long n = 0;
            if (!ParseInt(*v, n) || n < 0) {
                error = "--max-frames needs a whole number of frames, 0 or more (got \"" + *v + "\")";
                return false;
            }
            out.maxFrames = n;
        } else {
            error = "unknown option \"" + a + "\" (see --help)";
            return false;
        }
    }
    return true;
}

}  // namespace app
