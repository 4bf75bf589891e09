/*
 * Resolves property names to shader ids, so a colour set by name is found again under its id.
 */
#include "engine/render/MaterialPropertyBlock.h"

#include "engine/render/Shader.h"

namespace engine {

void MaterialPropertyBlock::SetColor(const char* property, Color c) {
    SetColor(Shader::PropertyToID(property), c);
}

Color MaterialPropertyBlock::GetColor(int id) const {
    auto it = colors_.find(id);
    return it != colors_.end() ? it->second : Color::clear();
}

}  // namespace engine
