#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

struct LogLine {
    LogLevel level;
    std::string message;
    bool operator==(const LogLine&) const = default;
};

// While alive, receives every log line (the innermost capture wins) so tests can assert exact lines.
// With `passThrough`, the lines still reach stderr as well.
class LogCapture {
public:
    explicit LogCapture(bool passThrough = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    std::vector<std::string> infos() const;
    std::vector<std::string> errors() const;
    bool Contains(std::string_view message) const;
    int Count(std::string_view message) const;
    void Clear() { lines_.clear(); }

private:
    friend class Log;
    std::vector<LogLine> lines_;
    bool passThrough_;
    LogCapture* previous_;
};

}  // namespace engine
