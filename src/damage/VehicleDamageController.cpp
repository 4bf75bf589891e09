/*
 * Turns a vehicle's collision contacts into dents and part damage, and can later bring back the
 * starting shape. Start-up gathers the meshes, colliders and parts and keeps an untouched copy of
 * the vertices. A collision becomes one queued record per contact; an impact is worked off at
 * once, while a lasting contact waits for a later batch. A batch first changes the working
 * vertices and the parts, then one closing pass uploads the dented meshes, rebuilds their
 * colliders and applies the collected part damage. A restore writes the vertices directly, so the
 * deformer has to be told before the next full upload.
 */
#include "src/damage/VehicleDamageController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Mesh.h"
#include "src/damage/DamageRules.h"
#include "src/damage/DetachableObject.h"
#include "src/damage/MoveableDO.h"
#include "src/foundation/ActionExtentions.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(VehicleDamageController)

namespace {
constexpr float kImpulseScale = 0.001f;   // N·s to the kN·s the impulse limits are given in
constexpr float kTinyLength = 1e-5f;      // below this a vector has no usable direction
// Turns the length of a force into a distance: a force of length 10, with the curve, noise and
// every factor at 1, moves a vertex by 0.1.
constexpr float kDisplacementScale = 0.01f;
constexpr float kRestoreLift = 1.0f;  // m
constexpr float kDetachedPartRestoreDelay = 0.1f;  // s of game time

// Shortens v to maxLength and keeps its direction; the root is taken only when v is too long. (6,
// 8, 0) with a limit of 5 has length 10, is scaled by 0.5 and gives (3, 4, 0).
engine::Vector3 ClampLength(engine::Vector3 v, float maxLength) {
    const float sq = v.sqrMagnitude();
    if (sq > maxLength * maxLength && sq > 0.0f)
        return v * (maxLength / std::sqrt(sq));
    return v;
}

// Compares by address, so two equal but separate objects do not match. The callers pass an item
// they have already found, so an empty reference in the list never counts as a hit.
template <class T, class U>
bool Contains(const std::vector<engine::Ref<T>>& list, const U* item) {
    for (const engine::Ref<T>& r : list)
        if (r.get() == item)
            return true;
    return false;
}

// Keeps the yaw and drops pitch and roll: a car on its roof with Euler angles (0, 90, 180) gets
// (0, 90, 0), upright and still facing the same way.
engine::Quaternion Heading(engine::Quaternion rotation) {
    return engine::Quaternion::AngleAxis(rotation.eulerAngles().y, engine::Vector3::up());
}
}  // namespace

// The keys go from 0 at time 0 to 1 at time 1, so the blend starts at the dented shape and ends at
// the initial one.
engine::AnimationCurve VehicleDamageController::DefaultSmoothRestoreCurve() {
    return engine::AnimationCurve({engine::Keyframe(0.0f, 0.0f, -0.8f, -0.8f, 0.0f, 0.8f),
                                   engine::Keyframe(1.0f, 1.0f, -1.4f, -1.4f, 0.7f, -0.1f)});
}

// Follows the vehicle as it moves, since the stored centre is local. Until Awake has set TR the
// local point is returned untransformed.
engine::Vector3 VehicleDamageController::CenterPoint() const {
    return TR ? TR->TransformPoint(LocalCenterPoint) : LocalCenterPoint;
}

// The walk starts at the parent, so a listed transform excludes what lies below it but not a mesh
// or collider on that transform itself. A null t is not excluded.
bool VehicleDamageController::Excluded(const engine::Transform* t) const {
    for (const engine::Transform* a = t ? t->parent() : nullptr; a; a = a->parent())
        if (Contains(IgnoreFindInChildsMeshesAndColliders, a))
            return true;
    return false;
}

// --- start-up ---

