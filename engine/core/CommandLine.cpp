/*
 * Keeps a table of accepted flags, matches the arguments against it and stores what was given as
 * pairs of name and text. Flags have to be registered before Parse, since a name missing from the
 * table is an error there. Numbers stay text until IntValue or DoubleValue converts them, so a
 * malformed number passes Parse and is caught by the Require checks, which run afterwards and
 * report through the same error_.
 */
#include "engine/core/CommandLine.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace engine {

CommandLine& CommandLine::Instance() {
    static CommandLine cli;
    return cli;
}

// Registering a name again replaces the entry where it stands, so the flag keeps its place in the
// usage text and FindFlag never meets two entries of one name.
void CommandLine::Add(Flag f) {
    for (Flag& existing : flags_) {
        if (existing.name == f.name) {
            existing = std::move(f);
            return;
        }
    }
    flags_.push_back(std::move(f));
}

void CommandLine::AddSwitch(std::string name, std::string help) {
    Add({std::move(name), {}, std::move(help)});
}

void CommandLine::AddOption(std::string name, std::string valueName, std::string help) {
    // An empty valueName is what marks a switch, so an option registered without one gets a
    // placeholder; otherwise Parse would refuse its value.
    if (valueName.empty())
        valueName = "VALUE";
    Add({std::move(name), std::move(valueName), std::move(help)});
}

void CommandLine::AddCoreFlags() {
    AddSwitch("--help", "print this help and exit");
    AddSwitch("--headless", "run without a window, with silent audio");
    AddOption("--frames", "N", "stop after N frames (0 … 2147483647)");
    AddOption("--seconds", "S", "stop after S seconds of game time (0 … 1e7)");
    AddOption("--dt", "S", "every frame lasts exactly S seconds (reproducible runs, 0.001 … 1), e.g. 0.02");
}

bool CommandLine::IsRegistered(std::string_view name) const {
    return FindFlag(name) != nullptr;
}

const CommandLine::Flag* CommandLine::FindFlag(std::string_view name) const {
    for (const Flag& f : flags_)
        if (f.name == name)
            return &f;
    return nullptr;
}

CommandLine::Result CommandLine::Parse(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return Parse(args);
}

// Starts from empty values and error, so results of an earlier parse don't mix in. --help does not
// end the loop: a bad argument after it still gives Error rather than Help.
CommandLine::Result CommandLine::Parse(const std::vector<std::string>& args) {
    values_.clear();
    error_.clear();
    bool help = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            // The split is at the first '=', so "--name=a=b" gives the value "a=b". "--name="
            // counts as an inline value that is empty, and the next argument is then not consumed.
            std::size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                inlineValue = true;
            }
        }
        // Arguments without leading dashes are looked up too, so a stray word is reported as an
        // unknown option unless it was registered under that name.
        const Flag* f = FindFlag(arg);
        if (!f) {
            error_ = fmt::format("unknown option '{}'", args[i]);
            return Result::Error;
        }
        if (f->valueName.empty()) {
            if (inlineValue) {
                error_ = fmt::format("option '{}' takes no value", arg);
                return Result::Error;
            }
        } else if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error_ = fmt::format("option '{}' needs a value ({})", arg, f->valueName);
                return Result::Error;
            }
            // The next argument is taken as it is, even if it begins with dashes. That lets
            // "--seconds -1" reach the range check as a number, but also makes "--frames --help"
            // store "--help" as the value.
            value = args[++i];
        }
        if (arg == "--help")
            help = true;
        auto it = std::find_if(values_.begin(), values_.end(), [&](const auto& v) { return v.first == arg; });
        if (it != values_.end())
            it->second = value;
        else
            values_.emplace_back(arg, value);
    }
    return help ? Result::Help : Result::Ok;
}

std::string CommandLine::Usage(std::string_view program) const {
    std::string out = fmt::format("usage: {} [options]\n\noptions:\n", program);
    std::size_t width = 0;
    // Width of the left column, with one extra for the space before the value name. Among the core
    // flags "--seconds S" is the widest at 9 + 1 + 1 = 11, and shorter entries are padded to that.
    for (const Flag& f : flags_)
        width = std::max(width, f.name.size() + (f.valueName.empty() ? 0 : f.valueName.size() + 1));
    for (const Flag& f : flags_) {
        std::string left = f.valueName.empty() ? f.name : f.name + " " + f.valueName;
        out += fmt::format("  {:<{}}  {}\n", left, width, f.help);
    }
    return out;
}

