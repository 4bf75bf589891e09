/*
 * Covers several small helpers in one place: the layer mask test, appending to a copy of an array,
 * the implicit conversions of Layer and SceneField, and the speed factors.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/foundation/ArrayExtentions.h"
#include "src/foundation/C.h"
#include "src/foundation/Layer.h"
#include "src/foundation/MaskExtentions.h"
#include "src/foundation/SceneField.h"

namespace curbside {
namespace {

TEST(MaskExtentions, LayerWrapsAtThirtyTwo) {
    // Bit 31 is the sign bit of the mask, so it is shifted as unsigned and then converted.
    const std::int32_t mask = (1 << 0) | (1 << 5) | static_cast<std::int32_t>(1u << 31);
    // Layers count modulo 32: 37 tests bit 5, 33 tests the clear bit 1, and -1 tests bit 31.
    const std::pair<int, bool> cases[] = {{0, true},  {5, true},  {31, true},  {1, false},
                                          {32, true}, {37, true}, {33, false}, {-1, true}};
    for (auto [layer, expected] : cases)
        EXPECT_EQ(MaskExtentions::LayerInMask(mask, layer), expected) << layer;
    EXPECT_FALSE(MaskExtentions::LayerInMask(0, 32));
}

TEST(ArrayExtentions, AddCopiesAndAppends) {
    const std::vector<int> original{1, 2, 3};
    const std::vector<int> grown = ArrayExtentions::Add(original, 4);
    EXPECT_EQ(grown, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(original, (std::vector<int>{1, 2, 3}));

    // A null array counts as empty. The element type is spelled out because nullptr gives nothing
    // to deduce it from.
    EXPECT_EQ(ArrayExtentions::Add<int>(nullptr, 7), std::vector<int>{7});
    EXPECT_EQ(ArrayExtentions::Add(std::vector<std::string>{}, std::string("a")),
              std::vector<std::string>{"a"});
}

TEST(SmallTypes, ConversionsAndUnits) {
    const Layer layer(9);
    const int index = layer;
    EXPECT_EQ(index, 9);
    EXPECT_EQ(Layer().value, 0);

    const SceneField scene{"content/scenes/Game.json", "Game"};
    // The conversion yields the scene's name, not its path.
    const std::string& name = scene;
    EXPECT_EQ(name, "Game");

    EXPECT_FLOAT_EQ(10.0f * C::KPHMult, 36.0f);
    EXPECT_FLOAT_EQ(10.0f * C::MPHMult, 22.36936f);
}

}  // namespace
}  // namespace curbside
