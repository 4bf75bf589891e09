// The dashboard of both player templates laid out on the screens it must fit: desktop windows from
// 1280×720 to 2560×1440 and phones in landscape. Nothing may leave the screen, be cut off inside its
// own box, or overlap the other group; on a phone both stay in the upper part of the screen, clear of the
// on-screen controls below and the pause button in the corner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Template.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/hud/CarStateUI.h"
#include "tests/support/HeadlessEngine.h"

namespace curbside {
namespace {

struct Screen {
    int w, h;
};

class DashboardLayout : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { engine_ = testsupport::StartHeadlessEngine(0.02f); }
    void TearDown() override { testsupport::StopHeadlessEngine(engine_); }

    CarStateUI* Build() {
        engine::DataErrors errors;
        auto t = engine::Template::Load(GetParam(), errors);
        EXPECT_TRUE(t) << errors.ToString();
        engine::GameObject* go = t ? engine::Instantiate(*t) : nullptr;
        return go ? go->GetComponentInChildren<CarStateUI>(true) : nullptr;
    }
    bool Mobile() const { return std::string(GetParam()).find("Mobile") != std::string::npos; }

    std::unique_ptr<engine::Engine> engine_;
};

// Where an element draws on the screen. Turned gauge rings count by their round shape, not by the
// box around the turned square.
engine::Rect VisibleRect(engine::Graphic* g, float scale) {
    engine::Rect r = g->rectTransform()->worldRect();
    if (g->transform()->localRotation() != engine::Quaternion::identity()) {
        const float half = g->rectTransform()->rect().width * 0.5f * scale;
        r = engine::Rect(r.center().x - half, r.center().y - half, 2 * half, 2 * half);
    }
    return r;
}

engine::Rect Union(const std::vector<engine::Graphic*>& items, float scale) {
    engine::Rect u = VisibleRect(items.front(), scale);
    for (engine::Graphic* g : items) {
        engine::Rect r = VisibleRect(g, scale);
        const float x0 = std::min(u.xMin(), r.xMin()), y0 = std::min(u.yMin(), r.yMin());
        const float x1 = std::max(u.xMax(), r.xMax()), y1 = std::max(u.yMax(), r.yMax());
        u = engine::Rect(x0, y0, x1 - x0, y1 - y0);
    }
    return u;
}

TEST_P(DashboardLayout, FitsEveryScreenWithoutClippingOrOverlap) {
    CarStateUI* ui = Build();
    ASSERT_NE(ui, nullptr);
    // The widest texts the dashboard shows.
    ui->CurrentSpeedText->SetText("888");
    ui->CurrentGearText->SetText("10");
    ui->MeasurementUnits->SetText("mph");
    auto* canvas = ui->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    engine::GameObject* cluster = ui->ArrowRotateTransform->parent()->parent()->gameObject();
    engine::GameObject* diagram = ui->WheelImageRef->transform()->parent()->gameObject();
    ASSERT_EQ(cluster->name(), "Cluster");
    ASSERT_EQ(diagram->name(), "DamageDiagram");

    const Screen screens[] = {{1280, 720}, {1366, 768}, {1920, 1080}, {2560, 1440}, {1280, 1024},
                              {2400, 1080}, {2340, 1080}, {2960, 1440}, {1334, 750}};
    for (const Screen& s : screens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        canvas->UpdateLayout(s.w, s.h);
        const engine::Rect screen(0, 0, static_cast<float>(s.w), static_cast<float>(s.h));
        const float scale = canvas->scaleFactor();
        for (engine::GameObject* group : {cluster, diagram}) {
            for (engine::Graphic* g : group->GetComponentsInChildren<engine::Graphic>(true)) {
                const engine::Rect r = VisibleRect(g, scale);
                EXPECT_TRUE(r.xMin() >= -0.5f && r.yMin() >= -0.5f && r.xMax() <= s.w + 0.5f && r.yMax() <= s.h + 0.5f)
                    << g->gameObject()->name() << " leaves the screen";
                if (auto* text = dynamic_cast<engine::Text*>(g)) {
                    const engine::Vector2 need = text->preferredSize();
                    const engine::Rect box = text->rectTransform()->rect();
                    EXPECT_LE(need.x, box.width) << text->text() << " is cut off";
                    EXPECT_LE(need.y, box.height) << text->text() << " is cut off";
                    EXPECT_GE(text->fontSize() * scale, 12.0f) << text->text() << " is too small to read";
                }
            }
        }
        const engine::Rect c = Union(cluster->GetComponentsInChildren<engine::Graphic>(true), scale);
        const engine::Rect d = Union(diagram->GetComponentsInChildren<engine::Graphic>(true), scale);
        EXPECT_FALSE(c.Overlaps(d)) << "cluster and damage diagram overlap";
        EXPECT_TRUE(c.Overlaps(screen) && d.Overlaps(screen));
        if (Mobile()) {
            // The lower part of a phone's screen belongs to the thumbs and the on-screen controls,
            // the top-right corner to the pause button.
            EXPECT_GE(c.yMin(), s.h * 0.55f) << "the cluster keeps clear of the controls";
            EXPECT_GE(d.yMin(), s.h * 0.55f) << "the diagram keeps clear of the controls";
            EXPECT_LE(c.xMax(), s.w - 115.0f * scale) << "the cluster keeps clear of the pause button";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PlayerTemplates, DashboardLayout,
                         ::testing::Values("templates/PlayerController", "templates/PlayerController_ForMobile"),
                         [](const auto& info) { return info.index == 0 ? std::string("Desktop") : std::string("Mobile"); });

}  // namespace
}  // namespace curbside