bool CommandLine::Has(std::string_view name) const {
    return std::any_of(values_.begin(), values_.end(), [&](const auto& v) { return v.first == name; });
}

// A switch that was given yields an empty string, while nullopt means the flag was absent.
std::optional<std::string> CommandLine::Value(std::string_view name) const {
    for (const auto& v : values_)
        if (v.first == name)
            return v.second;
    return std::nullopt;
}

std::string CommandLine::ValueOr(std::string_view name, std::string fallback) const {
    auto v = Value(name);
    return v ? *v : std::move(fallback);
}

std::optional<long long> CommandLine::IntValue(std::string_view name, long long fallback) const {
    auto v = Value(name);
    if (!v)
        return fallback;
    long long out = 0;
    const char* end = v->data() + v->size();
    auto [p, ec] = std::from_chars(v->data(), end, out);
    // The whole text has to be consumed: "12x" stops at the x and is refused. A number too large
    // for long long comes back with an error code, so it gives nullopt too.
    if (ec != std::errc() || p != end || v->empty())
        return std::nullopt;
    return out;
}

std::optional<double> CommandLine::DoubleValue(std::string_view name, double fallback) const {
    auto v = Value(name);
    if (!v)
        return fallback;
    // strtod converts nothing in an empty text and leaves end at its start, which is also its end,
    // so without this test "" would read as 0.
    if (v->empty())
        return std::nullopt;
    char* end = nullptr;
    double out = std::strtod(v->c_str(), &end);
    // Rejects trailing text such as "0.5s", and also "inf", "nan" and values like 1e999 that
    // overflow to infinity.
    if (end != v->c_str() + v->size() || !std::isfinite(out))
        return std::nullopt;
    return out;
}

bool CommandLine::RequireInt(std::string_view name, long long minimum) {
    return RequireInt(name, minimum, std::numeric_limits<long long>::max());
}

bool CommandLine::RequireDouble(std::string_view name, double minimum) {
    return RequireDouble(name, minimum, std::numeric_limits<double>::max());
}

// An absent flag passes, since the caller then uses its own fallback. Both bounds are inclusive:
// with a maximum of 2147483647, "3000000000" still fits a long long and is refused by the
// comparison.
bool CommandLine::RequireInt(std::string_view name, long long minimum, long long maximum) {
    if (!Has(name))
        return true;
    auto v = IntValue(name, 0);
    if (!v || *v < minimum || *v > maximum) {
        // The type's largest value stands for no upper bound, as passed by the two-argument form,
        // so the message names just the minimum.
        error_ = maximum == std::numeric_limits<long long>::max()
                     ? fmt::format("option '{}' needs a whole number of at least {}, got '{}'", name, minimum,
                                   Value(name).value_or(""))
                     : fmt::format("option '{}' needs a whole number from {} to {}, got '{}'", name, minimum,
                                   maximum, Value(name).value_or(""));
        return false;
    }
    return true;
}

bool CommandLine::RequireDouble(std::string_view name, double minimum, double maximum) {
    if (!Has(name))
        return true;
    auto v = DoubleValue(name, 0);
    if (!v || *v < minimum || *v > maximum) {
        error_ = maximum == std::numeric_limits<double>::max()
                     ? fmt::format("option '{}' needs a number of at least {}, got '{}'", name, minimum,
                                   Value(name).value_or(""))
                     : fmt::format("option '{}' needs a number from {} to {}, got '{}'", name, minimum, maximum,
                                   Value(name).value_or(""));
        return false;
    }
    return true;
}

// Stops at the first flag that fails, so error_ describes that one. Flags not given pass.
bool CommandLine::CheckCoreFlags() {
    // Frames are counted in an int; game time is a double, but 10^7 s (four months) is past any run
    // anyone means. A frame shorter than a millisecond would take 20 frames per physics step and
    // more, which only ever meant a typo; one longer than a second is no longer a frame.
    return RequireInt("--frames", 0, std::numeric_limits<int>::max()) && RequireDouble("--seconds", 0.0, 1e7) &&
           RequireDouble("--dt", 0.001, 1.0);
}

void CommandLine::Reset() {
    flags_.clear();
    values_.clear();
    error_.clear();
}

}  // namespace engine
