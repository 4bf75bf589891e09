#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/math/Color.h"

namespace engine {

enum class LightType { Directional, Point, Spot };
ENGINE_ENUM_NAMES(LightType, Directional, Point, Spot)
enum class LightShadows { None, Hard, Soft };
ENGINE_ENUM_NAMES(LightShadows, None, Hard, Soft)

// A scene light. The first enabled directional light with shadows casts the shadow map; up to eight
// lights light each frame (directional first, then the point and spot lights nearest the camera).
// Switching the object off (or disabling the component) removes the light.
class Light : public Behaviour {
public:
    ~Light() override;

    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;      ///< point and spot reach (m)
    float spotAngle = 30.0f;  ///< full cone (degrees)
    LightShadows shadows = LightShadows::None;
    // "type" names the component in scene files, so the kind of light is written "lightType".
    void Fields(FieldVisitor& v) {
        v("lightType", type);
        v("color", color);
        v("intensity", intensity);
        v("range", range);
        v("spotAngle", spotAngle);
        v("shadows", shadows);
    }

    void OnEnable() override;
    void OnDisable() override;
    int registrySlot = -1;
};

}  // namespace engine
