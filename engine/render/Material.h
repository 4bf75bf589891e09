#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/core/AssetField.h"
#include "engine/core/Reflection.h"
#include "engine/math/Color.h"
#include "engine/render/TerrainLayers.h"
#include "engine/render/Texture2D.h"

namespace engine {

enum class RenderMode { Opaque, Transparent };
ENGINE_ENUM_NAMES(RenderMode, Opaque, Transparent)

// How a surface looks under the built-in lit shader: base colour (times texture and vertex colour),
// emission added on top (lamps), opaque or alpha-blended. Materials are shared assets; a renderer that
// needs its own look assigns a different material or overrides colours through a property block.
class Material {
public:
    Material() = default;
    explicit Material(std::string name, Color color = Color::white())
        : name_(std::move(name)), color_(color) {}

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    Color emissionColor() const { return emission_; }
    void SetEmissionColor(Color c) { emission_ = c; }

    // Generic access by property name or id; "_Color" and "_EmissionColor" are the two above.
    void SetColor(int propertyId, Color c);
    void SetColor(const std::string& property, Color c);
    Color GetColor(int propertyId) const;
    Color GetColor(const std::string& property) const;
    bool HasProperty(int propertyId) const;
    void SetFloat(const std::string& property, float v) { floats_[property] = v; }
    float GetFloat(const std::string& property, float def = 0.0f) const;

    const TexturePtr& mainTexture() const { return texture_; }
    void SetMainTexture(TexturePtr t) { texture_ = std::move(t); }

    RenderMode renderMode() const { return mode_; }
    void SetRenderMode(RenderMode m) { mode_ = m; }
    bool isTransparent() const { return mode_ == RenderMode::Transparent; }

    // 0 = matte, 1 = glossy (specular highlight size and strength).
    float smoothness() const { return smoothness_; }
    void SetSmoothness(float s) { smoothness_ = s; }

    // Painted terrain layers (TerrainData makes these); null for every other material.
    const TerrainLayersPtr& terrainLayers() const { return terrainLayers_; }
    void SetTerrainLayers(TerrainLayersPtr layers) { terrainLayers_ = std::move(layers); }
    // Metres one repeat of the texture covers, laid in world space along the surface (roads, ground,
    // walls keep the same grain at any size); 0 uses the mesh's own texture coordinates.
    float textureScale() const { return textureScale_; }
    void SetTextureScale(float m) { textureScale_ = m; }
    // 0 = none, 1 = full: a glossy clear layer over the colour (car paint, glass) with a sharp sun
    // highlight and a reflection of the sky that grows towards grazing angles.
    float clearCoat() const { return clearCoat_; }
    void SetClearCoat(float k) { clearCoat_ = k; }

    // Designer fields of a material file (content/materials/<name>.json).
    void Fields(FieldVisitor& v) {
        v("color", color_);
        v("emissionColor", emission_);
        v("renderMode", mode_);
        v("smoothness", smoothness_);
        v("texture", texture_);
        v("textureScale", textureScale_);
        v("clearCoat", clearCoat_);
    }

private:
    std::string name_;
    Color color_ = Color::white();
    Color emission_ = Color::black();
    TexturePtr texture_;
    RenderMode mode_ = RenderMode::Opaque;
    float smoothness_ = 0.3f;
    float textureScale_ = 0.0f;
    float clearCoat_ = 0.0f;
    std::map<int, Color> colors_;
    std::map<std::string, float> floats_;
    TerrainLayersPtr terrainLayers_;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
