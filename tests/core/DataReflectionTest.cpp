/*
 * Checks that the field macros yield a usable description of plain structs: which names a visitor
 * meets, in which order and under which type names, and whether a type holds references. The
 * structs at the top are the subjects; the tests walk them with Lister or query FieldType
 * directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/core/Template.h"

using namespace engine;

namespace data_test {
// Sand skips to 3, so an entry's position in the name table (2) differs from its value (3) and the
// test can tell them apart.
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
// Only declared here, never defined in this file: fields may refer to types they cannot see.
class DataFwdPart;
struct HoldsForward {
    Ref<DataFwdPart> Part;
    std::vector<Ref<DataFwdPart>> Parts;
    TemplateRef<DataFwdPart> Spare;
    ENGINE_FIELDS(Part, Parts, Spare)
};
}  // namespace data_test

namespace {
// Records each visited field as name:type, for example Radius:number, so a whole layout compares
// as one list.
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
    // None of the fields, inherited or nested in the wheel array, is a reference, so the flag must
    // stay false.
    EXPECT_FALSE(FieldType<data_test::AxleConfig>::Get().hasRefs);
}

TEST(DataReflection, ReferencesToForwardDeclaredTypes) {
    data_test::HoldsForward h;
    Lister l;
    h.Fields(l);
    EXPECT_EQ(l.seen.size(), 3u);
    const TypeInfo& t = FieldType<Ref<data_test::DataFwdPart>>::Get();
    EXPECT_EQ(t.kind, FieldKind::ComponentRef);
    EXPECT_TRUE(t.hasRefs);
    EXPECT_TRUE(FieldType<data_test::HoldsForward>::Get().hasRefs);
    EXPECT_EQ(t.refTypeName(), "");  // never registered: files cannot set it, and say so
    EXPECT_EQ(t.getRef(&h.Part), nullptr);
}
