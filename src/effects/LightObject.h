#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/render/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "src/damage/GlassDO.h"
#include "src/effects/CarLightType.h"

namespace curbside {

// One lamp of a car or trailer: a lens that breaks like glass and can be lit. A hard-switch lamp
// swaps its lens between the lit material and its own glass material and shows or hides its light
// source at once; a soft-switch lamp always shows the lit material and fades its emission in and out
// (the glow of a filament warming and cooling). A broken lamp is dark and remembers whether it should
// be lit, so a restore brings it back as it was.
class LightObject : public GlassDO {
public:
    curbside::CarLightType CarLightType = curbside::CarLightType::Main;  ///< the group it belongs to
    engine::Ref<engine::GameObject> LightGO;  ///< scene light shown while the lamp is lit
    engine::MaterialPtr OnLightMaterial;      ///< lens of the lit lamp; its emission hue tints a soft glow
    bool IsSoftSwitch = false;                ///< fade the emission instead of swapping materials
    float OnSwitchSpeed = 10.0f;              ///< 1/s, fade-in speed (1 / duration)
    float OffSwitchSpeed = 2.0f;              ///< 1/s, fade-out speed
    float Intensity = 2.0f;                   ///< emission brightness of the lit soft lamp
    bool EnableOnStart = false;               ///< lit when the scene starts

    ENGINE_FIELDS_WITH_BASE(GlassDO, CarLightType, LightGO, OnLightMaterial, IsSoftSwitch, OnSwitchSpeed,
                            OffSwitchSpeed, Intensity, EnableOnStart)

    bool LightIsOn() const { return lightIsOn_; }
    // The emission this lamp last gave its renderer (black before the first soft switch).
    engine::Color EmissionColor() const { return emission_; }
    bool IsFading() const { return IsRoutineRunning(SoftSwitchRoutine); }

    // Toggle, forced.
    void Switch();
    // On or off; a forced soft switch jumps to the end of the fade at once. A dead lamp only goes off.
    void Switch(bool value, bool forceSwitch);
    // Soft lamps: put the lit material in the glass slot for good; the emission carries the light.
    void TryInitSoftSwitch();
    void HardSwitch();

    void Start() override;
    void InitDamageObject() override;
    void DoDeath() override;
    void RestoreObject() override;

private:
    engine::Routine SoftSwitch(bool value, bool forceSwitch);
    void SetEmission(engine::Color c);
    void ShowLight(bool show);

    engine::MaterialPropertyBlock block_;
    engine::MaterialPtr MaterialForSoftSwitch;
    engine::Ref<engine::Animator> LightsAnimator;
    engine::Color tint_ = engine::Color::white();
    engine::Color emission_ = engine::Color::black();
    int emissionColorId_ = 0;
    int lightIsOnId_ = 0;
    int isBrokenId_ = 0;
    engine::RoutineHandle SoftSwitchRoutine;
    bool lightIsOn_ = false;
};

}  // namespace curbside
