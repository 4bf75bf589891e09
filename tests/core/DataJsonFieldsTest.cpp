/*
 * Checks how JSON is read into reflected structs and how named assets are loaded from files.
 * JsonFieldReader works from a type's field table, writes through the address of the target and
 * gathers faults as file, path and reason instead of stopping at the first. Assets reports in the
 * same form, shares one instance per name and fails a parent when an asset it names fails. Loaded
 * assets are reached through static calls and outlive a test, so the fixture clears them before
 * and after each one.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/AssetField.h"
#include "engine/core/Assets.h"
#include "engine/core/JsonFieldReader.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Reflection.h"

using namespace engine;
using nlohmann::json;

namespace data_json_test {
enum class Units { KM = 0, Mile = 1 };
// Makes the enumerator names usable as JSON text, so "Mile" reads as Units::Mile.
ENGINE_ENUM_NAMES(Units, KM, Mile)

struct Gear {
    float Ratio = 1;
    bool Reverse = false;
    ENGINE_FIELDS(Ratio, Reverse)
};

// Covers scalars, an enum, vectors, rotations, a colour, a curve, a list, a fixed array and a
// nested struct. The initialisers serve as defaults: a field absent from the JSON keeps the value
// it had.
struct Everything {
    bool Flag = false;
    int Count = 7;
    unsigned char Small = 0;
    float Speed = 1.5f;
    std::string Label = "none";
    Units Unit = Units::KM;
    Vector2 Offset;
    Vector3 Position;
    Quaternion Turn;
    Quaternion Raw;
    Color Tint = Color::white();
    AnimationCurve Curve = AnimationCurve::Constant(0, 1, 5);
    std::vector<Gear> Gears;
    std::array<float, 3> Triple{9, 9, 9};
    Gear Spare;
    // The order here is the order in which names appear in the "unknown field (known: ...)"
    // message.
    ENGINE_FIELDS(Flag, Count, Small, Speed, Label, Unit, Offset, Position, Turn, Raw, Tint, Curve, Gears,
                  Triple, Spare)
};

struct GameSettings {
    // The member takes the enum's name, so the type must be qualified; inside the struct a bare
    // Units means the member.
    data_json_test::Units Units = data_json_test::Units::KM;
    int Vehicles = 0;
    Color Tint;
    AnimationCurve Curve;
    ENGINE_FIELDS(Units, Vehicles, Tint, Curve)
};
// A shared_ptr field refers to another asset, so loading Settings also loads what it names.
struct Settings {
    std::shared_ptr<data_json_test::GameSettings> GameSettings;
    std::shared_ptr<AnimationCurve> Restore;
    ENGINE_FIELDS(GameSettings, Restore)
};
struct Node {
    std::string Label;
    std::shared_ptr<Node> Other;
    ENGINE_FIELDS(Label, Other)
};
}  // namespace data_json_test

using namespace data_json_test;

namespace {
// Reads into the caller's object and returns the faults. The empty root path makes reported paths
// begin with "/".
DataErrors ReadInto(const json& j, Everything& e) {
    DataErrors errors("test.json");
    JsonFieldReader(errors, nullptr).Read(j, FieldType<Everything>::Get(), &e, "");
    return errors;
}
}  // namespace

TEST(DataJsonFields, ReadsEveryValueKind) {
    Everything e;
    // Rotations come in two forms: Turn takes three numbers as Euler degrees, while Raw takes
    // quaternion components.
    auto errors = ReadInto(json::parse(R"({
        "Flag": true, "Count": -3, "Small": 255, "Speed": 2, "Label": "hi", "Unit": "Mile",
        "Offset": [1, 2], "Position": {"x": 1, "y": 2, "z": 3}, "Turn": [0, 90, 0],
        "Raw": {"x": 0, "y": 0, "z": 0, "w": 2}, "Tint": [0.5, 0.25, 0],
        "Curve": [[0, 0, 0, 2], [2, 4, 0, 0]],
        "Gears": [{"Ratio": 3.5}, {"Reverse": true}], "Triple": [1, 2, 3], "Spare": {"Ratio": 0.5}
    })"),
                           e);
    ASSERT_TRUE(errors.empty()) << errors.ToString();
    EXPECT_TRUE(e.Flag);
    EXPECT_EQ(e.Count, -3);
    EXPECT_EQ(e.Small, 255);
    EXPECT_FLOAT_EQ(e.Speed, 2);
    EXPECT_EQ(e.Label, "hi");
    EXPECT_EQ(e.Unit, Units::Mile);
    EXPECT_TRUE(e.Offset == Vector2(1, 2));
    EXPECT_TRUE(e.Position == Vector3(1, 2, 3));
    EXPECT_TRUE(e.Turn == Quaternion::Euler(0, 90, 0));
    EXPECT_TRUE(e.Raw == Quaternion::identity());  // normalised
    EXPECT_TRUE(e.Tint == Color(0.5f, 0.25f, 0, 1));
    // A four-number key is time, value, in slope and out slope: 0.140625 * 2 * 2 + 0.15625 * 4 =
    // 1.1875 at a quarter of the way.
    EXPECT_NEAR(e.Curve.Evaluate(0.5f), 1.1875f, 1e-5f);
    ASSERT_EQ(e.Gears.size(), 2u);
    EXPECT_FLOAT_EQ(e.Gears[0].Ratio, 3.5f);
    EXPECT_FALSE(e.Gears[0].Reverse);
    EXPECT_FLOAT_EQ(e.Gears[1].Ratio, 1);  // member initialiser is the default
    EXPECT_TRUE(e.Gears[1].Reverse);
    EXPECT_FLOAT_EQ(e.Triple[2], 3);
    EXPECT_FLOAT_EQ(e.Spare.Ratio, 0.5f);

    Everything untouched;
    ASSERT_TRUE(ReadInto(json::object(), untouched).empty());
    EXPECT_EQ(untouched.Count, 7);
    EXPECT_FLOAT_EQ(untouched.Curve.Evaluate(0.5f), 5);
}

TEST(DataJsonFields, WrongValuesAreReportedWithPathAndReason) {
    // Each row holds a single fault, the path it must be reported at and part of the reason. Paths
    // go as deep as the fault can be placed: in [1, "2", 3] that is index 1, giving /Position/1.
    // The range rows use 256 for an unsigned char that ends at 255 and 3000000000 for an int that
    // ends at 2147483647.
    struct Case {
        const char* json;
        const char* path;
        const char* reason;
    } cases[] = {
        {R"({"Missing": 1})", "/Missing", "unknown field (known: Flag, Count"},
        {R"({"Flag": 1})", "/Flag", "expected true or false, got an integer"},
        {R"({"Count": 1.5})", "/Count", "expected an integer, got 1.5"},
        {R"({"Count": "4"})", "/Count", "expected an integer, got a string"},
        {R"({"Count": 3000000000})", "/Count", "out of range"},
        {R"({"Small": 256})", "/Small", "256 is out of range 0…255"},
        {R"({"Speed": 1e300})", "/Speed", "number out of range"},
        {R"({"Label": null})", "/Label", "expected a string, got null"},
        {R"({"Unit": "Furlong"})", "/Unit", "\"Furlong\" is not a Units (one of KM, Mile)"},
        {R"({"Unit": 1})", "/Unit", "expected a Units name"},
        {R"({"Position": [1, 2]})", "/Position", "expected 3 numbers, got 2"},
        {R"({"Position": {"x": 1, "y": 2, "z": 3, "q": 3}})", "/Position/q", "unknown component"},
        {R"({"Position": [1, "2", 3]})", "/Position/1", "expected a number, got a string"},
        {R"({"Raw": {"x": 0, "y": 0, "z": 0, "w": 0}})", "/Raw", "cannot be all zeros"},
        {R"({"Tint": "#12345"})", "/Tint", "expected a colour"},
        {R"({"Curve": [[0, 0], [0, 1]]})", "/Curve/1", "two keys at time 0"},
        {R"({"Curve": [[0, 0, 1]]})", "/Curve/0", "a key array has 2, 4 or 6 numbers, got 3"},
        {R"({"Curve": {"keys": [{"time": 0}]}})", "/Curve/keys/0", "a key needs \"time\" and \"value\""},
        {R"({"Gears": {"Ratio": 1}})", "/Gears", "expected an array (list of Gear), got an object"},
        {R"({"Gears": [{"Ratio": true}]})", "/Gears/0/Ratio", "expected a number, got a boolean"},
        {R"({"Gears": [{"Gear": 1}]})", "/Gears/0/Gear", "unknown field (known: Ratio, Reverse)"},
        {R"({"Triple": [1, 2]})", "/Triple", "expected 3 elements, got 2"},
        {R"({"Spare": 3})", "/Spare", "expected an object (Gear), got an integer"},
    };
    for (const auto& c : cases) {
        Everything e;
        auto errors = ReadInto(json::parse(c.json), e);
        // Exactly one error is allowed, so a fault must not set off follow-up reports.
        ASSERT_EQ(errors.size(), 1u) << c.json << "\n" << errors.ToString();
        const DataError& err = errors.errors()[0];
        EXPECT_EQ(err.file, "test.json");
        EXPECT_EQ(err.path, c.path) << c.json;
        EXPECT_NE(err.reason.find(c.reason), std::string::npos) << c.json << " -> " << err.reason;
    }
}

class DataAssets : public ::testing::Test {
protected:
    void SetUp() override {
        Assets::Clear();
        Assets::SetContentRoot(std::string(CURBSIDE_SOURCE_DIR) + "/tests/core/data/content");
    }
    void TearDown() override { Assets::Clear(); }
};

TEST_F(DataAssets, LoadsOnceSharesAndFollowsNames) {
    auto settings = Assets::Load<Settings>("Settings");
    ASSERT_TRUE(settings);
    // Compares pointers: a second load returns the same instance, not an equal copy.
    EXPECT_EQ(Assets::Load<Settings>("Settings"), settings);
    ASSERT_TRUE(settings->GameSettings);
    EXPECT_EQ(settings->GameSettings, Assets::Load<GameSettings>("GameSettings"));
    EXPECT_EQ(settings->GameSettings->Units, Units::Mile);
    // An 8-bit channel is divided by 255, so 128 reads as about 0.502.
    EXPECT_TRUE(settings->GameSettings->Tint == Color(1, 128 / 255.0f, 0, 1));
    EXPECT_NEAR(settings->Restore->Evaluate(0.5f), 0.3799693f, 2e-5f);
    EXPECT_EQ(Assets::NameOf(settings.get()), "Settings");

    // Assets that name each other in a circle resolve to the same two instances.
    auto a = Assets::Load<Node>("cycle/A");
    ASSERT_TRUE(a && a->Other);
    EXPECT_EQ(a->Other->Label, "B");
    EXPECT_EQ(a->Other->Other, a);
    a->Other->Other.reset();  // break the circle so the test does not leak
}

TEST_F(DataAssets, FailuresAreReportedOnceAndPoisonTheParent) {
    LogCapture log;
    DataErrors errors;
    EXPECT_FALSE(Assets::Load<Settings>("bad/Parent", errors));
    std::string all = errors.ToString();
    EXPECT_NE(all.find("bad/Broken.json: /Units: \"Furlong\" is not a Units"), std::string::npos) << all;
    // Both faults in the broken file are listed, so reading went on after the first.
    EXPECT_NE(all.find("bad/Broken.json: /Vehicles: expected an integer, got a string"), std::string::npos)
        << all;
    EXPECT_NE(all.find("bad/Parent.json: /GameSettings: cannot load GameSettings asset \"bad/Broken\""),
              std::string::npos)
        << all;
    // The caller's list has faults from two files, yet the log gains one entry for the whole load.
    ASSERT_EQ(log.errors().size(), 1u);
    // Repeat loads, even of the broken child by itself, still fail but add nothing to the log.
    EXPECT_FALSE(Assets::Load<Settings>("bad/Parent"));
    EXPECT_FALSE(Assets::Load<GameSettings>("bad/Broken"));
    EXPECT_EQ(log.errors().size(), 1u);  // a broken file is reported once

    // Names with a parent step, a leading slash or an empty part are refused as names, not
    // reported as files that were not found.
    struct Case {
        const char* name;
        const char* reason;
    } refused[] = {{"../secrets", "not a valid asset name"},
                   {"/etc/passwd", "not a valid asset name"},
                   {"a//b", "not a valid asset name"},
                   {"NoSuchAsset", "file not found"},
                   {"GameSettings", "already loaded as a"}};
    // Loads the name under its own type first, so that asking for it as Settings below meets an
    // asset of another type.
    Assets::Load<GameSettings>("GameSettings");
    for (const auto& c : refused) {
        DataErrors e;
        EXPECT_FALSE(Assets::Load<Settings>(c.name, e)) << c.name;
        EXPECT_NE(e.ToString().find(c.reason), std::string::npos) << c.name << ": " << e.ToString();
    }
}
