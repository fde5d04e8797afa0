#pragma once
// The debug log: plain lines and error lines, UTF-8, written to standard error
// and kept in a sink that tests and the automation `state` line read.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
};

/// Keeps every line written during a run. Owned by the Engine.
class LogSink {
public:
    void Write(LogLevel level, std::string_view text);

    /// Every line written so far, oldest first.
    const std::vector<LogLine>& Lines() const { return mLines; }
    /// The lines written since the previous call (for the `state` line).
    std::vector<LogLine> TakeNew();
    /// How many lines hold exactly `text` (a test helper).
    std::size_t Count(std::string_view text) const;
    /// True when any line contains `fragment`.
    bool Contains(std::string_view fragment) const;
    void Clear();

    /// Whether lines also go to standard error (on by default).
    void SetEcho(bool echo) { mEcho = echo; }

private:
    std::vector<LogLine> mLines;
    std::size_t mTaken = 0;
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
