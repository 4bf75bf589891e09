// How the game looks, drawn through OpenGL: the road must carry surface detail, the sky must change
// colour from the top of the frame down to the horizon, and the driven car's wheels must show from the
// chase camera. A flat-colour renderer fails all three. The shots (level 1 from behind, a parking
// level from overhead, the proving ground, the cockpit) are written beside the build as look_*.png.
// Needs a display: ctest runs it under xvfb-run with the "display" label.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlBackend.h"
#include "src/game/GameController.h"
#include "src/player/CameraController.h"
#include "src/player/CameraPreset.h"
#include "src/player/CarControllerInput.h"
#include "src/vehicles/CarController.h"
#include "tests/scenarios/GameTestSupport.h"
#include "tests/scenarios/ShotScenarioFixture.h"

namespace curbside {
namespace {

constexpr int kW = 1280, kH = 720;

float Luma(engine::Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// Median of |pixel - mean of its four neighbours| over a square patch: a painted line crossing the
// patch moves only a few pixels' worth, a smooth shading gradient none; a textured surface moves most.
float LocalDetail(const engine::Texture2D& t, int cx, int cy, int half) {
    std::vector<float> d;
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x) {
            const float c = Luma(t.GetPixel(x, y));
            const float n = (Luma(t.GetPixel(x - 1, y)) + Luma(t.GetPixel(x + 1, y)) + Luma(t.GetPixel(x, y - 1)) +
                             Luma(t.GetPixel(x, y + 1))) * 0.25f;
            d.push_back(std::fabs(c - n));
        }
    std::nth_element(d.begin(), d.begin() + static_cast<long>(d.size() / 2), d.end());
    return d[d.size() / 2];
}

float ColourDistance(engine::Color a, engine::Color b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

class LookScreenshot : public scenarios::ShotScenario {
protected:
    LookScreenshot() : ShotScenario("curbside-look-shot") {}
    void SetUp() override {
        ShotScenario::SetUp();
        if (IsSkipped())
            return;
        // Medium: shadows and clouds on, while llvmpipe's software anisotropic filtering stays affordable.
        ASSERT_NO_FATAL_FAILURE(OpenGame(kW, kH, 1));
    }
    GameController* StartLevel(int level) {
        engine::PlayerPrefs::SetInt(GameController::kCurrentLevelKey, level);
        if (!engine::SceneManager::LoadSceneImmediate("Game"))
            return nullptr;
        engine_->RunFrames(40);  // the car settles on its springs
        return GameController::Instance();
    }
    // Steps the view button until the rig shows the named preset.
    bool SwitchView(GameController& game, const std::string& preset) {
        auto* input = game.Player1()->GetComponentInChildren<CarControllerInput>();
        auto* rig = game.Player1()->GetComponentInChildren<CameraController>();
        if (!input || !rig)
            return false;
        for (std::size_t i = 0; i <= rig->CameraPresets.size(); ++i) {
            if (rig->ActivePreset() && rig->ActivePreset()->PresetName == preset)
                break;
            input->ChangeView();
            engine_->RunFrames(1);
        }
        engine_->RunFrames(90);  // the soft move to the new place
        return rig->ActivePreset() && rig->ActivePreset()->PresetName == preset;
    }

};

TEST_F(LookScreenshot, LevelOneChaseViewHasRoadDetailASkyGradientAndVisibleWheels) {
    GameController* game = StartLevel(1);
    ASSERT_NE(game, nullptr);
    CarController* car = game->PlayerCar1();
    ASSERT_NE(car, nullptr);
    auto shot = Shoot("look_level1_chase.png");
    ASSERT_TRUE(shot);
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);

    // Road: a patch of the lane a few metres in front of the car, beside the centre line.
    const engine::Transform* ct = car->transform();
    const engine::Vector3 roadPoint = ct->position() + ct->forward() * 9.0f + ct->right() * 1.1f;
    const engine::Vector3 rp = camera->WorldToScreenPoint({roadPoint.x, ct->position().y - 0.3f, roadPoint.z});
    ASSERT_GT(rp.z, 0.0f);
    const float detail = LocalDetail(*shot, static_cast<int>(rp.x), static_cast<int>(rp.y), 12);
    EXPECT_GT(detail, 0.006f) << "the road is one flat colour around (" << rp.x << ", " << rp.y << ")";

    // Sky: the top of the frame against just above the horizon.
    const engine::Vector3 camPos = camera->transform()->position();
    engine::Vector3 flat = camera->transform()->forward();
    flat.y = 0;
    const engine::Vector3 horizon = camera->WorldToScreenPoint(camPos + flat.normalized() * 5000.0f);
    ASSERT_LT(horizon.y, kH - 80.0f);
    const int hy = std::clamp(static_cast<int>(horizon.y) + 25, 0, kH - 1);
    // Across nine columns, so a tree reaching into one column decides nothing: the median counts.
    std::vector<float> change;
    for (int i = 0; i < 9; ++i) {
        const int x = kW / 18 + i * kW / 9;
        change.push_back(ColourDistance(shot->GetPixel(x, kH - 2), shot->GetPixel(x, hy)));
    }
    std::nth_element(change.begin(), change.begin() + 4, change.end());
    EXPECT_GT(change[4], 0.08f) << "the sky is one colour from the top to the horizon";

    // Wheels: hiding the rear wheels' visuals must change what the camera sees where they are.
    std::vector<engine::Vector3> wheelOnScreen;
    std::vector<engine::GameObject*> views;
    // Probed at the tyre's outer lower rear edge, the part a body with wheel arches leaves in view.
    for (const char* w : {"Wheels/RL/View", "Wheels/RR/View"}) {
        engine::Transform* t = ct->Find(w);
        ASSERT_NE(t, nullptr) << w;
        views.push_back(t->gameObject());
        const engine::Vector3 local = ct->InverseTransformPoint(t->position());
        const engine::Vector3 outward = ct->right() * (local.x < 0 ? -0.06f : 0.06f);
        wheelOnScreen.push_back(camera->WorldToScreenPoint(t->position() + outward - ct->up() * 0.18f));
    }
    for (engine::GameObject* v : views) v->SetActive(false);
    auto hidden = Shoot("look_level1_chase_nowheels.png");
    for (engine::GameObject* v : views) v->SetActive(true);
    ASSERT_TRUE(hidden);
    for (const engine::Vector3& p : wheelOnScreen) {
        int changed = 0, total = 0;
        for (int y = -5; y <= 5; ++y)
            for (int x = -5; x <= 5; ++x, ++total) {
                const int px = static_cast<int>(p.x) + x, py = static_cast<int>(p.y) + y;
                if (ColourDistance(shot->GetPixel(px, py), hidden->GetPixel(px, py)) > 0.06f)
                    ++changed;
            }
        EXPECT_GT(changed, total / 8) << "the wheel at (" << p.x << ", " << p.y << ") hides inside the body";
    }
}

TEST_F(LookScreenshot, AParkingLevelFromOverheadAndTheCockpit) {
    GameController* game = StartLevel(2);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->PlayerCar1(), nullptr);
    ASSERT_TRUE(SwitchView(*game, "Overhead"));
    auto overhead = Shoot("look_level2_overhead.png");
    ASSERT_TRUE(overhead);
    // Ground seen from above: the middle of the frame next to the car carries detail too.
    EXPECT_GT(LocalDetail(*overhead, kW / 2 + 260, kH / 2, 12), 0.004f);

