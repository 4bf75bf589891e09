/*
 * Checks how a camera preset turns a minimum and a maximum pose into one position and rotation for
 * a given car size. Three of the tests place marker transforms under a pivot, let Init take over
 * their local poses and then ask for poses by size; the last one skips Init and writes the stored
 * positions directly. Markers have to be assigned before Init, which is where their poses are
 * captured.
 */
#include "src/player/CameraPreset.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace curbside {
namespace {

using engine::Quaternion;
using engine::Vector3;

class CameraPresetTest : public ::testing::Test {
protected:
    engine::Transform* Marker(const char* name, Vector3 position, Vector3 euler) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->transform()->SetParent(pivot_->transform(), false);
        go->transform()->SetLocalPosition(position);
        go->transform()->SetLocalRotation(Quaternion::Euler(euler));
        return go->transform();
    }
    // Declared before pivot_ because members are initialized in declaration order, and the engine
    // has to exist before the pivot is created.
    engine::Engine engine_{engine::EngineOptions{.headless = true}};
    engine::GameObject* pivot_ = engine::GameObject::Create("Pivot");
};

TEST_F(CameraPresetTest, InitCapturesBothPosesAndRemovesTheMarkers) {
    CameraPreset p;
    p.MinCameraLocalPosition = Marker("Min", {0, 2, -5}, {10, 0, 0});
    p.MaxCameraLocalPosition = Marker("Max", {0, 6, -15}, {20, 0, 0});
    // Separate refs follow the marker objects themselves, whatever Init does to the preset's own
    // fields.
    engine::Ref<engine::Transform> min = p.MinCameraLocalPosition, max = p.MaxCameraLocalPosition;
    p.Init();
    engine_.RunFrames(1);
    EXPECT_EQ(min.get(), nullptr);
    EXPECT_EQ(max.get(), nullptr);

    // A car of 22.5 m with sizes 5 and 40 sits halfway.
    EXPECT_NEAR((p.GetLocalPosition(22.5f) - Vector3{0, 4, -10}).magnitude(), 0, 1e-5f);
    // (22.5 - 5) / (40 - 5) = 0.5, so the pitch lies midway between 10 and 20 degrees.
    EXPECT_LT(Quaternion::Angle(p.GetLocalRotation(22.5f), Quaternion::Euler(15, 0, 0)), 0.05f);
    // Sizes outside the range stick to the end poses.
    EXPECT_EQ(p.GetLocalPosition(1), (Vector3{0, 2, -5}));
    EXPECT_EQ(p.GetLocalPosition(100), (Vector3{0, 6, -15}));
    EXPECT_TRUE(p.GetLocalRotation(100) == Quaternion::Euler(20, 0, 0));
}

TEST_F(CameraPresetTest, WithoutAMaxMarkerTheMinPoseServesEverySize) {
    CameraPreset p;
    p.MinCameraLocalPosition = Marker("Min", {0, 2, -5}, {10, 0, 0});
    p.Init();
    EXPECT_EQ(p.GetLocalPosition(40), (Vector3{0, 2, -5}));
    EXPECT_TRUE(p.GetLocalRotation(40) == Quaternion::Euler(10, 0, 0));
}

TEST_F(CameraPresetTest, FirstPersonDropsItsMarkersAndSitsOnTheAnchor) {
    CameraPreset p;
    p.IsFirstPerson = true;
    p.MinCameraLocalPosition = Marker("Min", {0, 2, -5}, {10, 0, 0});
    engine::Ref<engine::Transform> min = p.MinCameraLocalPosition;
    p.Init();
    engine_.RunFrames(1);
    EXPECT_EQ(min.get(), nullptr);
    EXPECT_EQ(p.GetMinLocalPosition, Vector3::zero());
    EXPECT_EQ(p.GetLocalPosition(10), Vector3::zero());
    EXPECT_TRUE(p.GetLocalRotation(10) == Quaternion::identity());
}

TEST_F(CameraPresetTest, EqualSizesUseTheMinPoseInsteadOfDividingByZero) {
    CameraPreset p;
    p.GetMinLocalPosition = {0, 1, -3};
    p.GetMaxLocalPosition = {0, 9, -30};
    p.MinTargetVehicleSize = p.MaxTargetVehicleSize = 5;
    // Size minus minimum over the range would be 0 / 0 here; z = -3 shows that the min pose was
    // taken.
    Vector3 at = p.GetLocalPosition(5);
    EXPECT_EQ(at, (Vector3{0, 1, -3}));
}

}  // namespace
}  // namespace curbside
