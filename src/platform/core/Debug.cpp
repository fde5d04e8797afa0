/*
 * Collects log lines in order and sends each to the running engine's sink, or straight to standard
 * error when no engine is current. The sink keeps its whole history for searching, while a cursor
 * marks how much of it was already handed out.
 */
#include "platform/core/Debug.h"

#include <cstdio>

#include "platform/core/Engine.h"

namespace engine {

void LogSink::Write(LogLevel level, std::string_view text) {
    mLines.push_back({level, std::string(text)});
    if (mEcho) {
        std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "[error] " : "", static_cast<int>(text.size()),
                     text.data());
    }
}

std::vector<LogLine> LogSink::TakeNew() {
    // With five lines kept and mTaken at 3, this copies the last two and moves the cursor to 5; an
    // immediate second call returns an empty vector.
    std::vector<LogLine> out(mLines.begin() + static_cast<std::ptrdiff_t>(mTaken), mLines.end());
    mTaken = mLines.size();
    return out;
}

std::size_t LogSink::Count(std::string_view text) const {
    std::size_t n = 0;
    for (const auto& l : mLines) n += (l.text == text) ? 1 : 0;
    return n;
}

bool LogSink::Contains(std::string_view fragment) const {
    for (const auto& l : mLines)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

void LogSink::Clear() {
    mLines.clear();
    // The cursor must drop with the lines, or TakeNew would start past the end.
    mTaken = 0;
}

static void WriteLine(LogLevel level, std::string_view text) {
    if (Engine* e = Engine::Current()) {
        e->Log().Write(level, text);
    } else {
        std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "[error] " : "", static_cast<int>(text.size()),
                     text.data());
    }
}

void Debug::Log(std::string_view text) { WriteLine(LogLevel::Info, text); }
void Debug::LogError(std::string_view text) { WriteLine(LogLevel::Error, text); }

}  // namespace engine
