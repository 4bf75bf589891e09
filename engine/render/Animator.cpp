#include "engine/render/Animator.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Shader.h"

namespace engine {

// Parameter and shader-property names share one id table; ids only need to be stable and distinct.
int Animator::StringToHash(const std::string& name) {
    return Shader::PropertyToID(name);
}

void Animator::SetBool(int id, bool value) {
    params_[id] = value;
    Apply(id);
}

bool Animator::GetBool(int id) const {
    auto it = params_.find(id);
    return it != params_.end() && it->second;
}

void Animator::Apply(int id) {
    if (!enabled())
        return;
    for (const auto& s : states) {
        if (StringToHash(s.parameter) != id)
            continue;
        if (GameObject* g = s.target.get())
            g->SetActive(GetBool(id) == s.activeWhen);
    }
}

void Animator::OnEnable() {
    for (const auto& [id, v] : params_) Apply(id);
}

}  // namespace engine

ENGINE_REGISTER_COMPONENT(engine::Animator)
