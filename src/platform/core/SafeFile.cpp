/*
 * Opens, checks, reads and parses files within the size and nesting bounds of their kind, and
 * converts JSON numbers to C++ ones within a range. ReadJsonFile runs the whole path: LimitsOf
 * gives the bounds, ReadWholeFile fetches the bytes, and ParseJson feeds them to a BoundedSax that
 * builds the document or stops early. When parsing stops, PlaceOf turns a byte offset into the
 * line and column of the message. The functions keep no state between calls; a failed read or
 * parse leaves its output empty or null.
 */
#include "platform/core/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace engine {

// A depth of 0 marks kinds that are not JSON: ParseJson given 0 would refuse even a single
// top-level array or object.
FileLimits LimitsOf(FileKind kind) {
    constexpr std::size_t KiB = 1024, MiB = 1024 * 1024;
    switch (kind) {
        // An honest settings file holds the collection of every reachable
        // stage: a few hundred KiB at the very most.
        case FileKind::Settings:
            return {4 * MiB, 16};
        case FileKind::SdkSettings:
            return {64 * KiB, 4};
        // The largest authored asset is a few tens of KiB, nested 14 deep.
        case FileKind::Asset:
            return {4 * MiB, 64};
        case FileKind::Script:
            return {64 * MiB, 0};
        case FileKind::Svg:
            return {4 * MiB, 0};
        case FileKind::Image:
            return {16 * MiB, 0};
        case FileKind::Wav:
            return {32 * MiB, 0};
    }
    // Reached only by a value that is none of the enumerators; each enumerator returns from the
    // switch.
    return {1 * MiB, 16};
}

// The views point at string literals, so they stay valid for the whole run.
std::string_view NameOf(FileKind kind) {
    switch (kind) {
        case FileKind::Settings:
            return "settings file";
        case FileKind::SdkSettings:
            return "SDK settings file";
        case FileKind::Asset:
            return "asset";
        case FileKind::Script:
            return "script";
        case FileKind::Svg:
            return "sprite";
        case FileKind::Image:
            return "picture";
        case FileKind::Wav:
            return "sound";
    }
    return "file";
}

