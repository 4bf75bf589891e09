#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/sdk/DependencyTask.h"

namespace curbside {

// Starts the app-services SDK once its scene starts: checks its native dependencies off the frame
// thread and, when they are all there, brings up the SDK's default application.
class AppServicesStartup : public engine::Behaviour {
public:
    void Start() override;
    void OnDestroy() override;

    // The check under way or done (tests wait on it).
    const engine::sdk::DependencyTask& dependencyCheck() const { return check_; }

private:
    engine::sdk::DependencyTask check_;
};

}  // namespace curbside
