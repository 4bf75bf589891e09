// The terrain ground entity: which surface a contact point on a terrain stands on, read from the grid
// of dominant layers made from the terrain's weight map; and a car's tyres re-tuned as its wheels
// cross from one painted layer to the next.
#include "src/vehicles/TerrainGroundEntity.h"

#include <gtest/gtest.h>

#include "engine/core/LogCapture.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/render/Terrain.h"
#include "src/foundation/GroundDetection.h"
#include "tests/src/vehicles/VehicleTestCar.h"

namespace curbside {
namespace {

using engine::Vector3;
using testing::TestCar;

GroundConfig Config(GroundType type, float stiffness) {
    GroundConfig c;
    c.GroundType = type;
    c.WheelStiffness = stiffness;
    return c;
}

TerrainGroundConfig Row(std::uint8_t layer, GroundType type) {
    return TerrainGroundConfig{"", layer, type};
}

class TerrainGroundEntityTest : public testing::VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        engine::GameObject* go = engine::GameObject::Create("GroundDetection");
        go->SetActive(false);
        auto* gd = go->AddComponent<GroundDetection>();
        gd->Configs = {Config(GroundType::Asphalt, 1.0f), Config(GroundType::Ground, 0.8f),
                       Config(GroundType::Dirt, 0.75f), Config(GroundType::Sand, 0.5f)};
        go->SetActive(true);
    }

    // A flat terrain at `corner`, size × size m, whose weight map is `w` samples a side with the
    // weights `weights(layer, x, z)` of `layers` layers.
    static std::shared_ptr<engine::TerrainData> Data(float size, int w, int layers,
                                                      const std::function<float(int, int, int)>& weights) {
        std::vector<float> values(static_cast<std::size_t>(w) * w * layers);
        for (int z = 0; z < w; ++z)
            for (int x = 0; x < w; ++x)
                for (int l = 0; l < layers; ++l)
                    values[static_cast<std::size_t>((z * w + x) * layers + l)] = weights(l, x, z);
        std::vector<engine::TerrainData::Layer> names(static_cast<std::size_t>(layers));
        return std::make_shared<engine::TerrainData>(Vector3{size, 1, size}, 5, std::vector<float>(25, 0.0f),
                                                     names, w, std::move(values));
    }
    static TerrainGroundEntity* TerrainAt(Vector3 corner, std::shared_ptr<engine::TerrainData> data,
                                          std::vector<TerrainGroundConfig> rows, bool collide = false) {
        engine::GameObject* go = engine::GameObject::Create("Terrain");
        go->transform()->SetPosition(corner);
        go->SetActive(false);
        go->AddComponent<engine::Terrain>()->SetData(data);
        if (collide)
            go->AddComponent<engine::TerrainCollider>()->SetHeights(data->resolution(), data->heights(), data->size());
        auto* entity = go->AddComponent<TerrainGroundEntity>();
        entity->GroundConfigs = std::move(rows);
        go->SetActive(true);
        return entity;
    }
};

// A 4 × 4 map over 40 m (10 m cells) at (100, 0, 200). Layer weights per cell (x, z):
//   x = 0: layer 0;  x = 1: layer 1, except (1, 3) which is layer 2;  x = 2: a tie of layers 1 and 2;
//   x = 3: layer 3 (no row), except (3, 0) where every weight is 0.
float Weights(int layer, int x, int z) {
    switch (x) {
        case 0: return layer == 0 ? 1.0f : 0.0f;
        case 1: return layer == (z == 3 ? 2 : 1) ? 0.9f : 0.05f;
        case 2: return layer == 1 || layer == 2 ? 0.5f : 0.0f;
        default: return z == 0 ? 0.0f : (layer == 3 ? 0.7f : 0.1f);
    }
}

TEST_F(TerrainGroundEntityTest, TheDominantLayerAtAPointGivesItsSurface) {
    engine::LogCapture log;
    TerrainGroundEntity* t = TerrainAt({100, 0, 200}, Data(40, 4, 4, Weights),
                                       {Row(0, GroundType::Ground), Row(1, GroundType::Dirt), Row(2, GroundType::Sand)});
    EXPECT_EQ(log.infos(), std::vector<std::string>{"Dominant textures cached"});
    EXPECT_FLOAT_EQ(t->StepX, 10.0f);
    EXPECT_FLOAT_EQ(t->StepZ, 10.0f);
    EXPECT_EQ(t->DominateTextures.size(), 16u);
    EXPECT_TRUE(t->TerrainPos == Vector3(100, 0, 200));

    struct Case {
        const char* what;
        float x, z;  // world
        GroundType type;
    };
    const Case cases[] = {
        {"inside layer 0", 105, 215, GroundType::Ground},
        {"inside layer 1", 115, 205, GroundType::Dirt},
        {"the x-major layout: cell (1, 3) is layer 2, cell (3, 1) is not", 115, 235, GroundType::Sand},
        {"cell (3, 1): layer 3 has no row", 135, 215, GroundType::Asphalt},
        {"a tie goes to the first layer", 125, 215, GroundType::Dirt},
        {"all weights 0 count as layer 0", 135, 205, GroundType::Ground},
        {"on the border between x-cells 0 and 1, the next cell", 110, 215, GroundType::Dirt},
        {"just short of that border", 109.99f, 215, GroundType::Ground},
        {"the corner itself", 100, 200, GroundType::Ground},
        {"just west of the corner is outside", 99.5f, 215, GroundType::Asphalt},
        {"just south of the corner is outside", 105, 199.5f, GroundType::Asphalt},
        {"on the far edge is outside", 140, 215, GroundType::Asphalt},
        {"far beyond", 1000, -500, GroundType::Asphalt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t->GroundTypeAt({c.x, 3.0f, c.z}), c.type) << c.what;
        const GroundConfigPtr config = t->GetGroundConfig({c.x, 3.0f, c.z});
        ASSERT_NE(config, nullptr) << c.what;
        EXPECT_EQ(config->GroundType, c.type) << c.what;
    }
}

