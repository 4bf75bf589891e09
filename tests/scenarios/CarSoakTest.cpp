// The soak: 20 scripted cars driving flat out, crashing into each other, walls, blocks and loose
// crates in a closed arena, headless. No body may go non-finite (nor need the physics guard to put it
// back), nothing may crash, and memory may grow by less than 5 % after a warm-up.
//
// CI drives 30 s of game time; CURBSIDE_SOAK_SECONDS=3600 drives the full hour.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/ICarControl.h"
#include "tests/support/HeadlessEngine.h"

namespace curbside {
namespace {

// Full throttle with a weaving wheel, a burst of reverse every twelve seconds, and a reset when the
// car has lain on its roof for three seconds: enough to keep twenty cars colliding for an hour.
class SoakDriver : public engine::Behaviour, public ICarControl {
public:
    float phase = 0.0f;
    CarController* car = nullptr;
    int resets = 0;

    float Acceleration() const override { return reversing_ ? 0.0f : 1.0f; }
    float BrakeReverse() const override { return reversing_ ? 1.0f : 0.0f; }
    float Horizontal() const override { return steer_; }
    float Pitch() const override { return 0.0f; }
    bool HandBrake() const override { return false; }
    bool Boost() const override { return false; }

    void FixedUpdate() override {
        t_ += engine::Time::fixedDeltaTime();
        const float cycle = std::fmod(t_ + phase * 2.0f, 12.0f);
        reversing_ = cycle > 8.0f && cycle < 10.0f;
        steer_ = 0.7f * std::sin(0.6f * t_ + phase);
        upsideDown_ = transform()->up().y < 0.2f ? upsideDown_ + engine::Time::fixedDeltaTime() : 0.0f;
        if (car && (upsideDown_ > 3.0f || transform()->position().y < -5.0f)) {
            car->ResetVehicle();
            upsideDown_ = 0.0f;
            ++resets;
        }
    }

private:
    float t_ = 0.0f, steer_ = 0.0f, upsideDown_ = 0.0f;
    bool reversing_ = false;
};

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

bool Finite(engine::Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

engine::GameObject* Block(const char* name, engine::Vector3 at, engine::Vector3 size, float mass = 0.0f) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform()->SetPosition(at);
    go->AddComponent<engine::BoxCollider>()->SetSize(size);
    if (mass > 0.0f)
        go->AddComponent<engine::Rigidbody>()->SetMass(mass);
    return go;
}

TEST(CarSoak, TwentyCarsCrashingStayFiniteAndMemoryStaysFlat) {
    const char* env = std::getenv("CURBSIDE_SOAK_SECONDS");
    const double seconds = env ? std::max(10.0, std::atof(env)) : 30.0;
    auto engine = testsupport::StartHeadlessEngine(0.02f);

    // A closed 80 m arena with blocks in the middle and loose crates to knock about.
    Block("Ground", {0, -0.5f, 0}, {90, 1, 90});
    for (float s : {-1.0f, 1.0f}) {
        Block("Wall", {40 * s, 1, 0}, {1, 3, 80});
        Block("Wall", {0, 1, 40 * s}, {80, 3, 1});
    }
    for (int i = 0; i < 6; ++i)
        Block("Block", {12.0f * std::cos(i * 1.047f), 0.75f, 12.0f * std::sin(i * 1.047f)}, {2, 1.5f, 2});
    std::vector<engine::Rigidbody*> bodies;
    for (int i = 0; i < 12; ++i)
        bodies.push_back(
            Block("Crate", {6.0f * std::cos(i * 0.52f), 0.5f, 6.0f * std::sin(i * 0.52f)}, {1, 1, 1}, 40.0f)
                ->GetComponent<engine::Rigidbody>());

    std::vector<SoakDriver*> drivers;
    const char* kinds[] = {"templates/cars/Hatchback", "templates/cars/HeavyAWD", "templates/cars/SportsCoupe"};
    for (int i = 0; i < 20; ++i) {
        engine::DataErrors errors;
        auto t = engine::Template::Load(kinds[i % 3], errors);
        ASSERT_TRUE(t) << errors.ToString();
        const float a = i * 6.2832f / 20.0f;
        const engine::Vector3 at{30.0f * std::cos(a), 0.3f, 30.0f * std::sin(a)};
        // Facing the middle, a little off so they glance and spin as well as hit head on.
        const engine::Quaternion facing =
            engine::Quaternion::LookRotation(engine::Vector3{-at.x + 4.0f, 0, -at.z}.normalized());
        engine::GameObject* go = engine::Instantiate(*t, at, facing);
        ASSERT_NE(go, nullptr);
        auto* car = go->GetComponent<CarController>();
        ASSERT_NE(car, nullptr);
        auto* d = go->AddComponent<SoakDriver>();
        d->phase = static_cast<float>(i);
        d->car = car;
        car->CarControl = d;
        drivers.push_back(d);
        bodies.push_back(go->GetComponent<engine::Rigidbody>());
    }

    engine::LogCapture log;
    const auto diverged = engine::PhysicsWorld::Instance().divergedBodies();
    const int frames = static_cast<int>(seconds / 0.02);
    const int warmUp = std::min(frames / 5, 50 * 60);  // a fifth of the run, at most a minute
    long nonFinite = 0, rssAfterWarmUp = 0;
    double fastest = 0.0;
    for (int f = 0; f < frames; ++f) {
        engine->RunFrames(1);
        for (engine::Rigidbody* rb : bodies) {
            if (!Finite(rb->transform()->position()) || !Finite(rb->velocity()))
                ++nonFinite;
            fastest = std::max<double>(fastest, rb->velocity().magnitude());
        }
        if (f == warmUp)
            rssAfterWarmUp = ResidentKiB();
        log.Clear();
    }
    const long rssEnd = ResidentKiB();
    int resets = 0;
    for (SoakDriver* d : drivers) resets += d->resets;
    const double growth = rssAfterWarmUp ? 100.0 * (rssEnd - rssAfterWarmUp) / rssAfterWarmUp : 0.0;
    std::printf("[ soak ] %.0f s game time, 20 cars, %zu bodies: %ld non-finite readings, %llu put back by the "
                "guard, top speed %.1f m/s, %d resets; memory %ld KiB after warm-up, %ld KiB at the end "
                "(%+.2f %%)\n",
                seconds, bodies.size(), nonFinite,
                static_cast<unsigned long long>(engine::PhysicsWorld::Instance().divergedBodies() - diverged),
                fastest, resets, rssAfterWarmUp, rssEnd, growth);
    EXPECT_EQ(nonFinite, 0);
    EXPECT_EQ(engine::PhysicsWorld::Instance().divergedBodies() - diverged, 0u);
    EXPECT_LT(fastest, 100.0) << "something was flung off";
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's quarantine holds freed memory back for a while: growth says nothing there.
#else
    EXPECT_LT(growth, 5.0);
#endif
    testsupport::StopHeadlessEngine(engine);
}

}  // namespace
}  // namespace curbside
