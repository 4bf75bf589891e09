/*
 * Switches the active scene and keeps the build list, with its state in the current engine's
 * SceneRegistry. LoadScene and LoadSceneAsync resolve the name or index at once, so a bad one is
 * reported at the call, but they only queue a request. ProcessPendingLoads later resolves it again
 * and passes it to LoadNow, which builds the new scene, unloads the old one and raises the loaded
 * event. LoadSceneImmediate skips the queue and calls LoadNow directly. Loading relies on an
 * active scene being present, and Reset installs an empty one for that.
 */
#include "engine/core/SceneManager.h"

#include <exception>

#include "engine/core/ActivationBatch.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneRegistry.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

SceneRegistry& R() {
    return Engine::Current().scenes();
}

// Frames an asynchronous load takes before its scene can be activated.
constexpr int kAsyncLoadFrames = 3;
// Progress does not pass this value while a load is waiting; 1.0 is set only after a successful
// load.
constexpr float kAsyncReadyProgress = 0.9f;

}  // namespace

struct SceneManager::Target {
    std::string name;
    int index = -1;
    SceneBuilder builder;
};

// A non-negative index wins and the name is then ignored. Otherwise the build list is searched
// before the resolver, so a listed scene keeps its build index and its own builder even if the
// resolver knows the name too.
bool SceneManager::Resolve(std::string_view name, int index, Target& out) {
    SceneRegistry& r = R();
    if (index >= 0) {
        if (index >= static_cast<int>(r.build.size())) {
            Log::Error("Cannot load scene: invalid scene index {0}", index);
            return false;
        }
        out = {r.build[index].name, index, r.build[index].builder};
        return true;
    }
    for (std::size_t i = 0; i < r.build.size(); ++i) {
        if (r.build[i].name == name) {
            out = {r.build[i].name, static_cast<int>(i), r.build[i].builder};
            return true;
        }
    }
    if (r.resolver) {
        if (SceneBuilder b = r.resolver(name)) {
            out = {std::string(name), -1, std::move(b)};
            return true;
        }
    }
    Log::Error("Scene '{0}' couldn't be loaded because it has not been added to the build settings", name);
    return false;
}

void SceneManager::Unload(Scene& scene) {
    Engine::Current().NotifySceneUnloading(scene);
    R().unloading.SafeInvoke(scene);
    // OnDestroy handlers may create objects in the dying scene; sweep until it is empty.
    for (int round = 0; round < 8 && scene.objectCount() > 0; ++round)
        Lifecycle::DestroyAll(scene.GetRootGameObjects());
    scene.loaded_ = false;
}

bool SceneManager::LoadNow(const Target& target) {
    SceneRegistry& r = R();
    // The new scene is built while the old one still exists, so a failed build can give the old one
    // back untouched; the old scene is unloaded only once the new one is complete, before it wakes.
    std::unique_ptr<Scene> previous = std::move(r.active);
    r.active = std::make_unique<Scene>(target.name, target.index);
    Scene& scene = *r.active;
    bool ok = false;
    {
        // The batch must stay open across the Unload call below: the new objects wake when it
        // closes, and by then the old scene has been unloaded.
        ActivationBatch batch;
        try {
            // A scene listed without a builder loads as an empty scene.
            ok = target.builder ? target.builder(scene) : true;
        } catch (const std::exception& e) {
            Log::Error("Scene '{0}' failed to build: {1}", target.name, e.what());
            ok = false;
        }
        // Never half a scene: a failed build is thrown away. Nothing woke up yet, so no callbacks.
        if (!ok) {
            Lifecycle::DestroyAll(scene.GetRootGameObjects());
            // This assignment destroys the new Scene, so the local reference to it must not be
            // used on the failure path from here on.
            r.active = std::move(previous);
        } else {
            Unload(*previous);
        }
    }
    if (!ok) {
        Log::Error("Scene '{0}' failed to load", target.name);
        return false;
    }
    if (Engine::HasCurrent())
        Time::MarkLevelLoaded();
    // Raised after the batch has closed, so listeners see a scene whose objects have already
    // woken.
    r.loaded.SafeInvoke(scene);
    return true;
}

// Adding a known name swaps its builder and keeps its index: with A and B listed, adding A again
// returns 0 and adding C returns 2.
int SceneManager::AddToBuild(std::string name, SceneBuilder builder) {
    SceneRegistry& r = R();
    for (std::size_t i = 0; i < r.build.size(); ++i) {
        if (r.build[i].name == name) {
            r.build[i].builder = std::move(builder);
            return static_cast<int>(i);
        }
    }
    r.build.push_back({std::move(name), std::move(builder)});
    return static_cast<int>(r.build.size()) - 1;
}

void SceneManager::ClearBuild() {
    R().build.clear();
}

int SceneManager::sceneCountInBuildSettings() {
    return static_cast<int>(R().build.size());
}

