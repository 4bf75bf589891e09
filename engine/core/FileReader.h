#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

// Reads a whole data file a user may have pointed the game at (a save, a drive script, a content
// file). Only a regular file of at most `maxBytes` is read: a FIFO would block the game for ever and
// /dev/zero would grow memory without bound, so both are refused before a byte is read.
class FileReader {
public:
    enum class Status {
        Ok,
        Missing,     // no such file
        Unreadable,  // exists but cannot be opened or read (permissions, I/O error)
        NotRegular,  // a directory, FIFO, device…
        TooLarge,
    };

    static constexpr std::size_t kDefaultMaxBytes = 64u << 20;  // bytes; far above any file the game writes

    // On anything but Ok, `why` holds the reason without the file name ("permission denied").
    static Status Read(const std::filesystem::path& file, std::string& out, std::string& why,
                       std::size_t maxBytes = kDefaultMaxBytes);
};

}  // namespace engine
