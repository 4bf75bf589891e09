#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The program's flags. Modules and the app register theirs before parsing, one line each:
//   cli.AddSwitch("--mobile", "mobile behaviour and on-screen controls on desktop");
//   cli.AddOption("--scene", "NAME", "start in this scene");
// Both "--flag value" and "--flag=value" are accepted; a repeated flag keeps its last value.
class CommandLine {
public:
    enum class Result { Ok, Help, Error };

    // The program-wide instance (game code reads flags from here).
    static CommandLine& Instance();

    void AddSwitch(std::string name, std::string help);
    void AddOption(std::string name, std::string valueName, std::string help);
    // --headless, --frames N, --seconds S, --dt S, --help.
    void AddCoreFlags();
    bool IsRegistered(std::string_view name) const;

    // On Error, error() says why. Help is returned for --help.
    Result Parse(int argc, const char* const* argv);
    Result Parse(const std::vector<std::string>& args);  // without the program name
    const std::string& error() const { return error_; }
    std::string Usage(std::string_view program = "curbside") const;

    bool Has(std::string_view name) const;
    std::optional<std::string> Value(std::string_view name) const;
    std::string ValueOr(std::string_view name, std::string fallback) const;
    // Typed reads; an absent flag gives the fallback, a malformed value nullopt (ValidateNumbers
    // catches those right after parsing).
    std::optional<long long> IntValue(std::string_view name, long long fallback) const;
    std::optional<double> DoubleValue(std::string_view name, double fallback) const;
    // Checks that the given options hold a number (integer or real) at least `minimum`. On failure
    // returns false and sets error().
    bool RequireInt(std::string_view name, long long minimum);
    bool RequireDouble(std::string_view name, double minimum);
    // The same with an upper bound: a value outside [minimum, maximum] (or too large to read at all)
    // is refused with the accepted range in error(), never wrapped or rounded into it.
    bool RequireInt(std::string_view name, long long minimum, long long maximum);
    bool RequireDouble(std::string_view name, double minimum, double maximum);
    // Range checks of the core flags (--frames, --seconds, --dt); false with error() set.
    bool CheckCoreFlags();

    // Forgets the parsed values (registrations stay).
    void ClearValues() { values_.clear(); }
    // Forgets registrations and values.
    void Reset();

private:
    struct Flag {
        std::string name;
        std::string valueName;  // empty for a switch
        std::string help;
    };
    const Flag* FindFlag(std::string_view name) const;
    void Add(Flag f);

    std::vector<Flag> flags_;
    std::vector<std::pair<std::string, std::string>> values_;
    std::string error_;
};

}  // namespace engine