std::string SceneManager::GetSceneNameByBuildIndex(int index) {
    SceneRegistry& r = R();
    if (index < 0 || index >= static_cast<int>(r.build.size()))
        return {};
    return r.build[index].name;
}

int SceneManager::GetBuildIndexByName(std::string_view name) {
    SceneRegistry& r = R();
    for (std::size_t i = 0; i < r.build.size(); ++i)
        if (r.build[i].name == name)
            return static_cast<int>(i);
    return -1;
}

void SceneManager::SetBuilderResolver(std::function<SceneBuilder(std::string_view)> resolver) {
    R().resolver = std::move(resolver);
}

Scene& SceneManager::GetActiveScene() {
    return *R().active;
}

Scene& SceneManager::persistentScene() {
    SceneRegistry& r = R();
    if (!r.persistent)
        r.persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    return *r.persistent;
}

std::vector<Scene*> SceneManager::loadedScenes() {
    SceneRegistry& r = R();
    std::vector<Scene*> v{r.active.get()};
    // An empty persistent scene is left out, so sceneCount gives 1 or 2.
    if (r.persistent && r.persistent->objectCount() > 0)
        v.push_back(r.persistent.get());
    return v;
}

int SceneManager::sceneCount() {
    return static_cast<int>(loadedScenes().size());
}

void SceneManager::LoadScene(std::string_view name) {
    Target t;
    if (!Resolve(name, -1, t))
        return;
    // The request holds no builder. It is looked up again when the load runs, so a builder
    // replaced in the meantime is the one used.
    R().pending.push_back({t.name, t.index, nullptr});
}

void SceneManager::LoadScene(int buildIndex) {
    Target t;
    if (!Resolve({}, buildIndex, t))
        return;
    R().pending.push_back({t.name, t.index, nullptr});
}

std::shared_ptr<AsyncOperation> SceneManager::QueueAsync(std::string_view name, int index) {
    auto op = std::make_shared<AsyncOperation>();
    Target t;
    if (!Resolve(name, index, t)) {
        // Reported as finished but failed, so a waiting loader does not spin forever.
        op->done_ = true;
        op->succeeded_ = false;
        return op;
    }
    R().pending.push_back({t.name, t.index, op});
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    return QueueAsync(name, -1);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    return QueueAsync({}, buildIndex);
}

bool SceneManager::LoadSceneImmediate(std::string_view name) {
    Target t;
    if (!Resolve(name, -1, t))
        return false;
    return LoadNow(t);
}

void SceneManager::ProcessPendingLoads() {
    SceneRegistry& r = R();
    if (r.pending.empty())
        return;
    // Loads requested while these run (by the new scene's Awake) wait for the next frame.
    std::vector<SceneRegistry::Request> batch;
    batch.swap(r.pending);
    std::vector<SceneRegistry::Request> keep;
    for (SceneRegistry::Request& req : batch) {
        if (req.op) {
            AsyncOperation& op = *req.op;
            ++op.framesLoaded_;
            // With 3 load frames the progress goes 0.3, 0.6, 0.9, and the scene is activated in
            // the third pass. While activation is not allowed the counter goes on rising and min
            // holds the progress at 0.9.
            op.progress_ =
                std::min(kAsyncReadyProgress, kAsyncReadyProgress * op.framesLoaded_ / kAsyncLoadFrames);
            if (op.framesLoaded_ < kAsyncLoadFrames || !op.allowSceneActivation_) {
                keep.push_back(std::move(req));
                continue;
            }
        }
        Target t;
        bool ok = Resolve(req.name, req.buildIndex, t) && LoadNow(t);
        if (req.op) {
            req.op->succeeded_ = ok;
            req.op->progress_ = ok ? 1.0f : req.op->progress_;
            req.op->done_ = true;
        }
    }
    // Requests held back stay ahead of those added during this pass.
    for (auto& req : r.pending) keep.push_back(std::move(req));
    r.pending.swap(keep);
}

Event<Scene&>& SceneManager::sceneLoaded() {
    return R().loaded;
}
Event<Scene&>& SceneManager::sceneUnloading() {
    return R().unloading;
}

// The Scene objects themselves stay in the registry, marked as not loaded; Reset replaces the
// active one and frees the persistent one.
void SceneManager::UnloadAll() {
    SceneRegistry& r = R();
    r.pending.clear();
    Unload(*r.active);
    if (r.persistent)
        Unload(*r.persistent);
}

void SceneManager::Reset() {
    UnloadAll();
    SceneRegistry& r = R();
    r.build.clear();
    r.resolver = nullptr;
    // GetActiveScene dereferences this pointer, so an empty scene must take the old one's place.
    // The persistent scene can stay null, as it is created again on first use.
    r.active = std::make_unique<Scene>("Untitled", -1);
    r.persistent.reset();
}

}  // namespace engine
