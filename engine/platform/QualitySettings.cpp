/*
 * Keeps a fixed table of levels and the index of the current one, through which current() reads.
 */
#include "engine/platform/QualitySettings.h"

#include <algorithm>

namespace engine {

namespace {
int gLevel = 2;
}

const std::vector<QualityLevel>& QualitySettings::levels() {
    // The values follow QualityLevel's field order, so a field inserted mid-struct shifts them.
    static const std::vector<QualityLevel> kLevels = {
        {"Low", 0, 0.0f, 0, 150.0f, 1, 1, 1},
        {"Medium", 1024, 40.0f, 0, 300.0f, 2, 2, 1},
        {"High", 2048, 70.0f, 2, 600.0f, 4, 4, 9},
        {"Ultra", 4096, 120.0f, 4, 1000.0f, 8, 5, 9},
    };
    return kLevels;
}

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> out;
    for (const auto& l : levels()) out.push_back(l.name);
    return out;
}

int QualitySettings::count() {
    return static_cast<int>(levels().size());
}
int QualitySettings::GetQualityLevel() {
    return gLevel;
}
void QualitySettings::SetQualityLevel(int index) {
    // With four levels, 7 becomes 3 and -2 becomes 0. current() indexes without a check and relies
    // on this.
    gLevel = std::clamp(index, 0, count() - 1);
}
const QualityLevel& QualitySettings::current() {
    return levels()[static_cast<std::size_t>(gLevel)];
}
int QualitySettings::DefaultLevel(bool mobile) {
    return mobile ? 1 : 2;
}

}  // namespace engine
