/*
 * Each test builds an Engine with a forced frame time, so no result hangs on the real clock, and
 * then runs it by Frame, RunFrames or Run. Phases notes the subsystem calls and Actor the
 * component calls, both in one shared list from the test support code, so their order relative to
 * each other can be compared. The other tests count steps or read the static Time values. Calls
 * from earlier frames have to be taken out of the list before the frame under test.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

using test::TakeCalls;
using V = std::vector<std::string>;

// The id is put before each mark, so two instances can be told apart in the shared list.
struct Phases : Subsystem {
    std::string id;
    int order;
    Phases(std::string i, int o) : id(std::move(i)), order(o) {}
    void Note(const char* w) { test::Calls().push_back(id + "." + w); }
    void OnBeginFrame() override { Note("begin"); }
    void OnFixedStep(float dt) override {
        EXPECT_FLOAT_EQ(dt, Time::fixedDeltaTime());
        Note("step");
    }
    void OnRender() override { Note("render"); }
    void OnEndFrame() override { Note("end"); }
    int Order() const override { return order; }
};

struct Actor : Behaviour {
    void FixedUpdate() override { test::Calls().push_back("FixedUpdate"); }
    void Update() override { test::Calls().push_back("Update"); }
    void LateUpdate() override { test::Calls().push_back("LateUpdate"); }
    void OnDestroy() override { test::Calls().push_back("OnDestroy"); }
    // Each await parks the routine until a different point of the frame loop, and the mark after
    // it shows that the point was reached.
    Routine Waits() {
        co_await WaitForFixedStep{};
        test::Calls().push_back("routine.fixed");
        co_await NextFrame{};
        test::Calls().push_back("routine.frame");
        co_await WaitForEndOfFrame{};
        test::Calls().push_back("routine.endOfFrame");
    }
};

EngineOptions Forced(float dt) {
    EngineOptions o;
    o.forcedFrameTime = dt;
    return o;
}

TEST(FrameLoop, PhasesRunInOrderWithSubsystemsSortedByOrder) {
    Engine engine(Forced(0.02f));
    engine.AddSubsystem<Phases>("late", 10);
    engine.AddSubsystem<Phases>("early", -5);
    Actor* a = GameObject::Create("A")->AddComponent<Actor>();
    // This frame gets the new object's first calls out of the way, and TakeCalls below throws them
    // out, so the list compared holds one frame only.
    engine.Frame();
    a->StartRoutine(a->Waits());
    TakeCalls();
    // Destroy only marks the object: it still gets its whole round of updates in this frame, and
    // OnDestroy comes after LateUpdate and before rendering.
    Destroy(a->gameObject());
    engine.Frame();
    EXPECT_EQ(TakeCalls(), (V{"early.begin", "late.begin", "FixedUpdate", "early.step", "late.step",
                              "routine.fixed", "Update", "LateUpdate", "OnDestroy", "early.render",
                              "late.render", "early.end", "late.end"}));
}

TEST(FrameLoop, RoutinePhasesWithinOneFrame) {
    Engine engine(Forced(0.02f));
    Actor* a = GameObject::Create("A")->AddComponent<Actor>();
    engine.Frame();
    a->StartRoutine(a->Waits());
    engine.RunFrames(2);
    V calls = TakeCalls();
    // Drops every mark that does not begin with "routine", since Actor's updates go into the same
    // list.
    std::erase_if(calls, [](const std::string& s) { return s.rfind("routine", 0) != 0; });
    EXPECT_EQ(calls, (V{"routine.fixed", "routine.frame", "routine.endOfFrame"}));
}

TEST(FrameLoop, TimeAdvancesByTheForcedFrameTime) {
    Engine engine(Forced(0.02f));
    struct Probe : Behaviour {
        std::vector<float> fixedDt, frameDt;
        void FixedUpdate() override { fixedDt.push_back(Time::deltaTime()); }
        void Update() override { frameDt.push_back(Time::deltaTime()); }
    };
    Probe* p = GameObject::Create("P")->AddComponent<Probe>();
    // A new engine starts the count at 0, although Time is static and earlier tests have run
    // frames.
    EXPECT_EQ(Time::frameCount(), 0);
    engine.RunFrames(50);
    EXPECT_EQ(Time::frameCount(), 50);
    EXPECT_NEAR(Time::time(), 1.0f, 1e-5f);
    EXPECT_NEAR(Time::unscaledTime(), 1.0f, 1e-5f);
    EXPECT_NEAR(Time::fixedTime(), 1.0f, 1e-5f);
    EXPECT_EQ(p->fixedDt.size(), 50u);
    EXPECT_FLOAT_EQ(p->fixedDt.front(), 0.02f);
    EXPECT_FLOAT_EQ(p->frameDt.back(), 0.02f);
    EXPECT_FALSE(Time::inFixedTimeStep());
    EXPECT_GE(Time::realtimeSinceStartup(), 0.0f);
}

// Fixed steps per frame at various time scales and frame times, including the 0.333 s cap.
TEST(FrameLoop, FixedStepsFollowScaledTimeAndTheCap) {
    struct Case {
        float frameTime, scale;
        int frames;
        int expectedSteps;
        float expectedGameTime;
    };
    // Steps are scaled game time divided by 0.02. At scale 0.5 a frame adds 0.01, so ten frames
    // give 5 steps. A 1 s frame is cut to 0.333, so three give 0.999 s, and 49.95 rounds down to
    // 49 steps.
    const Case cases[] = {
        {0.02f, 1.0f, 10, 10, 0.2f}, {0.02f, 0.5f, 10, 5, 0.1f}, {0.02f, 2.0f, 10, 20, 0.4f},
        {0.02f, 0.0f, 10, 0, 0.0f},  {0.01f, 1.0f, 10, 5, 0.1f}, {1.0f, 1.0f, 3, 49, 0.999f},  // capped
        {0.05f, 1.0f, 4, 10, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameTime << " x" << c.scale);
        // Each case has its own engine, because the expected counts assume that time starts at
        // zero with no part of a step left over.
        Engine engine(Forced(c.frameTime));
        struct Count : Behaviour {
            int steps = 0;
            void FixedUpdate() override { ++steps; }
        };
        Count* n = GameObject::Create("N")->AddComponent<Count>();
        Time::SetTimeScale(c.scale);
        engine.RunFrames(c.frames);
        EXPECT_EQ(n->steps, c.expectedSteps);
        EXPECT_NEAR(Time::time(), c.expectedGameTime, 1e-4f);
        // Unscaled time ignores both the scale and the cap: the capped case reads 3 s here against
        // 0.999 s of game time.
        EXPECT_NEAR(Time::unscaledTime(), c.frameTime * c.frames, 1e-4f);
    }
}

TEST(FrameLoop, RunStopsAtTheFrameOrTimeLimitOrOnQuit) {
    {
        // The blocks end each engine's life before the next one is built.
        EngineOptions o = Forced(0.02f);
        o.frames = 7;
        Engine engine(o);
        EXPECT_EQ(engine.Run(), 0);
        EXPECT_EQ(Time::frameCount(), 7);
    }
    {
        EngineOptions o = Forced(0.02f);
        o.seconds = 0.5;
        Engine engine(o);
        engine.Run();
        // 0.5 s at 0.02 s a frame is 25 frames.
        EXPECT_EQ(Time::frameCount(), 25);
    }
    {
        Engine engine(Forced(0.02f));
        struct Quitter : Behaviour {
            void Update() override {
                // The count already includes the running frame, so this fires in the third one.
                // Run starts no further frame after it and returns the code given to Quit.
                if (Time::frameCount() == 3)
                    Engine::Current().Quit(4);
            }
        };
        GameObject::Create("Q")->AddComponent<Quitter>();
        EXPECT_EQ(engine.Run(), 4);
        EXPECT_EQ(Time::frameCount(), 3);
    }
}

TEST(FrameLoop, SubsystemsAreFoundByTypeAndCanLeave) {
    Engine engine(Forced(0.02f));
    Phases& p = engine.AddSubsystem<Phases>("p", 0);
    EXPECT_EQ(engine.GetSubsystem<Phases>(), &p);
    // This one is a local registered by reference, and it dies before the engine does, so it has
    // to be unregistered while it still exists.
    Phases outside("o", 1);
    engine.RegisterSubsystem(outside);
    engine.UnregisterSubsystem(outside);
    TakeCalls();
    engine.Frame();
    V calls = TakeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "o.begin"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "p.begin"), 1);
}

TEST(FrameLoop, ComponentsWithoutUpdatesStayOffTheUpdateLists) {
    Engine engine(Forced(0.02f));
    struct Plain : Behaviour {};
    for (int i = 0; i < 10; ++i) GameObject::Create("P")->AddComponent<Plain>();
    GameObject::Create("A")->AddComponent<Actor>();
    // Ten components without overrides add nothing and Actor adds one. No frame has run yet, so
    // the list is already right once the components are added.
    EXPECT_EQ(engine.lifecycle().updateCount(), 1);
}

}  // namespace
}  // namespace engine
