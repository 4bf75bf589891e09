/*
 * Gives physics tests a headless engine, builders for simple bodies and a component that records
 * callbacks. The fixture resets the shared world's settings around each test, and its Step drives
 * that world directly at a fixed rate without running engine frames. Tests add a Recorder to an
 * object, step, then read its fields.
 */
#pragma once
// Small scene builders shared by the physics tests.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine::testing {

constexpr float kDt = 0.02f;

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = std::make_unique<Engine>(EngineOptions{.headless = true});
        // Runs after the engine is made, so a test starts from the reset settings whatever
        // start-up or an earlier test left behind.
        world().ResetSettings();
    }
    void TearDown() override {
        engine_.reset();
        world().ResetSettings();
    }
    static PhysicsWorld& world() { return PhysicsWorld::Instance(); }
    // Advances physics only. Work left for the end of a frame, such as removing a broken joint,
    // needs engine_->RunFrames.
    static void Step(int n = 1) {
        for (int i = 0; i < n; ++i) world().Step(kDt);
    }

    // A static slab whose top face is at y = top.
    static GameObject* Ground(float top = 0.0f, int layer = 0) {
        GameObject* g = GameObject::Create("Ground");
        g->SetLayer(layer);
        // The slab is 1 m thick, so its centre sits half a metre below the top: top = 0 gives a
        // slab from y = -1 to 0.
        g->transform()->SetPosition({0, top - 0.5f, 0});
        g->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
        return g;
    }
    // The position is the box's centre, so a 1 m cube resting on ground at y = 0 is placed at y =
    // 0.5.
    static Rigidbody* Box(Vector3 position, Vector3 size = {1, 1, 1}, float mass = 1.0f, int layer = 0) {
        GameObject* g = GameObject::Create("Box");
        g->SetLayer(layer);
        g->transform()->SetPosition(position);
        g->AddComponent<BoxCollider>()->SetSize(size);
        Rigidbody* rb = g->AddComponent<Rigidbody>();
        rb->SetMass(mass);
        return rb;
    }

    std::unique_ptr<Engine> engine_;
};

// Counts every physics callback it receives and keeps the last collision's figures. Fixed-size
// fields only, so it allocates nothing while recording.
class Recorder : public Component {
public:
    int enter = 0, stay = 0, exit = 0, triggerEnter = 0, triggerExit = 0, jointBreaks = 0;
    float lastBreakForce = 0.0f;
    Collider* lastOther = nullptr;
    Rigidbody* lastOtherBody = nullptr;
    Vector3 enterImpulse, enterRelativeVelocity, lastNormal, stayImpulseSum;
    int lastContactCount = 0;

    void OnCollisionEnter(const Collision& c) override {
        ++enter;
        enterImpulse = c.impulse();
        enterRelativeVelocity = c.relativeVelocity();
        Take(c);
    }
    void OnCollisionStay(const Collision& c) override {
        ++stay;
        // Adds up over all stay callbacks, unlike enterImpulse, which keeps only the latest enter.
        stayImpulseSum += c.impulse();
        Take(c);
    }
    void OnCollisionExit(const Collision& c) override {
        ++exit;
        // Only the collider is updated here; the body, contact count and normal still describe the
        // last enter or stay.
        lastOther = c.collider();
    }
    void OnTriggerEnter(Collider& other) override {
        ++triggerEnter;
        lastOther = &other;
    }
    void OnTriggerExit(Collider& other) override {
        ++triggerExit;
        lastOther = &other;
    }
    void OnJointBreak(float f) override {
        ++jointBreaks;
        lastBreakForce = f;
    }

private:
    void Take(const Collision& c) {
        lastOther = c.collider();
        lastOtherBody = c.rigidbody();
        lastContactCount = c.contactCount();
        // Without contacts there is no first one to read, so the previous normal stays.
        if (c.contactCount() > 0)
            lastNormal = c.GetContact(0).normal;
    }
};

}  // namespace engine::testing
