#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/AssetField.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "src/ai/AIStuckRules.h"
#include "src/ai/AITrigger.h"
#include "src/ai/BaseAIConfig.h"
#include "src/ai/BaseAIConfigAsset.h"
#include "src/vehicles/ICarControl.h"

namespace curbside {

class CarController;

// The base of every AI driver: a component beside the car's CarController that is the car's control
// source. It holds the shared driver settings (taken from its settings asset at start) and the six
// control values its subclasses write once per physics step, and it reacts to AITrigger zones on the
// track, which may grant a boost for as long as the car is inside.
class BaseAIControl : public engine::Behaviour, public ICarControl {
public:
    // --- designer fields ---
    std::shared_ptr<BaseAIConfigAsset> AIConfigAsset;

    ENGINE_FIELDS(AIConfigAsset)

    // --- ICarControl ---
    float Acceleration() const override { return acceleration_; }
    float BrakeReverse() const override { return brakeReverse_; }
    float Horizontal() const override { return horizontal_; }
    float Pitch() const override { return pitch_; }
    bool HandBrake() const override { return handBrake_; }
    bool Boost() const override { return boost_; }

    CarController* Car() const { return car_.get(); }
    std::uint32_t AiDetectionMask() const { return aiDetectionMask_; }

    // Whether this driver keeps progress along a path (race and drift drivers): a player binding to
    // a car driven by one leaves it in charge.
    virtual bool IsPositioning() const { return false; }

    // Getting out of trouble: whether a back-up is under way, the time stuck or backing up so far (s),
    // the game time the last back-up ended (s), and how often the driver reset the car and backed up.
    bool Reverse() const { return reverse_; }
    float ReverseTimer() const { return reverseTimer_; }
    float LastReverseTime() const { return lastReverseTime_; }
    int ResetCount() const { return resetCount_; }
    int ReverseCount() const { return reverseCount_; }

    // --- engine callbacks (subclasses extend both and run the base inside) ---
    void Start() override;
    void FixedUpdate() override {}
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    // Throttle plus brake; writing v sets throttle max(v, 0) and brake max(−v, 0).
    float Vertical() const { return acceleration_ + brakeReverse_; }
    void SetVertical(float v);
    void SetAcceleration(float v) { acceleration_ = v; }
    void SetBrakeReverse(float v) { brakeReverse_ = v; }
    void SetHorizontal(float v) { horizontal_ = v; }
    void SetHandBrake(bool v) { handBrake_ = v; }
    void SetBoost(bool v) { boost_ = v; }

    // One physics step of a back-up under way, which runs its course with the controls it began
    // with: false when none is under way (the driver takes its forward step).
    bool ReverseStep(float dt);
    // The stuck test at the end of a forward step. Stuck for long enough, the driver backs up with
    // the wheels turned the other way, no throttle and `backUpPedal` on the brake-reverse pedal; stuck
    // again soon after a back-up, it lets go of the pedals and resets the car. Returns what it did.
    AIStuckRules::Action StuckStep(float dt, bool stuck, float backUpPedal);

    // The settings, under the names designers know them by.
    float MaxSpeed() const { return BaseAIConfig.MaxSpeed; }
    float MinSpeed() const { return BaseAIConfig.MinSpeed; }
    float ReverseWaitTime() const { return BaseAIConfig.ReverseWaitTime; }
    float ReverseTime() const { return BaseAIConfig.ReverseTime; }
    float BetweenReverseTimeForReset() const { return BaseAIConfig.BetweenReverseTimeForReset; }
    float OffsetToTargetPoint() const { return BaseAIConfig.OffsetToTargetPoint; }
    float SpeedFactorToTargetPoint() const { return BaseAIConfig.SpeedFactorToTargetPoint; }
    float OffsetTurnPrediction() const { return BaseAIConfig.OffsetTurnPrediction; }
    float SpeedFactorToTurnPrediction() const { return BaseAIConfig.SpeedFactorToTurnPrediction; }
    float LookAngleSppedFactor() const { return BaseAIConfig.LookAngleSppedFactor; }
    float SetSteerAngleMultiplayer() const { return BaseAIConfig.SetSteerAngleMultiplayer; }

    curbside::BaseAIConfig BaseAIConfig;
    engine::Ref<AITrigger> ActiveTrigger;

private:
    void SetActiveTrigger(AITrigger* trigger);

    float acceleration_ = 0.0f, brakeReverse_ = 0.0f, horizontal_ = 0.0f, pitch_ = 0.0f;
    bool handBrake_ = false, boost_ = false;
    bool reverse_ = false;
    float reverseTimer_ = 0.0f;
    float lastReverseTime_ = 0.0f;
    int resetCount_ = 0;
    int reverseCount_ = 0;
    engine::Ref<CarController> car_;
    std::uint32_t aiDetectionMask_ = 0;
};

}  // namespace curbside
