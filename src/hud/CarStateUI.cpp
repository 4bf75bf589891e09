/*
 * Draws a dashboard by polling: once Initialize has bound a vehicle, Update reads it each frame
 * and passes the raw numbers through DashboardRules before writing them to texts, images and
 * pivots. Part health goes the other way, pushed by events that Initialize subscribes to and
 * Uninitialize or OnDestroy must drop. The last unit, speed, gear and rpm state written are
 * remembered, so those are rewritten only on a change. Speed needs just a vehicle; the gauges and
 * warnings need it to be a car.
 */
#include "src/hud/CarStateUI.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "engine/core/Instantiate.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "src/damage/DamageableObject.h"
#include "src/foundation/B.h"
#include "src/foundation/PlayerSettings.h"
#include "src/game/NotificationCenter.h"
#include "src/hud/DashboardRules.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/VehicleController.h"
#include "src/vehicles/Wheel.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(CarStateUI)

namespace {
// Turns a gauge pivot about the screen's depth axis.
void RotateAboutDepth(engine::Transform* pivot, float degrees) {
    if (pivot)
        pivot->SetLocalRotation(engine::Quaternion::AngleAxis(degrees, engine::Vector3::forward()));
}
}  // namespace

// The unit label is filled here because it doesn't depend on a vehicle; the speed number waits for
// a binding.
void CarStateUI::Awake() {
    InitializePlayer::Awake();
    ShowUnits();
}

void CarStateUI::ShowUnits() {
    // The player may switch the unit in the settings screen while driving; the label and the number
    // follow at once.
    const MeasurementSystem units = PlayerSettings::Units();
    // The flag lets the first call through even when the player's unit equals the initial value of
    // shownUnits_; otherwise the label would keep its designer text.
    if (unitsShown_ && units == shownUnits_)
        return;
    unitsShown_ = true;
    shownUnits_ = units;
    if (engine::Text* text = MeasurementUnits.get())
        text->SetText(std::string(DashboardRules::UnitText(units)));
    // Forgetting the shown speed forces a rewrite even if the number is the same in both units,
    // such as 0 at standstill. Zeroing the timer lets UpdateSpeed, which runs later in the same
    // Update, write it without waiting out the interval.
    speedShown_ = false;
    UpdateSpeedTimer = 0.0f;
}

void CarStateUI::Start() {
    // Binding comes from the player controller only; a dashboard never picks a vehicle itself.
    NotificationCenter::DefaultCenter()->AddObserver(this, "LevelCompleted");
}

void CarStateUI::LevelCompleted() {
    gameObject()->SetActive(false);
}

bool CarStateUI::Initialize(VehicleController* vehicle) {
    InitializePlayer::Initialize(vehicle);
    if (!IsInitialized())
        return false;
    // Null when the vehicle is not a car. The turbo, boost and engine displays are then hidden,
    // while the wheel icons are still built.
    CarController* car = Car();

    if (engine::GameObject* turbo = TurboStateGO.get())
        turbo->SetActive(car && car->Engine.EnableTurbo);
    if (engine::GameObject* boost = BoostStateGO.get())
        boost->SetActive(car && car->Engine.EnableBoost);

    // Wheel icons, one copy of the template per wheel, placed as the wheels sit seen from above.
    float largest = 0.0f;
    if (engine::Image* iconTemplate = WheelImageRef.get()) {
        engine::GameObject* templateObject = iconTemplate->gameObject();
        // Copies are taken while the template is active and it is switched off after the loop, so
        // the copies show and the template doesn't.
        templateObject->SetActive(true);
        engine::Transform* diagram = templateObject->transform()->parent();
        const auto& wheels = Vehicle()->Wheels;
        WheelImages.reserve(wheels.size());
        for (std::size_t j = 0; j < wheels.size(); ++j) {
            Wheel* wheel = wheels[j].get();
            engine::Image* icon = engine::Instantiate(iconTemplate, diagram);
            icon->gameObject()->SetName(fmt::format("{0}_{1}", templateObject->name(), j));
            // Added before the null check so that WheelImages[j] belongs to wheels[j] even when a
            // wheel is missing; the placement loop below relies on that.
            WheelImages.emplace_back(icon);
            if (!wheel)
                continue;
            WatchPart(wheel, icon);
            largest = std::max(largest, wheel->LocalPositionAtCreation.magnitude());
        }
        templateObject->SetActive(false);
        // With every wheel at the car's origin there is no extent to scale: the icons stack at the
        // diagram's centre rather than at infinity.
        const float k = largest > 0.0f ? MaxLocalDistanceBetweenWheels / largest : 0.0f;
        // A second pass is needed because the scale depends on the farthest wheel. With that wheel
        // at x 0.9, z 1.2 and no height, its distance is 1.5 and k is 20 / 1.5, which puts its
        // icon at (12, 16), exactly 20 from the centre.
        for (std::size_t j = 0; j < wheels.size(); ++j) {
            Wheel* wheel = wheels[j].get();
            engine::Image* icon = WheelImages[j].get();
            if (!wheel || !icon)
                continue;
            const engine::Vector3 p = wheel->LocalPositionAtCreation;
            icon->transform()->SetLocalPosition({p.x * k, p.z * k, 0.0f});
        }
    }

    if (engine::Image* engineIcon = EngineImage.get()) {
        DamageableObject* enginePart = car ? car->EngineDamageableObject.get() : nullptr;
        engineIcon->gameObject()->SetActive(enginePart != nullptr);
        if (enginePart)
            WatchPart(enginePart, engineIcon);
    }

    SetAlpha(ABSIcon.get(), 0.0f);
    SetAlpha(TCSIcon.get(), 0.0f);
    SetAlpha(HandbrakeIcon.get(), 0.0f);
    return IsInitialized();
}

