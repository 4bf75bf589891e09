#include "src/effects/LightObject.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "src/effects/LightingRules.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(LightObject)

void LightObject::Start() {
    // Soft lamps get their lit lens here too, so a lamp switches right even without car lights
    // preparing it (the car lights prepare it again; doing so twice changes nothing).
    TryInitSoftSwitch();
    // The opposite first, so the lamp always takes one forced switch into its start state.
    lightIsOn_ = !EnableOnStart;
    Switch(EnableOnStart, true);
}

void LightObject::InitDamageObject() {
    if (isInited_)
        return;
    GlassDO::InitDamageObject();
    LightsAnimator = GetComponent<engine::Animator>();
    emissionColorId_ = engine::Shader::PropertyToID("_EmissionColor");
    lightIsOnId_ = engine::Animator::StringToHash("LightIsOn");
    isBrokenId_ = engine::Animator::StringToHash("IsBroken");
    block_ = engine::MaterialPropertyBlock();
    tint_ = LightingRules::EmissionTint(OnLightMaterial ? OnLightMaterial->emissionColor() : engine::Color::white());
}

void LightObject::TryInitSoftSwitch() {
    if (!IsSoftSwitch)
        return;
    if (!IsInited())
        InitDamageObject();
    if (!Renderer)
        return;
    MaterialForSoftSwitch = OnLightMaterial;
    if (OnLightMaterial && GlassMaterialIndex >= 0 && static_cast<std::size_t>(GlassMaterialIndex) < Materials.size() &&
        !IsDead()) {
        Materials[static_cast<std::size_t>(GlassMaterialIndex)] = OnLightMaterial;
        Renderer->SetMaterials(Materials);
    }
}

void LightObject::Switch() {
    Switch(!lightIsOn_, true);
}

void LightObject::Switch(bool value, bool forceSwitch) {
    if (!IsInited())
        InitDamageObject();
    value = value && !IsDead();
    if (value == lightIsOn_)
        return;
    lightIsOn_ = value;
    if (Renderer) {
        if (IsSoftSwitch) {
            StopRoutine(SoftSwitchRoutine);
            SoftSwitchRoutine = {};
            if (MaterialForSoftSwitch) {
                // An inactive lamp cannot run a fade; it takes the end state at once.
                const bool canFade = gameObject()->activeInHierarchy();
                SoftSwitchRoutine = StartRoutine(SoftSwitch(lightIsOn_, forceSwitch || !canFade));
            }
        } else if (!IsDead()) {
            HardSwitch();
        }
    }
    if (LightsAnimator && !IsDead())
        LightsAnimator->SetBool(lightIsOnId_, lightIsOn_);
}

void LightObject::HardSwitch() {
    const std::size_t slot = static_cast<std::size_t>(GlassMaterialIndex);
    if (Renderer && GlassMaterialIndex >= 0 && slot < Materials.size()) {
        engine::MaterialPtr m = lightIsOn_ ? OnLightMaterial : DefaultGlassMaterial;
        if (m) {
            Materials[slot] = m;
            Renderer->SetMaterials(Materials);
        }
    }
    ShowLight(lightIsOn_);
}

engine::Routine LightObject::SoftSwitch(bool value, bool forceSwitch) {
    const LampFade fade = LightingRules::SoftFade(value, Intensity, OnSwitchSpeed, OffSwitchSpeed);
    if (!value)
        ShowLight(false);
    if (!forceSwitch) {
        float t = 0.0f;
        while (t < 1.0f) {
            SetEmission(LightingRules::FadeColor(fade, t));
            t += fade.speed * engine::Time::deltaTime();
            co_await engine::NextFrame{};
        }
    }
    if (value)
        ShowLight(true);
    SetEmission(fade.target);
    SoftSwitchRoutine = {};
}

void LightObject::SetEmission(engine::Color c) {
    // A broken lens gives no light, whatever a running fade says.
    emission_ = IsDead() ? engine::Color(0, 0, 0, c.a) : LightingRules::Tinted(c, tint_);
    block_.SetColor(emissionColorId_, emission_);
    if (Renderer)
        Renderer->SetPropertyBlock(block_);
}

void LightObject::ShowLight(bool show) {
    if (engine::GameObject* light = LightGO.get())
        light->SetActive(show);
}

void LightObject::DoDeath() {
    GlassDO::DoDeath();
    if (LightsAnimator)
        LightsAnimator->SetBool(isBrokenId_, true);
    ShowLight(false);
    if (IsSoftSwitch && MaterialForSoftSwitch) {
        StopRoutine(SoftSwitchRoutine);
        SoftSwitchRoutine = {};
        SetEmission(engine::Color::black());
    }
}

void LightObject::RestoreObject() {
    GlassDO::RestoreObject();
    if (LightsAnimator)
        LightsAnimator->SetBool(isBrokenId_, false);
    // The mended lens looks as it did before it broke: a soft lamp has its lit lens back and glows
    // if it should, a lit hard lamp shows its lit material again.
    if (IsSoftSwitch && MaterialForSoftSwitch) {
        TryInitSoftSwitch();
        SetEmission(LightingRules::SoftFade(lightIsOn_, Intensity, OnSwitchSpeed, OffSwitchSpeed).target);
    } else if (!IsSoftSwitch && lightIsOn_) {
        HardSwitch();
    }
    ShowLight(lightIsOn_);
}

}  // namespace curbside
