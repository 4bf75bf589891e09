#pragma once
#include <string>

#include "engine/core/DataError.h"
#include "engine/math/Vector3.h"

namespace engine {

// Range checks of one component's designer values, run where content is loaded, once the whole file
// is built and its references resolved. A value the physics cannot live with (a mass of 1e20 or 0, a
// wheel of radius 0, an empty gear table) is refused with one line naming the file, the JSON path,
// the value and the accepted range, and the object fails to load like any other broken data.
class FieldCheck {
public:
    FieldCheck(DataErrors& errors, std::string path) : errors_(errors), path_(std::move(path)) {}

    // `value` must be finite and within [lo, hi]; `unit` is shown after the range ("kg", "m").
    bool Range(const char* field, double value, double lo, double hi, const char* unit = "");
    // Each coordinate within [lo, hi].
    bool Range(const char* field, Vector3 value, double lo, double hi, const char* unit = "");
    // `value` must be finite and above `lo` (and at most `hi`): for sizes and ratios that may be tiny
    // but never zero.
    bool Above(const char* field, double value, double lo, double hi, const char* unit = "");
    // Any other refusal, with its own reason.
    void Fail(const char* field, const std::string& reason);

    bool ok() const { return ok_; }
    const std::string& path() const { return path_; }

private:
    DataErrors& errors_;
    std::string path_;
    bool ok_ = true;
};

}  // namespace engine
