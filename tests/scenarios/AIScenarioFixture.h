#pragma once
// AI drivers in real cars on the proving ground, run headless with physics and the null renderer, one
// fixed step per frame: the paths, cars, drivers and walls a case sets up.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "src/ai/AIPath.h"
#include "src/ai/BaseAIConfigAsset.h"
#include "src/vehicles/CarController.h"
#include "tests/support/HeadlessEngine.h"

namespace curbside::scenarios {

class AIScenario : public ::testing::Test {
protected:
    static constexpr float kDt = 0.02f;

    void SetUp() override {
        engine_ = testsupport::StartHeadlessEngine(kDt);
        engine::SceneLoader::Install();
        ASSERT_TRUE(engine::SceneManager::LoadSceneImmediate("ProvingGround"));
    }
    void TearDown() override { testsupport::StopHeadlessEngine(engine_); }
    void Seconds(float s) { engine_->RunFrames(static_cast<int>(s / kDt + 0.5f)); }

    // A path through `points` with overtake zones of `zone` m either side and a speed limit (m/s) per
    // point from `limits`, or `limit` everywhere when that is empty.
    static AIPath* Path(const std::vector<engine::Vector3>& points, bool looped, float zone, float limit,
                        const std::vector<float>& limits = {}) {
        engine::GameObject* go = engine::GameObject::Create("Path");
        go->SetActive(false);
        auto* path = go->AddComponent<AIPath>();
        path->LoopedPath = looped;
        for (const engine::Vector3& p : points) {
            engine::GameObject* w = engine::GameObject::Create("WP", go->transform());
            w->transform()->SetPosition(p);
            const float l = limits.empty() ? limit : limits[path->Waypoints.size()];
            path->Waypoints.push_back({w->transform(), zone, zone, l});
        }
        go->SetActive(true);
        return path;
    }
    // The proving ground's straight, from z = 0 to 580 (before the cone line), a point every 20 m.
    static std::vector<engine::Vector3> StraightPoints() {
        std::vector<engine::Vector3> points;
        for (float z = 0.0f; z <= 580.0f; z += 20.0f) points.push_back({0, 0, z});
        return points;
    }
    // A car of that template at `at`, turned `heading` degrees about the vertical, its engine running.
    static engine::GameObject* Car(const std::string& name, engine::Vector3 at, float heading) {
        engine::DataErrors errors;
        auto t = engine::Template::Load("templates/cars/" + name, errors);
        EXPECT_TRUE(t) << errors.ToString();
        if (!t)
            return nullptr;
        engine::GameObject* go = engine::Instantiate(*t, at, engine::Quaternion::Euler({0, heading, 0}));
        go->GetComponent<CarController>()->StartEngineAtCreation = true;
        return go;
    }
    // Such a car driven along `path` by a driver of type D with these settings.
    template <class D>
    static D* Driver(const std::string& name, engine::Vector3 at, float heading, AIPath* path,
                     std::shared_ptr<BaseAIConfigAsset> settings) {
        engine::GameObject* go = Car(name, at, heading);
        if (!go)
            return nullptr;
        auto* driver = go->AddComponent<D>();
        driver->AIPath = path;
        driver->AIConfigAsset = std::move(settings);
        return driver;
    }
    static engine::GameObject* Wall(engine::Vector3 at, engine::Vector3 size) {
        engine::GameObject* wall = engine::GameObject::Create("Wall");
        wall->transform()->SetPosition(at);
        wall->AddComponent<engine::BoxCollider>()->SetSize(size);
        return wall;
    }

    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace curbside::scenarios
