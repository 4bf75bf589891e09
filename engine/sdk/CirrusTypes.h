#pragma once

namespace engine::sdk {

// Result of the app-services dependency check; the first value means everything is present.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};

const char* ToString(DependencyStatus status);

}  // namespace engine::sdk
