/*
 * Turns telemetry CSV text into one list of numbers per column and checks whether several runs can
 * share a plot. Load reads the whole file and hands it to Parse, which takes the first non-blank
 * line as the header and each later one as a row. Parse gives up at the first problem, filling the
 * caller's error string, so a returned run has a t column with at least one row. The accessors and
 * Comparable rely on that and do not check it again.
 */
#include "tools/tuning/TelemetryRun.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "src/vehicles/CarTelemetry.h"

namespace curbside::tuning {

namespace {
// Splits at each comma with no notion of quotes. Empty fields are kept, so "1,,3" gives three
// fields and "1,2," gives three with the last one empty, which lets Parse notice a missing value.
// The views point into the line's text and must not outlive it.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return fields;
}

// The '\r' is dropped only at the end, where a file with CRLF line ends leaves it after the split
// at '\n'.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

bool ParseNumber(std::string_view s, double& out) {
    if (s.empty())
        return false;
    // std::from_chars does not accept a leading plus sign, so it is skipped first.
    if (s.front() == '+')
        s.remove_prefix(1);
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    // The whole field must be used up, so "1.5x" fails although 1.5 was read from it.
    // std::from_chars also accepts "inf" and "nan", which isfinite turns away. After a failure,
    // out may still have been changed.
    return ec == std::errc() && p == end && std::isfinite(out);
}
}  // namespace

const std::vector<std::string>& TelemetryRun::KnownColumns() {
    // Built on the first call from the header text in CarTelemetry, so the reader accepts exactly
    // the names listed there.
    static const std::vector<std::string> known = [] {
        std::vector<std::string> names;
        for (std::string_view f : SplitFields(CarTelemetry::kHeader)) names.emplace_back(f);
        return names;
    }();
    return known;
}

std::optional<TelemetryRun> TelemetryRun::Load(const std::filesystem::path& file, std::string& error) {
    // Binary mode passes the line ends on unchanged; Parse trims them itself.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = fmt::format("{}: cannot be read", file.string());
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.string(), error);
}

std::optional<TelemetryRun> TelemetryRun::Parse(std::string_view text, const std::string& name, std::string& error) {
    TelemetryRun run;
    run.name_ = name;
    run.label_ = std::filesystem::path(name).stem().string();
    int lineNo = 0;
    std::size_t pos = 0;
    bool haveHeader = false;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos)
            eol = text.size();
        const std::string_view line = Trim(text.substr(pos, eol - pos));
        // For a last line without '\n', eol is the text's size, so pos moves past it and the loop
        // ends.
        pos = eol + 1;
        // Counted before blank lines are skipped, so the number in a message matches the line in
        // the file.
        ++lineNo;
        if (line.empty())
            continue;
        const std::vector<std::string_view> fields = SplitFields(line);
        if (!haveHeader) {
            haveHeader = true;
            const auto& known = KnownColumns();
            for (std::string_view raw : fields) {
                const std::string column(Trim(raw));
                if (std::find(known.begin(), known.end(), column) == known.end()) {
                    error = fmt::format("{}:{}: unknown column \"{}\" (the telemetry writes {})", name, lineNo, column,
                                        fmt::join(known, ", "));
                    return std::nullopt;
                }
                // Index returns the first match, so a second column of the same name could never
                // be read.
                if (run.Has(column)) {
                    error = fmt::format("{}:{}: column \"{}\" appears twice", name, lineNo, column);
                    return std::nullopt;
                }
                run.columns_.push_back(column);
            }
            for (const char* required : {"t", "speed"}) {
                if (!run.Has(required)) {
                    error = fmt::format("{}:{}: no \"{}\" column", name, lineNo, required);
                    return std::nullopt;
                }
            }
            // t() indexes values_ with tIndex_, so both must be set here before a row or the final
            // check calls it.
            run.tIndex_ = run.Index("t");
            run.values_.resize(run.columns_.size());
            continue;
        }
        if (fields.size() != run.columns_.size()) {
            error = fmt::format("{}:{}: {} fields, the header has {}", name, lineNo, fields.size(), run.columns_.size());
            return std::nullopt;
        }
        // Each row adds one value to every list, which keeps all columns the same length; a row
        // that fails halfway discards the whole run.
        for (std::size_t i = 0; i < fields.size(); ++i) {
            double v = 0.0;
            const std::string_view f = Trim(fields[i]);
            if (!ParseNumber(f, v)) {
                error = fmt::format("{}:{}: {} is \"{}\", not a number", name, lineNo, run.columns_[i], f);
                return std::nullopt;
            }
            run.values_[i].push_back(v);
        }
        const std::vector<double>& t = run.t();
        // Equal times are refused as well as falling ones: 0.02 after 0.02 stops the load. The
        // first row has nothing to compare with.
        if (t.size() >= 2 && !(t.back() > t[t.size() - 2])) {
            error = fmt::format("{}:{}: t {} does not come after the previous row's {}", name, lineNo, t.back(),
                                t[t.size() - 2]);
            return std::nullopt;
        }
    }
    // This must come before the check for rows, because without a header values_ is still empty
    // and t() would have nothing to refer to.
    if (!haveHeader) {
        error = fmt::format("{}: empty (expected the telemetry header {})", name, CarTelemetry::kHeader);
        return std::nullopt;
    }
    if (run.t().empty()) {
        error = fmt::format("{}: no rows after the header", name);
        return std::nullopt;
    }
    return run;
}

