#pragma once
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collision;
class Collider;
class FieldCheck;

// Base of everything attached to a game object. The engine calls the lifecycle methods:
//   Awake        once, when the object is first active (at creation, or at its first activation)
//   OnEnable     each time it becomes active and enabled
//   Start        once, before its first FixedUpdate or Update
//   FixedUpdate  every fixed step;  Update every frame;  LateUpdate after every Update
//   OnDisable    each time it stops being active and enabled (also before OnDestroy)
//   OnDestroy    once, when it is destroyed (only if Awake ran)
// Components that are not Behaviours count as always enabled.
class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const override;
    void SetName(std::string name) override;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;

    // Lookups, forwarded to the game object (see GameObject for the exact rules).
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Lifecycle.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Physics callbacks (Collision and Collider are defined by engine/physics).
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    virtual void OnCollisionStay(const Collision& collision) { (void)collision; }
    virtual void OnCollisionExit(const Collision& collision) { (void)collision; }
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    virtual void OnJointBreak(float breakForce) { (void)breakForce; }

    // Refuses designer values the component cannot work with (see FieldCheck). Called where content
    // is loaded, after the file's references are resolved and before anything wakes.
    virtual void CheckValues(FieldCheck& check) const { (void)check; }

    // Runs the routine at once up to its first wait. Fails (logs, returns an empty handle) when the
    // object is inactive.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineHandle handle) const;

    // Lifecycle progress, for tests and engine modules.
    bool awakeCalled() const { return awakened_; }
    bool startCalled() const { return started_; }
    // Between OnEnable and OnDisable.
    bool isLive() const { return live_; }

    // Bits an engine module keeps here to remember what kind of component this is, worked out once
    // on first use instead of a cast every frame (the interface marks its rectangles, groups,
    // graphics, selectables and canvases). 0: not classified yet.
    mutable unsigned char moduleKind = 0;

protected:
    Component();
    // Behaviours switch this; plain components stay enabled.
    bool enabledFlag_ = true;

private:
    friend class GameObject;
    friend class Lifecycle;
    friend class RoutineScheduler;

    GameObject* gameObject_ = nullptr;
    bool awakened_ = false;
    bool live_ = false;
    bool started_ = false;
    bool dying_ = false;  // OnDisable/OnDestroy under way
    int routineCount_ = 0;
    // Slots in the per-phase update lists (-1 when not listed).
    int fixedSlot_ = -1, updateSlot_ = -1, lateSlot_ = -1;
};

}  // namespace engine

// The lookup templates are defined with GameObject.
#include "engine/core/GameObject.h"