namespace {

// Uses a larger unit only when it divides evenly, so the text is always exact: 65536 gives "64
// KiB", 1500 gives "1500 bytes".
std::string SizeText(std::size_t bytes) {
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
    return std::to_string(bytes) + " bytes";
}

// Closes a descriptor on every path out.
struct Fd {
    // -1 means nothing to close; 0 is a valid descriptor, hence the >= 0 test. Keep an Fd as one
    // local, since a copy would close the same descriptor twice.
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

// The checks run on the opened descriptor rather than on the path, so they describe the very file
// that is then read, even if the path is replaced meanwhile. `out` holds data only on Ok, and
// `error` is left untouched on Missing.
ReadStatus ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& out,
                         std::string& error) {
    out.clear();
    // O_NONBLOCK: opening a FIFO with no writer must not hang the start.
    Fd f{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (f.fd < 0) {
        // ENOTDIR means that a parent in the path is not a folder, so no such file can exist
        // either.
        if (errno == ENOENT || errno == ENOTDIR) return ReadStatus::Missing;
        error = file.string() + ": cannot be opened (" + std::strerror(errno) + ")";
        return ReadStatus::Refused;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        error = file.string() + ": cannot be examined (" + std::strerror(errno) + ")";
        return ReadStatus::Refused;
    }
    // open has followed any link, so the mode seen here is that of the link's target.
    if (!S_ISREG(st.st_mode)) {
        const char* what = S_ISDIR(st.st_mode)                          ? "a folder"
                           : S_ISFIFO(st.st_mode)                       ? "a FIFO"
                           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                           : S_ISSOCK(st.st_mode)                       ? "a socket"
                                                                        : "not a regular file";
        error = file.string() + ": is " + std::string(what) + ", not a regular file";
        return ReadStatus::Refused;
    }
    // A size equal to the bound is accepted. The cast to unsigned would turn a negative size into
    // a huge one, which is refused as well.
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        error = file.string() + ": is " + std::to_string(static_cast<long long>(st.st_size)) +
                " bytes, more than the " + SizeText(maxBytes) + " such a file may have";
        return ReadStatus::Refused;
    }
    // Back to blocking reads; a regular file never blocks for long anyway.
    const int flags = ::fcntl(f.fd, F_GETFL);
    if (flags >= 0) ::fcntl(f.fd, F_SETFL, flags & ~O_NONBLOCK);

    // The reported size is only a first guess; the loop below finds the real end.
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    // The file may grow while it is read: read at most one byte past the bound to notice.
    for (;;) {
        // A full buffer must grow before the next read, because a read of zero bytes returns 0 and
        // would look like the end of the file. With a bound of 65536 and a full buffer of 40000,
        // doubling to 80000 is cut to 65537; once that is full too, the file is known to be too
        // large.
        if (got == out.size()) {
            if (out.size() > maxBytes) break;
            out.resize(std::min(maxBytes + 1, std::max<std::size_t>(out.size() * 2, 4096)));
        }
        ssize_t n = ::read(f.fd, out.data() + got, out.size() - got);
        if (n < 0) {
            // A signal came before any byte was read, so the same read is tried again.
            if (errno == EINTR) continue;
            error = file.string() + ": cannot be read (" + std::strerror(errno) + ")";
            out.clear();
            return ReadStatus::Refused;
        }
        if (n == 0) break;
        // A read may return fewer bytes than asked for; the next one continues behind them.
        got += static_cast<std::size_t>(n);
    }
    if (got > maxBytes) {
        error = file.string() + ": grew past the " + SizeText(maxBytes) + " such a file may have while it was read";
        out.clear();
        return ReadStatus::Refused;
    }
    // Drops the spare room of the last growth, and the unused tail if the file shrank after fstat.
    out.resize(got);
    return ReadStatus::Ok;
}

std::string PlaceOf(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;  // count characters, not UTF-8 continuation bytes
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

namespace {

// Builds the document as nlohmann's own parser does, and stops at the first
// array or object nested too deep, or at the first error, keeping its place.
class BoundedSax {
public:
    using json = nlohmann::json;
    // The false turns off exceptions in nlohmann's builder. The builder writes into `root` by
    // reference, so `root` must outlive this object.
    BoundedSax(json& root, int maxDepth) : mDom(root, false), mMaxDepth(maxDepth) {}

    bool null() { return mDom.null(); }
    bool boolean(bool v) { return mDom.boolean(v); }
    bool number_integer(json::number_integer_t v) { return mDom.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return mDom.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) { return mDom.number_float(v, s); }
    bool string(json::string_t& v) { return mDom.string(v); }
    bool binary(json::binary_t& v) { return mDom.binary(v); }
    bool key(json::string_t& v) { return mDom.key(v); }
    // Enter comes first, so a container that is too deep is never built; returning false makes the
    // parser stop.
    bool start_object(std::size_t n) { return Enter() && mDom.start_object(n); }
    bool end_object() {
        --mDepth;
        return mDom.end_object();
    }
    bool start_array(std::size_t n) { return Enter() && mDom.start_array(n); }
    bool end_array() {
        --mDepth;
        return mDom.end_array();
    }
    // Only stores the fault; ParseJson adds the place once sax_parse has returned.
    bool parse_error(std::size_t position, const std::string& /*token*/, const nlohmann::detail::exception& ex) {
        // nlohmann counts the characters read, the faulty one included: point at that one.
        mErrorPosition = position > 0 ? position - 1 : 0;
        // The message never quotes the text: the place is given, and what is
        // there may be a secret (a key pasted into the SDK settings).
        if (ex.id == 406) {
            mError = "a number too large for a double";
            return false;
        }
        // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error while parsing
        // value - invalid literal; last read: 'xyz'": keep the fault, drop the place and the quote.
        mError = ex.what();
        // The first ": " ends the bracketed id and the place, so the example above becomes "syntax
        // error while parsing value - invalid literal". A message without the leading bracket
        // keeps its start.
        if (auto at = mError.find(": "); at != std::string::npos && mError.compare(0, 1, "[") == 0)
            mError = mError.substr(at + 2);
        if (auto quote = mError.find("; last read"); quote != std::string::npos) mError.resize(quote);
        return false;
    }

    // Distinguishes a stop by Enter, which records no position or message, from one reported
    // through parse_error.
    bool tooDeep() const { return mTooDeep; }
    const std::string& error() const { return mError; }
    std::size_t errorPosition() const { return mErrorPosition; }

private:
    // Counts the container about to open, the outermost being 1: with a limit of 16 the 16th level
    // passes and the 17th stops the parse. The count is not undone on refusal, as parsing ends
    // there.
    bool Enter() {
        if (++mDepth > mMaxDepth) {
            mTooDeep = true;
            return false;
        }
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<json> mDom;
    int mMaxDepth;
    int mDepth = 0;
    bool mTooDeep = false;
    std::string mError;
    std::size_t mErrorPosition = 0;
};

// Where the first bracket deeper than `maxDepth` opens (the SAX interface does not say).
std::size_t DeepBracketOffset(std::string_view text, int maxDepth) {
    // Brackets inside strings must not count. In {"a[":[1]} with a limit of 1, the one in the key
    // is skipped and offset 6 is returned.
    int depth = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

}  // namespace

// Builds into a local document and moves it to `out` only on success, so a caller never sees a
// half-built one.
bool ParseJson(std::string_view text, int maxDepth, nlohmann::json& out, std::string& error) {
    out = nlohmann::json();
    // Syntax faults arrive through the handler as a false result; the catch is for what may still
    // be thrown, such as a failed allocation.
    try {
        nlohmann::json doc;
        BoundedSax sax(doc, maxDepth);
        const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &sax);
        if (ok) {
            out = std::move(doc);
            return true;
        }
        // Tested first because a depth stop leaves errorPosition at 0, which would point at the
        // start of the text. The text is scanned a second time only on this path.
        if (sax.tooDeep()) {
            error = PlaceOf(text, DeepBracketOffset(text, maxDepth)) + ": nested deeper than " +
                    std::to_string(maxDepth) + " levels";
        } else {
            error = PlaceOf(text, sax.errorPosition()) + ": " +
                    (sax.error().empty() ? std::string("malformed JSON") : sax.error());
        }
    } catch (const std::exception& e) {
        error = std::string("cannot be parsed: ") + e.what();
    }
    out = nlohmann::json();
    return false;
}

// Missing is passed on as it is, while malformed JSON becomes Refused, just like a file that
// cannot be read.
ReadStatus ReadJsonFile(const std::filesystem::path& file, FileKind kind, nlohmann::json& out, std::string& error) {
    out = nlohmann::json();
    std::string text;
    const ReadStatus status = ReadWholeFile(file, kind, text, error);
    if (status != ReadStatus::Ok) return status;
    std::string why;
    if (!ParseJson(text, LimitsOf(kind).maxDepth, out, why)) {
        error = file.string() + ": " + why;
        return ReadStatus::Refused;
    }
    return ReadStatus::Ok;
}

// ---- numbers ---------------------------------------------------------------------

std::optional<long long> CheckedInt(const nlohmann::json& j, long long lo, long long hi) {
    long long v = 0;
    // is_number_integer is true for unsigned values too, so those are excluded here and get their
    // own overflow test below.
    if (j.is_number_integer() && !j.is_number_unsigned()) {
        v = j.get<long long>();
    } else if (j.is_number_unsigned()) {
        const auto u = j.get<unsigned long long>();
        // Without this test 18446744073709551615 would turn into -1 and could pass the range
        // check.
        if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return std::nullopt;
        v = static_cast<long long>(u);
    } else if (j.is_number_float()) {
        const double d = j.get<double>();
        if (!std::isfinite(d) || d != std::floor(d) || d < static_cast<double>(lo) || d > static_cast<double>(hi))
            return std::nullopt;
        v = static_cast<long long>(d);
    } else {
        return std::nullopt;
    }
    // Both bounds are inclusive.
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

// Compares as double before narrowing, so 1e300 is refused rather than converted. NaN needs the
// isfinite test, since both comparisons are false for it.
std::optional<float> CheckedFloat(const nlohmann::json& j, float lo, float hi) {
    if (!j.is_number()) return std::nullopt;
    const double d = j.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi) return std::nullopt;
    return static_cast<float>(d);
}

// NaN is handled first because it would fail both comparisons and reach the cast. Values in
// between are cut toward zero: -2.7 within [-10, 10] gives -2. `fallback` is returned as given,
// without clamping.
int ClampToInt(double v, int lo, int hi, int fallback) {
    if (std::isnan(v)) return fallback;
    if (v <= lo) return lo;
    if (v >= hi) return hi;
    return static_cast<int>(v);
}

}  // namespace engine
