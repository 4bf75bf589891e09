// Drift drivers in real cars on the proving ground: laps of a squared-off circuit on the skidpad, where
// the car slides through every corner (nose turned against its travel) without a reset, and into a
// wall, where it backs up at full reverse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "src/ai/AIPath.h"
#include "src/ai/DriftAIConfigAsset.h"
#include "src/ai/DriftAIControl.h"
#include "src/vehicles/CarController.h"
#include "tests/scenarios/AIScenarioFixture.h"

namespace curbside {
namespace {

using engine::Quaternion;
using engine::Vector3;

class DriftAITest : public scenarios::AIScenario {
protected:
    static DriftAIControl* DriftCar(const std::string& name, Vector3 at, float heading, AIPath* path,
                                    std::shared_ptr<BaseAIConfigAsset> settings) {
        return Driver<DriftAIControl>(name, at, heading, path, std::move(settings));
    }
    static std::shared_ptr<BaseAIConfigAsset> ShowSettings() {
        engine::DataErrors errors;
        auto s = BaseAIConfigAsset::Load("ai/DriftAI_Show", errors);
        EXPECT_TRUE(s) << errors.ToString();
        return s;
    }
};

// A rectangle on the skidpad driven with every corner a left-hander (up +z, then −x, −z, +x), its
// corners rounded with a small radius, so each is a sharp bend, as on the drift show's circuit: 24 m/s
// on the straights, 14 m/s through the corners. `apexes` get the corner midpoints.
std::vector<Vector3> SquaredCircuit(std::vector<Vector3>& apexes, std::vector<float>& limits) {
    const float x0 = 42.0f, x1 = 148.0f, z0 = 36.0f, z1 = 138.0f, r = 16.0f;
    struct Corner {
        Vector3 centre;
        float from;  // degrees round the corner's centre where it starts, 0 = +x side, 90 = +z side
    };
    const Corner corners[] = {{{x1 - r, 0, z1 - r}, 0.0f},
                              {{x0 + r, 0, z1 - r}, 90.0f},
                              {{x0 + r, 0, z0 + r}, 180.0f},
                              {{x1 - r, 0, z0 + r}, 270.0f}};
    std::vector<Vector3> points;
    for (int c = 0; c < 4; ++c) {
        const Corner& k = corners[c];
        for (int i = 0; i <= 3; ++i) {
            const float a = (k.from + 30.0f * static_cast<float>(i)) * engine::Mathf::Deg2Rad;
            points.push_back(k.centre + Vector3{r * std::cos(a), 0.0f, r * std::sin(a)});
            limits.push_back(i == 1 || i == 2 ? 14.0f : 24.0f);
        }
        const float mid = (k.from + 45.0f) * engine::Mathf::Deg2Rad;
        apexes.push_back(k.centre + Vector3{r * std::cos(mid), 0.0f, r * std::sin(mid)});
        // The straight to the next corner, a point every 20 m or so.
        const Corner& n = corners[(c + 1) % 4];
        const float b = n.from * engine::Mathf::Deg2Rad;
        const Vector3 end = n.centre + Vector3{r * std::cos(b), 0.0f, r * std::sin(b)};
        const Vector3 start = points.back();
        const int steps = static_cast<int>((end - start).magnitude() / 20.0f);
        for (int s = 1; s < steps; ++s) {
            points.push_back(start + (end - start) * (static_cast<float>(s) / static_cast<float>(steps)));
            limits.push_back(24.0f);
        }
    }
    return points;
}

TEST_F(DriftAITest, ThroughTheSharpCornersTheCarSlidesNoseInAndLapsWithoutAReset) {
    std::vector<Vector3> apexes;
    std::vector<float> limits;
    const std::vector<Vector3> points = SquaredCircuit(apexes, limits);
    AIPath* path = Path(points, true, 0.0f, 0.0f, limits);
    // On the first straight, heading up it (+z).
    DriftAIControl* driver = DriftCar("SportsCoupe", {145.0f, 0.05f, 70.0f}, 0.0f, path, ShowSettings());
    ASSERT_NE(driver, nullptr);
    engine_->RunFrames(1);
    ASSERT_TRUE(driver->Started());
    const float start = driver->ProgressDistance;
    double slipSum = 0.0;
    int slipSamples = 0, handBrakeSteps = 0;
    float widest = 0.0f;
    for (int i = 0;
         i < static_cast<int>(120.0f / kDt) && driver->ProgressDistance < start + 3.0f * path->Length();
         ++i) {
        engine_->RunFrames(1);
        const CarController& car = *driver->Car();
        const Vector3 at = driver->transform()->position();
        handBrakeSteps += driver->HandBrake() ? 1 : 0;
        // Through a corner: near its apex, after the first lap's run-up.
        bool inCorner = false;
        for (const Vector3& a : apexes) {
            Vector3 off = at - a;
            off.y = 0.0f;
            inCorner |= off.magnitude() < 12.0f;
        }
        if (inCorner && car.CurrentSpeed > 3.0f && driver->ProgressDistance > start + 0.5f * path->Length()) {
            slipSum += std::fabs(car.VelocityAngle);
            ++slipSamples;
            widest = std::max(widest, std::fabs(car.VelocityAngle));
        }
    }
    const float laps = (driver->ProgressDistance - start) / path->Length();
    const float meanSlip = slipSamples > 0 ? static_cast<float>(slipSum / slipSamples) : 0.0f;
    std::printf(
        "drift: %.2f laps in %.1f s, mean corner slip %.1f deg (widest %.1f) over %d steps, handbrake %d "
        "steps\n",
        laps, engine::Time::time(), meanSlip, widest, slipSamples, handBrakeSteps);
    EXPECT_GE(laps, 3.0f) << "three laps in two minutes";
    EXPECT_EQ(driver->ResetCount(), 0);
    EXPECT_EQ(driver->ReverseCount(), 0);
    EXPECT_GT(handBrakeSteps, 0) << "the handbrake broke the car into its slides";
    ASSERT_GT(slipSamples, 50);
    EXPECT_GT(meanSlip, 15.0f) << "through the corners the nose points against the travel";
}

TEST_F(DriftAITest, FacingAWallTheCarBacksUpAtFullReverse) {
    Wall({0, 1.0f, 40.0f}, {24, 2, 1});
    Seconds(6.5f);  // a car stuck in the first 6 s of game time would be reset at once
    AIPath* path = Path(StraightPoints(), false, 0.0f, 30.0f);
    DriftAIControl* driver = DriftCar("Hatchback", {0, 0.05f, 30.0f}, 0.0f, path, ShowSettings());
    ASSERT_NE(driver, nullptr);
    float zAtReverse = 0.0f, zMin = 1e9f, reverseInput = 0.0f;
    bool reversed = false, ended = false;
    for (int i = 0; i < static_cast<int>(15.0f / kDt) && !ended; ++i) {
        engine_->RunFrames(1);
        const float z = driver->transform()->position().z;
        if (driver->Reverse() && !reversed) {
            reversed = true;
            zAtReverse = z;
            reverseInput = driver->BrakeReverse();
            EXPECT_FLOAT_EQ(driver->Acceleration(), 0.0f);
        }
        if (reversed) {
            zMin = std::min(zMin, z);
            ended = !driver->Reverse();
        }
    }
    ASSERT_TRUE(reversed) << "the car never backed up";
    EXPECT_FLOAT_EQ(reverseInput, 1.0f) << "full reverse, whatever the throttle was";
    EXPECT_LT(zMin, zAtReverse - 1.0f) << "backing up moves the car away from the wall";
    EXPECT_TRUE(ended);
    EXPECT_EQ(driver->ResetCount(), 0);
}

}  // namespace
}  // namespace curbside
