#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace curbside::tuning {

// One `--record` telemetry file in memory: the header's columns and every row as numbers, column by
// column. Only the telemetry's own columns are accepted, each once, and "t" must rise from row to row.
class TelemetryRun {
public:
    // Reads a file; on failure returns nothing and one line naming the file, the line and the reason.
    static std::optional<TelemetryRun> Load(const std::filesystem::path& file, std::string& error);
    // The same from text; `name` stands for the file in messages.
    static std::optional<TelemetryRun> Parse(std::string_view text, const std::string& name, std::string& error);

    // The columns the telemetry writes, in order.
    static const std::vector<std::string>& KnownColumns();

    const std::string& name() const { return name_; }
    // What a legend calls the run (the file name without folder and extension unless set).
    const std::string& label() const { return label_; }
    void SetLabel(std::string label) { label_ = std::move(label); }

    const std::vector<std::string>& columns() const { return columns_; }
    bool Has(std::string_view column) const { return Index(column) >= 0; }
    // The values of a column; empty when the file has no such column.
    const std::vector<double>& Column(std::string_view column) const;
    std::size_t rows() const { return t().size(); }
    const std::vector<double>& t() const { return values_[static_cast<std::size_t>(tIndex_)]; }
    double duration() const { return t().back(); }
    // The time from one row to the next (the physics step the run was recorded at), s.
    double step() const;

    // Whether runs can be drawn over one another: the same columns and the same physics step.
    // Otherwise false and the reason naming both files.
    static bool Comparable(const std::vector<TelemetryRun>& runs, std::string& error);

private:
    int Index(std::string_view column) const;
    std::string name_, label_;
    std::vector<std::string> columns_;
    std::vector<std::vector<double>> values_;  // one list per column, in the header's order
    int tIndex_ = 0;
};

}  // namespace curbside::tuning
