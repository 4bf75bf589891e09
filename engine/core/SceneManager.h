#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Event.h"

namespace engine {

class Scene;

// Fills a freshly created, active scene with its objects; returns false when it failed (the loader
// then throws the partial scene away). Objects created inside a builder wake up (Awake, OnEnable)
// only after the builder returns, so references between them can be wired first.
using SceneBuilder = std::function<bool(Scene&)>;

// The build's scene list, the active scene, the persistent scene and scene changes. Scene changes
// are requested at any time and happen at the end of the frame.
class SceneManager {
public:
    // --- build list (names and indices) ---
    // Appends a scene and returns its build index; a name already listed gets the new builder.
    static int AddToBuild(std::string name, SceneBuilder builder);
    static void ClearBuild();
    static int sceneCountInBuildSettings();
    static std::string GetSceneNameByBuildIndex(int index);  // "" when out of range
    static int GetBuildIndexByName(std::string_view name);   // -1 when not listed
    // Fallback for names not in the list (e.g. the content loader that knows every JSON scene).
    // Returns nullptr when it does not know the name either.
    static void SetBuilderResolver(std::function<SceneBuilder(std::string_view name)> resolver);

    // --- scenes ---
    static Scene& GetActiveScene();
    static Scene& persistentScene();
    static int sceneCount();  // loaded scenes, the persistent one included when it holds objects
    // The loaded scenes: the active one first, then the persistent one.
    static std::vector<Scene*> loadedScenes();

    // Replaces the active scene at the end of this frame. Unknown names are logged and ignored.
    static void LoadScene(std::string_view name);
    static void LoadScene(int buildIndex);
    // Loads over the next frames; the returned handle reports progress and completion.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Builds the scene right now (start-up, tools and tests). Returns false on failure. Not for use
    // from inside a frame's callbacks: the caller's own scene would be freed under it (LoadScene
    // is the in-game way).
    static bool LoadSceneImmediate(std::string_view name);

    // Raised after a new scene's objects have woken up.
    static Event<Scene&>& sceneLoaded();
    // Raised before a scene's objects are destroyed.
    static Event<Scene&>& sceneUnloading();

    // The frame loop calls this at the end of a frame.
    static void ProcessPendingLoads();
    // Destroys every scene (engine shutdown).
    static void UnloadAll();
    // Unloads everything and forgets the build list.
    static void Reset();

private:
    struct Target;
    static bool Resolve(std::string_view name, int index, Target& out);
    static bool LoadNow(const Target& target);
    static void Unload(Scene& scene);
    static std::shared_ptr<AsyncOperation> QueueAsync(std::string_view name, int index);
};

}  // namespace engine
