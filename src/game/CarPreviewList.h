#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Text.h"

namespace engine {
class Template;
}

namespace curbside {

class CarController;
class Orb_LoadLevel;

// Builds the menu's car previews from the cars the settings offer: each car template is built as a
// still model (its meshes only: no physics, engine, sound or damage), set on its wheels at the
// springs' rest and centred on this object, which stands on the turntable. The previews go into
// the loader's CarList in the settings' order.
class CarPreviewList : public engine::Behaviour {
public:
    engine::Ref<Orb_LoadLevel> LoadLevel;   ///< shows one preview at a time
    engine::Ref<engine::Text> NameText;     ///< the shown car's name
    engine::Ref<engine::Text> FiguresText;  ///< the shown car's power, weight and drive
    float TurnSpeed = 12.0f;                ///< degrees per second the shown car turns
    float StartAngle = 145.0f;             ///< degrees a car faces when it is shown

    ENGINE_FIELDS(LoadLevel, NameText, FiguresText, TurnSpeed, StartAngle)

    void Awake() override;

    // Takes every component but transforms, mesh filters and mesh renderers off the tree. Only for a
    // tree that has not woken yet (built under an inactive parent).
    static void StripToVisuals(engine::GameObject& root);
    // Moves each wheel's model to where its spring rests, then the car so that its wheels stand on
    // its parent's origin plane, centred between them.
    static void SetOnWheels(CarController& car);

private:
    engine::GameObject* BuildPreview(const engine::Template& carTemplate, int index);
};

}  // namespace curbside
