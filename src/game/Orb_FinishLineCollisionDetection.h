#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/math/Vector2.h"
#include "src/game/LevelRules.h"

namespace curbside {

class CarController;
class TrailerController;

// On the finish line's trigger volume (an object named "Finish"): the player's car entering it
// completes the level, once per scene load.
//
// Two trailer variants, set by the level: with RequireTrailer the car counts only while it tows a
// hitched trailer (arriving without one says so and leaves the finish open); with ParkTrailer the
// trigger covers a bay and it is the player's trailer, not the car, that has to stand in it, wholly
// inside its lines and all but stopped.
class Orb_FinishLineCollisionDetection : public engine::Behaviour {
public:
    bool FinishLinePassed = false;
    bool RequireTrailer = false;   ///< the car must arrive towing its trailer
    bool ParkTrailer = false;      ///< the player's trailer must stand in the bay instead of the car
    engine::Vector2 BaySize{3.0f, 5.5f};  ///< m, width and length of the bay the trailer parks in
    float MaxParkedSpeed = 0.3f;   ///< m/s, the trailer counts as standing below this

    ENGINE_FIELDS(FinishLinePassed, RequireTrailer, ParkTrailer, BaySize, MaxParkedSpeed)

    // Logged (and shown) when the player's car reaches a towing finish without its trailer.
    static constexpr const char* kNoTrailerMessage = "Finish reached without the trailer: hitch it and bring it here";

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void FixedUpdate() override;

    // Whether `body` lies wholly inside `bay` (every corner within its lines).
    static bool StandsIn(const GroundRect& bay, const GroundRect& body);
    // The ground rectangle a trailer covers now (from its measured bounds).
    static GroundRect Footprint(const TrailerController& trailer);
    // Whether the trailer stands parked in this finish's bay: the player's (hitched to the player's
    // car, or left free), slow enough and wholly inside.
    bool TrailerParked(const TrailerController& trailer) const;

private:
    void Complete();

    engine::Ref<TrailerController> trailer_;  ///< the trailer touching the bay's volume
    int trailerContacts_ = 0;                 ///< its colliders inside the volume
};

}  // namespace curbside
