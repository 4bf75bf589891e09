#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/DataError.h"
#include "engine/core/JsonFieldReader.h"

namespace engine {

class Component;
class GameObject;
class Scene;
class Transform;

// Builds object trees from the scene-file format:
//
//   { "name": "Car", "tag": "Player", "layer": 8, "active": true,
//     "transform": { "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1] },
//     "components": [ { "type": "CarController", "enabled": true, "MaxRPM": 7000, "Body": "Car/Body" } ],
//     "children": [ … ] }
//
// or an instance of a template, with the same keys as overrides: { "template": "templates/Car", … },
// plus field values for the instance's components, whose references are paths of this file:
//   "overrides": { "RaceAIControl": { "Path": "Paths/Main" }, "Wheels/Front:Wheel": { "Radius": 0.4 } }.
// References between objects are paths from a top-level object of the same file ("Car/Body", or
// "Car/Body:Rigidbody" for one component); they are resolved once everything is built. The caller
// runs the builder inside an ActivationBatch, so no Awake sees a half-wired object, and destroys what
// was built when anything failed.
class ObjectBuilder {
public:
    ObjectBuilder(std::string file, DataErrors& errors);

    // Builds one node as a top-level object of the file: a root of `scene`, or a child of `parent`.
    GameObject* Build(const nlohmann::json& node, const std::string& path, Scene* scene, Transform* parent);
    // Resolves every reference collected so far against the objects built; false if any failed.
    bool ResolveReferences();
    // Destroys every top-level object built (on failure).
    void DestroyBuilt();

    const std::vector<GameObject*>& roots() const { return roots_; }
    bool failed() const { return !errors_.empty(); }

    // Finds "A/B/C" below the given top-level objects; sets `why` when there is no single match.
    static GameObject* FindPath(const std::vector<GameObject*>& roots, const std::string& path,
                                std::string& why);

private:
    GameObject* BuildNode(const nlohmann::json& node, const std::string& path, Scene* scene,
                          Transform* parent, int depth);
    void ApplyObjectKeys(const nlohmann::json& node, const std::string& path, GameObject& go,
                         bool fromTemplate);
    void AddComponents(const nlohmann::json& list, const std::string& path, GameObject& go);
    void ApplyOverrides(const nlohmann::json& overrides, const std::string& path, GameObject& root);

    std::string file_;
    DataErrors& errors_;
    std::vector<GameObject*> roots_;
    std::vector<PendingRef> refs_;
    struct PendingCheck {
        Component* component;
        std::string path;  // JSON path of its entry (or of its overrides)
    };
    std::vector<PendingCheck> checks_;
};

}  // namespace engine
