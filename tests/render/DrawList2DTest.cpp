#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/DrawList2D.h"
#include "engine/render/Font.h"

using namespace engine;

namespace {
float Area(const DrawList2D& l) {
    float a = 0;
    const auto& v = l.vertices();
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
        const Vector2 p = v[i].position, q = v[i + 1].position, r = v[i + 2].position;
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
}
}  // namespace

TEST(DrawList2D, FillsCoverTheRequestedShare) {
    const Rect r(10, 20, 100, 50);
    for (float amount : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
        SCOPED_TRACE(amount);
        DrawList2D h, v, radial;
        h.FillHorizontal(r, amount, true, nullptr, Rect(0, 0, 1, 1), Color::white());
        v.FillVertical(r, amount, false, nullptr, Rect(0, 0, 1, 1), Color::white());
        radial.FillRadial(r, amount, 90, true, nullptr, Rect(0, 0, 1, 1), Color::white());
        EXPECT_NEAR(Area(h), r.width * r.height * amount, 1e-2f);
        EXPECT_NEAR(Area(v), r.width * r.height * amount, 1e-2f);
        // The fan is swept by angle, not area, so only full, empty and half (by symmetry) are exact.
        if (amount == 0 || amount == 0.5f || amount == 1) {
            EXPECT_NEAR(Area(radial), r.width * r.height * amount, 1.0f);
        }
    }
    // From the right: the strip hugs the right edge and shows the right part of the texture.
    DrawList2D l;
    l.FillHorizontal(r, 0.25f, false, nullptr, Rect(0, 0, 1, 1), Color::white());
    float minX = 1e9f, minU = 1e9f;
    for (const auto& p : l.vertices()) {
        minX = std::min(minX, p.position.x);
        minU = std::min(minU, p.uv.x);
    }
    EXPECT_FLOAT_EQ(minX, 85);
    EXPECT_FLOAT_EQ(minU, 0.75f);
}

TEST(DrawList2D, KeepsSubmissionOrderAndBatchesSameState) {
    DrawList2D l;
    l.FillRect({0, 0, 10, 10}, Color::red());
    l.FillRect({5, 5, 10, 10}, Color::blue());  // same texture and clip: joins the first command
    l.DrawText("Hi", {0, 0, 100, 30}, 16, Color::white());
    l.FillRect({0, 0, 1, 1}, Color::green());  // after text: new command, drawn on top
    ASSERT_EQ(l.commands().size(), 3u);
    EXPECT_EQ(l.commands()[0].vertexCount, 12u);
    EXPECT_EQ(l.commands()[1].text, "Hi");
    EXPECT_EQ(l.vertices()[l.commands()[2].firstVertex].color, Color::green());

    l.PushClipRect({0, 0, 50, 50});
    l.PushClipRect({25, 25, 100, 100});
    l.FillRect({0, 0, 1, 1}, Color::white());
    l.PopClipRect();
    l.PopClipRect();
    const auto& c = l.commands().back();
    EXPECT_TRUE(c.clipped);
    EXPECT_FLOAT_EQ(c.clip.x, 25);
    EXPECT_FLOAT_EQ(c.clip.width, 25) << "nested clips intersect";
}

TEST(DrawList2D, TextIsMeasuredAsItIsLaidOut) {
    ASSERT_TRUE(Font::Default()) << "DejaVu Sans is part of the stack";
    const Vector2 one = DrawList2D::MeasureText("Speed 120 km/h", 24);
    const Vector2 two = DrawList2D::MeasureText("Speed 120 km/h\nGear 3", 24);
    EXPECT_GT(one.x, 100);
    EXPECT_NEAR(two.y, one.y * 2, 1e-3f);
    EXPECT_FLOAT_EQ(two.x, one.x) << "widest line";
    EXPECT_GT(DrawList2D::MeasureText("Speed", 48).x, DrawList2D::MeasureText("Speed", 24).x * 1.8f);
    EXPECT_EQ(DrawList2D::MeasureText("", 24), Vector2::zero());

    // Centred in a box: the ink sits symmetrically around the box centre.
    DrawList2D l;
    const Rect box(100, 100, 400, 60);
    l.DrawText("Level 3", box, 24, Color::white(), TextAnchor::MiddleCenter);
    float x0 = 1e9f, x1 = -1e9f;
    for (const auto& v : l.vertices()) {
        x0 = std::min(x0, v.position.x);
        x1 = std::max(x1, v.position.x);
    }
    EXPECT_NEAR((x0 + x1) * 0.5f, box.center().x, 3.0f);

    // Wrapping breaks between words to fit the width.
    const Vector2 wrapped = DrawList2D::MeasureText("tap the screen to continue", 20, 120);
    EXPECT_LE(wrapped.x, 120);
    EXPECT_GT(wrapped.y, DrawList2D::MeasureText("tap", 20).y * 1.5f);
}

TEST(Font, DecodesUtf8AndFallsBack) {
    const std::string s =
        "\xC2\xB0"
        "C \xE2\x82\xAC \xF0\x9F\x9A\x97 \xFF";  // °C € 🚗 and a stray byte
    std::size_t i = 0;
    std::vector<std::uint32_t> cps;
    while (i < s.size()) cps.push_back(Font::NextCodepoint(s, i));
    EXPECT_EQ(cps[0], 0xB0u);
    EXPECT_EQ(cps[3], 0x20ACu);
    EXPECT_EQ(cps[5], 0x1F697u);
    EXPECT_EQ(cps.back(), static_cast<std::uint32_t>('?'));
    auto f = Font::Default();
    ASSERT_TRUE(f);
    // A glyph the atlas lacks draws as '?', so nothing vanishes silently.
    EXPECT_FLOAT_EQ(f->Glyph(0x1F697, 20).advance, f->Glyph('?', 20).advance);
    EXPECT_GT(f->Glyph(0xB0, 20).advance, 0);
}

// The atlas holds coverage alone, a byte a texel, with row 0 at the bottom: the middle of an 'I' is
// ink, and the column just past its cell (the packer's padding) is blank.
TEST(Font, AtlasHoldsCoverageOneByteATexel) {
    auto f = Font::Default();
    ASSERT_TRUE(f);
    for (float size : {16.0f, 40.0f, 72.0f}) {
        const Texture2D* atlas = f->Atlas(size);
        ASSERT_TRUE(atlas);
        EXPECT_EQ(atlas->format(), TextureFormat::Alpha8);
        EXPECT_EQ(atlas->bytesPerPixel(), 1);
        const GlyphQuad& i = f->Glyph('I', size);
        const Color ink = atlas->GetPixel(static_cast<int>((i.u0 + i.u1) * 0.5f * atlas->width()),
                                          static_cast<int>((i.v0 + i.v1) * 0.5f * atlas->height()));
        EXPECT_GT(ink.a, 0.9f) << "the middle of an I at " << size << " px";
        EXPECT_EQ(ink.r, 1.0f) << "white, so the text colour tints it";
        const int past = static_cast<int>(std::lround(i.u1 * atlas->width()));
        EXPECT_EQ(atlas->GetPixel(past, static_cast<int>((i.v0 + i.v1) * 0.5f * atlas->height())).a, 0.0f)
            << "padding beside the I at " << size << " px";
    }
}
