#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"

namespace curbside {

// Base of a component that exists once per scene (the ground registry, the game controller). T is the
// derived class itself. The first instance to be created registers; any later one removes itself
// (the component only, not its object). Instance() never creates anything.
template <class T>
class Singleton : public engine::Behaviour {
public:
    bool dontDestroyOnLoad = false;  ///< keep the singleton's object across scene loads

    ENGINE_FIELDS(dontDestroyOnLoad)

    // The registered instance, or null once it has been destroyed.
    static T* Instance() { return instance_.get(); }

    // Registration. A derived class that needs Awake calls this first.
    void Awake() override {
        T* self = static_cast<T*>(this);
        if (T* current = instance_.get(); current && current != self) {
            engine::Destroy(this);  // a second copy, e.g. from a template: quietly step aside
            return;
        }
        instance_ = self;
        if (dontDestroyOnLoad)
            engine::DontDestroyOnLoad(gameObject());
        InitSingleton();
    }

protected:
    // Creation work of the derived class, run once the instance has registered itself.
    virtual void InitSingleton() {}

private:
    // Held weakly: a destroyed instance reads as null, so the next one can register.
    static inline engine::Ref<T> instance_;
};

}  // namespace curbside
