// Cost of the interface per frame on a dashboard-sized canvas: layout plus pointer routing with two
// fingers down, and recording the draw list.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {

// Members are built in the order declared and destroyed in reverse, so the engine exists before
// the input and interface systems and outlives them.
struct Hud {
    Engine engine;
    InputSystem input;
    UiSystem ui;

    // rows x cols panels, each with an image, a button and a label: 3 elements per cell.
    explicit Hud(int cells) {
        Screen::SetSize(1920, 1080);
        input.MakeCurrent();
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        GameObject* c = GameObject::Create("Canvas");
        c->AddComponent<Canvas>();
        for (int i = 0; i < cells; ++i) {
            GameObject* cell = GameObject::Create("Cell", c->transform());
            auto* rt = cell->AddComponent<RectTransform>();
            rt->SetAnchorMin({0, 0});
            rt->SetAnchorMax({0, 0});
            rt->SetSizeDelta({90, 50});
            // Twenty cells to a row, 95 by 55 apart, which leaves a gap of 5 around each 90 by 50
            // cell. Cell 47 is column 7, row 2, at (725, 150).
            rt->SetAnchoredPosition(
                {60.0f + static_cast<float>(i % 20) * 95, 40.0f + static_cast<float>(i / 20) * 55});
            auto* img = cell->AddComponent<Image>();
            img->SetType(Image::Type::Filled);
            img->SetFillMethod(Image::FillMethod::Radial360);
            img->SetFillAmount(0.6f);
            cell->AddComponent<Button>();
            GameObject* label = GameObject::Create("Label", cell->transform());
            label->AddComponent<RectTransform>()->SetSizeDelta({90, 50});
            auto* t = label->AddComponent<Text>();
            t->SetText("123 km/h");
            t->SetFontSize(18);
        }
        // Both fingers go down before the timed loops and are not lifted. The second stays where
        // it is; BM_UiEventRouting moves the first.
        input.TouchDown(1, {100, 60});
        input.TouchDown(2, {900, 300});
        input.BeginFrame(0.02f);
    }
};

void BM_UiEventRouting(benchmark::State& state) {
    Hud hud(static_cast<int>(state.range(0)));
    float x = 100;
    for (auto _ : state) {
        // The finger advances 7 a frame, so it takes about 14 frames to cross one column, and
        // returns to 100 once it has passed 1800.
        x = x > 1800 ? 100 : x + 7;
        hud.input.TouchMove(1, {x, 60});
        // The move is queued ahead of BeginFrame, and events are routed last, so each pass handles
        // that frame's new position.
        hud.input.BeginFrame(0.02f);
        hud.ui.ProcessEvents();
    }
    // One item is one frame, whatever the number of cells.
    state.SetItemsProcessed(state.iterations());
}
// 50 and 200 cells make 150 and 600 elements.
BENCHMARK(BM_UiEventRouting)->Arg(50)->Arg(200);

void BM_UiDraw(benchmark::State& state) {
    Hud hud(static_cast<int>(state.range(0)));
    // One list is cleared and refilled each pass. No input or event processing runs in this loop,
    // so the timing covers recording alone.
    DrawList2D list;
    for (auto _ : state) {
        list.Clear();
        hud.ui.Draw(list);
        benchmark::DoNotOptimize(list.vertices().data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UiDraw)->Arg(50)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
