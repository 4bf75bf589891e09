#pragma once
#include <cstdint>
#include <string>

namespace engine {

class InputSystem;

// A named axis or button of the input map, read every frame without a map lookup: the name is looked
// up when first read and again only after another input system became current, the map was replaced
// (a rebinding) or the name itself changed. It watches a name the owner keeps, usually a component's
// field that game code may rewrite at any time; noticing that costs one equality test against the
// copy kept from the last lookup (a length and a few bytes), not a search of the map.
class InputAxisHandle {
public:
    explicit InputAxisHandle(const std::string& name) : name_(&name) {}

    // As Input::GetAxis and friends: neutral without an input system or for a name the map lacks.
    float Axis() const;
    float AxisRaw() const;
    bool Button() const;
    bool ButtonDown() const;
    bool ButtonUp() const;

private:
    // The current system with this handle's position in it resolved, or null when there is none.
    const InputSystem* Resolve() const;

    const std::string* name_;
    mutable std::string looked_;  // the name as it was at the last lookup
    mutable const InputSystem* system_ = nullptr;
    mutable std::uint64_t version_ = 0;
    mutable int index_ = -1;
};

}  // namespace engine
