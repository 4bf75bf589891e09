// Textures read from files: size at load, pixels only when asked for, the CPU copy let go after an
// upload and read back the same, a file whose body breaks after its header reported and shown; and
// coverage-only (Alpha8) textures made in code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/LogCapture.h"
#include "engine/render/Texture2D.h"
#include "tests/support/TempDir.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

using namespace engine;

namespace {

class TextureLoad : public ::testing::Test {
protected:
    std::filesystem::path dir = testsupport::UniqueTempPath("curbside_texture_load");
    std::string file;
    std::vector<std::uint8_t> rgba;  // top row first, as written
    static constexpr int kW = 5, kH = 3;

    void SetUp() override {
        std::filesystem::create_directories(dir);
        file = (dir / "Stripes.png").string();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                rgba.insert(rgba.end(), {std::uint8_t(x * 50), std::uint8_t(y * 100), 7, 255});
        ASSERT_TRUE(stbi_write_png(file.c_str(), kW, kH, 4, rgba.data(), kW * 4));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(TextureLoad, PixelsDecodeWhenAskedForAndAgainAfterBeingLetGo) {
    TexturePtr t = Texture2D::Load(file);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), kW);
    EXPECT_EQ(t->height(), kH);
    EXPECT_FALSE(t->pixelsResident());  // nothing asked yet
    // Row 0 is the bottom row: the file's last row.
    const Color bottomRight = t->GetPixel(kW - 1, 0);
    EXPECT_TRUE(t->pixelsResident());
    EXPECT_NEAR(bottomRight.r, 200 / 255.0f, 1e-6f);
    EXPECT_NEAR(bottomRight.g, 200 / 255.0f, 1e-6f);
    const std::vector<std::uint8_t> first(t->data(), t->data() + kW * kH * 4);

    const auto id = t->id();
    const auto version = t->version();
    t->ReleaseReloadablePixels();
    EXPECT_FALSE(t->pixelsResident());
    EXPECT_EQ(std::vector<std::uint8_t>(t->data(), t->data() + kW * kH * 4), first);
    EXPECT_EQ(t->id(), id);  // the GPU copy stays valid: same texture, same version
    EXPECT_EQ(t->version(), version);
}

TEST_F(TextureLoad, WrittenPixelsAreKeptThroughARelease) {
    TexturePtr t = Texture2D::Load(file);
    ASSERT_TRUE(t);
    t->SetPixel(1, 1, Color{1, 0, 0, 1});
    t->Apply();
    t->ReleaseReloadablePixels();
    EXPECT_TRUE(t->pixelsResident());
    EXPECT_EQ(t->GetPixel(1, 1).r, 1.0f);
    EXPECT_EQ(t->GetPixel(1, 1).g, 0.0f);
    // Made in code, never from a file: nothing to read back, so nothing is let go.
    Texture2D made(2, 2, Color{0, 1, 0, 1});
    made.ReleaseReloadablePixels();
    EXPECT_TRUE(made.pixelsResident());
    EXPECT_EQ(made.GetPixel(0, 0).g, 1.0f);
}

TEST_F(TextureLoad, BrokenFilesAreReportedAtLoadOrWhenDecoded) {
    std::string why;
    {
        std::ofstream(dir / "NotAnImage.png") << "plain text";
        EXPECT_FALSE(Texture2D::Load((dir / "NotAnImage.png").string(), &why));
        EXPECT_FALSE(why.empty());
        EXPECT_FALSE(Texture2D::Load((dir / "Missing.png").string(), &why));
    }
    // A sound header over a body cut short: the load succeeds on the header; the decode fails,
    // says so once, and the texture is magenta at its size rather than garbage or a crash.
    TexturePtr t = Texture2D::Load(file);
    ASSERT_TRUE(t);
    std::filesystem::resize_file(file, 40);
    LogCapture log;
    const Color c = t->GetPixel(0, 0);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_EQ(c.b, 1.0f);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("Stripes.png"), std::string::npos);
    (void)t->GetPixel(1, 1);
    EXPECT_EQ(log.errors().size(), 1u);
}

// One byte a texel: what is written is the alpha, and every read is white with it, so a tint
// multiplies through exactly as with a white RGBA image.
TEST(TextureFormat, Alpha8KeepsCoverageOnlyAndReadsAsWhite) {
    struct Case {
        Color written;
        float alpha;
    };
    const Case cases[] = {{{1, 1, 1, 1}, 1.0f}, {{0, 0, 0, 0}, 0.0f}, {{0.2f, 0.9f, 0.1f, 0.5f}, 128 / 255.0f},
                          {{1, 0, 0, 2.0f}, 1.0f}, {{1, 0, 0, -1.0f}, 0.0f}};
    Texture2D t(4, 2, TextureFormat::Alpha8, Color(1, 1, 1, 0.25f));
    EXPECT_EQ(t.bytesPerPixel(), 1);
    EXPECT_NEAR(t.GetPixel(3, 1).a, 64 / 255.0f, 1e-6f) << "filled with the fill's alpha";
    for (const Case& c : cases) {
        t.SetPixel(1, 1, c.written);
        const Color read = t.GetPixel(1, 1);
        EXPECT_EQ(read.r, 1.0f);
        EXPECT_EQ(read.g, 1.0f);
        EXPECT_EQ(read.b, 1.0f);
        EXPECT_NEAR(read.a, c.alpha, 1e-6f) << "written alpha " << c.written.a;
        EXPECT_EQ(t.data()[1 * 4 + 1], static_cast<std::uint8_t>(std::lround(c.alpha * 255))) << "row 1, column 1";
    }
    EXPECT_NEAR(t.GetPixel(0, 0).a, 64 / 255.0f, 1e-6f) << "the neighbours are untouched";
    EXPECT_NEAR(t.GetPixel(2, 1).a, 64 / 255.0f, 1e-6f);
    Texture2D rgba(4, 2, Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(rgba.format(), TextureFormat::Rgba8);
    EXPECT_EQ(rgba.bytesPerPixel(), 4);
}

}  // namespace
