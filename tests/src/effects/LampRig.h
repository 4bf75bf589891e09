/*
 * Keeps each of the three lens materials in a function-local static, so all lamps share the same
 * objects and a test can tell which lens is showing by comparing pointers. MakeLamp wires them
 * into a new lamp, and two small readers report what it shows. A change made to a shared material
 * would carry over into later tests of the same run.
 */
#pragma once
// Lamps built in code for the lighting and effects tests: a lens mesh with its unlit material, the lit
// material, and a light source child that the lamp shows while lit.
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshGenerators.h"
#include "engine/render/MeshRenderer.h"
#include "src/effects/LightObject.h"

namespace curbside::testing {

inline engine::MaterialPtr UnlitLens() {
    static engine::MaterialPtr m = std::make_shared<engine::Material>("Lens", engine::Color(0.5f, 0.1f, 0.1f, 1));
    return m;
}
inline engine::MaterialPtr LitLens() {
    static engine::MaterialPtr m = [] {
        auto lit = std::make_shared<engine::Material>("LitLens", engine::Color(1, 0.2f, 0.2f, 1));
        // The soft-switch test derives its expected (2, 1, 0, 2) from this colour, so the two have
        // to change together.
        lit->SetEmissionColor(engine::Color(2, 1, 0, 1));  // hue: orange, half green
        return lit;
    }();
    return m;
}
inline engine::MaterialPtr BrokenLens() {
    static engine::MaterialPtr m = std::make_shared<engine::Material>("Broken", engine::Color(0.1f, 0.1f, 0.1f, 1));
    return m;
}

inline LightObject* MakeLamp(engine::Transform* parent, const std::string& name, CarLightType type, bool soft) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::MeshGenerators::Lamp(0.05f, 0.03f, 12));
    go->AddComponent<engine::MeshRenderer>()->SetMaterials({UnlitLens()});
    engine::GameObject* light = engine::GameObject::Create("Light", go->transform());
    light->AddComponent<engine::Light>()->type = engine::LightType::Point;
    auto* lamp = go->AddComponent<LightObject>();
    // These fields are filled only after AddComponent has returned, so LightObject cannot rely on
    // them while it is being added.
    lamp->CarLightType = type;
    lamp->IsSoftSwitch = soft;
    lamp->OnLightMaterial = LitLens();
    lamp->BrokenGlassMaterial = BrokenLens();
    lamp->LightGO = light;
    return lamp;
}

inline engine::MaterialPtr LensMaterial(const LightObject* lamp) {
    // Needs a renderer with at least one material; MakeLamp gives it exactly one.
    return lamp->GetComponent<engine::MeshRenderer>()->materials().front();
}
inline bool LightShown(const LightObject* lamp) {
    // A lamp without a light source counts as not shown. Only the source's own active flag is
    // read, not that of its parents.
    return lamp->LightGO && lamp->LightGO->activeSelf();
}

}  // namespace curbside::testing
