/*
 * Chooses between the player's saved bindings and the shipped ones, and writes or deletes the
 * saved copy. Path supplies the usual location, but the other functions work on whatever path the
 * caller passes. No state is kept between calls, so a caller that saves or removes the copy must
 * reload to see the effect.
 */
#include "engine/input/UserInputMap.h"

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"

namespace engine {

std::filesystem::path UserInputMap::Path() {
    return PlayerPrefs::DataDirectory() / kFileName;
}

InputMap UserInputMap::Load(const std::filesystem::path& shipped, const std::filesystem::path& user, bool* fromUser) {
    if (fromUser)
        *fromUser = false;
    std::error_code ec;
    // The error_code overload keeps exists from throwing; a failed check counts as no user copy.
    if (!user.empty() && std::filesystem::exists(user, ec)) {
        InputMap map;
        std::string error;
        if (InputMap::LoadFile(user.string(), map, error)) {
            if (fromUser)
                *fromUser = true;
            return map;
        }
        Log::Error("Input map \"{0}\" not used ({1}); using the shipped bindings \"{2}\" until new ones are saved",
                   user.string(), error, shipped.string());
    }
    return InputMap::LoadOrDefaults(shipped.string());
}

bool UserInputMap::Save(const InputMap& map, const std::filesystem::path& user) {
    std::string error;
    if (WriteFileAtomically(user, map.ToJson(), error))
        return true;
    Log::Error("Key bindings not saved to \"{0}\" ({1})", user.string(), error);
    return false;
}

bool UserInputMap::Remove(const std::filesystem::path& user) {
    std::error_code ec;
    // A file that is already absent sets no error, so that case returns true.
    std::filesystem::remove(user, ec);
    if (ec) {
        Log::Error("Key bindings \"{0}\" could not be removed ({1})", user.string(), ec.message());
        return false;
    }
    return true;
}

}  // namespace engine