int TelemetryRun::Index(std::string_view column) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i] == column)
            return static_cast<int>(i);
    return -1;
}

const std::vector<double>& TelemetryRun::Column(std::string_view column) const {
    // A shared empty list gives the returned reference something lasting to point to when the
    // column is absent. Otherwise the reference is to the run's own data and lives only as long as
    // the run.
    static const std::vector<double> none;
    const int i = Index(column);
    return i >= 0 ? values_[static_cast<std::size_t>(i)] : none;
}

// The average over the whole run, not the first gap: times 0, 0.01, 0.02 and 0.03 give 0.03 / 3 =
// 0.01. A single row gives 0.
double TelemetryRun::step() const {
    const std::vector<double>& v = t();
    return v.size() >= 2 ? (v.back() - v.front()) / static_cast<double>(v.size() - 1) : 0.0;
}

// Holds each run against the first one only. Column order does not matter, since names are looked
// up in both directions; no runs or a single run pass.
bool TelemetryRun::Comparable(const std::vector<TelemetryRun>& runs, std::string& error) {
    if (runs.empty())
        return true;
    const TelemetryRun& a = runs.front();
    for (std::size_t i = 1; i < runs.size(); ++i) {
        const TelemetryRun& b = runs[i];
        std::vector<std::string> missing, extra;
        for (const std::string& c : a.columns_)
            if (!b.Has(c))
                missing.push_back(c);
        for (const std::string& c : b.columns_)
            if (!a.Has(c))
                extra.push_back(c);
        if (!missing.empty() || !extra.empty()) {
            // The bracket holds one or both parts, for example "(lacks gear; adds yaw)", with the
            // semicolon only when both are there.
            error = fmt::format("{}: its columns differ from {}'s ({}{}{})", b.name_, a.name_,
                                missing.empty() ? "" : fmt::format("lacks {}", fmt::join(missing, ", ")),
                                !missing.empty() && !extra.empty() ? "; " : "",
                                extra.empty() ? "" : fmt::format("adds {}", fmt::join(extra, ", ")));
            return false;
        }
        // A run of one row has no step to compare.
        if (a.rows() >= 2 && b.rows() >= 2 && std::abs(a.step() - b.step()) > 1e-4) {
            error = fmt::format("{}: recorded at {:.4f} s steps, {} at {:.4f} s: record both with the same --dt",
                                b.name_, b.step(), a.name_, a.step());
            return false;
        }
    }
    return true;
}

}  // namespace curbside::tuning
