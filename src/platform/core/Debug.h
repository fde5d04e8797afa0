#pragma once
// The debug log: plain lines and error lines, UTF-8, written to standard error
// and kept in a sink that tests and the automation `state` line read.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
};

/// Keeps the last lines written during a run (a ring of `capacity()` lines:
/// the oldest go first, so a long run holds a bounded log). Owned by the Engine.
class LogSink {
public:
    /// Lines kept by default: far more than any `state` line of a real run shows.
    static constexpr std::size_t kDefaultCapacity = 1000;

    void Write(LogLevel level, std::string_view text);

    /// The lines kept, oldest first.
    const std::deque<LogLine>& Lines() const { return mLines; }
    /// The lines written since the previous call (for the `state` line), at
    /// most the ring's capacity: the last ones when more were written.
    std::vector<LogLine> TakeNew();
    /// How many lines hold exactly `text` (a test helper).
    std::size_t Count(std::string_view text) const;
    /// True when any line contains `fragment`.
    bool Contains(std::string_view fragment) const;
    void Clear();

    /// Whether lines also go to standard error (on by default).
    void SetEcho(bool echo) { mEcho = echo; }
    /// How many lines the ring keeps (at least 1); the oldest beyond it go now.
    void SetCapacity(std::size_t lines);
    std::size_t capacity() const { return mCapacity; }
    /// Lines written since the start (or the last Clear), kept or not.
    std::size_t written() const { return mWritten; }

private:
    std::deque<LogLine> mLines;
    std::size_t mCapacity = kDefaultCapacity;
    std::size_t mWritten = 0;  // lines written; the first kept one is number mWritten - mLines.size()
    std::size_t mTaken = 0;    // lines handed to TakeNew, counted like mWritten
    bool mEcho = true;
};

/// The log as game code sees it. Writes to the current engine's sink, or only
/// to standard error when no engine exists.
class Debug {
public:
    static void Log(std::string_view text);
    static void LogError(std::string_view text);
};

}  // namespace engine
