#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/math/Color.h"

namespace engine {

// The mood of a scene's light: the ambient colour, how strong the directional lights (sun, moon) are,
// and the sky every camera clears to. It holds while the component is live; afterwards the renderer
// goes back to its day defaults, so a night level leaves the next scene as it found it.
class SceneLighting : public Behaviour {
public:
    Color ambient{0.35f, 0.37f, 0.42f, 1};  ///< light every surface gets from all around
    float directionalScale = 1.0f;          ///< factor on every directional light's intensity
    bool overrideSky = false;               ///< clear every camera to skyColor
    Color skyColor{0.05f, 0.06f, 0.1f, 1};  ///< background and fog colour when overrideSky is set
    ENGINE_FIELDS(ambient, directionalScale, overrideSky, skyColor)

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
