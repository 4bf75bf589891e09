/*
 * Connects an AI driver to its car and supplies the back-up and boost-zone logic its subclasses
 * share. ReverseStep reports whether a back-up occupies the step; if not, the driver steers
 * forward and ends with StuckStep, which may begin one. Both count on reverseTimer_, which works
 * because the rules clear it at each changeover.
 */
#include "src/ai/BaseAIControl.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "src/foundation/B.h"
#include "src/vehicles/CarController.h"

namespace curbside {

void BaseAIControl::Start() {
    car_ = GetComponent<CarController>();
    if (CarController* car = car_.get())
        car->CarControl = static_cast<ICarControl*>(this);
    const GameSettings* settings = B::GameSettings();
    // Turns the layer number into a one-bit mask: layer 3 gives 8, and missing settings give layer
    // 0, mask 1.
    aiDetectionMask_ = 1u << static_cast<std::uint32_t>(settings ? settings->LayerForAiDetection.value : 0);
    if (!AIConfigAsset) {
        engine::Log::Error("AIConfigAsset is Null");
        return;
    }
    // A copy by value, so later changes to the asset do not reach this driver; without an asset
    // the struct's defaults stay in force.
    BaseAIConfig = AIConfigAsset->AIConfig;
}

void BaseAIControl::SetVertical(float v) {
    acceleration_ = std::max(v, 0.0f);
    brakeReverse_ = std::max(-v, 0.0f);
}

bool BaseAIControl::ReverseStep(float dt) {
    if (!reverse_)
        return false;
    if (AIStuckRules::ReverseStep(dt, ReverseTime(), reverseTimer_)) {
        lastReverseTime_ = engine::Time::time();
        reverse_ = false;
    }
    // Also true on the step that ends the back-up, so forward driving resumes on the next one.
    return true;
}

AIStuckRules::Action BaseAIControl::StuckStep(float dt, bool stuck, float backUpPedal) {
    const AIStuckRules::Action action = AIStuckRules::Step(stuck, dt, engine::Time::time(), lastReverseTime_,
                                                           ReverseWaitTime(), BetweenReverseTimeForReset(),
                                                           reverseTimer_);
    switch (action) {
        case AIStuckRules::Action::None:
            break;
        case AIStuckRules::Action::Reverse:
            SetHorizontal(-Horizontal());
            SetAcceleration(0.0f);
            SetBrakeReverse(backUpPedal);
            reverse_ = true;
            ++reverseCount_;
            break;
        // lastReverseTime_ is left alone, so getting stuck again inside the same window resets the
        // car again.
        case AIStuckRules::Action::Reset:
            SetHorizontal(0.0f);
            SetAcceleration(0.0f);
            SetBrakeReverse(0.0f);
            if (CarController* car = Car())
                car->ResetVehicle();
            ++resetCount_;
            break;
    }
    return action;
}

void BaseAIControl::OnTriggerEnter(engine::Collider& other) {
    // Zones are entered a few times a lap, not every step: the lookup is affordable here.
    AITrigger* trigger = other.gameObject()->GetComponent<AITrigger>();
    // Entering the zone that is already active does not draw for the boost a second time.
    if (trigger && trigger != ActiveTrigger.get())
        SetActiveTrigger(trigger);
}

void BaseAIControl::OnTriggerExit(engine::Collider& other) {
    // Where zones overlap, leaving the earlier one changes nothing, because the later one has
    // already replaced it.
    if (ActiveTrigger && other.gameObject() == ActiveTrigger->gameObject())
        SetActiveTrigger(nullptr);
}

void BaseAIControl::SetActiveTrigger(AITrigger* trigger) {
    // A boost the old zone granted ends with it; a boost from elsewhere is left alone.
    if (ActiveTrigger && boost_ && ActiveTrigger->BoostProbability > 0.0f)
        boost_ = false;
    // Replaced only after the test above, which needs the old zone's probability.
    ActiveTrigger = trigger;
    if (trigger && trigger->BoostProbability > 0.0f && engine::Random::Range(0.0f, 1.0f) < trigger->BoostProbability)
        boost_ = true;
}

}  // namespace curbside
