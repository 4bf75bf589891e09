#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace curbside {

// Desktop: Escape opens the pause panel and closes it again. Phones use the on-screen pause button.
class PauseMenuKey : public engine::Behaviour {
public:
    void Update() override;
};

}  // namespace curbside
