#pragma once
#include <string>
#include <vector>

namespace engine {

// One problem found in a data file: which file, where inside it (a JSON pointer such as
// "/objects/2/components/0/Mass"), and why.
struct DataError {
    std::string file;
    std::string path;
    std::string reason;

    std::string ToString()
        const;  // "content/scenes/Game.json: /objects/2/...: expected a number, got a string"
};

// The problems of one load. Collecting them all (up to a cap) instead of stopping at the first lets a
// designer fix a file in one go; any entry fails the load.
class DataErrors {
public:
    static constexpr std::size_t kMaxErrors = 50;

    explicit DataErrors(std::string file = {}) : file_(std::move(file)) {}

    void Add(std::string path, std::string reason);
    void Add(DataError e);
    void Append(const DataErrors& other);
    bool empty() const { return errors_.empty(); }
    std::size_t size() const { return errors_.size(); }
    const std::vector<DataError>& errors() const { return errors_; }
    const std::string& file() const { return file_; }
    void SetFile(std::string file) { file_ = std::move(file); }
    // All messages, one per line, with a count of the ones beyond the cap.
    std::string ToString() const;

private:
    std::string file_;
    std::vector<DataError> errors_;
    std::size_t dropped_ = 0;
};

// Appends one JSON-pointer token ("~" and "/" escaped).
std::string JsonPathJoin(const std::string& path, const std::string& token);
std::string JsonPathJoin(const std::string& path, std::size_t index);

}  // namespace engine
