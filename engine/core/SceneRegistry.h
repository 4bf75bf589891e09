/*
 * Keeps the scene builders, the two owned scenes, the queued load requests and the load and unload
 * events together as plain data; the constructor holds the only logic.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Event.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace engine {

// Per-engine state behind the SceneManager facade.
struct SceneRegistry {
    struct BuildEntry {
        std::string name;
        SceneBuilder builder;
    };
    struct Request {
        std::string name;
        int buildIndex;
        std::shared_ptr<AsyncOperation> op;  // null for a synchronous load
    };

    // A scene exists from the start, so `active` is non-null before the first load, while
    // `persistent` begins null.
    SceneRegistry() : active(std::make_unique<Scene>("Untitled", -1)) {}

    std::vector<BuildEntry> build;
    std::function<SceneBuilder(std::string_view)> resolver;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
    std::vector<Request> pending;
    Event<Scene&> loaded;
    Event<Scene&> unloading;
};

}  // namespace engine
