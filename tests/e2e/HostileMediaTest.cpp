// Pictures a level's templates name that would have ended the game: a valid
// PNG of 100 x 999,999 pixels and SVG text of that size under a .png name.
// The level is played and drawn (a screenshot on the software renderer), the
// tall PNG is refused with one line naming it, and the run ends normally.

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <string>

#include "e2e/ScriptTest.h"

namespace {

void PutBigEndian(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void PngChunk(std::string& out, const char* type, const std::string& body) {
    PutBigEndian(out, static_cast<std::uint32_t>(body.size()));
    const std::string typed = std::string(type, 4) + body;
    out += typed;
    PutBigEndian(out, static_cast<std::uint32_t>(
                          crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// A valid 8-bit grey PNG of `w` x `h` black pixels, deflated row by row (small on the disk).
std::string TallPng(std::uint32_t w, std::uint32_t h) {
    std::string png("\x89PNG\r\n\x1a\n", 8), ihdr;
    PutBigEndian(ihdr, w);
    PutBigEndian(ihdr, h);
    ihdr += std::string("\x08\x00\x00\x00\x00", 5);
    PngChunk(png, "IHDR", ihdr);
    z_stream z{};
    deflateInit(&z, 9);
    const std::string row(w + 1, '\0');  // filter byte, then the pixels
    std::string idat;
    char buf[65536];
    for (std::uint32_t y = 0; y <= h; ++y) {
        const bool last = y == h;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(buf, sizeof buf - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    PngChunk(png, "IDAT", idat);
    PngChunk(png, "IEND", "");
    return png;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class HostileMedia : public e2e::ScriptTest {};

}  // namespace

TEST_F(HostileMedia, ALevelNamingATallPictureIsPlayedAndDrawnWithOneLine) {
    namespace fs = std::filesystem;
    const fs::path assets = dir.path() / "assets";
    fs::copy(CUPID_ASSETS_DIR, assets, fs::copy_options::recursive);
    const std::string png = TallPng(100, 999999);
    ASSERT_LT(png.size(), 200u * 1024);  // about a tenth of a megabyte on the disk
    std::ofstream(assets / "Sprites/bg/tall.png", std::ios::binary) << png;
    std::ofstream(assets / "Sprites/bg/svg.png", std::ios::binary)
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="999999"><rect width="100" height="999999"/></svg>)";
    const fs::path bg = assets / "Prefab/bg3.json";
    std::string text = e2e::Slurp(bg);
    ASSERT_NE(text.find("Sprites/bg/bg3_sky.svg"), std::string::npos);
    text = Replace(Replace(text, "Sprites/bg/bg3_sky.svg", "Sprites/bg/tall.png"), "Sprites/bg/bg3_clouds.svg",
                   "Sprites/bg/svg.png");
    std::ofstream(bg, std::ios::binary) << text;

    const fs::path shot = dir.path() / "level.png";
    e2e::PlayRun r = Script("wait 40\ntap-ui MainUI/bg\nwait 60\nscreenshot " + shot.string() + "\nstate\n",
                            "--size 540x960 --assets '" + assets.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 1u);
    EXPECT_TRUE(HasWindow(r.states[0], "GameUI"));
    EXPECT_TRUE(fs::exists(shot));
    int lines = 0;
    for (const auto& l : r.states[0]["log"]) {
        const std::string s = l.get<std::string>();
        if (s.find("Sprites/bg/tall.png") == std::string::npos) continue;
        ++lines;
        EXPECT_NE(s.find("a picture of 100 \u00d7 999,999 pixels, more than a screen's worth"), std::string::npos) << s;
    }
    EXPECT_EQ(lines, 1);
}
