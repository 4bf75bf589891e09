/*
 * Stores a material's colours and floats by shader property. The base and emission colours have
 * members of their own, and access by id or by name is routed there, so it sees the same values as
 * the direct accessors.
 */
#include "engine/render/Material.h"

#include "engine/render/Shader.h"
#include "engine/render/TextureAssets.h"

namespace engine {

namespace {
// Material files name textures; the loader must be in place before the first material reads its fields.
[[maybe_unused]] const bool kTexturesRegistered = (TextureAssets::Register(), true);
}  // namespace

void Material::SetColor(int id, Color c) {
    if (id == Shader::ColorId())
        color_ = c;
    else if (id == Shader::EmissionColorId())
        emission_ = c;
    else
        colors_[id] = c;
}

void Material::SetColor(const std::string& property, Color c) {
    SetColor(Shader::PropertyToID(property), c);
}

Color Material::GetColor(int id) const {
    if (id == Shader::ColorId())
        return color_;
    if (id == Shader::EmissionColorId())
        return emission_;
    auto it = colors_.find(id);
    // An unset colour reads as Color::clear(); HasProperty tells it apart from one set to that
    // value.
    return it != colors_.end() ? it->second : Color::clear();
}

Color Material::GetColor(const std::string& property) const {
    return GetColor(Shader::PropertyToID(property));
}

bool Material::HasProperty(int id) const {
    // The two built-in colours exist even when never set.
    return id == Shader::ColorId() || id == Shader::EmissionColorId() || colors_.count(id) > 0;
}

float Material::GetFloat(const std::string& property, float def) const {
    auto it = floats_.find(property);
    return it != floats_.end() ? it->second : def;
}

}  // namespace engine
