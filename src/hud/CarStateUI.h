#pragma once
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Image.h"
#include "src/foundation/MeasurementSystem.h"
#include "engine/ui/Text.h"
#include "src/game/NotificationObserver.h"
#include "src/hud/RpmState.h"
#include "src/player/InitializePlayer.h"

namespace curbside {

class DamageableObject;

// The player's dashboard overlay: speed with its unit, gear, a tachometer (needle and fill) that
// changes colour as the revolutions near the cut-off, turbo gauge, boost bar, ABS / traction-control /
// handbrake warnings, and a small diagram of the car seen from above with one icon per wheel and one
// for the engine, each tinted by the part's health. Bound to the player's vehicle by the player
// controller; hides itself when the level is completed.
class CarStateUI : public InitializePlayer, public NotificationObserver {
public:
    // --- designer fields ---
    float UpdateSpeedTime = 0.0f;  ///< s between updates of the speed number; 0 = every frame
    engine::Ref<engine::Text> CurrentSpeedText;
    engine::Ref<engine::Text> CurrentGearText;
    engine::Ref<engine::Text> MeasurementUnits;
    engine::Ref<engine::Image> GearCircleImage;  ///< ring around the gear, tinted with the rpm colour
    engine::Ref<engine::Image> ArrowImage;       ///< tachometer needle, tinted with the rpm colour
    engine::Ref<engine::Transform> ArrowRotateTransform;
    float ZeroRpmArrowAngle = 0.0f;  ///< degrees about the screen's depth axis at 0 rpm
    float MaxRpmArrowAnle = 0.0f;    ///< degrees at the engine's maximum rpm
    engine::Ref<engine::Image> FillTachometrImage;
    float ZeroRpmFill = 0.0f;  ///< fill amount 0..1 at 0 rpm
    float MaxRpmFill = 0.0f;   ///< fill amount 0..1 at the maximum rpm
    engine::Color LowRpmColor = engine::Color::white();
    engine::Color MediumRpmColor = engine::Color::yellow();
    engine::Color HighRpmColor = engine::Color::red();
    float ChangeColorSpeed = 10.0f;  ///< 1/s: the colour change lasts 1 / this
    engine::Ref<engine::GameObject> TurboStateGO;  ///< shown only for engines with a turbo
    engine::Ref<engine::Transform> TurboArrowTransform;
    float ZeroTurboAngle = 0.0f;   ///< degrees at no turbo pressure
    float MaxTurboAngle = -90.0f;  ///< degrees at full turbo pressure
    engine::Ref<engine::GameObject> BoostStateGO;  ///< shown only for engines with boost
    engine::Ref<engine::Image> BoostFillImage;
    float ZeroBoostFillAmount = 0.0f;  ///< fill 0..1 with the boost used up
    float MaxBoostFillAmount = 1.0f;   ///< fill 0..1 with the boost full
    engine::Ref<engine::Image> ABSIcon;  ///< optional; shown by its alpha
    engine::Ref<engine::Image> TCSIcon;
    engine::Ref<engine::Image> HandbrakeIcon;
    engine::Ref<engine::Image> WheelImageRef;  ///< template of the wheel icons, under the diagram
    engine::Ref<engine::Image> EngineImage;
    engine::Color FullHPPartColor = engine::Color::white();
    engine::Color HightHPPartColor = engine::Color::yellow();  ///< slightly damaged end of the scale
    engine::Color LowHPPartColor = engine::Color::red();       ///< badly damaged end of the scale
    engine::Color DeadPartColor = engine::Color::black();
    float MaxLocalDistanceBetweenWheels = 20.0f;  ///< diagram units from its centre to the farthest wheel
    // Two-player placement, kept for the data: only one player ever drives.
    engine::Vector2 AnchorMinP1{1.0f, 0.5f};
    engine::Vector2 AnchorMaxP1{1.0f, 0.5f};
    engine::Vector2 AnchorPosP1{-20.0f, 20.0f};
    engine::Vector2 AnchorMinP2{1.0f, 0.0f};
    engine::Vector2 AnchorMaxP2{1.0f, 0.0f};
    engine::Vector2 AnchorPosP2{-20.0f, 20.0f};
    float SplitScreenLocalScaleMultiplier = 0.7f;

    ENGINE_FIELDS_WITH_BASE(InitializePlayer, UpdateSpeedTime, CurrentSpeedText, CurrentGearText, MeasurementUnits,
                            GearCircleImage, ArrowImage, ArrowRotateTransform, ZeroRpmArrowAngle, MaxRpmArrowAnle,
                            FillTachometrImage, ZeroRpmFill, MaxRpmFill, LowRpmColor, MediumRpmColor, HighRpmColor,
                            ChangeColorSpeed, TurboStateGO, TurboArrowTransform, ZeroTurboAngle, MaxTurboAngle,
                            BoostStateGO, BoostFillImage, ZeroBoostFillAmount, MaxBoostFillAmount, ABSIcon, TCSIcon,
                            HandbrakeIcon, WheelImageRef, EngineImage, FullHPPartColor, HightHPPartColor,
                            LowHPPartColor, DeadPartColor, MaxLocalDistanceBetweenWheels, AnchorMinP1, AnchorMaxP1,
                            AnchorPosP1, AnchorMinP2, AnchorMaxP2, AnchorPosP2, SplitScreenLocalScaleMultiplier)

    NOTIFICATION_HANDLERS(CarStateUI, LevelCompleted)

    // --- state shown, for tests and tools ---
    int ShownGear() const { return CurrentGear; }
    float RpmPercent() const { return RPMPercent; }
    RpmState ShownRpmState() const { return CurrentRpmState; }
    const std::vector<engine::Ref<engine::Image>>& WheelIcons() const { return WheelImages; }
    // Number of health handlers subscribed to parts.
    std::size_t SubscribedParts() const { return ActionsDict.size(); }

    void Awake() override;   // the speed unit
    void Start() override;   // listens for "LevelCompleted"; binding is the player controller's
    bool Initialize(VehicleController* vehicle) override;
    void Uninitialize() override;
    void Update() override;
    void OnDestroy() override;

    void LevelCompleted();

    // The per-frame steps, in the order Update walks them.
    void UpdateSpeed(float dt);
    void UpdateGear();
    void UpdateTachometr(float dt);
    void UpdateColors();
    void UpdateTurbo();
    void UpdateBoost();
    void UpdateDashboard(float dt);
    // Recolours a part's icon by the part's health.
    void OnChangeHealthPart(DamageableObject* part, engine::Image* image);

private:
    engine::Routine DoSetColor(engine::Color targetColor);
    void ApplyRpmColor(engine::Color c);
    // Subscribes a handler that recolours `image` from `part`'s health, after colouring it once.
    void WatchPart(DamageableObject* part, engine::Image* image);
    void UnsubscribeParts();
    static void SetAlpha(engine::Image* image, float alpha);
    // The unit label, rewritten when the player's unit changed (and the speed with it).
    void ShowUnits();
    bool unitsShown_ = false;
    MeasurementSystem shownUnits_ = MeasurementSystem::KM;

    struct PartHandler {
        engine::Ref<DamageableObject> part;
        engine::EventToken token = 0;
    };

    int CurrentGear = 0;
    float UpdateSpeedTimer = 0.0f;
    float RPMPercent = 0.0f;
    RpmState CurrentRpmState = RpmState::Low;
    engine::RoutineHandle SetColorRoutine;
    std::vector<engine::Ref<engine::Image>> WheelImages;
    std::vector<PartHandler> ActionsDict;
    int shownSpeed_ = 0;
    bool speedShown_ = false;
};

}  // namespace curbside
