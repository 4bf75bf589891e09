#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Reflection.h"

using namespace engine;

namespace data_test {
enum class Surface { Default = 0, Asphalt = 1, Sand = 3 };
ENGINE_ENUM_NAMES(Surface, Default, Asphalt, Sand)

struct WheelConfig {
    float Radius = 0.35f;
    Surface Ground = Surface::Asphalt;
    ENGINE_FIELDS(Radius, Ground)
};
struct AxleConfig : WheelConfig {
    std::array<WheelConfig, 2> Wheels;
    std::vector<int> Gears{1, 2, 3};
    ENGINE_FIELDS_WITH_BASE(WheelConfig, Wheels, Gears)
};
}  // namespace data_test

namespace {
struct Lister : FieldVisitor {
    std::vector<std::string> seen;
    void Visit(const char* name, const TypeInfo& type, void*) override {
        seen.push_back(std::string(name) + ":" + type.name);
    }
};
}  // namespace

TEST(DataReflection, FieldsListBaseFirstWithReadableTypes) {
    data_test::AxleConfig a;
    Lister l;
    a.Fields(l);
    std::vector<std::string> expected{"Radius:number", "Ground:Surface", "Wheels:array of 2 WheelConfig",
                                      "Gears:list of integer"};
    EXPECT_EQ(l.seen, expected);
    const TypeInfo& e = FieldType<data_test::Surface>::Get();
    ASSERT_EQ(e.enumEntries.size(), 3u);
    EXPECT_STREQ(e.enumEntries[2].name, "Sand");
    EXPECT_EQ(e.enumEntries[2].value, 3);
    EXPECT_FALSE(FieldType<data_test::AxleConfig>::Get().hasRefs);
}
