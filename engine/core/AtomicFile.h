#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Replaces a file whole or not at all: the text goes to a temporary file beside it, is flushed to disk,
// and is renamed over the old file (then the directory entry is flushed), so a crash at any moment
// leaves the previous complete file or the new one. Creates missing directories. On failure returns
// false with the reason in `error`, and the old file is untouched.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view text, std::string& error);

}  // namespace engine