void VehicleDamageController::Awake() {
    // A second call must do nothing, or every mesh and part would be listed twice and already
    // dented vertices could be taken as the initial shape.
    if (built_)
        return;
    built_ = true;
    const std::string& who = gameObject()->name();
    TR = transform();
    RB = GetComponent<engine::Rigidbody>();
    if (!RB)
        engine::Log::Error("[{0}] VehicleDamageController without Rigidbody", who);
    // Both kinds of restore set the body back to this mass.
    InitialMass = RB ? RB->mass() : 0.0f;
    if (DamageDistanceCurve.length() == 0)
        engine::Log::Error("[{0}] VehicleDamageController: DamageDistanceCurve has no keys, so hits dent "
                           "nothing and damage no part",
                           who);
    // Written as not-above-zero so that a NaN is reported too. Start-up goes on after the message;
    // a radius that comes out at zero makes DoSetDamage skip the meshes and parts.
    if (!(MaxDeformRadiusInMaxMag > 0.0f) || !(MaxCollisionMagnitude > 0.0f))
        engine::Log::Error("[{0}] VehicleDamageController: MaxDeformRadiusInMaxMag ({1}) and "
                           "MaxCollisionMagnitude ({2}) must be above 0, so hits dent nothing and damage "
                           "no part",
                           who, MaxDeformRadiusInMaxMag, MaxCollisionMagnitude);

    // Render meshes first; a mesh collider beside one follows that mesh.
    for (engine::MeshFilter* filter : GetComponentsInChildren<engine::MeshFilter>()) {
        // The order of the tests matters: sharedMesh is checked for null before it is asked
        // whether it can be read.
        if (Contains(IgnoreDeformMeshes, filter) || !filter->sharedMesh() || !filter->sharedMesh()->isReadable() ||
            Excluded(filter->transform()))
            continue;
        DamageMeshData entry;
        entry.Owner = filter->transform();
        entry.Mesh = filter->mesh();
        // InitialVerts is the reference for restores and is not written again; dents go into
        // Verts, which starts as an equal copy.
        entry.InitialVerts = entry.Mesh->vertices();
        entry.Verts = entry.InitialVerts;
        entry.Triangles = entry.Mesh->triangles();
        if (auto* collider = filter->GetComponent<engine::MeshCollider>();
            collider && !Contains(IgnoreDeformColliders, collider)) {
            // From here the collider has the same vertices and triangles as the render mesh, so
            // one dented vertex list can serve both.
            collider->SetMesh(entry.Verts, entry.Triangles);
            // This link also makes the second pass below treat the collider as taken. An ignored
            // collider keeps its own shape, and that pass skips it as well.
            entry.Collider = collider;
        }
        DamageableMeshes.push_back(std::move(entry));
    }
    if (DamageableMeshes.empty())
        engine::Log::Error("DeformMeshes not found (Maybe the 'Read/Write Enabled' checkbox is disabled)");

    // Then collision meshes without a render mesh of their own.
    for (engine::MeshCollider* collider : GetComponentsInChildren<engine::MeshCollider>()) {
        if (Contains(IgnoreDeformColliders, collider) || !collider->hasMesh() || Excluded(collider->transform()))
            continue;
        // A collider already tied to a render mesh must not get a second entry, or two vertex
        // lists would be dented separately and overwrite each other's collision shape.
        const bool taken = std::any_of(DamageableMeshes.begin(), DamageableMeshes.end(),
                                       [&](const DamageMeshData& e) { return e.Collider.get() == collider; });
        if (taken)
            continue;
        DamageMeshData entry;
        entry.Owner = collider->transform();
        entry.Collider = collider;
        // The mesh stands in for a render mesh so that collision-only entries pass through the
        // same steps; DoSetDamage skips an entry that has no Mesh.
        entry.Mesh = std::make_shared<engine::Mesh>(collider->gameObject()->name() + " (Collision)");
        entry.Mesh->SetVertices(collider->vertices());
        entry.Mesh->SetTriangles(collider->triangles(), 0);
        // DoSetDamage tests the mesh bounds before denting, so they have to be right before the
        // first hit.
        entry.Mesh->RecalculateBounds();
        entry.InitialVerts = entry.Mesh->vertices();
        entry.Verts = collider->vertices();
        entry.Triangles = collider->triangles();
        DamageableMeshes.push_back(std::move(entry));
    }

    for (DetachableObject* part : GetComponentsInChildren<DetachableObject>())
        DetachableObjects.emplace_back(part);
    for (MoveableDO* part : GetComponentsInChildren<MoveableDO>(true))
        MoveObjects.emplace_back(part);
    for (DamageableObject* part : GetComponentsInChildren<DamageableObject>())
        DamageableObjects.emplace_back(part);

    // The normals a dent recomputes are the mesh's own smooth normals over its whole triangle list.
    for (DamageMeshData& e : DamageableMeshes)
        if (e.Mesh)
            e.Deformer.Build(e.Verts, e.Mesh->triangles());

    // The centre is the mean over vertices, not over meshes, so a dense mesh pulls it harder.
    // Three vertices at x = 1 and one at x = 5 give 8 / 4 = 2.
    engine::Vector3 sum{};
    std::size_t count = 0;
    for (const DamageMeshData& e : DamageableMeshes) {
        const engine::Vector3 offset = e.Owner->localPosition();
        for (const engine::Vector3& v : e.InitialVerts) sum += v + offset;
        count += e.InitialVerts.size();
    }
    // Without any vertex the vehicle's own origin stands in for the centre.
    LocalCenterPoint = count > 0 ? sum / static_cast<float>(count) : engine::Vector3::zero();

    // OnCollision still accepts a collision when MaxDamageQueueCount records wait, and then adds
    // up to MaxContactPoints more. With limits of 10 and 4 at most 14 records wait, and the ring
    // has 18 slots.
    queue_.resize(static_cast<std::size_t>(std::max(1, MaxDamageQueueCount + 2 * std::max(1, MaxContactPoints))));
    // One snapshot per mesh, matched by index, so DamageableMeshes must not grow after this
    // without resizing the snapshots too.
    restoreSnapshot_.resize(DamageableMeshes.size());
}

