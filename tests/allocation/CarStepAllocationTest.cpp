// A car's physics step allocates nothing once it is warm: three shipped cars on the proving ground
// pull away through the gears, weave, brake hard enough for the anti-lock, turn on the handbrake
// and reverse; the whole drive runs once to warm up, then again with every operator new inside
// the fixed step counted (the car logic and its wheels, the wheel colliders, the world step and its
// callbacks). The cars' lights, sounds and visual effects are taken off first: they answer the
// car's events (a gear change switches the reversing lamps) but are frame work, held to no
// allocation by the frame's own test; so is the frame and render work around the step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Subsystem.h"
#include "engine/core/Template.h"
#include "engine/core/Object.h"
#include "src/effects/CarLighting.h"
#include "src/effects/VehicleSFX.h"
#include "src/effects/VehicleVFX.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/CarScriptedControl.h"
#include "tests/support/HeadlessEngine.h"

namespace {
bool gCounting = false;
long gAllocations = 0;

void* CountedAlloc(std::size_t n) {
    if (gCounting)
        ++gAllocations;
    return std::malloc(n ? n : 1);
}
}  // namespace

void* operator new(std::size_t n) {
    if (void* p = CountedAlloc(n))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = CountedAlloc(n))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return CountedAlloc(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return CountedAlloc(n);
}
// Every form goes through malloc and free, so the pairs match even where the compiler, seeing both
// inlined, cannot tell.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Every form goes through malloc and free, so the pairs match even where the compiler, seeing both
// inlined, cannot tell.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
#pragma GCC diagnostic pop

namespace curbside {
namespace {

constexpr float kDt = 0.02f;

// Last in every phase: counting starts when the frame begins (just before the fixed step's
// FixedUpdates) and stops after every subsystem's fixed step, the physics world's included.
class StepCounter : public engine::Subsystem {
public:
    bool armed = false;
    void OnBeginFrame() override { gCounting = armed; }
    void OnFixedStep(float) override { gCounting = false; }
    int Order() const override { return 1 << 20; }
};

struct Phase {
    const char* name;
    int steps;
    CarControlValues values;
    bool weave;  // steer back and forth instead of holding `values.horizontal`
};

const Phase kDrive[] = {
    {"full throttle through the gears", 250, {.acceleration = 1.0f}, false},
    {"weaving at speed", 100, {.acceleration = 0.6f}, true},
    {"hard braking with the anti-lock", 100, {.brakeReverse = 1.0f}, false},
    {"a handbrake turn", 60, {.acceleration = 0.4f, .horizontal = 1.0f, .handBrake = true}, false},
    {"reversing", 120, {.brakeReverse = 1.0f, .horizontal = -0.5f}, false},
};

TEST(CarStepAllocation, NoHeapAllocationInTheStepOnceWarm) {
    auto engine = testsupport::StartHeadlessEngine(kDt);
    auto& counter = engine->AddSubsystem<StepCounter>();
    engine::SceneLoader::Install();
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("ProvingGround"));
    std::vector<CarScriptedControl*> drivers;
    std::vector<CarController*> carControllers;
    const char* const cars[] = {"Hatchback", "SportsCoupe", "HeavyAWD"};
    for (int i = 0; i < 3; ++i) {
        engine::DataErrors errors;
        auto t = engine::Template::Load(std::string("templates/cars/") + cars[i], errors);
        ASSERT_TRUE(t) << errors.ToString();
        // Lanes far enough apart that the cars never touch: a contact is not a step's steady state.
        engine::GameObject* go = engine::Instantiate(*t, {-20.0f + 20.0f * static_cast<float>(i), 0.05f, -60.0f},
                                                     engine::Quaternion::identity());
        ASSERT_NE(go, nullptr);
        auto* car = go->GetComponent<CarController>();
        ASSERT_NE(car, nullptr);
        auto* driver = go->AddComponent<CarScriptedControl>();
        car->CarControl = driver;
        drivers.push_back(driver);
        carControllers.push_back(car);
        for (auto* c : go->GetComponentsInChildren<CarLighting>(true)) engine::DestroyImmediate(c);
        for (auto* c : go->GetComponentsInChildren<VehicleSFX>(true)) engine::DestroyImmediate(c);
        for (auto* c : go->GetComponentsInChildren<VehicleVFX>(true)) engine::DestroyImmediate(c);
    }
    engine->RunFrames(25);  // settled on the springs

    float topSpeed = 0.0f;
    int topGear = 0;
    for (int pass = 0; pass < 2; ++pass) {
        counter.armed = pass == 1;
        for (const Phase& phase : kDrive) {
            gAllocations = 0;
            for (int s = 0; s < phase.steps; ++s) {
                for (CarScriptedControl* d : drivers) {
                    d->Values = phase.values;
                    if (phase.weave)
                        d->Values.horizontal = (s / 25) % 2 == 0 ? 0.7f : -0.7f;
                }
                engine->RunFrames(1);
                for (CarController* car : carControllers) {
                    topSpeed = std::max(topSpeed, car->CurrentSpeed);
                    topGear = std::max(topGear, car->CurrentGear());
                }
            }
            if (pass == 1) {
                EXPECT_EQ(gAllocations, 0) << phase.name << ": allocations over " << phase.steps << " steps";
            }
        }
    }
    // The drive did what it says: up through the gears at speed.
    EXPECT_GT(topSpeed, 20.0f);
    EXPECT_GE(topGear, 3);
    counter.armed = false;
    testsupport::StopHeadlessEngine(engine);
}

}  // namespace
}  // namespace curbside
