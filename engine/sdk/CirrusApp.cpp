/*
 * Checks the service configuration file and creates the default app from it on first request.
 * CheckAndFixDependenciesAsync fixes the path on the calling thread, then runs CheckConfig in a
 * task; DefaultInstance later reads the same path again through CheckConfig. gMutex guards the
 * remembered path and the app pointer, which are the state these calls share.
 */
#include "engine/sdk/CirrusApp.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <mutex>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/sdk/SdkRuntime.h"

namespace engine::sdk {

// With no default case, compilers can warn when a new enumerator is left out; the final return
// covers values outside the enum.
const char* ToString(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "UnavailableOther";
}

namespace {
// The SDK is reached from the checking thread, so its few shared values are guarded.
std::mutex gMutex;
// Owns the app; callers get a raw pointer that is valid until ResetForTests.
std::unique_ptr<CirrusApp> gDefault;
std::filesystem::path gConfig;  // where the default app reads from, fixed by the last check
}  // namespace

std::filesystem::path CirrusApp::ConfigPath() {
    return Assets::ContentRoot() / "sdk" / "cirrus-services.json";
}

DependencyStatus CirrusApp::CheckConfig(const std::filesystem::path& file, std::string* projectId,
                                        std::string* appId) {
    // The error_code overload does not throw, so a path that cannot be queried counts as missing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return DependencyStatus::UnavailableMissing;
    std::ifstream in(file, std::ios::binary);
    // Malformed text gives a discarded value, which is not an object, so it ends up as invalid
    // without an exception.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object())
        return DependencyStatus::UnavailableInvalid;
    auto text = [&](const char* key) -> std::string {
        auto it = j.find(key);
        // A value of another type reads as empty, so a project_id of 42 makes the file invalid.
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::string project = text("project_id"), app = text("app_id");
    if (project.empty() || app.empty())
        return DependencyStatus::UnavailableInvalid;
    // Outputs are written only on success and may be null.
    if (projectId)
        *projectId = project;
    if (appId)
        *appId = app;
    return DependencyStatus::Available;
}

DependencyTask CirrusApp::CheckAndFixDependenciesAsync() {
    // The path is fixed here, on the caller's thread: the content root belongs to the main thread.
    const std::filesystem::path file = ConfigPath();
    const std::optional<DependencyStatus> scripted = SdkRuntime::Current().script.dependencyStatus;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gConfig = file;
    }
    // A scripted status wins without the file being read, but DefaultInstance still needs a valid
    // file.
    return DependencyTask::Run([file, scripted] { return scripted ? *scripted : CheckConfig(file); });
}

CirrusApp* CirrusApp::DefaultInstance() {
    // Held through the file read so that two threads cannot both create the app.
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gDefault) {
        auto app = std::make_unique<CirrusApp>();
        // Without an earlier check the path is worked out here, so such a first call belongs on
        // the main thread.
        const std::filesystem::path file = gConfig.empty() ? ConfigPath() : gConfig;
        if (CheckConfig(file, &app->projectId_, &app->appId_) != DependencyStatus::Available) {
            Log::Error("[Cirrus] cannot create the default app: {} is missing or incomplete", file.string());
            // Nothing is stored on failure, so the next call tries again.
            return nullptr;
        }
        gDefault = std::move(app);
        Log::Info("[Cirrus] default app created for project {}", gDefault->projectId_);
    }
    return gDefault.get();
}

void CirrusApp::ResetForTests() {
    std::lock_guard<std::mutex> lock(gMutex);
    gDefault.reset();
    gConfig.clear();
}

}  // namespace engine::sdk