// --- contacts to records ---

void VehicleDamageController::OnCollision(const engine::Collision& collision, bool fromStayCollistion) {
    // With the queue over its limit the whole collision is dropped, before any of its contacts is
    // read.
    if (queueCount_ > MaxDamageQueueCount)
        return;
    const int n = std::min(collision.contactCount(), MaxContactPoints);
    if (n <= 0)
        return;
    const engine::Vector3 impulse = collision.impulse();
    // The impulse is scaled so that it can be compared with the speed: 5000 N·s becomes 5 and
    // outweighs a relative speed of 3. std::clamp needs MaxImpulseMagnitude to be at least 0.
    const float I = std::clamp(impulse.magnitude() * kImpulseScale, 0.0f, MaxImpulseMagnitude);
    const engine::Vector3 relativeVelocity = collision.relativeVelocity();
    const float V = relativeVelocity.magnitude();

    const engine::Rigidbody* other = collision.rigidbody();
    // A missing or kinematic other body is flagged as such, so its mass is not taken for that of a
    // freely moving one.
    const float massFactor = DamageRules::MassFactor(other && !other->isKinematic(), other ? other->mass() : 0.0f,
                                                     RB ? RB->mass() : 0.0f);
    // The impulse counts towards the threshold only for a lasting contact; an impact is judged by
    // its speed alone.
    if (!DamageRules::PassesThreshold(V, fromStayCollistion ? I : 0.0f, DamageFactor))
        return;

    engine::Vector3 impulseForce, impulseNormal;
    // Worked out once before the loop, because the impulse belongs to the whole collision and not
    // to a single contact. Its direction also replaces the contact normal.
    if (fromStayCollistion && I > V) {
        impulseForce = ClampLength(impulse * kImpulseScale, MaxImpulseMagnitude);
        impulseNormal = impulseForce.magnitude() > kTinyLength ? impulseForce.normalized() : engine::Vector3::zero();
    }
    const engine::Vector3 center = CenterPoint();
    for (int i = 0; i < n; ++i) {
        const engine::ContactPoint& contact = collision.GetContact(i);
        DamageData data;
        data.DamagePoint = contact.point;
        data.MassFactor = massFactor;
        // Shares part damage among the contacts that are used: four contacts give 0.25 each.
        // DoSetDamage applies it to the damage of parts, not to dents, pushes or detach forces.
        data.DamageMultiplier = 1.0f / static_cast<float>(n);
        if (!fromStayCollistion) {
            data.DamageForce = relativeVelocity;
            data.SurfaceNormal = contact.normal;
        } else {
            if (V > I) {
                data.DamageForce = relativeVelocity;
                data.SurfaceNormal = contact.normal;
            } else {
                data.DamageForce = impulseForce;
                data.SurfaceNormal = impulseNormal;
            }
            // A lasting contact always presses into the body.
            if (engine::Vector3::Dot(data.DamageForce, contact.point - center) > 0.0f) {
                // A positive dot product means the force points away from the centre. With the
                // contact 1.5 ahead of it and a force of 2 forwards the product is 3, so the force
                // becomes 2 backwards. The normal flips too, which keeps the angle between them.
                data.DamageForce = -data.DamageForce;
                data.SurfaceNormal = -data.SurfaceNormal;
            }
        }
        AddDamageToQueue(data);
        if (EnableLogAndDebugDraw) {
            // The index moves on before the write, so it always names the newest entry, and the
            // oldest one is overwritten once the ring is full.
            debugIndex_ = (debugIndex_ + 1) % static_cast<int>(debugRing_.size());
            debugRing_[static_cast<std::size_t>(debugIndex_)] = {data.DamagePoint, data.SurfaceNormal,
                                                                  data.DamageForce};
        }
    }
    if (EnableLogAndDebugDraw) {
        if (V > I || !fromStayCollistion)
            engine::Log::Info("relativeVelocity {0}", V);
        else
            engine::Log::Info("impuls {0}", I);
    }
    // An impact shows its damage within the same call. Records from lasting contacts stay queued
    // for FixedUpdate or for the next impact, which takes the oldest records first.
    if (!fromStayCollistion)
        ChecDamageQueue();
}

