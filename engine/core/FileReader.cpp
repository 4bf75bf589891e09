/*
 * Reads a file into a string with POSIX calls: it opens without blocking, checks type and size on
 * the open descriptor, then reads until end of file or until one byte past the limit has arrived.
 * Checking the descriptor instead of the path means that the file checked is also the file read.
 * Each failure sets `why`, picks a status and leaves `out` empty.
 */
#include "engine/core/FileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

namespace engine {

FileReader::Status FileReader::Read(const std::filesystem::path& file, std::string& out, std::string& why,
                                    std::size_t maxBytes) {
    out.clear();
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one before fstat could say
    // what it is.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        why = std::strerror(err);
        // ENOTDIR means a parent in the path is not a directory, so the file cannot exist there
        // either.
        return err == ENOENT || err == ENOTDIR ? Status::Missing : Status::Unreadable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        return Status::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "is a directory, not a file" : "not a regular file";
        ::close(fd);
        return Status::NotRegular;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        why = fmt::format("{} bytes is larger than the {} bytes accepted", st.st_size, maxBytes);
        ::close(fd);
        return Status::TooLarge;
    }
    // The size can change while reading (a file still being written): never read past the limit.
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            // Holding maxBytes + 1 bytes already proves the file too large, so reading stops.
            // Otherwise the buffer grows: a 100-byte file fills 100 bytes, gets room for 4196, and
            // the next read returns 0.
            if (out.size() > maxBytes)
                break;
            out.resize(std::min(maxBytes + 1, out.size() + 4096));
        }
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            why = std::strerror(errno);
            ::close(fd);
            out.clear();
            return Status::Unreadable;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Cuts off the room that was added but never filled.
    out.resize(got);
    if (got > maxBytes) {
        why = fmt::format("larger than the {} bytes accepted", maxBytes);
        out.clear();
        return Status::TooLarge;
    }
    return Status::Ok;
}

}  // namespace engine
