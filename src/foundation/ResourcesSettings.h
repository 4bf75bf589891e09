#pragma once
#include "engine/core/Reflection.h"
#include "engine/core/Template.h"

namespace curbside {

class GroundDetection;
class PlayerController;

// Templates the game instantiates when a scene does not bring its own.
struct ResourcesSettings {
    engine::TemplateRef<PlayerController> PlayerControllerTemplate;  ///< player root for desktop play
    engine::TemplateRef<PlayerController>
        PlayerControllerTemplate_ForMobile;  ///< the same with touch controls
    engine::TemplateRef<> KiteMainCamera;    ///< camera made when a scene has no main camera
    engine::TemplateRef<GroundDetection>
        DefaultGroundDetection;  ///< made when a scene has no ground registry

    ENGINE_FIELDS(PlayerControllerTemplate, PlayerControllerTemplate_ForMobile, KiteMainCamera,
                  DefaultGroundDetection)
};

}  // namespace curbside