void VehicleDamageController::AddDamageToQueue(const DamageData& data) {
    // Also covers a queue that has no slots yet: count and size are both 0, the copy loop does not
    // run, so nothing is divided by the zero size, and 8 slots are made.
    if (queueCount_ == static_cast<int>(queue_.size())) {
        // Full ring: unroll it into a larger array, oldest first.
        std::vector<DamageData> larger(std::max<std::size_t>(8, queue_.size() * 2));
        for (int i = 0; i < queueCount_; ++i)
            larger[static_cast<std::size_t>(i)] = queue_[(static_cast<std::size_t>(queueHead_) + static_cast<std::size_t>(i)) % queue_.size()];
        queue_ = std::move(larger);
        queueHead_ = 0;
    }
    // The write position wraps round the end: head 6 with 3 records in 8 slots writes to slot (6 +
    // 3) % 8 = 1.
    queue_[static_cast<std::size_t>((queueHead_ + queueCount_) % static_cast<int>(queue_.size()))] = data;
    ++queueCount_;
}

// Takes the oldest record. On an empty queue it returns false and leaves out as it was.
bool VehicleDamageController::PopFront(DamageData& out) {
    if (queueCount_ == 0)
        return false;
    out = queue_[static_cast<std::size_t>(queueHead_)];
    queueHead_ = (queueHead_ + 1) % static_cast<int>(queue_.size());
    --queueCount_;
    return true;
}

// --- batches ---

void VehicleDamageController::FixedUpdate() {
    ChecDamageQueue();
}

// Works off at most MaxContactPoints records per call, which bounds the cost of one step: ten
// records with a limit of 4 take three calls, of 4, 4 and 2.
void VehicleDamageController::ChecDamageQueue() {
    if (queueCount_ == 0)
        return;
    DamageData data;
    // The count is tested before PopFront; the other way round, the record taken at the limit
    // would be lost.
    for (int i = 0; i < MaxContactPoints && PopFront(data); ++i) DoSetDamage(data);
    // Once per batch and not per record, because uploading meshes and rebuilding colliders is the
    // costly part.
    FinalizeDamage();
}

