/*
 * Routes log lines to the innermost live capture, to stderr, or to both. One mutex-guarded state
 * holds the stderr switch and the head of a linked list of captures: constructors push onto it,
 * destructors unlink from it. Write looks at the head alone, so an outer capture misses whatever
 * is logged while an inner one lives.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

#include "engine/core/LogCapture.h"

namespace engine {

namespace {
// Never destroyed: objects torn down during static destruction may still log.
struct LogState {
    std::mutex mutex;
    LogCapture* capture = nullptr;
    bool stderrEnabled = true;
};
LogState& State() {
    static LogState* s = new LogState();
    return *s;
}
}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    bool toStderr = s.stderrEnabled;
    if (s.capture) {
        s.capture->lines_.push_back({level, std::string(message)});
        // A capture can hold lines back from stderr but not force them out: passThrough has no
        // effect while stderr is disabled.
        toStderr = toStderr && s.capture->passThrough_;
    }
    if (toStderr) {
        fmt::print(stderr, "{}: {}\n", level == LogLevel::Error ? "error" : "info", message);
        std::fflush(stderr);
    }
}

void Log::SetStderrEnabled(bool enabled) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.stderrEnabled = enabled;
}

LogCapture::LogCapture(bool passThrough) : passThrough_(passThrough) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    previous_ = s.capture;
    s.capture = this;
}

LogCapture::~LogCapture() {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Captures nest; tolerate out-of-order destruction by unlinking wherever this one sits.
    if (s.capture == this) {
        s.capture = previous_;
        return;
    }
    // With A, B and C created in that order, destroying B first starts at C, finds that its
    // previous_ is B and links C to A.
    for (LogCapture* c = s.capture; c; c = c->previous_) {
        if (c->previous_ == this) {
            c->previous_ = previous_;
            return;
        }
    }
}

std::vector<std::string> LogCapture::infos() const {
    std::vector<std::string> r;
    for (const LogLine& l : lines_)
        if (l.level == LogLevel::Info)
            r.push_back(l.message);
    return r;
}

std::vector<std::string> LogCapture::errors() const {
    std::vector<std::string> r;
    for (const LogLine& l : lines_)
        if (l.level == LogLevel::Error)
            r.push_back(l.message);
    return r;
}

bool LogCapture::Contains(std::string_view message) const {
    return Count(message) > 0;
}

// Compares whole messages at both levels, so a fragment of a line counts as 0.
int LogCapture::Count(std::string_view message) const {
    int n = 0;
    for (const LogLine& l : lines_)
        if (l.message == message)
            ++n;
    return n;
}

}  // namespace engine
