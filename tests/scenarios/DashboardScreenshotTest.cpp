// The dashboard drawn through OpenGL in the game scene with the sports coupe: accelerating hard to the
// cut-off colour, braking with ABS lit, after a crash with a damaged wheel and engine, on a desktop
// window and on a phone's 2400×1080 in mobile mode; and the cockpit view with its turning needles.
// Needs a display: ctest runs it under xvfb-run with the "display" label. The pictures stay in the
// build folder for people to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Template.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/ui/RectTransform.h"
#include "src/damage/DamageableObject.h"
#include "src/game/GameController.h"
#include "src/hud/CarStateUI.h"
#include "src/hud/DashboardInsideCar.h"
#include "src/player/CameraController.h"
#include "src/player/CarControllerInput.h"
#include "src/vehicles/CarScriptedControl.h"
#include "tests/scenarios/GameTestSupport.h"
#include "tests/scenarios/ShotScenarioFixture.h"

namespace curbside {
namespace {

class DashboardScreenshot : public scenarios::ShotScenario {
protected:
    DashboardScreenshot() : ShotScenario("curbside-dash-shot") {}
    void TearDown() override {
        ShotScenario::TearDown();
        engine::Platform::SetMobile(false);
    }

    // Opens a window of this size, loads the game scene and puts the player in the sports coupe with
    // a driver whose pedals the test works.
    void Start(int w, int h, bool mobile) {
        w_ = w;
        h_ = h;
        engine::Platform::SetMobile(mobile);
        ASSERT_NO_FATAL_FAILURE(OpenGame(w, h, 2));
        ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("Game"));
        engine_->RunFrames(2);
        game_ = GameController::Instance();
        ASSERT_NE(game_, nullptr);
        // The coupe takes the place of the level's car, and the player gets in.
        CarController* levelCar = game_->PlayerCar1();
        ASSERT_NE(levelCar, nullptr);
        engine::DataErrors errors;
        auto coupe = engine::Template::Load("templates/cars/SportsCoupe", errors);
        ASSERT_TRUE(coupe) << errors.ToString();
        engine::GameObject* go = engine::Instantiate(*coupe, levelCar->transform()->position(),
                                                     levelCar->transform()->rotation());
        ASSERT_NE(go, nullptr);
        car_ = go->GetComponent<CarController>();
        ASSERT_TRUE(IsCoupe(car_));
        levelCar->gameObject()->SetActive(false);
        ASSERT_TRUE(game_->Player1()->Initialize(car_));
        ui_ = game_->Player1()->GetComponentInChildren<CarStateUI>(true);
        ASSERT_NE(ui_, nullptr);
        ASSERT_EQ(ui_->Vehicle(), car_);
        driver_ = car_->gameObject()->AddComponent<CarScriptedControl>();
        car_->CarControl = driver_;
        engine_->RunFrames(40);  // the car settles and the engine starts
    }
    static bool IsCoupe(CarController* car) {
        return car && car->gameObject()->name().find("SportsCoupe") != std::string::npos;
    }
    // Runs frames until `done` holds, at most `limit`.
    template <class F>
    bool RunUntil(F done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            engine_->RunFrames(1);
        }
        return done();
    }
    // The colour in the middle of an interface element on the shot.
    engine::Color ColorAt(const engine::Texture2D& shot, engine::Component* element) const {
        const engine::Rect r = element->GetComponent<engine::RectTransform>()->worldRect();
        return shot.GetPixel(static_cast<int>(r.center().x), static_cast<int>(r.center().y));
    }
    // Full throttle in first gear with the gearbox held there: the revs sit on the limiter.
    void Accelerate() {
        car_->Gearbox.AutomaticGearBox = false;
        car_->SetCurrentGear(1);
        driver_->Values = {};
        driver_->Values.acceleration = 1.0f;
        // On the way up the traction control may catch a last spin of the rear wheels and pull the
        // revs back under the band for a moment: wait until they stay there.
        int held = 0;
        ASSERT_TRUE(RunUntil(
            [&] {
                held = ui_->ShownRpmState() == RpmState::High ? held + 1 : 0;
                return held >= 20;
            },
            600))
            << car_->EngineRPM;
        engine_->RunFrames(6);  // the colour change has ended
        ASSERT_EQ(ui_->ShownRpmState(), RpmState::High);
    }
    void BrakeUntilAbs() {
        driver_->Values = {};
        driver_->Values.brakeReverse = 1.0f;
        ASSERT_TRUE(RunUntil([&] { return ui_->ABSIcon->color().a >= 1.0f; }, 200)) << "ABS never worked";
    }
    // What a crash leaves behind: a damaged front wheel, a lost rear wheel and a hurt engine. The car
    // gets an engine part first when its template has none, and the player binds again to see it.
    void Crash() {
        if (!car_->EngineDamageableObject) {
            engine::GameObject* part = engine::GameObject::Create("Engine", car_->transform());
            car_->EngineDamageableObject = part->AddComponent<DamageableObject>();
            game_->Player1()->Initialize(car_);
            car_->CarControl = driver_;
        }
        driver_->Values = {};
        car_->Wheels[0]->SetDamage(car_->Wheels[0]->InitHealth() * 0.5f);
        car_->Wheels[3]->SetDamage(car_->Wheels[3]->InitHealth());
        car_->EngineDamageableObject->SetDamage(car_->EngineDamageableObject->InitHealth() * 0.7f);
        engine_->RunFrames(20);
    }
    // Every dashboard shot: the cluster and the diagram lie on the screen.
    void ExpectOnScreen() {
        for (engine::Component* c : {static_cast<engine::Component*>(ui_->ArrowRotateTransform->parent()),
                                     static_cast<engine::Component*>(ui_->WheelImageRef->transform()->parent())}) {
            const engine::Rect r = c->GetComponent<engine::RectTransform>()->worldRect();
            EXPECT_GE(r.xMin(), 0.0f);
            EXPECT_GE(r.yMin(), 0.0f);
            EXPECT_LE(r.xMax(), static_cast<float>(w_));
            EXPECT_LE(r.yMax(), static_cast<float>(h_));
        }
    }
    void AccelerateBrakeCrash(const std::string& prefix) {
        Accelerate();
        if (HasFatalFailure())
            return;
        ExpectOnScreen();
        auto hard = Shoot(prefix + "_accelerating.png");
        ASSERT_TRUE(hard);
        const engine::Color ring = ColorAt(*hard, ui_->GearCircleImage.get());
        (void)ring;
        BrakeUntilAbs();
        if (HasFatalFailure())
            return;
        auto abs = Shoot(prefix + "_abs.png");
        ASSERT_TRUE(abs);
        const engine::Color badge = ColorAt(*abs, ui_->ABSIcon.get());
        EXPECT_GT(badge.r, badge.b + 0.3f) << "the ABS badge is lit amber";
        Crash();
        auto crash = Shoot(prefix + "_crash.png");
        ASSERT_TRUE(crash);
        const engine::Color lost = ColorAt(*crash, ui_->WheelIcons()[3].get());
        const engine::Color fine = ColorAt(*crash, ui_->WheelIcons()[1].get());
        EXPECT_LT(lost.r + lost.g + lost.b, fine.r + fine.g + fine.b) << "the lost wheel is darker than an intact one";
        const engine::Color hurt = ColorAt(*crash, ui_->EngineImage.get());
        EXPECT_GT(hurt.r, hurt.b + 0.3f) << "the damaged engine shows warm";
    }

