#pragma once
#include "engine/core/Reflection.h"
#include "src/player/InitializePlayer.h"

namespace curbside {

// A plain follow camera for the player: stays behind and above the bound car and looks at it,
// easing after it so bumps do not shake the view. The object carries the Camera.
class ChaseCamera : public InitializePlayer {
public:
    float Distance = 6.5f;     ///< m behind the car
    float Height = 2.6f;       ///< m above the car's origin
    float LookHeight = 0.9f;   ///< m above the car's origin the camera aims at
    float FollowSpeed = 6.0f;  ///< 1/s, how quickly the camera catches up
    ENGINE_FIELDS_WITH_BASE(InitializePlayer, Distance, Height, LookHeight, FollowSpeed)

    bool Initialize(VehicleController* vehicle) override;
    void LateUpdate() override;

    // Puts the camera at its resting place behind the car at once.
    void Snap();

private:
    engine::Vector3 DesiredPosition() const;
};

}  // namespace curbside
