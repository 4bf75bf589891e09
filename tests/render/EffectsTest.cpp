/*
 * Drives particle systems, trails and an animator by hand, with no frame loop. Each test declares
 * an Engine before creating its objects, sets public fields, advances the component with explicit
 * times and reads its state back. Particles advance by a time step passed to Simulate, while a
 * trail's Sample takes the current clock reading and ages its points against it.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"

using namespace engine;

TEST(ParticleSystem, EmitTakesPerParticleValuesOrTheSystemsOwn) {
    Engine engine;
    GameObject* g = GameObject::Create("Smoke");
    g->transform()->SetPosition({1, 2, 3});
    auto* ps = g->AddComponent<ParticleSystem>();
    // Start stopped and empty, so that only the Emit calls below add particles and the count of 2
    // is exact.
    ps->Stop(true, true);
    ps->startSize = 0.4f;
    ps->startLifetime = 2;
    ps->startColor = Color(0.2f, 0.2f, 0.2f, 1);
    ps->shapeAngle = 0;
    ps->startSpeed = 3;

    EmitParams p;
    p.position = Vector3(5, 0, 0);
    p.velocity = Vector3(0, 10, 0);
    p.startSize = 2;
    p.startLifetime = 0.5f;
    p.startColor = Color::red();
    ps->Emit(p, 1);
    ps->Emit(1);
    ASSERT_EQ(ps->particleCount(), 2);
    const Particle& a = ps->particles()[0];
    EXPECT_EQ(a.position, Vector3(5, 0, 0));
    EXPECT_EQ(a.size, 2);
    EXPECT_EQ(a.color, Color::red());
    const Particle& b = ps->particles()[1];
    EXPECT_EQ(b.position, Vector3(1, 2, 3));
    EXPECT_EQ(b.velocity, Vector3(0, 0, 3)) << "a zero cone fires along the object's forward axis";
    EXPECT_EQ(b.size, 0.4f);

    ps->gravityModifier = 1;
    ps->Simulate(0.25f);
    // Gravity over one step: 10 - 9.81 * 0.25 = 7.5475.
    EXPECT_NEAR(ps->particles()[0].velocity.y, 10 - 9.81f * 0.25f, 1e-4f);
    // The total is now 0.55 s, past the first particle's 0.5 s but well inside the second one's 2
    // s.
    ps->Simulate(0.3f);
    EXPECT_EQ(ps->particleCount(), 1) << "the half-second particle has expired";

    ps->maxParticles = 3;
    // One particle is still alive, so the cap of 3 lets only two of the ten through.
    ps->Emit(10);
    EXPECT_EQ(ps->particleCount(), 3);
}

TEST(ParticleSystem, EmitsOverTimeOnlyWhilePlaying) {
    Engine engine;
    auto* ps = GameObject::Create("Exhaust")->AddComponent<ParticleSystem>();
    ps->Stop(true, true);
    ps->emissionRate = 20;
    ps->startLifetime = 100;
    ps->Simulate(1);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Play();
    // 20 per second * 0.05 s is one particle a step; the lifetime of 100 keeps them all alive for
    // the count.
    for (int i = 0; i < 10; ++i) ps->Simulate(0.05f);
    EXPECT_EQ(ps->particleCount(), 10);
    ps->looping = false;
    ps->duration = 0.2f;
    ps->Stop();
    // Stop then Play begins a new run: the 0.5 s already played does not count against the
    // duration. The run adds 0.2 s * 20 = 4 particles to the ten that the plain Stop kept, giving
    // 14.
    ps->Play();
    for (int i = 0; i < 20; ++i) ps->Simulate(0.05f);
    EXPECT_FALSE(ps->isPlaying()) << "a one-shot system stops after its duration";
    EXPECT_EQ(ps->particleCount(), 14);

    // Play and Stop reach child systems.
    GameObject* child = GameObject::Create("Sparks", ps->transform());
    auto* cps = child->AddComponent<ParticleSystem>();
    cps->Stop();
    ps->Play(true);
    EXPECT_TRUE(cps->isPlaying());
    ps->Stop(true, true);
    EXPECT_FALSE(cps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST(TrailRenderer, LaysPointsByDistanceAndForgetsThemAfterItsTime) {
    Engine engine;
    GameObject* g = GameObject::Create("Skid");
    auto* t = g->AddComponent<TrailRenderer>();
    t->time = 1;
    t->minVertexDistance = 0.5f;
    t->Sample(0);
    g->transform()->SetPosition({0.2f, 0, 0});
    t->Sample(0.1f);
    EXPECT_EQ(t->positionCount(), 1) << "moved less than the minimum distance";
    g->transform()->SetPosition({1, 0, 0});
    t->Sample(0.2f);
    g->transform()->SetPosition({2, 0, 0});
    t->Sample(0.3f);
    EXPECT_EQ(t->positionCount(), 3);
    // The points span x from 0 to 2; the other 0.3 is margin the trail adds around them.
    EXPECT_NEAR(t->bounds().size.x, 2 + 0.3f, 1e-4f);

    t->emitting = false;
    g->transform()->SetPosition({5, 0, 0});
    // Points were laid at 0, 0.2 and 0.3. At 1.1 only the first is older than 1 s; at 1.35 the
    // other two are as well.
    t->Sample(1.1f);
    EXPECT_EQ(t->positionCount(), 2) << "not emitting: no new points, old ones expire";
    t->Sample(1.35f);
    EXPECT_EQ(t->positionCount(), 0);

    t->emitting = true;
    t->Sample(2);
    t->Clear();
    EXPECT_EQ(t->positionCount(), 0);
}

TEST(Animator, BoolParametersSwitchTheirStates) {
    Engine engine;
    GameObject* lamp = GameObject::Create("Lamp");
    GameObject* glow = GameObject::Create("Glow", lamp->transform());
    GameObject* shards = GameObject::Create("Shards", lamp->transform());
    auto* a = lamp->AddComponent<Animator>();
    // Each entry names a parameter, an object and the active state the object gets when the
    // parameter is set to true.
    a->states = {{"LightIsOn", glow, true}, {"IsBroken", shards, true}, {"IsBroken", glow, false}};
    EXPECT_FALSE(a->GetBool("LightIsOn"));
    // Neither naming a parameter in the states nor reading it creates it; until it is set it reads
    // false.
    EXPECT_FALSE(a->HasParameter(Animator::StringToHash("LightIsOn")));

    const int on = Animator::StringToHash("LightIsOn");
    EXPECT_EQ(on, Animator::StringToHash("LightIsOn"));
    EXPECT_NE(on, Animator::StringToHash("IsBroken"));
    a->SetBool(on, true);
    EXPECT_TRUE(a->GetBool("LightIsOn"));
    EXPECT_TRUE(glow->activeSelf());
    a->SetBool("LightIsOn", false);
    EXPECT_FALSE(glow->activeSelf());
    a->SetBool("IsBroken", true);
    EXPECT_TRUE(shards->activeSelf());
    EXPECT_FALSE(glow->activeSelf());
}
