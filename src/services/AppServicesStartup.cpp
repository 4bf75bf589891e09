#include "src/services/AppServicesStartup.h"

#include "engine/core/Log.h"
#include "engine/sdk/CirrusApp.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(AppServicesStartup)

namespace sdk = engine::sdk;

void AppServicesStartup::Start() {
    // 1.
    check_ = sdk::CirrusApp::CheckAndFixDependenciesAsync();
    // 2. Runs on the checking thread: it only logs and reaches the SDK's default instance.
    check_.ContinueWith([](const sdk::DependencyTask& task) {
        const sdk::DependencyStatus status = task.Result();
        if (status == sdk::DependencyStatus::Available)
            sdk::CirrusApp::DefaultInstance();
        else
            engine::Log::Error("Could not resolve all Cirrus dependencies: {0}", sdk::ToString(status));
    });
}

void AppServicesStartup::OnDestroy() {
    // The check is short; waiting for it here keeps its thread from outliving the game.
    check_.Wait();
}

}  // namespace curbside
