// A car file whose values leave it unable to move (or make its physics blow up) is refused at load
// with the file, the JSON path, the value and the accepted range.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/ActivationBatch.h"
#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectBuilder.h"
#include "engine/core/SceneManager.h"
#include "tests/support/HeadlessEngine.h"

namespace curbside {
namespace {

using nlohmann::json;

// Builds the shipped hatchback from JSON after damaging one thing in it, and compares the
// collected error text with what the case expects. Hatchback supplies a fresh document, a case's
// edit changes it in place, and BuildErrors builds it in the active scene, destroys the result and
// returns the messages. The headless engine must be running for this, so the fixture starts one
// for the test and stops it afterwards.
class HostileCarValues : public ::testing::Test {
protected:
    void SetUp() override { engine_ = testsupport::StartHeadlessEngine(0.02f); }
    void TearDown() override { testsupport::StopHeadlessEngine(engine_); }

    static json Hatchback() {
        std::ifstream in(CURBSIDE_SOURCE_DIR "/content/templates/cars/Hatchback.json");
        return json::parse(in);
    }
    // References are resolved only if the build itself succeeded. Whatever was built is destroyed
    // while the batch is still open, so one case leaves no car behind for the next. The inner
    // scope ends before the text is read, so the builder and the batch are both gone by then.
    static std::string BuildErrors(const json& car) {
        engine::DataErrors errors("Hatchback.json");
        {
            engine::ActivationBatch batch;
            engine::ObjectBuilder builder("Hatchback.json", errors);
            if (builder.Build(car, "", &engine::SceneManager::GetActiveScene(), nullptr))
                builder.ResolveReferences();
            builder.DestroyBuilt();
        }
        return errors.ToString();
    }
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(HostileCarValues, CarsThatCouldNeverDriveAreRefused) {
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        std::string expected;  // "" = loads
    };
    // Looks through the direct children only. The explicit json& return type matters: a plain
    // lambda would return a copy, and the edit would be lost. A missing name throws, so a renamed
    // child cannot turn a case into a test of an undamaged car.
    auto child = [](json& car, const char* name) -> json& {
        for (json& c : car["children"])
            if (c.value("name", "") == name)
                return c;
        throw std::runtime_error(name);
    };
    // Components are found by type, so the cases follow the template as its layout changes.
    const json shipped = Hatchback();
    auto indexOf = [&](const char* type) {
        for (std::size_t i = 0; i < shipped["components"].size(); ++i)
            if (shipped["components"][i].value("type", "") == type)
                return static_cast<int>(i);
        throw std::runtime_error(type);
    };
    const int rb = indexOf("Rigidbody"), cc = indexOf("CarController");
    // The index a component appended to the list will get: with six shipped components, 0 to 5,
    // the new one is 6.
    const int added = static_cast<int>(shipped["components"].size());
    // Builds the JSON path that a message starts from: at(2, "/mass") gives "/components/2/mass".
    auto at = [](int i, const char* rest) { return "/components/" + std::to_string(i) + rest; };
    // Expected texts are fragments, so a case names just the part that matters. The unedited car
    // comes first as the control: it must load without errors, or the other cases would prove
    // nothing about their edits. Erasing the Rigidbody moves later components down by one, so with
    // the Rigidbody at 1 and the CarController at 3, the error is expected at 2.
    const Case cases[] = {
        {"shipped", [](json&) {}, ""},
        {"no gears", [=](json& c) { c["components"][cc]["Gearbox"]["GearsRatio"] = json::array(); },
         at(cc, "/Gearbox/GearsRatio: the gearbox needs at least one forward gear ratio")},
        {"zero gear", [=](json& c) { c["components"][cc]["Gearbox"]["GearsRatio"][1] = 0; },
         at(cc, "/Gearbox/GearsRatio/1: 0 is outside")},
        {"zero final drive", [=](json& c) { c["components"][cc]["Gearbox"]["MainRatio"] = 0; },
         at(cc, "/Gearbox/MainRatio: 0 is outside the accepted range: above 0, at most 100")},
        {"zero reverse", [=](json& c) { c["components"][cc]["Gearbox"]["ReversGearRatio"] = 0; },
         "Gearbox/ReversGearRatio"},
        {"empty torque curve",
         [=](json& c) { c["components"][cc]["Engine"]["MotorTorqueFromRpmCurve"] = json::array(); },
         "Engine/MotorTorqueFromRpmCurve: the engine needs a torque curve"},
        {"no engine block", [=](json& c) { c["components"][cc].erase("Engine"); },
         "is the \"Engine\" block missing?"},
        {"MaxRPM 0", [=](json& c) { c["components"][cc]["Engine"]["MaxRPM"] = 0; }, "Engine/MaxRPM: 0 is outside"},
        {"MinRPM above MaxRPM", [=](json& c) { c["components"][cc]["Engine"]["MinRPM"] = 9000; },
         "Engine/MinRPM: 9000 is outside the accepted 0 … 6800 rpm (up to MaxRPM)"},
        {"no rigid body", [=](json& c) { c["components"].erase(rb); },
         at(cc > rb ? cc - 1 : cc, ": a vehicle needs a Rigidbody on its own object")},
        {"centre of mass far away",
         [=](json& c) { child(c, "COM")["transform"]["position"] = {0, 1e5, 0}; },
         "COM: the centre of mass [0, 100000, 0] is more than the accepted 100 m"},
        {"mass 0", [=](json& c) { c["components"][rb]["mass"] = 0; }, at(rb, "/mass: 0 is outside")},
        {"collider 1e20 long",
         [=](json& c) { c["components"].push_back({{"type", "BoxCollider"}, {"size", {1, 1, 1e20}}}); },
         at(added, "/size")},
        {"scale 0", [=](json& c) { c["transform"]["scale"] = {0, 0, 0}; }, "/transform/scale"},
    };
    for (const Case& c : cases) {
        // Read anew for each case, so that one edit never adds to another.
        json car = Hatchback();
        c.edit(car);
        const std::string errors = BuildErrors(car);
        // An empty fragment is found in any text, so the case that should load needs an exact
        // comparison with "" instead of a search.
        if (c.expected.empty())
            EXPECT_EQ(errors, "") << c.what;
        else
            EXPECT_NE(errors.find(c.expected), std::string::npos) << c.what << " gave:\n" << errors;
    }
}

}  // namespace
}  // namespace curbside