TEST_F(TerrainGroundEntityTest, TableRowsAndTheDefaultType) {
    engine::LogCapture log;
    TerrainGroundEntity* t =
        TerrainAt({0, 0, 0}, Data(40, 4, 4, Weights),
                  {Row(0, GroundType::Sand), Row(1, GroundType::Dirt), Row(0, GroundType::Ground), Row(0, GroundType::Dirt)});
    EXPECT_EQ(log.errors(), (std::vector<std::string>{
                                "[TerrainGroundDetection.GroundConfigs] The value [0] is already in the dictionary",
                                "[TerrainGroundDetection.GroundConfigs] The value [0] is already in the dictionary"}));
    EXPECT_EQ(t->GroundTypeAt({5, 0, 5}), GroundType::Sand) << "the first row of a layer wins";

    // A default type of its own for layers without a row; a type without a config gets the registry's default.
    engine::GameObject* go = engine::GameObject::Create("Terrain2");
    go->SetActive(false);
    go->AddComponent<engine::Terrain>()->SetData(Data(40, 4, 4, Weights));
    auto* other = go->AddComponent<TerrainGroundEntity>();
    other->DefaultType = GroundType::Gravel;
    go->SetActive(true);
    EXPECT_EQ(other->GroundTypeAt({5, 0, 5}), GroundType::Gravel);
    EXPECT_EQ(other->GetGroundConfig({5, 0, 5}), GroundDetection::GetDefaultGroundConfig());
}

TEST_F(TerrainGroundEntityTest, WithoutATerrainItSaysSoAndAnswersTheDefaultType) {
    engine::LogCapture log;
    engine::GameObject* go = engine::GameObject::Create("Hill");
    auto* t = go->AddComponent<TerrainGroundEntity>();
    EXPECT_EQ(log.errors(), std::vector<std::string>{"[Hill] TerrainGroundEntity without a Terrain on its object"});
    EXPECT_TRUE(t->DominateTextures.empty());
    EXPECT_EQ(t->GroundTypeAt({0, 0, 0}), GroundType::Asphalt);
}

// A car rolls north across a terrain painted grass (south half) and sand (north half): each wheel's
// tyres take the sand's stiffness the step its contact point is over sand, the fronts first.
TEST_F(TerrainGroundEntityTest, AWheelsStiffnessFollowsTheLayerUnderItWhileDriving) {
    auto half = [](int layer, int, int z) { return layer == (z < 40 ? 0 : 2) ? 1.0f : 0.0f; };
    TerrainAt({-40, 0, -40}, Data(80, 80, 3, half), {Row(0, GroundType::Ground), Row(2, GroundType::Sand)},
              /*collide=*/true);
    TestCar car = BuildCar({0, 0.05f, -10});
    Frames(25);  // settle on the ground
    bool sawSplit = false, sawFrontOnSand = false;
    int checked = 0;
    for (int i = 0; i < 150; ++i) {
        car.rb->SetVelocity({0, car.rb->velocity().y, 6.0f});
        Frames(1);
        bool front = false, rear = false;
        for (int w = 0; w < 4; ++w) {
            Wheel* wheel = car.wheels[w];
            if (!wheel->IsGrounded())
                continue;
            const float z = wheel->HitPoint.z;
            if (std::abs(z) < 0.15f)
                continue;  // the contact patch straddles the border this step
            const bool sand = z > 0.0f;
            EXPECT_FLOAT_EQ(wheel->GroundStiffness(), sand ? 0.5f : 0.8f) << "wheel " << w << " at z " << z;
            EXPECT_FLOAT_EQ(car.colliders[w]->forwardFriction().stiffness, sand ? 0.5f : 0.8f);
            (w < 2 ? front : rear) = sand;
            ++checked;
        }
        sawSplit |= front && !rear;
        sawFrontOnSand |= front;
    }
    EXPECT_GT(checked, 300);
    EXPECT_TRUE(sawSplit) << "the front wheels reach the sand before the rear ones";
    EXPECT_TRUE(sawFrontOnSand);
    EXPECT_GT(car.root->transform()->position().z, 5.0f) << "the car crossed the border";
}

}  // namespace
}  // namespace curbside
