/*
 * Checks which contact and trigger callbacks physics steps deliver, how often, to which objects
 * and with what values. Recorder components on the objects count the calls and keep the last data,
 * and each test steps the world and then reads them. The global new and delete operators are
 * replaced by counting versions, which hold for the whole program this is linked into. The last
 * test uses that count to show that a settled scene steps without touching the heap.
 */
#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/physics/Physics.h"
#include "tests/physics/PhysicsTestSupport.h"

// Counts allocations so a test can prove a warm scene reports contacts without allocating.
namespace {
// Atomic because new may be called from several threads. It is initialized at compile time, so
// allocations made while other globals are being constructed are counted properly.
std::atomic<long> gAllocations{0};
}
// Every plain and nothrow form goes through malloc/free so the pairs always match.
namespace {
// Shared by the new operators below. malloc(0) may return null, which would look like a failure,
// so a request for 0 bytes asks for 1.
void* CountedAlloc(std::size_t n) {
    ++gAllocations;
    return std::malloc(n ? n : 1);
}
}  // namespace
void* operator new(std::size_t n) {
    if (void* p = CountedAlloc(n))
        return p;
    // Plain new may not return null, as callers don't test for it, so failure has to leave as an
    // exception.
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = CountedAlloc(n))
        return p;
    throw std::bad_alloc();
}
// The nothrow forms hand a failed malloc back as null, which is what their callers test for.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return CountedAlloc(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return CountedAlloc(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
// The compiler may pick the sized forms when it knows the type. free needs no size, so the
// argument is ignored.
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