    GameController* game_ = nullptr;
    CarController* car_ = nullptr;
    CarStateUI* ui_ = nullptr;
    CarScriptedControl* driver_ = nullptr;
    int w_ = 0, h_ = 0;
};

TEST_F(DashboardScreenshot, DesktopAcceleratingBrakingAndAfterACrash) {
    Start(1280, 720, false);
    if (HasFatalFailure())
        return;
    AccelerateBrakeCrash("dash_desktop");
}

TEST_F(DashboardScreenshot, PhoneInMobileModeAcceleratingBrakingAndAfterACrash) {
    Start(2400, 1080, true);
    if (HasFatalFailure())
        return;
    AccelerateBrakeCrash("dash_mobile");
}

TEST_F(DashboardScreenshot, LargeDesktopWindow) {
    Start(2560, 1440, false);
    if (HasFatalFailure())
        return;
    Accelerate();
    if (HasFatalFailure())
        return;
    ExpectOnScreen();
    EXPECT_TRUE(Shoot("dash_2560x1440.png"));
}

TEST_F(DashboardScreenshot, TheCockpitInstrumentsTurnTheirNeedles) {
    Start(1280, 720, false);
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(SwitchToCockpit(*game_));
    auto* cockpit = car_->GetComponentInChildren<DashboardInsideCar>();
    ASSERT_NE(cockpit, nullptr) << "the coupe has its instruments";
    driver_->Values.acceleration = 0.7f;
    engine_->RunFrames(120);
    EXPECT_GT(car_->CurrentSpeed, 5.0f);
    const float speedAngle = cockpit->SpeedArrow->localEulerAngles().z;
    EXPECT_GT(speedAngle, cockpit->MinSpeedAngle + 5.0f) << "the speed needle has left its stop";
    EXPECT_TRUE(Shoot("dash_cockpit.png"));
}

}  // namespace
}  // namespace curbside
