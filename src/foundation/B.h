#pragma once
#include <memory>

#include "src/foundation/GameSettings.h"
#include "src/foundation/ResourcesSettings.h"
#include "src/foundation/Settings.h"

namespace curbside {

// Where every component finds the shipped settings. The root asset is loaded by name on first use and
// again whenever the cached one has gone (the asset store was cleared), so callers never hold it.
class B {
public:
    B() = delete;

    // The root asset, or null when the build holds none.
    static curbside::Settings* Settings();
    static curbside::GameSettings* GameSettings();
    static curbside::ResourcesSettings* ResourcesSettings();
    // The shipped game settings ask for the mobile mode; false when the build holds none.
    static bool IsMobilePlatform();

private:
    // Weak so that a cleared asset store really lets the old asset go, and the next call reloads.
    static std::weak_ptr<curbside::Settings> settings_;
};

}  // namespace curbside