// The icons were created by Initialize, so they are destroyed here. Clearing the list matters too:
// leftovers would shift the indices that the next Initialize uses to match icons to wheels.
void CarStateUI::Uninitialize() {
    UnsubscribeParts();
    for (auto& icon : WheelImages)
        if (engine::Image* image = icon.get())
            engine::Destroy(image->gameObject());
    WheelImages.clear();
    InitializePlayer::Uninitialize();
}

// The handlers capture this object, so they must be off the parts before it goes away.
void CarStateUI::OnDestroy() {
    UnsubscribeParts();
    InitializePlayer::OnDestroy();
}

void CarStateUI::WatchPart(DamageableObject* part, engine::Image* image) {
    engine::Ref<DamageableObject> partRef(part);
    engine::Ref<engine::Image> imageRef(image);
    // The event's argument is ignored and health is read from the part instead, which is why the
    // handler can be called with 0 to set the first colour. Both Refs are resolved at each call
    // and tested for null in OnChangeHealthPart.
    auto handler = [this, partRef, imageRef](float) { OnChangeHealthPart(partRef.get(), imageRef.get()); };
    handler(0.0f);
    ActionsDict.push_back({partRef, part->OnChangeHealthAction.Subscribe(handler, this)});
}

void CarStateUI::UnsubscribeParts() {
    for (PartHandler& h : ActionsDict)
        if (DamageableObject* part = h.part.get())
            part->OnChangeHealthAction.Unsubscribe(h.token);
    ActionsDict.clear();
}

void CarStateUI::OnChangeHealthPart(DamageableObject* part, engine::Image* image) {
    if (!part || !image)
        return;
    image->SetColor(DashboardRules::PartColor(part->HealthPercent(), FullHPPartColor, HightHPPartColor,
                                              LowHPPartColor, DeadPartColor));
}

void CarStateUI::SetAlpha(engine::Image* image, float alpha) {
    if (!image)
        return;
    engine::Color c = image->color();
    c.a = alpha;
    image->SetColor(c);
}

void CarStateUI::Update() {
    ShowUnits();
    if (!IsInitialized())
        return;
    const float dt = engine::Time::deltaTime();
    UpdateSpeed(dt);
    if (!Car())
        return;
    UpdateGear();
    UpdateTachometr(dt);
    UpdateColors();
    UpdateTurbo();
    UpdateBoost();
    UpdateDashboard(dt);
}

void CarStateUI::UpdateSpeed(float dt) {
    // The frame that takes the timer past zero still only counts down, and the overshoot is
    // dropped. With an interval of 0.1 s and 0.04 s frames the timer runs 0.06, 0.02, -0.02, so
    // the number is refreshed every fourth frame.
    if (UpdateSpeedTimer > 0.0f) {
        UpdateSpeedTimer -= dt;
        return;
    }
    UpdateSpeedTimer = UpdateSpeedTime;
    const int speed = DashboardRules::ShownSpeed(Vehicle()->SpeedInHour());
    engine::Text* text = CurrentSpeedText.get();
    // Only a changed number is written, so a steady speed costs no text work.
    if (!text || (speedShown_ && speed == shownSpeed_))
        return;
    shownSpeed_ = speed;
    speedShown_ = true;
    char digits[16];
    // format_to_n writes no terminator, so the string is built from the returned end. Sixteen
    // characters hold any 32-bit int with its sign.
    auto end = fmt::format_to_n(digits, sizeof digits, "{}", speed).out;
    text->SetText(std::string(digits, end));
}

