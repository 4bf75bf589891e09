/*
 * Checks routines, which are coroutines that a behaviour starts and the engine resumes at their
 * chosen wait: next frame, scaled or real seconds, fixed step, end of frame or a condition.
 * StartRoutine runs a routine up to its first wait, and after that the frames drive it. Runner
 * offers one routine for each kind of wait and logs each step with its frame number, so a test can
 * compare exact resume times. Other tests check that stopping, deactivating, destroying or
 * throwing ends a routine and releases its coroutine frame.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// Records the frame in which each step of its routines runs.
struct Runner : Behaviour {
    std::vector<std::string> log;
    // Produces entries such as begin@1, the step and the current frame number.
    void Mark(const std::string& what) { log.push_back(what + "@" + std::to_string(Time::frameCount())); }

    Routine Frames(int n) {
        Mark("begin");
        for (int i = 0; i < n; ++i) {
            co_await NextFrame{};
            Mark("frame");
        }
        Mark("end");
    }
    Routine Seconds(float s) {
        Mark("begin");
        co_await WaitForSeconds{s};
        Mark("end");
    }
    Routine Realtime(float s) {
        co_await WaitForSecondsRealtime{s};
        Mark("real");
    }
    Routine Fixed(int n) {
        for (int i = 0; i < n; ++i) {
            co_await WaitForFixedStep{};
            Mark("fixed");
        }
    }
    Routine EndOfFrame() {
        co_await WaitForEndOfFrame{};
        Mark("eof");
    }
    // The name is taken by value, so the coroutine frame holds its own copy, which is still valid
    // after the wait.
    Routine Child(std::string name) {
        Mark(name + ".in");
        co_await NextFrame{};
        Mark(name + ".out");
    }
    Routine Parent() {
        Mark("parent.in");
        co_await Child("c1");
        co_await Child("c2");
        Mark("parent.out");
    }
    Routine Until(std::shared_ptr<bool> flag) {
        // ready lives in the coroutine frame for the whole wait, and its copy of flag keeps the
        // shared value alive for as long.
        auto ready = [flag] { return *flag; };
        co_await WaitUntil(ready);
        Mark("until");
    }
    Routine Forever() {
        // Counts live runs of Forever. The routine never ends by itself, so the destructor runs
        // only when its coroutine frame is destroyed. The shared pointer keeps the counter valid
        // even if the Runner goes first.
        struct Sentinel {
            std::shared_ptr<int> alive;
            ~Sentinel() { --*alive; }
        };
        Sentinel s{sentinel};
        ++*sentinel;
        for (;;) co_await NextFrame{};
    }
    // Puts Forever one level down, to check that stopping the outer routine also frees the inner
    // one.
    Routine Nested() { co_await Forever(); }
    std::shared_ptr<int> sentinel = std::make_shared<int>(0);
};

class Routines : public ::testing::Test {
protected:
    Routines() : engine_(Opts()) { runner = GameObject::Create("R")->AddComponent<Runner>(); }
    static EngineOptions Opts() {
        EngineOptions o;
        o.forcedFrameTime = 0.02f;
        return o;
    }
    using V = std::vector<std::string>;
    Engine engine_;
    Runner* runner;
};

// Frames(2) logs begin inside StartRoutine, still in frame 1, then resumes in frames 2 and 3.
// end@3 shares the last resume, so the third of the frames run here, frame 4, adds nothing.
TEST_F(Routines, RunAtOnceToFirstWaitThenOncePerFrame) {
    engine_.Frame();  // frame 1
    runner->StartRoutine(runner->Frames(2));
    EXPECT_EQ(runner->log, (V{"begin@1"}));
    engine_.RunFrames(3);
    EXPECT_EQ(runner->log, (V{"begin@1", "frame@2", "frame@3", "end@3"}));
}

// A 0.1 s wait at 0.02 s frames: 5 frames at normal speed, 10 at half speed, 3 at double speed
// (0.04 per frame: 0.04, 0.08, 0.12), never at 0.
TEST_F(Routines, WaitForSecondsFollowsScaledGameTime) {
    struct Case {
        float scale;
        int framesUntilDone;  // -1: never within 50 frames
    };
    for (Case c : {Case{1.0f, 5}, Case{0.5f, 10}, Case{2.0f, 3}, Case{0.0f, -1}}) {
        SCOPED_TRACE(c.scale);
        // Each case gets a fresh engine, so frame count, time and scale do not carry over from the
        // case before.
        Engine engine(Opts());
        Runner* r = GameObject::Create("R")->AddComponent<Runner>();
        Time::SetTimeScale(c.scale);
        engine.Frame();
        r->StartRoutine(r->Seconds(0.1f));
        int frames = 0;
        // begin is logged at once and end after the wait, so a log size of 2 means done. The limit
        // of 50 ends the loop for scale 0, where the wait never finishes.
        while (r->log.size() < 2 && frames < 50) {
            engine.Frame();
            ++frames;
        }
        EXPECT_EQ(r->log.size() < 2 ? -1 : frames, c.framesUntilDone);
    }
}

TEST_F(Routines, FixedStepWaitsFollowTheFixedStepsNotTheFrames) {
    // Half speed: a fixed step every other frame; paused: none; double: two per frame.
    struct Case {
        float scale;
        int frames;
        int expectedSteps;
    };
    for (Case c : {Case{0.5f, 10, 5}, Case{0.0f, 10, 0}, Case{2.0f, 5, 10}}) {
        SCOPED_TRACE(c.scale);
        Engine engine(Opts());
        Runner* r = GameObject::Create("R")->AddComponent<Runner>();
        Time::SetTimeScale(c.scale);
        // 100 steps are more than any case reaches, so the log size is the number of fixed steps
        // run. At half speed a frame adds 0.01 s, giving 5 steps in 10 frames; at double speed it
        // adds 0.04 s, giving 10 steps in 5.
        r->StartRoutine(r->Fixed(100));
        engine.RunFrames(c.frames);
        EXPECT_EQ(static_cast<int>(r->log.size()), c.expectedSteps);
    }
}

// Real time advances by the forced frame time here, not by the wall clock: 5 frames of 0.02 s
// reach 0.1 s although game time stands still.
TEST_F(Routines, RealtimeWaitIgnoresTimeScale) {
    Time::SetTimeScale(0.0f);
    runner->StartRoutine(runner->Realtime(0.1f));
    engine_.RunFrames(5);
    EXPECT_EQ(runner->log, (V{"real@5"}));
}

TEST_F(Routines, EndOfFrameResumesInTheSameFrameAfterUpdate) {
    struct Starter : Behaviour {
        Runner* r;
        bool once = false;
        void Update() override {
            if (!once)
                r->StartRoutine(r->EndOfFrame());
            once = true;
        }
    };
    // Starting the routine from within Update makes the order visible: eof@1 means the end of that
    // same frame was still ahead.
    GameObject::Create("S")->AddComponent<Starter>()->r = runner;
    engine_.Frame();
    EXPECT_EQ(runner->log, (V{"eof@1"}));
}

TEST_F(Routines, NestedRoutinesRunInlineAndResumeTheParent) {
    engine_.Frame();
    runner->StartRoutine(runner->Parent());
    engine_.RunFrames(3);
    // A child that finishes resumes its parent at once, without losing a frame: c1.out and c2.in
    // both fall in frame 2, c2.out and parent.out both in frame 3.
    EXPECT_EQ(runner->log, (V{"parent.in@1", "c1.in@1", "c1.out@2", "c2.in@2", "c2.out@3", "parent.out@3"}));
}

TEST_F(Routines, WaitUntilChecksEachFrame) {
    auto flag = std::make_shared<bool>(false);
    runner->StartRoutine(runner->Until(flag));
    engine_.RunFrames(3);
    EXPECT_TRUE(runner->log.empty());
    *flag = true;
    engine_.Frame();
    EXPECT_EQ(runner->log, (V{"until@4"}));
}

// Stopping by handle ends that routine alone; h2 goes on until StopAllRoutines.
TEST_F(Routines, StoppingEndsTheRoutineAndFreesItsFrames) {
    RoutineHandle h = runner->StartRoutine(runner->Nested());
    RoutineHandle h2 = runner->StartRoutine(runner->Forever());
    EXPECT_EQ(*runner->sentinel, 2);
    EXPECT_TRUE(runner->IsRoutineRunning(h));
    runner->StopRoutine(h);
    EXPECT_FALSE(runner->IsRoutineRunning(h));
    EXPECT_TRUE(runner->IsRoutineRunning(h2));
    EXPECT_EQ(*runner->sentinel, 1);  // the nested routine's locals are gone too
    runner->StopAllRoutines();
    EXPECT_EQ(*runner->sentinel, 0);
    engine_.RunFrames(2);
    EXPECT_EQ(engine_.routines().count(), 0);
}

// Ending routines with their owner: deactivation and destruction stop them; disabling does not.
TEST_F(Routines, RoutinesEndWithTheirObject) {
    // A copy of the shared pointer, because runner itself is destroyed before the last checks read
    // the counter.
    auto sentinel = runner->sentinel;
    runner->StartRoutine(runner->Forever());
    runner->SetEnabled(false);
    engine_.Frame();
    EXPECT_EQ(*sentinel, 1);
    runner->SetEnabled(true);
    runner->gameObject()->SetActive(false);
    EXPECT_EQ(*sentinel, 0);

    runner->gameObject()->SetActive(true);
    runner->StartRoutine(runner->Forever());
    EXPECT_EQ(*sentinel, 1);
    Destroy(runner->gameObject());
    engine_.Frame();
    EXPECT_EQ(*sentinel, 0);
    EXPECT_EQ(engine_.routines().count(), 0);
}

// The failure shows twice: as an empty handle for the caller and as an error that names the
// object.
TEST_F(Routines, CannotStartOnInactiveObject) {
    LogCapture log;
    runner->gameObject()->SetActive(false);
    RoutineHandle h = runner->StartRoutine(runner->Frames(1));
    EXPECT_FALSE(h);
    EXPECT_EQ(log.errors(), (V{"Routine couldn't be started because the game object 'R' is inactive"}));
}

// A routine may stop itself, or destroy its own object, while it runs.
TEST_F(Routines, RoutineThatStopsOrDestroysItsOwnerWhileRunning) {
    struct SelfStopper : Behaviour {
        int steps = 0;
        bool destroyObject = false;
        Routine Run() {
            ++steps;
            co_await NextFrame{};
            ++steps;
            // Both ways end the routine while its own code is on the stack. It still runs on to
            // the next co_await, but must not be resumed from there.
            if (destroyObject)
                DestroyImmediate(gameObject());
            else
                StopAllRoutines();
            co_await NextFrame{};
            ADD_FAILURE() << "resumed after being stopped";
        }
    };
    for (bool destroy : {false, true}) {
        SelfStopper* s = GameObject::Create("S")->AddComponent<SelfStopper>();
        s->destroyObject = destroy;
        Ref<SelfStopper> ref(s);
        s->StartRoutine(s->Run());
        engine_.RunFrames(3);
        // After the destroying case s dangles, so it is read only in the other one; the handle
        // covers both.
        if (!destroy) {
            EXPECT_EQ(s->steps, 2);
        }
        EXPECT_EQ(static_cast<bool>(ref), !destroy);
    }
}

// An exception thrown in a resumed routine does not leave the frame loop: its message goes to the
// error log and the routine is dropped from the scheduler.
TEST_F(Routines, ExceptionEndsTheRoutineWithAnError) {
    struct Thrower : Behaviour {
        Routine Run() {
            co_await NextFrame{};
            throw std::runtime_error("boom");
        }
    };
    LogCapture log;
    Thrower* t = GameObject::Create("T")->AddComponent<Thrower>();
    t->StartRoutine(t->Run());
    engine_.RunFrames(2);
    EXPECT_EQ(log.errors(), (V{"A routine was stopped by an exception: boom"}));
    EXPECT_EQ(engine_.routines().count(), 0);
}

}  // namespace
}  // namespace engine
