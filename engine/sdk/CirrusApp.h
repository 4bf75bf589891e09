#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "engine/sdk/DependencyTask.h"

namespace engine::sdk {

// Stand-in of the app-services SDK ("Cirrus": analytics and crash reports on a phone). Its native
// dependency is its configuration, content/sdk/cirrus-services.json, with the project and app ids
// the service issued: the check reports it missing or invalid, and the default app reads it.
class CirrusApp {
public:
    // Checks (and, on a phone, would fix) the dependencies on a thread of its own. The runtime's
    // script can fix the answer (tests).
    static DependencyTask CheckAndFixDependenciesAsync();
    // The default application, created and initialised on first call; safe from any thread. Null
    // when the configuration cannot be read.
    static CirrusApp* DefaultInstance();

    const std::string& projectId() const { return projectId_; }
    const std::string& appId() const { return appId_; }

    // Forgets the default application (tests).
    static void ResetForTests();

    // The configuration's place below the content folder.
    static std::filesystem::path ConfigPath();
    // Reads a configuration; Available when it names a project and an app.
    static DependencyStatus CheckConfig(const std::filesystem::path& file, std::string* projectId = nullptr,
                                        std::string* appId = nullptr);

private:
    std::string projectId_;
    std::string appId_;
};

}  // namespace engine::sdk
