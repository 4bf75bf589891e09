#pragma once
#include <string>
#include <vector>

#include "engine/core/DataError.h"
#include "engine/core/SceneManager.h"

namespace engine {

class Scene;

// Scenes written as JSON under content/scenes/<name>.json:  { "objects": [ <object>, … ] }, objects in
// the format of ObjectBuilder. A scene builds as a whole or not at all: on any error the partial
// scene is thrown away (the current scene stays) and every problem is logged with file, JSON path
// and reason.
class SceneLoader {
public:
    // Builds content/scenes/<name>.json into `scene`.
    static bool Build(const std::string& name, Scene& scene, DataErrors& errors);
    static SceneBuilder BuilderFor(std::string name);
    // Appends the scenes to the build list in this order, which gives their build indices.
    static void AddToBuild(const std::vector<std::string>& names);
    // Lets SceneManager load any scene file by name, listed or not.
    static void Install();
};

}  // namespace engine