void VehicleDamageController::DoSetDamage(const DamageData& data) {
    // 1–4: how squarely the record meets the body.
    const engine::Vector3 F = ClampLength(data.DamageForce, MaxCollisionMagnitude);
    const float f = F.magnitude();
    // A force or distance too short to have a direction gives a zero vector here, which avoids
    // dividing by nearly nothing.
    const engine::Vector3 d = f > kTinyLength ? F / f : engine::Vector3::zero();
    const engine::Vector3 toCenter = CenterPoint() - data.DamagePoint;
    const float centerDistance = toCenter.magnitude();
    const engine::Vector3 c = centerDistance > kTinyLength ? toCenter / centerDistance : engine::Vector3::zero();
    const float k = DamageRules::ImpactFactor(data.SurfaceNormal, d, c);
    if (k <= DamageRules::kMinImpactFactor)
        return;

    // 5: magnitude, radius and displacement scale.
    const float S = f * DamageFactor * data.MassFactor;
    // The radius grows in proportion to the scaled force. With a maximum radius of 0.5, a maximum
    // magnitude of 20, S = 10 gives R = 0.25. Factors above 1 can take R beyond the maximum
    // radius.
    const float R = MaxCollisionMagnitude > 0.0f ? MaxDeformRadiusInMaxMag * S / MaxCollisionMagnitude : 0.0f;
    // The length of the force is left out here because F itself is multiplied by m later;
    // including it would count it twice.
    const float m = DamageFactor * k * kDisplacementScale;
    const float sqrR = R * R;
    const bool hasReach = R > 0.0f;

    // 6: dent the meshes near the hit.
    if (hasReach) {
        // The table is refilled only when the curve differs from the one it was made from, so a
        // curve replaced by CopySettings takes effect with the next hit.
        if (!(tabledCurve_ == DamageDistanceCurve)) {
            tabledCurve_ = DamageDistanceCurve;
            curveTable_.Fill(DamageDistanceCurve);
        }
        for (DamageMeshData& entry : DamageableMeshes) {
            if (!entry.Owner || !entry.Mesh)
                continue;
            // Deform works in the mesh's own frame, so the hit point and the force are both
            // brought into it. The cheap bounds test comes first and spares distant meshes the
            // rest.
            const engine::Vector3 P = entry.Owner->InverseTransformPoint(data.DamagePoint);
            if (!DamageRules::BoundsNearHit(entry.Mesh->bounds(), P, R))
                continue;
            const engine::Vector3 Fl = entry.Owner->InverseTransformDirection(F);
            if (entry.Deformer.Deform(entry.Verts, P, R, Fl * (m * DeformMultiplier), curveTable_, UseNoise,
                                      NoiseSize))
                entry.Damaged = true;
        }
    }

    // 7: the parts near the hit collect the hardest damage of the batch.
    for (DamageableObjectData& record : DamageableObjects) {
        DamageableObject* part = record.DamageableObject.get();
        if (!part || part->Health <= 0.0f || !hasReach)
            continue;
        const engine::Vector3 w = part->transform()->TransformPoint(part->LocalCenterPoint());
        const float q = (w - data.DamagePoint).sqrMagnitude();
        // The curve is read at the squared distance over the squared radius, as in Deform: a part
        // at half the radius reads it at 0.25, not 0.5. Nothing is applied yet; FinalizeDamage
        // does that after the batch.
        if (q < sqrR)
            record.TrySetMaxDamage(S * DamageDistanceCurve.Evaluate(q / sqrR) * k * data.DamageMultiplier);
    }

    // 8: movable parts are pushed along the hit.
    for (const engine::Ref<MoveableDO>& ref : MoveObjects) {
        MoveableDO* part = ref.get();
        // A part without health left is no longer pushed.
        if (!part || part->Health <= 0.0f || !hasReach)
            continue;
        engine::Transform* t = part->transform();
        const float q = (t->TransformPoint(part->LocalCenterPoint()) - data.DamagePoint).sqrMagnitude();
        if (q < sqrR)
            part->MoveObject(t->InverseTransformDirection(F) *
                             (m * DamageDistanceCurve.Evaluate(q / sqrR) * DeformMultiplier));
    }

    // 9: detachable parts take the force at each of their check points in reach.
    for (const engine::Ref<DetachableObject>& ref : DetachableObjects) {
        DetachableObject* part = ref.get();
        if (!part || !hasReach)
            continue;
        const engine::Vector3 P = part->transform()->InverseTransformPoint(data.DamagePoint);
        // The check points are in the part's own frame, so the hit point is converted once instead
        // of every check point. Each point in reach reports its own force, so one record can call
        // SetDamageForce several times.
        for (const engine::Vector3& point : part->DamageCheckPoints) {
            const float q = (point - P).sqrMagnitude();
            if (q < sqrR)
                part->SetDamageForce(S * k * DamageDistanceCurve.Evaluate(q / sqrR));
        }
    }

    // 10.
    ActionExtentions::SafeInvoke(OnDamageAction, data);
}

// Brings the mesh in line with entry.Verts. The short form sends only the positions, for the
// frames of a smooth restore; a full upload must follow to settle normals and bounds.
void VehicleDamageController::UploadMesh(DamageMeshData& entry, bool normalsAndBounds) {
    if (!entry.Mesh)
        return;
    entry.Mesh->SetVertices(entry.Verts);
    if (normalsAndBounds) {
        // Only the faces next to moved vertices are worked out again; the result is the full
        // recalculation's.
        entry.Deformer.Finish(entry.Verts, CalculateNormals);
        // Finish has to run first, as normals() and bounds() give its results. With
        // CalculateNormals off the mesh keeps the normals it had.
        if (CalculateNormals)
            entry.Mesh->SetNormals(entry.Deformer.normals());
        entry.Mesh->SetBounds(entry.Deformer.bounds());
    }
}

