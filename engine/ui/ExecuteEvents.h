#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

// Delivers an event to the handlers on one object, or to the nearest object up the hierarchy that
// handles it. Only live components count: enabled behaviours on active objects.
class ExecuteEvents {
public:
    template <class H>
    static bool CanHandle(const GameObject* go) {
        if (!go || !go->activeInHierarchy())
            return false;
        for (const auto& c : go->components()) {
            if (dynamic_cast<H*>(c.get()) && IsLive(*c))
                return true;
        }
        return false;
    }

    // The object, itself or the nearest ancestor, that would handle H; null when none.
    template <class H>
    static GameObject* GetEventHandler(GameObject* go) {
        for (GameObject* g = go; g; g = g->ParentObject()) {
            if (CanHandle<H>(g))
                return g;
        }
        return nullptr;
    }

    // Calls fn on every live H of the object. Handlers may destroy or deactivate things: the list is
    // taken first and each component is checked again right before its call.
    template <class H>
    static bool Execute(GameObject* go, PointerEventData& data, void (H::*fn)(PointerEventData&)) {
        if (!go || !go->activeInHierarchy())
            return false;
        std::vector<Ref<Component>> targets;
        for (const auto& c : go->components()) {
            if (dynamic_cast<H*>(c.get()))
                targets.emplace_back(c.get());
        }
        bool any = false;
        for (Ref<Component>& r : targets) {
            Component* c = r.get();
            if (!c || !IsLive(*c))
                continue;
            (dynamic_cast<H*>(c)->*fn)(data);
            any = true;
        }
        return any;
    }

    // Execute on the nearest handler up from go; returns the object that handled it (or null).
    template <class H>
    static GameObject* ExecuteHierarchy(GameObject* go, PointerEventData& data,
                                        void (H::*fn)(PointerEventData&)) {
        GameObject* target = GetEventHandler<H>(go);
        if (target)
            Execute<H>(target, data, fn);
        return target;
    }

    static bool IsLive(const Component& c) {
        if (auto* b = dynamic_cast<const Behaviour*>(&c))
            return b->isActiveAndEnabled();
        return c.gameObject() && c.gameObject()->activeInHierarchy();
    }
};

}  // namespace engine
