#pragma once
#include <filesystem>
#include <map>
#include <string>

namespace engine {

// The persisted store of integers. Values live in one small JSON file, prefs.json, in the data
// directory ($XDG_DATA_HOME/curbside, else ~/.local/share/curbside; --data-dir overrides it).
//
// Every change is written through at once: the file is replaced atomically (temporary file, fsync,
// rename over the old one, fsync of the directory), so a crash or a kill at any moment leaves either
// the previous complete state or the new one, never a torn file, and no change waits for a clean exit.
// A missing file reads as empty; a corrupt one is logged as an error and read as empty. One that exists
// but cannot be read (permissions, not a regular file, absurdly large) is logged once and never
// overwritten: the run goes on without saving, its changes kept in memory only.
class PlayerPrefs {
public:
    static bool HasKey(const std::string& key);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the file if anything changed since the last successful write. False when writing failed
    // (logged); the values stay in memory and the next change or Save tries again.
    static bool Save();
    // True while the file exists but could not be read, so nothing is written this run.
    static bool IsReadOnly();

    // Points the store at another directory and reloads from it (the --data-dir flag; tests).
    static void SetDataDirectory(const std::filesystem::path& dir);
    static std::filesystem::path DataDirectory();
    static std::filesystem::path FilePath();
    // Forgets the loaded values so the next access reads the file again.
    static void Reload();

    // The default directory from the environment: $XDG_DATA_HOME/curbside, ~/.local/share/curbside,
    // or ./curbside-data when neither is set.
    static std::filesystem::path DefaultDataDirectory();
};

}  // namespace engine
