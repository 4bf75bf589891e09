#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace curbside {

class CarController;
class PursuitAIControl;

// The AI cars of a level (drift cars, pursuers): starts their engines when the level begins and
// keeps every pursuer's target on the player's car, whichever car that is now.
class LevelDrivers : public engine::Behaviour {
public:
    void Add(CarController* car, PursuitAIControl* pursuer);

    const std::vector<engine::Ref<CarController>>& cars() const { return cars_; }
    const std::vector<engine::Ref<PursuitAIControl>>& pursuers() const { return pursuers_; }

    void FixedUpdate() override;

private:
    std::vector<engine::Ref<CarController>> cars_;
    std::vector<engine::Ref<PursuitAIControl>> pursuers_;
    engine::Ref<CarController> target_;
    bool started_ = false;
};

}  // namespace curbside
