#pragma once
#include <fmt/format.h>

#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

enum class LogLevel { Info, Error };

// The game's log: an information and an error level. Messages use fmt placeholders, so the quoted
// lines such as "[{0}] VehicleSFX without VehicleController in parent" are written as they stand.
// Lines go to stderr unless a LogCapture is active. Safe to call from any thread.
class Log {
public:
    // Lines are formatted into a buffer on the stack: logging a line of usual length allocates nothing.
    template <class... A>
    static void Info(fmt::format_string<A...> format, A&&... args) {
        fmt::memory_buffer line;
        fmt::format_to(std::back_inserter(line), format, std::forward<A>(args)...);
        Write(LogLevel::Info, std::string_view(line.data(), line.size()));
    }
    template <class... A>
    static void Error(fmt::format_string<A...> format, A&&... args) {
        fmt::memory_buffer line;
        fmt::format_to(std::back_inserter(line), format, std::forward<A>(args)...);
        Write(LogLevel::Error, std::string_view(line.data(), line.size()));
    }
    // An already formatted line (no placeholder processing).
    static void Write(LogLevel level, std::string_view message);

    // Silences stderr output (captures still receive every line). Used by noisy headless runs.
    static void SetStderrEnabled(bool enabled);
};

}  // namespace engine
