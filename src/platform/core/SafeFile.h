#pragma once
// One way to read every file the game loads: saved settings, the SDK
// settings, templates, levels, scenes, UI packages, scripts, sounds and
// sprites.
//
// A file is read only when it is a regular file (not a folder, FIFO or
// device, also not through a link to one) no larger than the bound of its
// kind, and JSON is parsed without any exception escaping and with its
// nesting bounded. Every failure comes back as one text naming the file, the
// place in it (line and column) and what is wrong, ready for one log line;
// the caller then goes on as it does for a missing file.

#include <cstddef>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The kinds of files the game reads, each with its bounds.
enum class FileKind {
    Settings,     ///< settings.json in the save folder
    SdkSettings,  ///< sdk.json in the save folder
    Asset,        ///< templates, levels, scenes, UI packages (JSON under assets/)
    Script,       ///< automation scripts
    Svg,          ///< sprites
    Image,        ///< other pictures (PNG)
    Wav,          ///< sound clips
};

struct FileLimits {
    std::size_t maxBytes;  ///< larger files are refused unread
    int maxDepth;          ///< deepest nesting of JSON arrays and objects (JSON kinds only)
};

/// The bounds of a kind of file.
FileLimits LimitsOf(FileKind kind);
/// A short name of the kind for messages ("settings file", "asset").
std::string_view NameOf(FileKind kind);

enum class ReadStatus {
    Ok,
    Missing,  ///< no file at that path: callers go on as they always did
    Refused,  ///< there is something, but it is not a readable file of that kind (see the error)
};

/// Reads the whole of `file` into `out` when it is a regular file of at most
/// `maxBytes`. Opening never blocks (a FIFO is refused, not waited on) and
/// nothing past the bound is read (a link to /dev/zero is refused).
ReadStatus ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& out, std::string& error);
inline ReadStatus ReadWholeFile(const std::filesystem::path& file, FileKind kind, std::string& out,
                                std::string& error) {
    return ReadWholeFile(file, LimitsOf(kind).maxBytes, out, error);
}

/// Parses `text` as JSON. Never throws: malformed text, a number too large
/// for a double (1e999), invalid UTF-8 and nesting deeper than `maxDepth`
/// give false with `error` telling the line, the column and the fault.
bool ParseJson(std::string_view text, int maxDepth, nlohmann::json& out, std::string& error);

/// ReadWholeFile and ParseJson in one step; `error` starts with the file's name.
ReadStatus ReadJsonFile(const std::filesystem::path& file, FileKind kind, nlohmann::json& out, std::string& error);

/// Line and column (both from 1) of byte `offset` in `text`.
std::string PlaceOf(std::string_view text, std::size_t offset);

// ---- numbers used as counts, sizes and indices ------------------------------------

/// `j` as a whole number within [lo, hi]: an integer, or a float with no
/// fraction. Anything else (a text, 1e10 for an int, 2.5, NaN) gives nothing.
std::optional<long long> CheckedInt(const nlohmann::json& j, long long lo = std::numeric_limits<int>::min(),
                                    long long hi = std::numeric_limits<int>::max());
/// `j` as a finite number within [lo, hi]; anything else gives nothing.
std::optional<float> CheckedFloat(const nlohmann::json& j, float lo = -1e9f, float hi = 1e9f);
/// Clamps a float that will be cast to int into the int's range first (NaN
/// reads as `fallback`), so the cast is always defined.
int ClampToInt(double v, int lo, int hi, int fallback = 0);

}  // namespace engine