namespace engine::testing {
namespace {

using ContactTest = PhysicsTest;

TEST_F(ContactTest, EnterOnceStayEveryStepExitWhenParting) {
    GameObject* ground = Ground(0.0f);
    auto* groundRec = ground->AddComponent<Recorder>();
    Rigidbody* box = Box({0, 1.0f, 0});
    auto* boxRec = box->gameObject()->AddComponent<Recorder>();

    int steps = 0;
    // The limit of 100 steps turns a contact that never comes into a failed check instead of an
    // endless loop.
    while (boxRec->enter == 0 && steps < 100) {
        Step();
        ++steps;
    }
    ASSERT_EQ(boxRec->enter, 1);
    EXPECT_EQ(groundRec->enter, 1);
    EXPECT_EQ(boxRec->lastOther, ground->GetComponent<BoxCollider>());
    EXPECT_EQ(boxRec->lastOtherBody, nullptr);  // the ground is static
    EXPECT_EQ(groundRec->lastOtherBody, box);
    EXPECT_GT(boxRec->lastNormal.y, 0.9f);      // points from the ground toward the box
    EXPECT_LT(groundRec->lastNormal.y, -0.9f);  // and the other way for the ground
    // The step that reports Enter doesn't report Stay as well. That is why the 30 steps below must
    // give exactly 30.
    EXPECT_EQ(boxRec->stay, 0);

    Step(30);
    EXPECT_EQ(boxRec->enter, 1);
    // The exact count also shows that a box at rest keeps getting Stay; coming to rest must not
    // silence the callback.
    EXPECT_EQ(boxRec->stay, 30);
    EXPECT_EQ(groundRec->stay, 30);
    EXPECT_GE(boxRec->lastContactCount, 1);
    // Resting: the ground carries the weight, impulse per step ≈ m g dt, pointing up at the box.
    EXPECT_NEAR(boxRec->stayImpulseSum.y / 30.0f, 9.81f * kDt, 0.05f);

    // Lifts the box clear of the ground and stops it. Exit must come with the next step, and the
    // five steps after that are too few for it to fall back and enter again.
    box->SetPosition({0, 5, 0});
    box->SetVelocity({0, 0, 0});
    Step();
    EXPECT_EQ(boxRec->exit, 1);
    EXPECT_EQ(groundRec->exit, 1);
    Step(5);
    EXPECT_EQ(boxRec->exit, 1);
    EXPECT_EQ(boxRec->enter, 1);
}

TEST_F(ContactTest, ImpulseAndRelativeVelocityGrowWithImpactSpeed) {
    const float speeds[] = {2.0f, 5.0f, 10.0f};
    float lastImpulse = 0.0f, lastRelative = 0.0f;
    for (float speed : speeds) {
        SCOPED_TRACE(speed);
        // A fresh engine for each speed keeps the ground and box of the last round out of this
        // one. Pointers from the old engine must not be used after this.
        engine_ = std::make_unique<Engine>(EngineOptions{.headless = true});
        Ground(0.0f);
        // Starts with a gap of 0.05 plus half a step of travel, so it never begins in contact. At
        // speed 10 that is 0.05 + 0.1 = 0.15, less than one step of 0.2.
        Rigidbody* box = Box({0, 0.55f + speed * kDt * 0.5f, 0}, {1, 1, 1}, 10.0f);
        // Without gravity the box arrives at exactly the speed under test.
        box->SetUseGravity(false);
        box->SetVelocity({0, -speed, 0});
        auto* rec = box->gameObject()->AddComponent<Recorder>();
        for (int i = 0; i < 20 && rec->enter == 0; ++i) Step();
        ASSERT_EQ(rec->enter, 1);
        // The other side (the ground) moves up relative to the box at the impact speed.
        EXPECT_NEAR(rec->enterRelativeVelocity.y, speed, 0.05f * speed);
        EXPECT_GT(rec->enterImpulse.y, 0.0f);
        EXPECT_GT(rec->enterImpulse.magnitude(), lastImpulse);
        EXPECT_GT(rec->enterRelativeVelocity.magnitude(), lastRelative);
        // Each round has to beat the one before, so the speeds must stay in rising order.
        lastImpulse = rec->enterImpulse.magnitude();
        lastRelative = rec->enterRelativeVelocity.magnitude();
    }
}

TEST_F(ContactTest, CallbacksReachTheColliderObjectAndItsBodyObject) {
    Ground(0.0f);
    GameObject* car = GameObject::Create("Car");
    car->transform()->SetPosition({0, 1.0f, 0});
    auto* body = car->AddComponent<Rigidbody>();
    auto* carRec = car->AddComponent<Recorder>();
    // The car has the body but no collider and the bumper has the collider but no body, so one
    // contact has to reach two objects.
    GameObject* bumper = GameObject::Create("Bumper", car->transform());
    auto* bumperCollider = bumper->AddComponent<BoxCollider>();
    auto* bumperRec = bumper->AddComponent<Recorder>();
    for (int i = 0; i < 100 && carRec->enter == 0; ++i) Step();
    EXPECT_EQ(carRec->enter, 1);
    EXPECT_EQ(bumperRec->enter, 1);
    EXPECT_EQ(bumperCollider->attachedRigidbody(), body);
}

TEST_F(ContactTest, LayerMatrixStopsTwoLayersFromTouching) {
    struct Case {
        bool ignore;
        bool expectRest;
    };
    for (Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.ignore);
        engine_ = std::make_unique<Engine>(EngineOptions{.headless = true});
        Physics::IgnoreLayerCollision(3, 7, c.ignore);
        // Asks with the layers swapped: the setting holds for the pair, whichever comes first.
        EXPECT_EQ(Physics::GetIgnoreLayerCollision(7, 3), c.ignore);
        Ground(0.0f, 3);
        Rigidbody* box = Box({0, 1, 0}, {1, 1, 1}, 1.0f, 7);
        auto* rec = box->gameObject()->AddComponent<Recorder>();
        // 60 steps are 1.2 s, enough to fall about 7 units. A box that misses the ground ends far
        // below -2, while one that lands rests with its centre at 0.5.
        Step(60);
        if (c.expectRest) {
            EXPECT_NEAR(box->position().y, 0.5f, 0.02f);
            EXPECT_EQ(rec->enter, 1);
        } else {
            EXPECT_LT(box->position().y, -2.0f);
            EXPECT_EQ(rec->enter, 0);
        }
    }
}

// Triggers: Enter and Exit once each, to both sides, and the body passes straight through.
TEST_F(ContactTest, TriggerReportsEnterAndExitOnceToBothSidesAndNeverPushes) {
    GameObject* zone = GameObject::Create("Checkpoint-1");
    zone->transform()->SetPosition({0, 0, 0});
    auto* zoneCollider = zone->AddComponent<BoxCollider>();
    // The zone is 1 deep in z, from -0.5 to 0.5, so the car is inside for several steps. Enter
    // must still be reported once.
    zoneCollider->SetSize({4, 4, 1});
    zoneCollider->SetIsTrigger(true);
    auto* zoneRec = zone->AddComponent<Recorder>();

    GameObject* car = GameObject::Create("Car");
    car->transform()->SetPosition({0, 0, -5});
    auto* body = car->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    // With drag and gravity off nothing but a push could change the speed, which gives the last
    // check its meaning.
    body->SetDrag(0.0f);
    auto* carRec = car->AddComponent<Recorder>();
    GameObject* shell = GameObject::Create("Shell", car->transform());
    auto* shellCollider = shell->AddComponent<BoxCollider>();
    auto* shellRec = shell->AddComponent<Recorder>();
    body->SetVelocity({0, 0, 10});

    Step(100);  // 20 m: through the zone and out the other side
    EXPECT_EQ(zoneRec->triggerEnter, 1);
    EXPECT_EQ(zoneRec->triggerExit, 1);
    // The zone is told of the child's collider, not of the car object that carries the body.
    EXPECT_EQ(zoneRec->lastOther, shellCollider);
    EXPECT_EQ(carRec->triggerEnter, 1);
    EXPECT_EQ(carRec->triggerExit, 1);
    EXPECT_EQ(carRec->lastOther, zoneCollider);
    EXPECT_EQ(shellRec->triggerEnter, 1);
    EXPECT_EQ(shellRec->triggerExit, 1);
    EXPECT_EQ(carRec->enter + zoneRec->enter, 0);   // no collision callbacks for triggers
    EXPECT_NEAR(body->velocity().z, 10.0f, 1e-3f);  // never pushed
}

TEST_F(ContactTest, WarmSceneReportsContactsWithoutAllocating) {
    const long atStart = gAllocations.load();
    Ground(0.0f);
    for (int i = 0; i < 10; ++i) {
        // Spreads the boxes from x = -7 to 6.5 at heights of 0.5, 1.5 and 2.5, so some start on
        // the ground and others land during the warm-up.
        Rigidbody* b = Box({static_cast<float>(i) * 1.5f - 7.0f, 0.5f + static_cast<float>(i % 3), 0});
        b->gameObject()->AddComponent<Recorder>();
    }
    // A kinematic pusher keeps contacts starting and ending.
    Rigidbody* pusher = Box({-9, 0.5f, 0});
    pusher->SetIsKinematic(true);
    pusher->gameObject()->AddComponent<Recorder>();
    // Places the pusher by absolute step number, so the measured loop goes on from 150 without a
    // jump.
    auto moveStep = [&](int i) {
        pusher->MovePosition({-9.0f + 0.02f * static_cast<float>(i), 0.5f, 0});
        Step();
    };
    for (int i = 0; i < 150; ++i) moveStep(i);  // warm: buffers grown, pairs seen
    long before = gAllocations.load();
    ASSERT_GT(before, atStart);  // the counter does see this binary's allocations
    // Any new in these 50 steps counts, whoever calls it, so the Recorder callbacks must not
    // allocate either.
    for (int i = 150; i < 200; ++i) moveStep(i);
    EXPECT_EQ(gAllocations.load() - before, 0);
}

}  // namespace
}  // namespace engine::testing
