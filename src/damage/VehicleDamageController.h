#pragma once
#include <array>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "src/damage/DamageData.h"
#include "src/damage/DamageMeshData.h"
#include "src/damage/DamageRules.h"
#include "src/damage/DamageableObjectData.h"
#include "src/vehicles/IVehicleDamageController.h"

namespace curbside {

class DetachableObject;
class MoveableDO;

// The damage model of one vehicle, on its root next to the rigid body. Every contact becomes a
// DamageData record in a queue that is worked off a few records per physics step: each record dents
// the body meshes around the hit, pushes movable parts, loosens detachable parts and collects damage
// for the parts near it. Once per batch the dented meshes are uploaded (their collision meshes
// rebuilt) and the collected damage applied. A restore puts everything back, at once or smoothly.
class VehicleDamageController : public engine::Behaviour, public IVehicleDamageController {
public:
    // --- designer fields ---
    float DamageFactor = 1.0f;             ///< overall damage scale, 0..5
    float MaxCollisionMagnitude = 50.0f;   ///< cap of a record's force (m/s); radius is full here
    float MaxImpulseMagnitude = 35.0f;     ///< cap of impulse × 0.001 (kN·s)
    float MaxDeformRadiusInMaxMag = 3.0f;  ///< deformation radius at full magnitude (m)
    float DeformMultiplier = 0.3f;         ///< scale of vertex and part displacement
    engine::AnimationCurve DamageDistanceCurve;  ///< weight over squared normalised distance, 0..1
    int MaxContactPoints = 3;                    ///< contacts taken per collision; records per batch
    int MaxDamageQueueCount = 200;               ///< queue length above which collisions are ignored
    bool UseNoise = true;                        ///< modulate the dent with 2D Perlin noise
    int NoiseSize = 10;                          ///< noise frequency (1/m)
    bool CalculateNormals = true;                ///< recompute normals after an upload
    bool MoveCarWhileRestoring = true;           ///< lift the car 1 m and level it on a restore
    bool SmoothMeshRestore = true;               ///< restore over time instead of at once
    engine::AnimationCurve SmoothRestoreCurve = DefaultSmoothRestoreCurve();  ///< time → weight
    float SmoothRestoreSpeed = 2.0f;                                          ///< 1/s
    std::vector<engine::Ref<engine::MeshFilter>> IgnoreDeformMeshes;
    std::vector<engine::Ref<engine::MeshCollider>> IgnoreDeformColliders;
    // Whole subtrees left alone (the wheels): a mesh or collider below one of these is never dented.
    std::vector<engine::Ref<engine::Transform>> IgnoreFindInChildsMeshesAndColliders;
    bool EnableLogAndDebugDraw = false;  ///< a log line per collision and a ring of the last contacts

    ENGINE_FIELDS(DamageFactor, MaxCollisionMagnitude, MaxImpulseMagnitude, MaxDeformRadiusInMaxMag,
                  DeformMultiplier, DamageDistanceCurve, MaxContactPoints, MaxDamageQueueCount, UseNoise,
                  NoiseSize, CalculateNormals, MoveCarWhileRestoring, SmoothMeshRestore, SmoothRestoreCurve,
                  SmoothRestoreSpeed, IgnoreDeformMeshes, IgnoreDeformColliders,
                  IgnoreFindInChildsMeshesAndColliders, EnableLogAndDebugDraw)

    // --- run-time state ---
    engine::Ref<engine::Transform> TR;
    engine::Ref<engine::Rigidbody> RB;
    std::vector<DamageMeshData> DamageableMeshes;
    std::vector<engine::Ref<DetachableObject>> DetachableObjects;
    std::vector<DamageableObjectData> DamageableObjects;
    std::vector<engine::Ref<MoveableDO>> MoveObjects;
    engine::Vector3 LocalCenterPoint;  ///< centre of the deformable geometry, vehicle-local
    engine::Event<const DamageData&> OnDamageAction;  ///< each record that passed the impact test
    float InitialMass = 0.0f;                         ///< kg

    // The two-key ease the smooth restore follows unless a designer gives another.
    static engine::AnimationCurve DefaultSmoothRestoreCurve();

    // Built at creation rather than on the first frame, so the body's deformable collision hull has
    // its mesh before the first physics step.
    void Awake() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override { OnCollision(collision, false); }
    void OnCollisionStay(const engine::Collision& collision) override { OnCollision(collision, true); }

    // Turns a collision into records; a first contact is worked off at once.
    void OnCollision(const engine::Collision& collision, bool fromStayCollistion);
    // Appends a record without the queue limit; it is applied in the next batch.
    void AddDamageToQueue(const DamageData& data);
    // Works off up to MaxContactPoints records, then uploads and applies what they did.
    void ChecDamageQueue();
    void FinalizeDamage();
    // Stops a running restore and starts over: smoothly or at once, by SmoothMeshRestore.
    void RestoreCar() override;
    void CopySettings(const VehicleDamageController& other);

    int QueueCount() const { return queueCount_; }
    bool IsRestoring() const { return restoreRoutine_ && IsRoutineRunning(restoreRoutine_); }
    // World position of LocalCenterPoint.
    engine::Vector3 CenterPoint() const;

private:
    struct DebugContact {
        engine::Vector3 point, normal, force;
    };

    void DoSetDamage(const DamageData& data);
    bool PopFront(DamageData& out);
    void UploadMesh(DamageMeshData& entry, bool normalsAndBounds);
    static void RebuildCollider(DamageMeshData& entry);
    void ForceRestoreCar();
    engine::Routine SmoothRestoreCar();
    engine::Routine ChangeRigidbody();
    bool Excluded(const engine::Transform* t) const;

    // The queue is a ring over one array, so a warm car queues and works off contacts without
    // allocating.
    std::vector<DamageData> queue_;
    int queueHead_ = 0;
    int queueCount_ = 0;
    std::array<DebugContact, 20> debugRing_{};
    int debugIndex_ = 0;
    engine::RoutineHandle restoreRoutine_;
    engine::RoutineHandle liftRoutine_;
    std::vector<std::vector<engine::Vector3>> restoreSnapshot_;
    // DamageDistanceCurve as sampled into curveTable_; sampled again when a designer changes it.
    engine::AnimationCurve tabledCurve_;
    DamageRules::CurveTable curveTable_;
    bool built_ = false;
};

}  // namespace curbside
