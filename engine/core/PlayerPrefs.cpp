/*
 * Keeps named integers in one process-wide map, filled from a JSON file on first use and written
 * back whole after a change. The public calls that touch values go through Load, which does
 * nothing once the store is loaded; the mutators then mark the store dirty and call Save, which
 * hands over to WriteFile. Nothing here takes a lock, so calls must not overlap between threads.
 */
#include "engine/core/PlayerPrefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/core/FileReader.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr const char* kFileName = "prefs.json";
// A store of a few integer keys is a few hundred bytes; anything near this is not our file.
constexpr std::size_t kMaxFileBytes = 1u << 20;

struct Store {
    // Empty until a directory is set or first needed; after that, changes to the environment no
    // longer matter.
    std::optional<std::filesystem::path> dir;
    std::map<std::string, int> values;
    bool loaded = false;
    bool dirty = false;
    // The file exists but could not be read: writing now would replace every key in it with the few
    // set this run, so the store keeps changes in memory only.
    bool readOnly = false;
};

Store& S() {
    static Store store;
    return store;
}

std::filesystem::path Dir() {
    Store& s = S();
    if (!s.dir)
        s.dir = PlayerPrefs::DefaultDataDirectory();
    return *s.dir;
}

// Parses the whole file; any deviation from an object of 32-bit integers makes it corrupt, since a
// half-trusted store would hand the game values nobody wrote.
bool Parse(const std::string& text, std::map<std::string, int>& out, std::string& why) {
    // With exceptions turned off, bad input comes back as a discarded value instead of a throw.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        why = "not valid JSON (truncated or damaged)";
        return false;
    }
    if (!j.is_object()) {
        why = "top level is not an object";
        return false;
    }
    for (auto& [key, v] : j.items()) {
        if (!v.is_number_integer()) {
            why = fmt::format("value of \"{}\" is not an integer", key);
            return false;
        }
        // Unsigned values are capped before the cast to signed: 18446744073709551615 would
        // otherwise turn into -1 and pass the range check below.
        auto n = v.is_number_unsigned() ? static_cast<long long>(std::min<std::uint64_t>(
                                              v.get<std::uint64_t>(), std::numeric_limits<long long>::max()))
                                        : v.get<long long>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
            why = fmt::format("value of \"{}\" is out of range", key);
            return false;
        }
        out[key] = static_cast<int>(n);
    }
    return true;
}

void Load() {
    Store& s = S();
    if (s.loaded)
        return;
    // Set before reading, so a missing, unreadable or corrupt file is not tried again on every
    // access, only after Reload.
    s.loaded = true;
    s.dirty = false;
    s.readOnly = false;
    s.values.clear();
    std::filesystem::path file = Dir() / kFileName;
    std::string text, why;
    switch (FileReader::Read(file, text, why, kMaxFileBytes)) {
        case FileReader::Status::Ok:
            break;
        case FileReader::Status::Missing:
            return;  // first run: empty store
        default:
            s.readOnly = true;
            Log::Error("PlayerPrefs: cannot read {}: {}; running without saving so it is not overwritten",
                       file.string(), why);
            return;
    }
    // Parse may have stored some entries before it meets a bad one, so it fills a local map that
    // is dropped on failure.
    std::map<std::string, int> parsed;
    if (!Parse(text, parsed, why)) {
        // readOnly stays false here, so the next change replaces the corrupt file.
        Log::Error("PlayerPrefs: {} is corrupt ({}); starting with an empty store", file.string(), why);
        return;
    }
    s.values = std::move(parsed);
}

bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        // write may take only part of the data: if 100 of 300 bytes go out, the next pass starts
        // at byte 100 with 200 left.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteFile() {
    Store& s = S();
    std::filesystem::path dir = Dir();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        Log::Error("PlayerPrefs: cannot create {}: {}", dir.string(), ec.message());
        return false;
    }
    // Starting from an object makes an empty store come out as {}; a default json value would be
    // written as null, which Parse rejects.
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : s.values) j[k] = v;
    // The replace handler substitutes invalid UTF-8 in a key, where the default handler would
    // throw.
    std::string text = j.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";

    std::filesystem::path file = dir / kFileName;
    // A temporary name of this writer's own: game instances sharing one data folder must not write
    // into each other's half-written file.
    std::string pattern = (dir / (std::string(kFileName) + ".XXXXXX")).string();
    // mkostemp fills in the X's inside pattern itself, so tmp can be taken only afterwards. The
    // file sits beside its target because rename cannot cross file systems.
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    std::filesystem::path tmp = pattern;
    if (fd < 0) {
        Log::Error("PlayerPrefs: cannot write {}: {}", tmp.string(), std::strerror(errno));
        return false;
    }
    ::fchmod(fd, 0644);  // mkostemp makes it 0600
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    // Kept now because close may change errno.
    int err = errno;
    // close stands first in the condition so the descriptor is released even when writing failed.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        Log::Error("PlayerPrefs: cannot write {}: {}", tmp.string(), std::strerror(err));
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        Log::Error("PlayerPrefs: cannot replace {}: {}", file.string(), std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself is durable only once the directory entry is flushed.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    s.dirty = false;
    return true;
}

}  // namespace

std::filesystem::path PlayerPrefs::DefaultDataDirectory() {
    // A relative XDG_DATA_HOME is ignored like an empty one, and HOME is tried next.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / "curbside";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "curbside";
    return std::filesystem::path("curbside-data");
}

bool PlayerPrefs::HasKey(const std::string& key) {
    Load();
    return S().values.count(key) != 0;
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    Load();
    auto& v = S().values;
    auto it = v.find(key);
    return it == v.end() ? defaultValue : it->second;
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
    Load();
    auto [it, inserted] = S().values.try_emplace(key, value);
    // try_emplace leaves an existing value alone, so this sees the old one. Setting 5 over 5
    // writes nothing, unless an earlier change is still unsaved; then it retries the write.
    if (!inserted && it->second == value && !S().dirty)
        return;
    it->second = value;
    S().dirty = true;
    Save();
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    Load();
    if (S().values.erase(key) == 0 && !S().dirty)
        return;
    S().dirty = true;
    Save();
}

void PlayerPrefs::DeleteAll() {
    Load();
    S().values.clear();
    // Marked even if the map was already empty, so the file is rewritten regardless.
    S().dirty = true;
    Save();
}

bool PlayerPrefs::Save() {
    Load();
    // Tested before readOnly, so a read-only store without changes still reports success.
    if (!S().dirty)
        return true;
    if (S().readOnly)
        return false;  // said once, when the file could not be read
    return WriteFile();
}

void PlayerPrefs::SetDataDirectory(const std::filesystem::path& dir) {
    S().dir = dir;
    Reload();
}

std::filesystem::path PlayerPrefs::DataDirectory() {
    return Dir();
}

std::filesystem::path PlayerPrefs::FilePath() {
    return Dir() / kFileName;
}

bool PlayerPrefs::IsReadOnly() {
    // The flag is known only after a read has been attempted.
    Load();
    return S().readOnly;
}

// Drops changes that never reached the disk, and clears readOnly so the file gets a fresh attempt.
void PlayerPrefs::Reload() {
    S().loaded = false;
    S().readOnly = false;
    S().dirty = false;
    S().values.clear();
}

}  // namespace engine