    ASSERT_TRUE(SwitchView(*game, "Cockpit"));
    ASSERT_TRUE(Shoot("look_cockpit.png"));
}

TEST_F(LookScreenshot, TheProvingGround) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("ProvingGround"));
    engine::DataErrors errors;
    auto t = engine::Template::Load("templates/cars/SportsCoupe", errors);
    ASSERT_TRUE(t) << errors.ToString();
    engine::GameObject* go = engine::Instantiate(*t, {145, 0.05f, 150}, engine::Quaternion::identity());
    engine_->RunFrames(40);
    engine::GameObject* cam = engine::GameObject::Create("ShotCamera");
    cam->SetTag("MainCamera");
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->SetFieldOfView(50);
    const engine::Vector3 car = go->transform()->position();
    cam->transform()->SetPosition(car + engine::Vector3(-5.5f, 2.2f, -6.5f));
    cam->transform()->LookAt(car + engine::Vector3(0, 0.4f, 4.0f));
    engine_->RunFrames(2);
    auto shot = Shoot("look_proving_ground.png");
    ASSERT_TRUE(shot);
}

// The three cars side by side from the front quarter: their shapes, grilles, lamps, mirrors and
// window frames, for people to look at.
TEST_F(LookScreenshot, TheThreeCarsFromTheFrontQuarter) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("ProvingGround"));
    engine::DataErrors errors;
    float x = 141.0f;
    for (const char* name : {"templates/cars/Hatchback", "templates/cars/SportsCoupe", "templates/cars/HeavyAWD"}) {
        auto t = engine::Template::Load(name, errors);
        ASSERT_TRUE(t) << errors.ToString();
        ASSERT_NE(engine::Instantiate(*t, {x, 0.05f, 150}, engine::Quaternion::identity()), nullptr);
        x += 4.0f;
    }
    engine_->RunFrames(40);
    engine::GameObject* cam = engine::GameObject::Create("ShotCamera");
    cam->SetTag("MainCamera");
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->SetFieldOfView(45);
    cam->transform()->SetPosition({152.0f, 2.4f, 159.0f});
    cam->transform()->LookAt({144.5f, 0.7f, 150.5f});
    engine_->RunFrames(2);
    ASSERT_TRUE(Shoot("look_cars_front.png"));
    cam->transform()->SetPosition({137.0f, 2.6f, 142.0f});
    cam->transform()->LookAt({145.0f, 0.8f, 150.0f});
    engine_->RunFrames(2);
    ASSERT_TRUE(Shoot("look_cars_rear.png"));
}

}  // namespace
}  // namespace curbside
