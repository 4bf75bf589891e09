#pragma once

namespace engine {

class CommandLine;

// The data side's flags: --seed N (the shared random stream, for reproducible runs) and --data-dir DIR
// (where the persisted store lives). Register before parsing, apply after.
class DataFlags {
public:
    static void Register(CommandLine& cli);
    // False (with cli-style reason logged) when --seed is not a whole number.
    static bool Apply(const CommandLine& cli);
};

}  // namespace engine
