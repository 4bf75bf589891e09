#pragma once
#include <cstdint>
#include <string>

namespace engine {

class GameObject;
struct RefBlock;

// Base of everything that lives in a scene (game objects and components). It carries the instance id
// and the weak-handle block that `Ref<T>` shares, so a handle can tell when its target is gone.
class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // A component's name is its game object's name.
    virtual const std::string& name() const = 0;
    virtual void SetName(std::string name) = 0;
    int GetInstanceID() const { return instanceId_; }

    // True once Destroy() was called on it (it still exists until the end of the frame).
    bool IsMarkedForDestroy() const { return markedForDestroy_; }

    // Shared with every Ref pointing here; created on first use.
    RefBlock* refBlock();

private:
    friend class Lifecycle;
    int instanceId_;
    bool markedForDestroy_ = false;
    RefBlock* block_ = nullptr;
};

// Removes the object (a game object with its children and components, or a single component) at the
// end of the current frame, after LateUpdate: OnDisable, then OnDestroy, then its handles read null.
void Destroy(Object* object);
// Same, but not before `delaySeconds` of game time have passed.
void Destroy(Object* object, float delaySeconds);
// Removes the object at once. Meant for set-up code and tests; game code uses Destroy.
void DestroyImmediate(Object* object);
// Moves the object's whole tree (from its root) to the persistent scene, which survives scene loads.
void DontDestroyOnLoad(GameObject* object);

}  // namespace engine
