#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/math/Vector3.h"

class btCapsuleShape;
class btCollisionObject;

namespace engine {

// A walking capsule that is not simulated: it is moved by its owner each frame and stops at,
// slides along, climbs and stands on the world's colliders. The capsule stays upright whatever the
// object's rotation; it is not part of the simulated world, so bodies do not hit it (the character
// steps out of the way of anything that moves into it at its next move).
//
// A move, in order: step out of anything the capsule overlaps; rise by the step height (less under
// a ceiling); slide sideways along the walls; drop back, plus the fall of this move, plus the step
// height again when it stood on the ground (so it follows stairs and slopes down). A landing on
// ground steeper than the slope limit is no footing: it slides down that face, and a move that
// would have stepped onto it is tried again without the step, where the face is a wall.
class CharacterController : public Component {
public:
    // What the last move touched.
    enum CollisionFlags : uint32_t { None = 0, Sides = 1, Above = 2, Below = 4 };

    CharacterController();
    ~CharacterController() override;

    Vector3 center() const { return center_; }  ///< capsule centre from the object's origin, metres
    void SetCenter(Vector3 c) { center_ = c; }
    float radius() const { return radius_; }  ///< metres
    void SetRadius(float r);
    float height() const { return height_; }  ///< metres, both caps included
    void SetHeight(float h);
    float stepOffset() const { return stepOffset_; }  ///< highest step climbed without a jump, metres
    void SetStepOffset(float s) { stepOffset_ = s; }
    float slopeLimit() const { return slopeLimit_; }  ///< steepest ground it stands on, degrees
    void SetSlopeLimit(float degrees) { slopeLimit_ = degrees; }
    float skinWidth() const { return skinWidth_; }  ///< gap kept to every surface, metres
    void SetSkinWidth(float s) { skinWidth_ = s; }

    void Fields(FieldVisitor& v) {
        v("center", center_);
        v("radius", radius_);
        v("height", height_);
        v("stepOffset", stepOffset_);
        v("slopeLimit", slopeLimit_);
        v("skinWidth", skinWidth_);
    }
    void CheckValues(FieldCheck& check) const override;

    // Moves by `motion` (metres) with collisions; no gravity. Returns what it touched.
    uint32_t Move(Vector3 motion);
    // Walks with the horizontal part of `speed` (m/s) for `dt` seconds under gravity (the vertical
    // part is ignored; the fall speed is kept between calls). Returns whether it stands on ground.
    bool SimpleMove(Vector3 speed, float dt);
    // The same over the frame time.
    bool SimpleMove(Vector3 speed);

    bool isGrounded() const { return isGrounded_; }
    uint32_t collisionFlags() const { return collisionFlags_; }
    Vector3 velocity() const { return velocity_; }  ///< of the last SimpleMove, m/s
    // Normal of the ground under the capsule after the last move (up when in the air).
    Vector3 groundNormal() const { return groundNormal_; }

private:
    struct Hit {
        bool hit = false;
        float distance = 0.0f;  // metres along the sweep
        Vector3 normal;
        Vector3 point;
    };
    Hit Sweep(Vector3 from, Vector3 to) const;
    // Slides `motion` from `pos` along what it meets; `wallsOnly` treats everything met as an
    // upright wall (the sideways pass, so walking never climbs).
    Vector3 Slide(Vector3 pos, Vector3 motion, bool wallsOnly, uint32_t& flags) const;
    Vector3 Depenetrate(Vector3 pos) const;
    // The normal of the face under a sweep's contact: a capsule meeting the edge of a kerb reports
    // the edge's rounded normal, which reads as a steep face; the face itself is what it stands on.
    Vector3 FaceNormal(const Hit& h) const;
    // One attempt of a move from `pos`, with or without the step up.
    Vector3 TryMove(Vector3 pos, Vector3 motion, bool stepUp, uint32_t& flags, bool& grounded,
                    Vector3& groundNormal, bool& steepLanding) const;
    void EnsureShape() const;
    Vector3 CapsuleCenter() const;
    float MinWalkableNormalY() const;

    Vector3 center_;
    float radius_ = 0.3f;
    float height_ = 1.8f;
    float stepOffset_ = 0.3f;
    float slopeLimit_ = 45.0f;
    float skinWidth_ = 0.02f;

    bool isGrounded_ = false;
    uint32_t collisionFlags_ = None;
    Vector3 velocity_;
    Vector3 groundNormal_{0, 1, 0};
    float fallSpeed_ = 0.0f;  // m/s, downward positive

    mutable std::unique_ptr<btCapsuleShape> shape_;
    mutable std::unique_ptr<btCollisionObject> probe_;  // for overlap tests, never in the world
    mutable float builtRadius_ = -1.0f, builtHeight_ = -1.0f;
};

}  // namespace engine
