/*
 * Collects problems found in data files up to a fixed limit and turns them into text, one per
 * line. The path helpers build the location that goes with a reason.
 */
#include "engine/core/DataError.h"

#include <fmt/format.h>

namespace engine {

std::string DataError::ToString() const {
    return fmt::format("{}: {}: {}", file.empty() ? "<data>" : file, path.empty() ? "/" : path, reason);
}

void DataErrors::Add(std::string path, std::string reason) {
    Add(DataError{file_, std::move(path), std::move(reason)});
}

void DataErrors::Add(DataError e) {
    // Past the limit an error is just counted, and ToString reports that count at the end.
    if (errors_.size() >= kMaxErrors) {
        ++dropped_;
        return;
    }
    if (e.file.empty())
        e.file = file_;
    errors_.push_back(std::move(e));
}

// Errors that no longer fit are counted by Add; those the other list had already dropped are added
// on top.
void DataErrors::Append(const DataErrors& other) {
    for (const auto& e : other.errors_) Add(e);
    dropped_ += other.dropped_;
}

std::string DataErrors::ToString() const {
    std::string out;
    for (const auto& e : errors_) {
        if (!out.empty())
            out += '\n';
        out += e.ToString();
    }
    if (dropped_ > 0)
        out += fmt::format("\n... and {} more", dropped_);
    return out;
}

// Escapes as JSON Pointer does, in one pass so that an inserted '~' isn't escaped again: "/a" and
// "b/c~d" give "/a/b~1c~0d".
std::string JsonPathJoin(const std::string& path, const std::string& token) {
    std::string out = path;
    out += '/';
    for (char c : token) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string JsonPathJoin(const std::string& path, std::size_t index) {
    return path + "/" + std::to_string(index);
}

}  // namespace engine
