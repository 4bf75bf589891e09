/*
 * Applies the parsed data flags to global state: Apply reseeds the shared random stream and
 * redirects the persisted store at once, so values drawn earlier do not follow the seed.
 */
#include "engine/core/DataFlags.h"

#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"

namespace engine {

void DataFlags::Register(CommandLine& cli) {
    if (!cli.IsRegistered("--seed"))
        cli.AddOption("--seed", "N", "seed of the shared random numbers");
    if (!cli.IsRegistered("--data-dir"))
        cli.AddOption("--data-dir", "DIR",
                      "directory of the persisted store (default $XDG_DATA_HOME/curbside)");
}

bool DataFlags::Apply(const CommandLine& cli) {
    if (cli.Has("--seed")) {
        auto seed = cli.IntValue("--seed", 0);
        // An empty result means malformed text, not an absent flag; returning here also leaves the
        // data directory unchanged.
        if (!seed) {
            Log::Error("--seed needs a whole number, got \"{}\"", cli.ValueOr("--seed", ""));
            return false;
        }
        // A negative seed wraps: -1 becomes 18446744073709551615.
        Random::InitState(static_cast<std::uint64_t>(*seed));
    }
    if (auto dir = cli.Value("--data-dir"); dir && !dir->empty())
        PlayerPrefs::SetDataDirectory(*dir);
    return true;
}

}  // namespace engine
