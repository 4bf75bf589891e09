/*
 * Checks how a player controller takes hold of a vehicle, moves to another one and lets go. Each
 * test builds bare cars and, in most cases, a player with two recording parts, then calls the
 * binding methods directly. Parts and engine-stop callbacks write to one shared call log, so
 * comparing that log checks the order of steps as well as their presence. Destruction takes effect
 * when a frame runs, so tests run a frame before they check that something is gone.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/core/LogCapture.h"
#include "src/player/CarControllerInput.h"
#include "src/player/PlayerController.h"
#include "tests/src/player/PlayerTestSupport.h"

namespace curbside::testing {
namespace {

class PlayerBindingTest : public PlayerTest {
protected:
    // A player controller with two recording parts on child objects, as a template builds it.
    PlayerController* MakePlayer() {
        // The root stays inactive until both parts are listed, so nothing that starts on
        // activation can meet a half-filled InitializeObjects.
        auto* root = engine::GameObject::Create("Player");
        root->SetActive(false);
        auto* player = root->AddComponent<PlayerController>();
        // The order here is the order expected in the log: Input before Camera, for binding and
        // for release.
        for (const char* n : {"Input", "Camera"}) {
            auto* child = engine::GameObject::Create(n, root->transform());
            parts_.push_back(child->AddComponent<RecordingPart>());
            player->InitializeObjects.emplace_back(parts_.back());
        }
        root->SetActive(true);
        return player;
    }
    // Skips listeners marked for destruction, because a removed component stays on its object
    // until a frame has run. Without that check a car released a moment ago would still count as
    // having one.
    static bool HasLiveListener(VehicleController* car) {
        for (auto* l : car->gameObject()->GetComponents<engine::AudioListener>())
            if (!l->IsMarkedForDestroy() && l->enabled())
                return true;
        return false;
    }
    std::vector<RecordingPart*> parts_;
};

TEST_F(PlayerBindingTest, RebindingReleasesTheFirstCarCompletelyBeforeTakingTheSecond) {
    CountingCar* a = MakeCar("A");
    CountingCar* b = MakeCar("B");
    // The callbacks share the log with the parts, so the test can tell that A's engine stops
    // before the parts let go.
    a->OnStopEngineAction.Subscribe([] { Calls().push_back("A.StopEngine"); });
    b->OnStopEngineAction.Subscribe([] { Calls().push_back("B.StopEngine"); });
    PlayerController* p = MakePlayer();

    ASSERT_TRUE(p->Initialize(a));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Input.Initialize(A)", "Camera.Initialize(A)"}));
    EXPECT_TRUE(a->IsPlayerVehicle);
    EXPECT_TRUE(HasLiveListener(a));

    // Set directly to stand for a running engine; the rebinding has to switch it off again.
    a->EngineIsOn = true;
    // Dropping the first binding's entries leaves the log with the rebinding alone.
    Calls().clear();
    ASSERT_TRUE(p->Initialize(b));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.StopEngine", "Input.Uninitialize", "Camera.Uninitialize",
                                                 "Input.Initialize(B)", "Camera.Initialize(B)"}));
    EXPECT_FALSE(a->EngineIsOn);
    EXPECT_FALSE(a->IsPlayerVehicle);
    EXPECT_TRUE(b->IsPlayerVehicle);
    EXPECT_FALSE(HasLiveListener(a));
    EXPECT_TRUE(HasLiveListener(b));
    for (RecordingPart* part : parts_) {
        EXPECT_EQ(part->Vehicle(), b);
        // Releasing a part deactivates its object, so a rebound part has to be switched on again.
        EXPECT_TRUE(part->gameObject()->activeInHierarchy());
    }
    EXPECT_EQ(p->Vehicle(), b);
    EXPECT_EQ(p->Car(), b);
}

TEST_F(PlayerBindingTest, RebindingTheSameCarKeepsItsListener) {
    CountingCar* a = MakeCar("A");
    PlayerController* p = MakePlayer();
    p->Initialize(a);
    p->Initialize(a);
    engine_->RunFrames(1);  // the removed listener is gone now
    EXPECT_TRUE(HasLiveListener(a));
    // The second call removes one listener and adds another. A count of 1 after the frame shows
    // that they neither pile up nor cancel out.
    EXPECT_EQ(a->gameObject()->GetComponents<engine::AudioListener>().size(), 1u);
}

TEST_F(PlayerBindingTest, UnbindingStopsTheEngineClearsTheFlagAndDeactivatesEverything) {
    CountingCar* a = MakeCar("A");
    PlayerController* p = MakePlayer();
    p->Initialize(a);
    Calls().clear();
    p->Uninitialize();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Input.Uninitialize", "Camera.Uninitialize"}));
    EXPECT_FALSE(a->IsPlayerVehicle);
    EXPECT_FALSE(p->IsInitialized());
    EXPECT_FALSE(p->gameObject()->activeSelf());
    for (RecordingPart* part : parts_) {
        EXPECT_FALSE(part->gameObject()->activeSelf());
        EXPECT_EQ(part->Vehicle(), nullptr);
    }
    EXPECT_FALSE(HasLiveListener(a));
}

TEST_F(PlayerBindingTest, ExitAfterEnterReportsTheCarThatWasLeft) {
    CountingCar* a = MakeCar("A");
    PlayerController* p = MakePlayer();
    // Collecting into a list checks the number of reports as well as the car: one exit must give
    // one entry.
    std::vector<CarController*> left;
    p->OnExitAction.Subscribe([&](CarController* c) { left.push_back(c); });

    p->ExitFromCar();  // never entered: nothing happens
    EXPECT_TRUE(left.empty());
    EXPECT_FALSE(p->CanExitFromCar());

    p->EnterInCar(a);
    EXPECT_TRUE(p->CanExitFromCar());
    EXPECT_TRUE(a->IsPlayerVehicle);
    p->ExitFromCar();
    EXPECT_EQ(left, std::vector<CarController*>{a});
    // Still true after the exit, so this value cannot be read as "somebody is in the car now".
    EXPECT_TRUE(p->CanExitFromCar());
    EXPECT_FALSE(p->gameObject()->activeSelf());
    for (RecordingPart* part : parts_) EXPECT_FALSE(part->gameObject()->activeSelf());
}

TEST_F(PlayerBindingTest, BindingWithoutACarLogsAndDestroysThePlayer) {
    engine::LogCapture log;
    PlayerController* p = MakePlayer();
    // The Ref turns null once the object is destroyed, while the raw pointer p would dangle after
    // the frame below.
    engine::Ref<engine::GameObject> object = p->gameObject();
    EXPECT_FALSE(p->Initialize(nullptr));
    EXPECT_EQ(log.errors(), std::vector<std::string>{"Error initialize player: Car is null"});
    EXPECT_TRUE(Calls().empty());  // the parts were not touched
    engine_->RunFrames(1);
    EXPECT_EQ(object.get(), nullptr);
}

TEST_F(PlayerBindingTest, DestroyingABoundPlayerReleasesTheCarFlag) {
    CountingCar* a = MakeCar("A");
    PlayerController* p = MakePlayer();
    p->Initialize(a);
    // Uninitialize is not called here; destruction alone has to free the car.
    engine::Destroy(p->gameObject());
    engine_->RunFrames(1);
    EXPECT_FALSE(a->IsPlayerVehicle);
}

TEST_F(PlayerBindingTest, GetOrCreateReusesTheInstanceAndRebuildsFromThePlatformTemplate) {
    // Instance is static and outlives a test, so it is cleared to force a new player.
    PlayerController::Instance = nullptr;
    PlayerController* first = PlayerController::GetOrCreatePlayerController();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->name(), "PlayerController(Clone)");
    EXPECT_FALSE(first->IsInitialized());
    EXPECT_EQ(PlayerController::GetOrCreatePlayerController(), first);

    engine::Ref<PlayerController> firstRef = first;
    engine::Destroy(first->gameObject());
    engine_->RunFrames(1);
    // The old player must really be gone, or the next call would return it and the mobile template
    // would go untested.
    ASSERT_EQ(firstRef.get(), nullptr);
    engine::Platform::SetMobile(true);
    PlayerController* second = PlayerController::GetOrCreatePlayerController();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->gameObject()->name(), "PlayerController_ForMobile(Clone)");
    // The template lists its input, camera and dashboard; all bind with the controller.
    CountingCar* a = MakeCar("A");
    ASSERT_TRUE(second->Initialize(a));
    ASSERT_EQ(second->InitializeObjects.size(), 3u);
    for (const auto& part : second->InitializeObjects) EXPECT_EQ(part->Vehicle(), a);
    // The car takes its commands from the input part of the very player that was bound to it.
    EXPECT_EQ(a->CarControl.get(),
              static_cast<ICarControl*>(second->GetComponentInChildren<CarControllerInput>()));
}

TEST_F(PlayerBindingTest, APlacedComponentBindsItsTargetOrSwitchesItselfOff) {
    CountingCar* a = MakeCar("A");
    auto* withTarget = engine::GameObject::Create("WithTarget");
    // Inactive while TargetVehicle is filled in, so the component finds its target when it starts.
    withTarget->SetActive(false);
    auto* bound = withTarget->AddComponent<RecordingPart>();
    bound->TargetVehicle = a;
    withTarget->SetActive(true);
    auto* idle = engine::GameObject::Create("Idle")->AddComponent<RecordingPart>();
    engine_->RunFrames(1);
    EXPECT_TRUE(bound->IsInitialized());
    EXPECT_EQ(bound->Vehicle(), a);
    EXPECT_TRUE(withTarget->activeSelf());
    EXPECT_FALSE(idle->IsInitialized());
    EXPECT_FALSE(idle->gameObject()->activeSelf());
    // One entry only: the part without a target switched itself off without trying to bind.
    EXPECT_EQ(Calls(), std::vector<std::string>{"WithTarget.Initialize(A)"});
}

TEST_F(PlayerBindingTest, ATrailerBindsWithoutBeingACar) {
    // A plain VehicleController without a sound child, so Car() is null and no listener is placed,
    // yet the binding succeeds.
    auto* trailer = engine::GameObject::Create("Trailer")->AddComponent<VehicleController>();
    PlayerController* p = MakePlayer();
    EXPECT_TRUE(p->Initialize(trailer));
    EXPECT_EQ(p->Car(), nullptr);
    EXPECT_TRUE(trailer->IsPlayerVehicle);
    EXPECT_TRUE(trailer->gameObject()->GetComponents<engine::AudioListener>().empty());
}

}  // namespace
}  // namespace curbside::testing

namespace curbside::testing {
namespace {

TEST_F(PlayerBindingTest, TheCarSideEntersAndLeavesThroughThePlayerInstance) {
    // With no instance and no player built by the test, the one found below must come from
    // EnterInCar on the car.
    PlayerController::Instance = nullptr;
    CountingCar* a = MakeCar("A");
    a->ExitFromCar();  // nobody in: nothing happens
    a->EnterInCar();
    PlayerController* p = PlayerController::Instance.get();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Car(), a);
    EXPECT_TRUE(p->CanExitFromCar());
    std::vector<CarController*> left;
    p->OnExitAction.Subscribe([&](CarController* c) { left.push_back(c); });
    a->ExitFromCar();
    EXPECT_EQ(left, std::vector<CarController*>{a});
    EXPECT_FALSE(a->IsPlayerVehicle);
}

}  // namespace
}  // namespace curbside::testing
