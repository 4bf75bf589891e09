/*
 * Drives the on-foot character through simulated keys, mouse and touches: looking, walking,
 * getting into a car and getting out beside it. The fixture adds an input map, a user interface, a
 * flat ground and an unbound player to the shared engine. SpawnCharacter then links the character
 * to that player and to a camera holder inside it. Entering hands the camera and the active state
 * from the character to the player, and leaving hands them back. Cars and walls are plain box
 * colliders, so expected distances follow from their sizes.
 */
#include "src/player/SimpleCharacterController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Template.h"
#include "engine/input/KeyCode.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "src/player/CharacterInput.h"
#include "src/player/MobileStickUI.h"
#include "src/player/PlayerController.h"
#include "tests/src/player/PlayerTestSupport.h"

namespace curbside::testing {
namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// The on-foot character from its template on a flat lot, a player binding with a camera holder of
// its own, and cars with a body collider to look at.
class SimpleCharacterControllerTest : public PlayerTest {
protected:
    // The base SetUp comes first because it creates engine_ and input_, which the lines below use.
    // The screen size is fixed before the interface exists, so the stick and button positions do
    // not depend on the machine.
    void SetUp() override {
        PlayerTest::SetUp();
        engine::Screen::SetSize(1280, 720);
        ASSERT_TRUE(input_->LoadInputMap(CURBSIDE_SOURCE_DIR "/content/input.json"));
        engine_->AddSubsystem<engine::UiSystem>();
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        // Clears what an earlier test may have left in the static before this test's player is
        // made.
        PlayerController::Instance = nullptr;

        engine::GameObject* ground = engine::GameObject::Create("Ground");
        // The box is 1 m high and centred at -0.5, so its top lies at y = 0, the level on which
        // the cars and the character stand.
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->SetSize({100, 1, 100});

        engine::GameObject* p = engine::GameObject::Create("Player");
        player_ = p->AddComponent<PlayerController>();
        holder_ = engine::GameObject::Create("Holder", p->transform())->transform();
        p->SetActive(false);  // unbound, as a player waits before it drives
    }

    // Returns void because the fatal gtest assertions need it. Such a failure leaves only this
    // helper, and the calling test would carry on.
    void SpawnCharacter(Vector3 at, float yaw = 0.0f) {
        engine::DataErrors errors;
        auto t = engine::Template::Load("templates/OnFootCharacter", errors);
        ASSERT_TRUE(t) << errors.ToString();
        engine::GameObject* go = engine::Instantiate(*t, at, Quaternion::Euler(0, yaw, 0));
        ASSERT_NE(go, nullptr);
        character_ = go->GetComponent<SimpleCharacterController>();
        ASSERT_NE(character_, nullptr);
        // Both links are set before the first frame runs, so the character has its player and
        // camera holder from its first update.
        character_->PlayerControllerForCar = player_;
        character_->CameraParentInCar = holder_;
        mover_ = go->GetComponent<engine::CharacterController>();
        input_c_ = go->GetComponentInChildren<CharacterInput>(true);
        // Lets the character start and settle on the ground; the camera is expected to exist only
        // after these frames.
        engine_->RunFrames(3);
        ASSERT_NE(character_->Camera.get(), nullptr);
    }

    // A 1.8 m wide, 4.3 m long car standing at `at`, facing `yaw`.
    CountingCar* Car(const std::string& name, Vector3 at, float yaw = 0.0f, float wheelX = NAN) {
        // The collider and Bounds get the same numbers. A height of 1.4 centred at 0.7 puts the
        // underside at y = 0 and the roof at 1.4, and the sides lie 0.9 m from the middle.
        // LeaveCar relies on that 0.9.
        CountingCar* car = MakeCar(name);
        auto* box = car->gameObject()->AddComponent<engine::BoxCollider>();
        box->SetSize({1.8f, 1.4f, 4.3f});
        box->SetCenter({0, 0.7f, 0});
        car->Bounds = engine::Bounds({0, 0.7f, 0}, {1.8f, 1.4f, 4.3f});
        car->transform()->SetPosition(at);
        car->transform()->SetRotation(Quaternion::Euler(0, yaw, 0));
        // NAN stands for a car without a steering wheel. It needs isnan, since NAN compares
        // unequal even to itself. Otherwise the sign of wheelX gives the side: negative is left,
        // positive is right.
        if (!std::isnan(wheelX)) {
            engine::Transform* wheel = engine::GameObject::Create("SteerWheel", car->transform())->transform();
            wheel->SetLocalPosition({wheelX, 1.0f, 0.3f});
            car->SteerWheel = wheel;
        }
        return car;
    }