void CarStateUI::UpdateGear() {
    CarController* car = Car();
    const int gear = DashboardRules::ShownGear(car->InChangeGear(), car->CurrentGear());
    if (gear == CurrentGear)
        return;
    CurrentGear = gear;
    if (engine::Text* text = CurrentGearText.get()) {
        char letters[16];
        const int n = DashboardRules::GearText(gear, letters);
        text->SetText(std::string(letters, static_cast<std::size_t>(n)));
    }
}

void CarStateUI::UpdateTachometr(float dt) {
    CarController* car = Car();
    // The previous percentage is fed back in, so the smoothing carries over from frame to frame.
    // Needle and fill share the result and stay in step.
    RPMPercent = DashboardRules::SmoothRpmPercent(RPMPercent, car->EngineRPM, car->Engine.MaxRPM, dt);
    RotateAboutDepth(ArrowRotateTransform.get(), DashboardRules::Scale(ZeroRpmArrowAngle, MaxRpmArrowAnle, RPMPercent));
    if (engine::Image* fill = FillTachometrImage.get())
        fill->SetFillAmount(DashboardRules::Scale(ZeroRpmFill, MaxRpmFill, RPMPercent));
}

void CarStateUI::UpdateColors() {
    CarController* car = Car();
    // Uses the engine's raw revolutions, not the smoothed percentage, so the colour can change
    // before the needle gets there.
    const RpmState state = DashboardRules::RpmStateFor(car->EngineRPM, car->Engine.CutOffRPM);
    if (state == CurrentRpmState)
        return;
    CurrentRpmState = state;
    // Two fades at once would write different colours to the same elements, so the running one is
    // stopped first.
    if (IsRoutineRunning(SetColorRoutine))
        StopRoutine(SetColorRoutine);
    const engine::Color target =
        state == RpmState::High ? HighRpmColor : state == RpmState::Medium ? MediumRpmColor : LowRpmColor;
    SetColorRoutine = StartRoutine(DoSetColor(target));
}

engine::Routine CarStateUI::DoSetColor(engine::Color targetColor) {
    // Starting from the colour now on screen lets an interrupted fade continue without a jump.
    const engine::Color start = CurrentGearText ? CurrentGearText->color() : targetColor;
    float t = 0.0f;
    while (t < 1.0f) {
        // At a speed of 10, a 0.025 s frame adds 0.25, so the fade takes four frames. The last
        // step may pass 1, hence the exact target is applied after the loop.
        t += engine::Time::deltaTime() * ChangeColorSpeed;
        ApplyRpmColor(DashboardRules::BlendColor(start, targetColor, t));
        co_await engine::NextFrame{};
    }
    ApplyRpmColor(targetColor);
    SetColorRoutine = {};
}

void CarStateUI::ApplyRpmColor(engine::Color c) {
    if (engine::Text* gear = CurrentGearText.get())
        gear->SetColor(c);
    if (engine::Image* ring = GearCircleImage.get())
        ring->SetColor(c);
    if (engine::Image* arrow = ArrowImage.get())
        arrow->SetColor(c);
}

void CarStateUI::UpdateTurbo() {
    CarController* car = Car();
    if (!car->Engine.EnableTurbo)
        return;
    RotateAboutDepth(TurboArrowTransform.get(), DashboardRules::Scale(ZeroTurboAngle, MaxTurboAngle, car->CurrentTurbo));
}

void CarStateUI::UpdateBoost() {
    CarController* car = Car();
    if (!car->Engine.EnableBoost)
        return;
    if (engine::Image* fill = BoostFillImage.get())
        fill->SetFillAmount(DashboardRules::Scale(ZeroBoostFillAmount, MaxBoostFillAmount,
                                                  DashboardRules::Fraction(car->BoostAmount, car->Engine.BoostAmount)));
}

void CarStateUI::UpdateDashboard(float dt) {
    CarController* car = Car();
    // Each icon's own alpha is the only state of its fade, so the zeros set in Initialize are
    // where the fades begin.
    auto fade = [dt](engine::Image* icon, bool on) {
        if (icon)
            SetAlpha(icon, DashboardRules::IconAlpha(on, icon->color().a, dt));
    };
    fade(HandbrakeIcon.get(), car->InHandBrake());
    fade(ABSIcon.get(), car->ABSIsActive);
    fade(TCSIcon.get(), DashboardRules::TcsWorking(car->Steer.TCS, car->TCSMultiplayer));
}

}  // namespace curbside
