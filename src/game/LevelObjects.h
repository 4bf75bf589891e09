#pragma once
#include <memory>

#include "engine/core/Behaviour.h"

namespace curbside {

class LevelFile;

// Sits on a level's object group and builds the level's road, lots, bays and props the first time
// the group is shown, so a game scene with many levels only pays for the one being played.
class LevelObjects : public engine::Behaviour {
public:
    void SetLevel(std::shared_ptr<const LevelFile> level) { level_ = std::move(level); }
    const LevelFile* level() const { return level_.get(); }
    bool built() const { return built_; }

    void Awake() override;

private:
    std::shared_ptr<const LevelFile> level_;
    bool built_ = false;
};

}  // namespace curbside