    // Eyes are above a car's roof: the player looks down at it, as at a real car.
    void LookDown() {
        // The view has to tilt by more than 5 degrees but stay under 40, clear of the 45-degree
        // limit, so the angle comes from the mouse movement and not from the stop.
        input_->AddMouseMovement({0, -150});
        engine_->RunFrames(1);
        engine_->RunFrames(1);
        ASSERT_GT(character_->CameraVerticalAngle(), 5.0f);
        ASSERT_LT(character_->CameraVerticalAngle(), 40.0f);
    }

    // Press and release get a frame each, so the key is seen going down once and a later call
    // counts as a new press.
    void PressEnter() {
        input_->PressKey(engine::KeyCode::F);
        engine_->RunFrames(1);
        input_->ReleaseKey(engine::KeyCode::F);
        engine_->RunFrames(1);
    }

    void EnterFrom(float gap, bool enters);
    void LeaveCar(float wheelX, float side);

    Vector3 Position() const { return character_->transform()->position(); }

    PlayerController* player_ = nullptr;
    engine::Transform* holder_ = nullptr;
    SimpleCharacterController* character_ = nullptr;
    engine::CharacterController* mover_ = nullptr;
    CharacterInput* input_c_ = nullptr;
};

TEST_F(SimpleCharacterControllerTest, LookLimitHoldsForAnyInput) {
    struct Case {
        float pitch, lookUp, expected;
    };
    // The new pitch is the old one minus the look-up input, held within -45 to 45. So 0 with 10
    // gives -10, while 40 with -20 would give 60 and stops at 45. The huge inputs check that a
    // single jump cannot pass the limit.
    const Case cases[] = {
        {0, 10, -10}, {0, -10, 10}, {40, -20, 45}, {-40, 20, -45}, {0, 1e6f, -45}, {0, -1e6f, 45}, {45, 0, 45},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SimpleCharacterController::NextPitch(c.pitch, c.lookUp), c.expected)
            << c.pitch << " " << c.lookUp;
}

TEST_F(SimpleCharacterControllerTest, StartsWithTheCameraAtItsHeadAndAListener) {
    SpawnCharacter({0, 0.92f, 0});
    engine::Transform* cam = character_->Camera->transform();
    EXPECT_EQ(cam->parent(), character_->CameraParent.get());
    // A zero local position puts the camera exactly at its parent, with no offset of its own.
    EXPECT_TRUE(cam->localPosition() == Vector3::zero());
    EXPECT_TRUE(character_->Camera->gameObject()->CompareTag("MainCamera"));
    EXPECT_NE(character_->GetComponent<engine::AudioListener>(), nullptr);
    EXPECT_TRUE(mover_->isGrounded());
}

TEST_F(SimpleCharacterControllerTest, MissingInputIsLoggedOnce) {
    engine::LogCapture log;
    engine::GameObject* go = engine::GameObject::Create("Bare");
    // The object has a mover but no CharacterInput. Two frames run, so a message repeated on each
    // update would be counted twice.
    go->AddComponent<engine::CharacterController>();
    go->AddComponent<SimpleCharacterController>();
    engine_->RunFrames(2);
    EXPECT_EQ(log.Count("Input for CharacterController is null"), 1);
}

TEST_F(SimpleCharacterControllerTest, WalksWithTheKeysAlongItsFacing) {
    SpawnCharacter({0, 0.92f, 0}, 90.0f);  // facing +x
    input_->PressKey(engine::KeyCode::W);
    // 50 frames of 0.02 s make one second, so the bounds on x are also bounds on the walking speed
    // in metres per second. The z check catches sideways drift, and the y check a fall or a climb.
    engine_->RunFrames(50);  // 1 s
    input_->ReleaseKey(engine::KeyCode::W);
    EXPECT_GT(Position().x, 3.0f);
    EXPECT_LT(Position().x, 5.1f);
    EXPECT_NEAR(Position().z, 0.0f, 0.05f);
    EXPECT_NEAR(Position().y, 0.92f, 0.05f);
}

// Looks toward +x at a car whose near side is `gap` metres from its eyes, and presses F.
void SimpleCharacterControllerTest::EnterFrom(float gap, bool enters) {
    CountingCar* car = Car("Near", {1.8f, 0, 0}, 0.0f);  // near side at x = 0.9
    // With a gap of 1.5 the character stands at x = -0.6, with 2.5 at x = -1.6. The view slants
    // down, so the line of sight is longer than the gap: at 40 degrees 1.5 m becomes about 1.96 m,
    // which must still be within reach.
    SpawnCharacter({0.9f - gap, 0.92f, 0}, 90.0f);
    LookDown();
    PressEnter();
    if (enters) {
        EXPECT_FALSE(character_->gameObject()->activeSelf());
        EXPECT_EQ(player_->Vehicle(), car);
        EXPECT_TRUE(player_->CanExitFromCar());
        EXPECT_TRUE(car->IsPlayerVehicle);
        EXPECT_EQ(character_->Camera->transform()->parent(), holder_);
        // Several frames on, still in: the key that got in does not get straight out.
        engine_->RunFrames(5);
        EXPECT_EQ(player_->Vehicle(), car);
    } else {
        EXPECT_TRUE(character_->gameObject()->activeSelf());
        EXPECT_EQ(player_->Vehicle(), nullptr);
        EXPECT_FALSE(car->IsPlayerVehicle);
    }
}

TEST_F(SimpleCharacterControllerTest, EntersACarLookedAtFrom1_5Metres) {
    EnterFrom(1.5f, true);
}
TEST_F(SimpleCharacterControllerTest, DoesNotEnterACarLookedAtFrom2_5Metres) {
    EnterFrom(2.5f, false);
}

TEST_F(SimpleCharacterControllerTest, LookingAtSomethingThatIsNotACarDoesNothing) {
    engine::GameObject* wall = engine::GameObject::Create("Wall");
    // The near face is at x = 1.5, no farther than the car that can be entered, and the wall is 2
    // m high, so a level look meets it. Only its not being a car can stop the entry.
    wall->transform()->SetPosition({2, 1, 0});
    wall->AddComponent<engine::BoxCollider>()->SetSize({1, 2, 4});
    SpawnCharacter({0, 0.92f, 0}, 90.0f);
    PressEnter();
    EXPECT_TRUE(character_->gameObject()->activeSelf());
    EXPECT_EQ(player_->Vehicle(), nullptr);
}

// Gets into a car facing +x, which then drives to (20, 0, 10) and turns to face −z (its right is
// −x), and gets out: beside it on `side` (+1 right, −1 left), facing −z, the camera back at its head.
void SimpleCharacterControllerTest::LeaveCar(float wheelX, float side) {
    CountingCar* car = Car("Car", {5, 0, 5}, 90.0f, wheelX);
    SpawnCharacter({3.2f, 0.92f, 5}, 90.0f);
    LookDown();
    PressEnter();
    ASSERT_EQ(player_->Vehicle(), car);
    // The car moves and turns after the character got in, so a place remembered from the entry
    // would fail the checks below.
    car->transform()->SetPosition({20, 0, 10});
    car->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
    engine_->RunFrames(1);
    player_->ExitFromCar();
    EXPECT_TRUE(character_->gameObject()->activeSelf());
    EXPECT_FALSE(player_->gameObject()->activeSelf());
    EXPECT_FALSE(car->IsPlayerVehicle);
    // Half the car's width plus the character's radius places it right against the side without
    // overlapping. After the half turn the car's right is toward smaller x, hence 20 minus side
    // times this distance.
    const float out = 0.9f + mover_->radius();
    EXPECT_NEAR(Position().x, 20.0f - side * out, 1e-3f);
    EXPECT_NEAR(Position().z, 10.0f, 1e-3f);
    EXPECT_NEAR(Position().y, 0.9f, 1e-3f);
    // The dot product of two unit vectors is 1 only when they point the same way.
    EXPECT_NEAR(Vector3::Dot(character_->transform()->forward(), {0, 0, -1}), 1.0f, 1e-4f);
    EXPECT_EQ(character_->Camera->transform()->parent(), character_->CameraParent.get());
    // LookDown had tilted the view before the entry; leaving has to level it again.
    EXPECT_EQ(character_->CameraVerticalAngle(), 0.0f);
    // It stands there, and turning back to the car it gets in the same way again.
    engine_->RunFrames(5);
    EXPECT_TRUE(mover_->isGrounded());
    EXPECT_TRUE(character_->gameObject()->activeSelf());
    // Out on the right it stands at a smaller x than the car and must face +x, which is yaw 90. On
    // the left it is the other way round.
    character_->transform()->SetRotation(Quaternion::Euler(0, side > 0 ? 90.0f : -90.0f, 0));
    LookDown();
    PressEnter();
    EXPECT_EQ(player_->Vehicle(), car);
}

TEST_F(SimpleCharacterControllerTest, LeavesACarWithoutASteeringWheelOnItsRight) {
    LeaveCar(NAN, 1.0f);
}
TEST_F(SimpleCharacterControllerTest, LeavesACarWithTheWheelOnTheRightOnItsRight) {
    LeaveCar(0.4f, 1.0f);
}
TEST_F(SimpleCharacterControllerTest, LeavesACarWithTheWheelOnTheLeftOnItsLeft) {
    LeaveCar(-0.4f, -1.0f);
}

// On a phone the sticks walk and turn the character, and a finger anywhere keeps the mouse out.
TEST_F(SimpleCharacterControllerTest, OnAPhoneTheSticksWalkAndTurnIt) {
    // Set before the character spawns, so that it starts with its touch controls showing.
    engine::Platform::SetMobile(true);
    input_->SetMouseEmulatesTouch(true);
    SpawnCharacter({0, 0.92f, 0});
    ASSERT_NE(input_c_, nullptr);
    ASSERT_TRUE(input_c_->PfrentForUI->activeInHierarchy());
    MobileStickUI* move = input_c_->MoveStick.get();
    MobileStickUI* view = input_c_->ViewStick.get();
    ASSERT_NE(move, nullptr);
    ASSERT_NE(view, nullptr);
    const Vector2 mc = move->GetComponent<engine::RectTransform>()->worldRect().center();
    const Vector2 vc = view->GetComponent<engine::RectTransform>()->worldRect().center();

    // Push the move stick full forward for a second.
    input_->TouchDown(1, mc);
    engine_->RunFrames(1);
    // The touch begins at the stick's centre and gets a frame of its own before the drag. Dragging
    // 300 pixels upward is the forward direction.
    input_->TouchMove(1, mc + Vector2{0, 300});
    engine_->RunFrames(50);
    EXPECT_GT(input_c_->MoveInput().y, 0.5f);
    EXPECT_GT(Position().z, 2.0f);
    EXPECT_NEAR(Position().x, 0.0f, 0.05f);
    input_->TouchUp(1, mc + Vector2{0, 300});
    engine_->RunFrames(2);
    // Letting go must return the stick to exactly zero, or the character would creep on.
    EXPECT_EQ(input_c_->MoveInput(), Vector2{});

    // Push the view stick right: it turns right (toward +x), and the mouse moving meanwhile is ignored.
    const float before = character_->transform()->eulerAngles().y;
    input_->TouchDown(2, vc);
    engine_->RunFrames(1);
    input_->TouchMove(2, vc + Vector2{300, 0});
    engine_->RunFrames(1);
    // This movement would turn the character left, against the stick, if the mouse were still
    // read.
    input_->AddMouseMovement({-500, 0});
    engine_->RunFrames(4);
    EXPECT_GT(input_c_->ViewInput().x, 5.0f);
    float turned = character_->transform()->eulerAngles().y - before;
    // Angles wrap at 360: going from 350 to 30 gives -320, which becomes 40. A left turn would
    // come out above 180 and fail the upper bound.
    if (turned < 0)
        turned += 360.0f;
    EXPECT_GT(turned, 20.0f);
    EXPECT_LT(turned, 180.0f);
    input_->TouchUp(2, vc + Vector2{300, 0});
    engine_->RunFrames(2);
}

TEST_F(SimpleCharacterControllerTest, OnAPhoneTheEnterButtonGetsIn) {
    engine::Platform::SetMobile(true);
    input_->SetMouseEmulatesTouch(true);
    CountingCar* car = Car("Near", {1.8f, 0, 0});
    // The near side of the car is at x = 0.9, so the character stands 1.1 m from it.
    SpawnCharacter({-0.2f, 0.92f, 0}, 90.0f);
    // Look down at it with the view stick.
    const Vector2 vc = input_c_->ViewStick->GetComponent<engine::RectTransform>()->worldRect().center();
    input_->TouchDown(4, vc);
    engine_->RunFrames(1);
    input_->TouchMove(4, vc + Vector2{0, -150});
    engine_->RunFrames(1);
    // Lifting the finger stops the tilt, so the view holds still while the button is pressed.
    input_->TouchUp(4, vc + Vector2{0, -150});
    engine_->RunFrames(2);
    ASSERT_GT(character_->CameraVerticalAngle(), 5.0f);
    engine::Button* button = input_c_->EntrerInCarBtn.get();
    ASSERT_NE(button, nullptr);
    const Vector2 c = button->GetComponent<engine::RectTransform>()->worldRect().center();
    input_->TouchDown(3, c);
    engine_->RunFrames(1);
    // The finger goes down and up on the same spot, a frame apart, to make one full tap.
    input_->TouchUp(3, c);
    engine_->RunFrames(2);
    EXPECT_EQ(player_->Vehicle(), car);
    EXPECT_FALSE(character_->gameObject()->activeSelf());
}

TEST_F(SimpleCharacterControllerTest, OnADesktopTheTouchControlsAreHidden) {
    SpawnCharacter({0, 0.92f, 0});
    // The base SetUp has switched the platform to desktop, and nothing here changes that.
    EXPECT_FALSE(input_c_->PfrentForUI->activeSelf());
}

}  // namespace
}  // namespace curbside::testing
