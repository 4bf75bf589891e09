#include "src/ai/BaseAIControl.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "src/foundation/B.h"
#include "src/vehicles/CarController.h"

namespace curbside {

void BaseAIControl::Start() {
    car_ = GetComponent<CarController>();
    if (CarController* car = car_.get())
        car->CarControl = static_cast<ICarControl*>(this);
    const GameSettings* settings = B::GameSettings();
    aiDetectionMask_ = 1u << static_cast<std::uint32_t>(settings ? settings->LayerForAiDetection.value : 0);
    if (!AIConfigAsset) {
        engine::Log::Error("AIConfigAsset is Null");
        return;
    }
    BaseAIConfig = AIConfigAsset->AIConfig;
}

void BaseAIControl::SetVertical(float v) {
    acceleration_ = std::max(v, 0.0f);
    brakeReverse_ = std::max(-v, 0.0f);
}

void BaseAIControl::OnTriggerEnter(engine::Collider& other) {
    // Zones are entered a few times a lap, not every step: the lookup is affordable here.
    AITrigger* trigger = other.gameObject()->GetComponent<AITrigger>();
    if (trigger && trigger != ActiveTrigger.get())
        SetActiveTrigger(trigger);
}

void BaseAIControl::OnTriggerExit(engine::Collider& other) {
    if (ActiveTrigger && other.gameObject() == ActiveTrigger->gameObject())
        SetActiveTrigger(nullptr);
}

void BaseAIControl::SetActiveTrigger(AITrigger* trigger) {
    // A boost the old zone granted ends with it; a boost from elsewhere is left alone.
    if (ActiveTrigger && boost_ && ActiveTrigger->BoostProbability > 0.0f)
        boost_ = false;
    ActiveTrigger = trigger;
    if (trigger && trigger->BoostProbability > 0.0f && engine::Random::Range(0.0f, 1.0f) < trigger->BoostProbability)
        boost_ = true;
}

}  // namespace curbside
