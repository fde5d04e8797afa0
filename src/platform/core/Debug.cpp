/*
 * Sends log text to the current engine's ring of lines, or straight to standard error when no
 * engine exists. A full ring drops its oldest line to take a new one. Totals of lines written and
 * taken since the last Clear let TakeNew return just the new ones.
 */
#include "platform/core/Debug.h"

#include <cstdio>

#include "platform/core/Engine.h"

namespace engine {

void LogSink::Write(LogLevel level, std::string_view text) {
    if (mLines.size() >= mCapacity) mLines.pop_front();
    mLines.push_back({level, std::string(text)});
    ++mWritten;
    if (mEcho) {
        std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "[error] " : "", static_cast<int>(text.size()),
                     text.data());
    }
}

std::vector<LogLine> LogSink::TakeNew() {
    // Lines that left the ring before they were taken are gone; the rest come in order.
    const std::size_t first = mWritten - mLines.size();
    // With 1500 lines written, 1000 kept and 1200 taken, first is 500 and from is 700, which gives
    // the last 300. With 200 taken, from is 0.
    const std::size_t from = mTaken > first ? mTaken - first : 0;
    std::vector<LogLine> out(mLines.begin() + static_cast<std::ptrdiff_t>(from), mLines.end());
    mTaken = mWritten;
    return out;
}

void LogSink::SetCapacity(std::size_t lines) {
    // At a capacity of 0, Write would pop from an empty deque.
    mCapacity = lines > 0 ? lines : 1;
    while (mLines.size() > mCapacity) mLines.pop_front();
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
    // Both totals restart together: a stale mTaken would start TakeNew past the deque's end.
    mWritten = 0;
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
