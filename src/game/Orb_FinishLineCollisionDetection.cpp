/*
 * Decides when a level is finished, in one of two ways. Normally a player contact in
 * OnTriggerEnter completes the level at once, provided a trailer is in tow if one is required.
 * With ParkTrailer set, the trigger events only remember which trailer touches the bay, and
 * FixedUpdate tests that trailer each step until it stands still enough and fully inside. Both
 * ways end in Complete, whose FinishLinePassed flag stops further checks.
 */
#include "src/game/Orb_FinishLineCollisionDetection.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "src/game/FinishHint.h"
#include "src/game/GameController.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/TrailerController.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(Orb_FinishLineCollisionDetection)

namespace {
// A connected trailer alone is not enough; its hitch joint must exist as well. A null car counts
// as not towing.
bool Tows(const CarController* car) {
    const TrailerController* trailer = car ? car->ConnectedTrailer.get() : nullptr;
    return trailer && trailer->HitchJoint();
}
}  // namespace

void Orb_FinishLineCollisionDetection::OnTriggerEnter(engine::Collider& other) {
    if (FinishLinePassed || gameObject()->name() != "Finish")
        return;
    if (ParkTrailer) {
        // Contacts are rare events, so the lookup is affordable here; the steps then use the
        // remembered trailer.
        engine::Rigidbody* rb = other.attachedRigidbody();
        TrailerController* trailer = rb ? rb->GetComponent<TrailerController>() : nullptr;
        if (!trailer)
            return;  // the car itself standing in the bay does not count
        // One trailer is tracked at a time. Another one entering takes over and starts its count
        // from zero, so contacts of the previous trailer do not carry over.
        if (trailer != trailer_.get()) {
            trailer_ = trailer;
            trailerContacts_ = 0;
        }
        // Each collider of the trailer enters separately. With two colliders the count reaches 2,
        // and the trailer is forgotten only after both have left.
        ++trailerContacts_;
        return;
    }
    if (!other.gameObject()->CompareTag("Player"))
        return;
    if (RequireTrailer) {
        engine::Rigidbody* rb = other.attachedRigidbody();
        if (!Tows(rb ? rb->GetComponent<CarController>() : nullptr)) {
            // The finish stays open: coming back with the trailer still counts.
            engine::Log::Info("{}", kNoTrailerMessage);
            FinishHint::Show(kNoTrailerMessage);
            return;
        }
    }
    Complete();
}

void Orb_FinishLineCollisionDetection::OnTriggerExit(engine::Collider& other) {
    TrailerController* trailer = trailer_.get();
    // Exits of other bodies, such as the towing car, must not lower the trailer's count.
    if (!ParkTrailer || !trailer || other.attachedRigidbody() != trailer->RB.get())
        return;
    if (--trailerContacts_ <= 0) {
        trailer_ = nullptr;
        trailerContacts_ = 0;
    }
}

// Touching the bay is not the same as being parked in it, so the test repeats every physics step
// while a trailer is remembered.
void Orb_FinishLineCollisionDetection::FixedUpdate() {
    const TrailerController* trailer = trailer_.get();
    if (!trailer || FinishLinePassed || !TrailerParked(*trailer))
        return;
    Complete();
}

void Orb_FinishLineCollisionDetection::Complete() {
    // Set before the controller is told, so contacts and steps that follow find the finish already
    // closed.
    FinishLinePassed = true;
    trailer_ = nullptr;
    engine::Log::Info("Parking Level Finished!");
    if (GameController* game = GameController::Instance())
        game->LevelSuccessfull();
}

bool Orb_FinishLineCollisionDetection::StandsIn(const GroundRect& bay, const GroundRect& body) {
    const engine::Quaternion turn = engine::Quaternion::Euler(0.0f, body.yaw, 0.0f);
    for (const float sx : {-1.0f, 1.0f})
        for (const float sz : {-1.0f, 1.0f}) {
            const engine::Vector3 c = turn * engine::Vector3(sx * body.half.x, 0.0f, sz * body.half.y);
            if (!LevelRules::Contains(bay, {body.center.x + c.x, body.center.y + c.z}))
                return false;
        }
    return true;
}

GroundRect Orb_FinishLineCollisionDetection::Footprint(const TrailerController& trailer) {
    const engine::Transform* t = trailer.transform();
    // The centre of Bounds is local to the trailer, so it has to go through the transform to
    // account for the trailer's position and heading.
    const engine::Vector3 centre = t->TransformPoint(trailer.Bounds.center);
    return {{centre.x, centre.z}, {trailer.Bounds.size.x * 0.5f, trailer.Bounds.size.z * 0.5f},
            LevelRules::Yaw(t->rotation())};
}

bool Orb_FinishLineCollisionDetection::TrailerParked(const TrailerController& trailer) const {
    // Hitched to the player's car, or left free where it was parked; not one towed by anybody else.
    const CarController* car = trailer.ConnectedToCar.get();
    if (car && !car->IsPlayerVehicle)
        return false;
    // A speed exactly at the limit still counts as parked.
    if (trailer.CurrentSpeed > MaxParkedSpeed)
        return false;
    const engine::Transform* t = transform();
    const engine::Vector3 p = t->position();
    // BaySize holds full width and length, while GroundRect wants halves: 3 by 8 becomes 1.5 and
    // 4, turned to the bay's own heading.
    const GroundRect bay{{p.x, p.z}, {BaySize.x * 0.5f, BaySize.y * 0.5f}, LevelRules::Yaw(t->rotation())};
    return StandsIn(bay, Footprint(trailer));
}

}  // namespace curbside
