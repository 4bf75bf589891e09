#pragma once
// Shared by the screenshot tests of every test binary: reading colours back from a written frame and a
// fixture that opens a fixed-size GL window (or skips outside display runs, which ctest starts under
// xvfb-run with CURBSIDE_DISPLAY_TESTS set).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>

#include "engine/math/Vector3.h"
#include "engine/platform/Application.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlBackend.h"

namespace testsupport {

struct Rgb {
    float r, g, b;
    float luma() const { return 0.3f * r + 0.59f * g + 0.11f * b; }
};

inline std::ostream& operator<<(std::ostream& o, Rgb c) {
    return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Mean colour of the 5×5 pixels around a screen point (pixels, origin bottom-left), so one stray pixel
// of an edge or a shadow's dithering does not decide a test.
inline Rgb SampleAround(const engine::Texture2D& img, engine::Vector3 screen) {
    Rgb s{0, 0, 0};
    int n = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            engine::Color c = img.GetPixel(static_cast<int>(screen.x) + dx, static_cast<int>(screen.y) + dy);
            s.r += c.r;
            s.g += c.g;
            s.b += c.b;
            ++n;
        }
    return {s.r / n, s.g / n, s.b / n};
}

inline bool DisplayTestsEnabled() {
    return std::getenv("CURBSIDE_DISPLAY_TESTS") != nullptr;
}

// A 960×540 window with the GL renderer for the test's lifetime.
class GlScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!DisplayTestsEnabled())
            GTEST_SKIP() << "display test: runs under xvfb-run";
        engine::WindowConfig wc;
        wc.width = 960;
        wc.height = 540;
        wc.resizable = false;
        wc.vSync = false;
        ASSERT_TRUE(engine::Application::OpenWindow(wc)) << "no GL 3.3 context on this display";
        auto gl = std::make_unique<engine::GlBackend>();
        ASSERT_TRUE(gl->ok());
        render = std::make_unique<engine::RenderSystem>(std::move(gl));
    }
    void TearDown() override {
        render.reset();
        engine::Application::CloseWindow();
    }
    std::unique_ptr<engine::RenderSystem> render;
};

}  // namespace testsupport
