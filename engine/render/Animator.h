#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/RefField.h"
#include "engine/core/Reflection.h"

namespace engine {

class GameObject;

// One visual state driven by a bool parameter: the target object is shown while the parameter equals
// activeWhen and hidden otherwise (a lit lamp's glow, a broken lamp's shards).
struct AnimatorBoolState {
    std::string parameter;
    Ref<GameObject> target;
    bool activeWhen = true;
    ENGINE_FIELDS(parameter, target, activeWhen)
};

// A small state switcher holding bool parameters by name or hashed id. Setting a parameter applies
// every state bound to it at once.
class Animator : public Behaviour {
public:
    static int StringToHash(const std::string& name);

    void SetBool(int id, bool value);
    void SetBool(const std::string& name, bool value) { SetBool(StringToHash(name), value); }
    // False for a parameter never set.
    bool GetBool(int id) const;
    bool GetBool(const std::string& name) const { return GetBool(StringToHash(name)); }
    bool HasParameter(int id) const { return params_.count(id) > 0; }

    std::vector<AnimatorBoolState> states;
    ENGINE_FIELDS(states)

    void OnEnable() override;

private:
    void Apply(int id);
    std::map<int, bool> params_;
};

}  // namespace engine
