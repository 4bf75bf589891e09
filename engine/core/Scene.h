#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

// A loaded scene: owns its game objects. The persistent scene (named "DontDestroyOnLoad") holds the
// objects that survive scene loads.
class Scene {
public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    // Index in the build's scene list, -1 for scenes not from the list.
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    // Top-level objects in creation order.
    std::vector<GameObject*> GetRootGameObjects() const;
    int rootCount() const;
    // Every object, children included, in creation order.
    std::vector<GameObject*> GetAllGameObjects() const;
    int objectCount() const { return liveCount_; }

private:
    friend class GameObject;
    friend class Lifecycle;
    friend class SceneManager;
    friend class Transform;

    void Add(std::unique_ptr<GameObject> go);
    std::unique_ptr<GameObject> Take(GameObject* go);  // removes without destroying
    void Compact() const;

    std::string name_;
    int buildIndex_;
    bool loaded_ = true;
    // Destroyed objects leave a hole that is squeezed out lazily, so removing many objects in one
    // frame stays linear.
    mutable std::vector<std::unique_ptr<GameObject>> objects_;
    mutable bool holes_ = false;
    int liveCount_ = 0;
};

}  // namespace engine