void VehicleDamageController::RebuildCollider(DamageMeshData& entry) {
    // Handing the mesh over again rebuilds the collision shape from the dented vertices.
    if (engine::MeshCollider* collider = entry.Collider.get())
        collider->SetMesh(entry.Verts, entry.Triangles);
}

// Closes a batch: only meshes that a record really dented are uploaded, and the flag is cleared
// for the next batch. The part records are gone through even when no mesh was dented.
void VehicleDamageController::FinalizeDamage() {
    for (DamageMeshData& entry : DamageableMeshes) {
        if (!entry.Damaged)
            continue;
        if (entry.Owner)
            UploadMesh(entry, true);
        RebuildCollider(entry);
        entry.Damaged = false;
    }
    for (DamageableObjectData& record : DamageableObjects) record.ApplyDamage();
}

// --- restore ---

void VehicleDamageController::RestoreCar() {
    // Asked before the routines are stopped and their handles cleared, since afterwards nothing
    // would tell that a restore had been under way.
    const bool wasRestoring = IsRestoring() || (liftRoutine_ && IsRoutineRunning(liftRoutine_));
    StopAllRoutines();
    restoreRoutine_ = {};
    liftRoutine_ = {};
    // A smooth restore cut short may have left the body held still for its lift.
    if (wasRestoring && RB && MoveCarWhileRestoring)
        RB->SetIsKinematic(false);
    // StopAllRoutines above guarantees that two smooth restores never blend the same vertices at
    // once.
    if (SmoothMeshRestore)
        restoreRoutine_ = StartRoutine(SmoothRestoreCar());
    else
        ForceRestoreCar();
}

// Does the whole restore within one call. The body is lifted and levelled first, then meshes and
// parts go back, and the mass comes last, replacing whatever it was by then.
void VehicleDamageController::ForceRestoreCar() {
    if (MoveCarWhileRestoring && RB) {
        RB->SetPosition(RB->position() + engine::Vector3(0.0f, kRestoreLift, 0.0f));
        RB->SetRotation(Heading(RB->rotation()));
    }
    for (DamageMeshData& entry : DamageableMeshes) {
        entry.Verts = entry.InitialVerts;
        // The vertices were replaced without Deform, so without this the upload would send normals
        // and bounds still based on the dented shape.
        entry.Deformer.Invalidate();
        entry.Damaged = false;
        if (entry.Owner)
            UploadMesh(entry, true);
        RebuildCollider(entry);
    }
    for (const engine::Ref<DetachableObject>& part : DetachableObjects)
        if (part)
            part->RestoreObject();
    // A part held in two of the lists is restored twice; for a MoveableDO the second time sets the
    // same resting position again.
    for (DamageableObjectData& record : DamageableObjects)
        if (record.DamageableObject)
            record.DamageableObject->RestoreObject();
    for (const engine::Ref<MoveableDO>& part : MoveObjects)
        if (part)
            part->RestoreObject();
    if (RB)
        RB->SetMass(InitialMass);
}

