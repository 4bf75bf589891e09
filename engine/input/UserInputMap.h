#pragma once
#include <filesystem>

#include "engine/input/InputMap.h"

namespace engine {

// The player's own bindings: a copy of the input map in the data folder, beside the persisted store
// (so settings and saved keys live in one place). The shipped map stays the default and is never
// written. A user copy that cannot be read is reported with one line and the shipped map is used; the
// broken file is left as it is until the player saves new bindings over it.
class UserInputMap {
public:
    static constexpr const char* kFileName = "input.json";

    // <data folder>/input.json.
    static std::filesystem::path Path();
    // The user copy when there is one and it reads; else the shipped map (else the built-in one).
    // `fromUser` tells which was used.
    static InputMap Load(const std::filesystem::path& shipped, const std::filesystem::path& user, bool* fromUser = nullptr);
    // Writes the user copy whole (atomically). False, with one error line, when it cannot.
    static bool Save(const InputMap& map, const std::filesystem::path& user);
    // Forgets the user copy, so the next start uses the shipped map again.
    static bool Remove(const std::filesystem::path& user);
};

}  // namespace engine
