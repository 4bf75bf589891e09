// Physical values from content that the solver cannot live with are refused where the file is
// loaded, and a body that still goes non-finite never poisons the rest of the world.
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/ActivationBatch.h"
#include "engine/core/DataError.h"
#include "engine/core/LogCapture.h"
#include "engine/core/ObjectBuilder.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsLayers.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace engine::testing {
namespace {

// Builds one object the way a scene file does (references resolved, values checked); empty when it
// loaded, else the error text.
std::string BuildErrors(const nlohmann::json& node) {
    DataErrors errors("crate.json");
    GameObject* go = nullptr;
    {
        ActivationBatch batch;
        ObjectBuilder builder("crate.json", errors);
        go = builder.Build(node, "/objects/0", &SceneManager::GetActiveScene(), nullptr);
        if (go)
            builder.ResolveReferences();
        if (!errors.empty())
            builder.DestroyBuilt();
    }
    if (errors.empty() && go)
        DestroyImmediate(go);
    return errors.ToString();
}

nlohmann::json Crate() {
    return nlohmann::json::parse(R"({"name": "Crate", "transform": {"position": [0, 1, 0]},
        "components": [{"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "Rigidbody", "mass": 20},
                      {"type": "WheelCollider", "radius": 0.3}]})");
}

TEST_F(PhysicsTest, PhysicalValuesOutsideTheirRangeAreRefusedAtLoad) {
    struct Case {
        const char* pointer;  // into Crate()
        double value;
        const char* expected;  // "" = loads; else the path and range in the message
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"/components/1/mass", 1200, ""},
        {"/components/1/mass", 0, "/objects/0/components/1/mass: 0 is outside the accepted 0.001 … 1000000 kg"},
        {"/components/1/mass", -5, "components/1/mass: -5 is outside"},
        {"/components/1/mass", 1e20, "components/1/mass: 1e+20 is outside"},
        {"/components/1/mass", 1e-45, "components/1/mass"},
        {"/components/1/drag", -1, "components/1/drag"},
        {"/components/0/size/2", 1e20, "components/0/size: [1, 1, 1e+20] is outside the accepted 0 … 10000 m"},
        {"/components/0/size/0", -2, "components/0/size"},
        {"/components/0/size/1", 0, ""},  // a flat box is a fine floor
        {"/components/2/radius", 0, "components/2/radius: 0 is outside the accepted range: above 0"},
        {"/components/2/radius", -0.3, "components/2/radius"},
        {"/components/2/radius", 1e20, "components/2/radius"},
        {"/components/2/suspensionDistance", 1e20, "components/2/suspensionDistance"},
        {"/components/2/suspensionSpring/spring", 1e20, "components/2/suspensionSpring/spring"},
        {"/components/2/mass", 0, "components/2/mass"},
        {"/transform/scale", 0, "transform/scale: [0, 0, 0]"},
        {"/transform/position/1", 1e30, "transform/position"},
        {"/transform/position/0", inf, ""},  // JSON has no infinity: nlohmann writes null, refused as a type
    };
    for (const Case& c : cases) {
        nlohmann::json node = Crate();
        if (std::string(c.pointer) == "/transform/scale")
            node["transform"]["scale"] = {c.value, c.value, c.value};
        else
            node[nlohmann::json::json_pointer(c.pointer)] = c.value;
        const std::string errors = BuildErrors(node);
        if (std::isinf(c.value)) {
            EXPECT_FALSE(errors.empty());
            continue;
        }
        if (*c.expected == 0)
            EXPECT_EQ(errors, "") << c.pointer << " = " << c.value;
        else
            EXPECT_NE(errors.find(c.expected), std::string::npos)
                << c.pointer << " = " << c.value << " gave: " << errors;
    }
}

TEST_F(PhysicsTest, CollidersUnderANegativeScaleAreRefusedModelsAreNot) {
    nlohmann::json node = Crate();
    node["transform"]["scale"] = {-1, 1, 1};
    EXPECT_NE(BuildErrors(node).find("negative scale"), std::string::npos);
    nlohmann::json model = nlohmann::json::parse(R"({"name": "Mirror", "transform": {"scale": [-1, 1, 1]}})");
    EXPECT_EQ(BuildErrors(model), "");
}

TEST_F(PhysicsTest, AbsurdGravityIsRefused) {
    LogCapture log;
    PhysicsLayers layers;
    layers.Gravity = {0, -1e30f, 0};
    EXPECT_FALSE(ApplyPhysicsLayers(layers));
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("Gravity"), std::string::npos);
    EXPECT_NEAR(Physics::gravity().y, -9.81f, 0.01f);  // the world keeps what it had
}

// A body that goes non-finite is reported once and put back at rest; its neighbour, resting on the
// same ground, never sees a NaN.
TEST_F(PhysicsTest, ADivergedBodyIsPutBackAndNeverSpreads) {
    Ground();
    Rigidbody* broken = Box({0, 0.5f, 0});
    Rigidbody* neighbour = Box({0.9f, 0.5f, 0});
    Step(10);
    const Vector3 before = broken->transform()->position();
    LogCapture log;
    const auto diverged = PhysicsWorld::Instance().divergedBodies();
    for (int i = 0; i < 3; ++i) {
        broken->SetVelocity({std::numeric_limits<float>::quiet_NaN(), 0, 0});
        Step(5);
    }
    EXPECT_EQ(PhysicsWorld::Instance().divergedBodies() - diverged, 3u);
    EXPECT_EQ(log.errors().size(), 1u) << "reported once per body";
    for (Rigidbody* rb : {broken, neighbour}) {
        const Vector3 p = rb->transform()->position(), v = rb->velocity();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(v.x) &&
                    std::isfinite(v.y) && std::isfinite(v.z));
    }
    EXPECT_NEAR(broken->transform()->position().x, before.x, 0.05f);
    EXPECT_NEAR(neighbour->transform()->position().y, 0.5f, 0.05f);
}

}  // namespace
}  // namespace engine::testing