// Spreads the restore over time in a fixed order: lift the body, put the parts back, blend the
// meshes, then restore the damageable parts and release the body.
engine::Routine VehicleDamageController::SmoothRestoreCar() {
    if (RB) {
        RB->SetMass(InitialMass);
        RB->SetVelocity(engine::Vector3::zero());
        RB->SetAngularVelocity(engine::Vector3::zero());
        if (MoveCarWhileRestoring) {
            // Held kinematic so that gravity and contacts do not disturb the lift; the last step
            // of this routine frees it, or RestoreCar if the routine is cut short.
            RB->SetIsKinematic(true);
            co_await ChangeRigidbody();
        }
    }
    for (const engine::Ref<DetachableObject>& part : DetachableObjects) {
        if (!part)
            continue;
        if (part->IsDetached())
            co_await engine::WaitForSeconds{kDetachedPartRestoreDelay};
        // Tested again because the part may have been destroyed during the wait.
        if (part)
            part->RestoreObject();
    }
    for (const engine::Ref<MoveableDO>& part : MoveObjects)
        if (part)
            part->RestoreObject();

    // The blend starts from a fixed copy. Blending from the current vertices would build each
    // frame on the last, and the result would depend on the frame rate.
    for (std::size_t i = 0; i < DamageableMeshes.size(); ++i) restoreSnapshot_[i] = DamageableMeshes[i].Verts;
    float t = 0.0f;
    do {
        // With a SmoothRestoreSpeed of 2 the blend takes about half a second.
        t += engine::Time::deltaTime() * SmoothRestoreSpeed;
        const float a = SmoothRestoreCurve.Evaluate(t);
        for (std::size_t i = 0; i < DamageableMeshes.size(); ++i) {
            DamageMeshData& entry = DamageableMeshes[i];
            if (!entry.Owner || !entry.Mesh)
                continue;
            const std::vector<engine::Vector3>& from = restoreSnapshot_[i];
            // A dented coordinate of 0.2 whose initial value is 0 stands at 0.15 when a is 0.25.
            // The whole list is rewritten each frame, so a dent made meanwhile does not last.
            for (std::size_t v = 0; v < entry.Verts.size(); ++v)
                entry.Verts[v] = from[v] + (entry.InitialVerts[v] - from[v]) * a;
            entry.Deformer.Invalidate();
            UploadMesh(entry, false);
            RebuildCollider(entry);
        }
        co_await engine::NextFrame{};
    } while (t < 1.0f);

    for (DamageMeshData& entry : DamageableMeshes) {
        // The last value of t can lie past 1 and the curve need not end at exactly 1, so the exact
        // initial vertices are copied in, and only now are normals and bounds brought up to date.
        entry.Verts = entry.InitialVerts;
        entry.Deformer.Invalidate();
        entry.Damaged = false;
        if (entry.Owner)
            UploadMesh(entry, true);
        RebuildCollider(entry);
    }
    for (DamageableObjectData& record : DamageableObjects)
        if (record.DamageableObject)
            record.DamageableObject->RestoreObject();
    if (RB)
        RB->SetIsKinematic(false);
}

// Needs RB at the start, which the caller has checked. It advances in fixed steps because it moves
// a physics body, and the factor 2 makes it take half as long as the mesh blend.
engine::Routine VehicleDamageController::ChangeRigidbody() {
    const engine::Vector3 startPos = RB->position();
    const engine::Vector3 targetPos = startPos + engine::Vector3(0.0f, kRestoreLift, 0.0f);
    const engine::Quaternion startRot = RB->rotation();
    const engine::Quaternion targetRot = Heading(startRot);
    float t = 0.0f;
    do {
        t += engine::Time::fixedDeltaTime() * SmoothRestoreSpeed * 2.0f;
        // Clamped so that the last step lands on the target instead of passing it: t = 1.04 is
        // used as 1.
        const float s = engine::Mathf::Clamp01(t);
        RB->MovePosition(engine::Vector3::Lerp(startPos, targetPos, s));
        RB->MoveRotation(engine::Quaternion::Lerp(startRot, targetRot, s));
        // RB is tested after each wait, since the body may be gone by the time the routine
        // resumes.
        co_await engine::WaitForFixedStep{};
    } while (t < 1.0f && RB);
}

// Copies tuning values only; the ignore lists, gathered meshes and parts, queue and initial mass
// stay this vehicle's own. Larger queue limits also work after Awake, because AddDamageToQueue
// enlarges the ring when it is full.
void VehicleDamageController::CopySettings(const VehicleDamageController& other) {
    DamageFactor = other.DamageFactor;
    MaxCollisionMagnitude = other.MaxCollisionMagnitude;
    MaxImpulseMagnitude = other.MaxImpulseMagnitude;
    MaxDeformRadiusInMaxMag = other.MaxDeformRadiusInMaxMag;
    DeformMultiplier = other.DeformMultiplier;
    DamageDistanceCurve = other.DamageDistanceCurve;
    MaxContactPoints = other.MaxContactPoints;
    MaxDamageQueueCount = other.MaxDamageQueueCount;
    UseNoise = other.UseNoise;
    NoiseSize = other.NoiseSize;
    CalculateNormals = other.CalculateNormals;
    MoveCarWhileRestoring = other.MoveCarWhileRestoring;
    SmoothMeshRestore = other.SmoothMeshRestore;
    SmoothRestoreSpeed = other.SmoothRestoreSpeed;
    SmoothRestoreCurve = engine::AnimationCurve(other.SmoothRestoreCurve.keys());
}

}  // namespace curbside
