#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {

// The interface walks its canvases every frame (layout, hit tests, drawing) and asks each object
// for its rectangle, groups, graphics and controls. Each component is classified once, the first
// time it is seen, and remembered in its moduleKind bits, so those walks need no casts.
class UiKinds {
public:
    enum : unsigned char {
        Known = 1,
        Rect = 2,
        Group = 4,
        Graphic = 8,
        Selectable = 16,
        Canvas = 32,
    };

    static unsigned char Of(const Component* c) {
        if (!c->moduleKind)
            c->moduleKind = Classify(c);
        return c->moduleKind;
    }
    static bool Is(const Component* c, unsigned char kind) { return (Of(c) & kind) != 0; }

    // The first component of the kind on the object (T is the kind's class), or null.
    template <class T>
    static T* Find(const GameObject* go, unsigned char kind) {
        for (const auto& c : go->components())
            if (Is(c.get(), kind))
                return static_cast<T*>(c.get());
        return nullptr;
    }

private:
    static unsigned char Classify(const Component* c);
};

}  // namespace engine
