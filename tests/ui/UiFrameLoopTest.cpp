// The interface as the game runs it: built from a scene-file tree, driven by the frame loop with
// injected input.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/ActivationBatch.h"
#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/ObjectBuilder.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InterfaceSetup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {

// Counts the clicks of a button and notes, in its Update, whether the click of this frame was
// already delivered (pointer events come before any Update).
class ClickWatcher : public Behaviour {
public:
    // Filled from the "Target" path in kHud once references are resolved, which must happen before
    // Start uses it.
    Ref<Button> Target;
    ENGINE_FIELDS(Target)
    int clicks = 0;
    // -1 stands for no click yet, so the comparison in Update cannot match a frame before the
    // first one.
    int clickFrame = -1;
    int seenInUpdateFrame = -1;
    void Start() override {
        Target->onClick.Subscribe([this] {
            ++clicks;
            clickFrame = Time::frameCount();
        });
    }
    void Update() override {
        // Had the click come after this Update, the frame count would have moved on by the next
        // one and seenInUpdateFrame would stay -1.
        if (clickFrame == Time::frameCount())
            seenInUpdateFrame = Time::frameCount();
    }
};
// Lets the builder create the component from its type name in kHud.
ENGINE_REGISTER_COMPONENT(ClickWatcher)

constexpr const char* kHud = R"json({
  "name": "HUD",
  "components": [ { "type": "Canvas", "scaleMode": "ConstantPixelSize", "sortingOrder": 5 } ],
  "children": [
    { "name": "Restart",
      "components": [
        { "type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
          "sizeDelta": [160, 60], "anchoredPosition": [-20, -20] },
        { "type": "Image", "color": [0.2, 0.6, 0.2, 1] },
        { "type": "Button", "colors": { "pressedColor": [0.5, 0.5, 0.5, 1] } },
        { "type": "ClickWatcher", "Target": "HUD/Restart" } ],
      "children": [
        { "name": "Label", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
          { "type": "Text", "text": "RESTART", "fontSize": 28, "alignment": "MiddleCenter",
            "raycastTarget": false } ] } ] },
    { "name": "Health",
      "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "sizeDelta": [300, 20], "anchoredPosition": [10, 10] },
        { "type": "Slider", "value": 0.25, "fillRect": "HUD/Health/Fill", "interactable": false } ],
      "children": [
        { "name": "Fill", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
          { "type": "Image", "imageType": "Filled", "fillMethod": "Horizontal" } ] } ] }
  ]
})json";

}  // namespace

TEST(UiFrameLoop, SceneFileInterfaceTakesInjectedClicksBeforeUpdate) {
    // A forced 0.02 s step keeps the run independent of the machine's speed.
    Engine engine(EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
    Screen::SetSize(800, 600);
    auto& input = engine.AddSubsystem<InputSystem>();
    input.MakeCurrent();
    engine.AddSubsystem<UiSystem>();

    LogCapture log;
    GameObject* hud = nullptr;
    {
        // The tree, its references and the event system are all in place before this scope ends
        // and the first frame runs.
        ActivationBatch batch;
        DataErrors errors;
        ObjectBuilder builder("hud.json", errors);
        hud = builder.Build(nlohmann::json::parse(kHud), "", &SceneManager::GetActiveScene(), nullptr);
        // References need a second step because a path can name an object further down the tree:
        // the Health slider points at its own child, HUD/Health/Fill.
        ASSERT_TRUE(builder.ResolveReferences()) << errors.ToString();
        ASSERT_FALSE(builder.failed()) << errors.ToString();
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    ASSERT_TRUE(hud);
    engine.RunFrames(1);

    // The restart button sits in the top-right corner, the health bar's fill shows a quarter.
    auto* restart = hud->transform()->Find("Restart")->gameObject();
    // Anchor and pivot are both the top-right corner, so the 20 px offset puts the button at x 620
    // to 780 and y 520 to 580.
    EXPECT_EQ(restart->GetComponent<RectTransform>()->worldRect().x, 800 - 20 - 160);
    EXPECT_EQ(restart->GetComponent<RectTransform>()->worldRect().y, 600 - 20 - 60);
    auto* fill = hud->transform()->Find("Health/Fill")->gameObject()->GetComponent<RectTransform>();
    // The slider narrows the fill's rectangle itself: 0.25 of the 300 px bar is 75.
    EXPECT_FLOAT_EQ(fill->worldRect().width, 75);

    input.SetFrameInjector([](InputSystem& in, std::int64_t frame) {
        // (700, 550) is inside the button; press and release fall in different frames, and the
        // eight frames run below leave room for both.
        if (frame == 3)
            in.TouchDown(1, {700, 550});
        if (frame == 5)
            in.TouchUp(1, {700, 550});
    });
    engine.RunFrames(8);
    auto* watcher = restart->GetComponent<ClickWatcher>();
    EXPECT_EQ(watcher->clicks, 1);
    // Without a click both fields would be -1 and equal, so this check means something only
    // together with the count above.
    EXPECT_EQ(watcher->seenInUpdateFrame, watcher->clickFrame);
    EXPECT_TRUE(log.errors().empty()) << ::testing::PrintToString(log.errors());
}

TEST(UiFrameLoop, OverlayIsRecordedWithoutARenderer) {
    Engine engine(EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
    Screen::SetSize(640, 480);
    // No RenderSystem is added, so the text has to land in the interface's own overlay.
    auto& ui = engine.AddSubsystem<UiSystem>();
    GameObject* c = GameObject::Create("Labels");
    c->AddComponent<Canvas>()->SetScaleMode(Canvas::ScaleMode::ConstantPixelSize);
    GameObject* t = GameObject::Create("Score", c->transform());
    t->AddComponent<Text>()->SetText("SCORE 10");
    engine.RunFrames(1);
    ASSERT_EQ(ui.ownOverlay().commands().size(), 1u);
    EXPECT_EQ(ui.ownOverlay().commands()[0].text, "SCORE 10");
}

TEST(UiFrameLoop, RendererGetsTheOverlayAndPlacedListsForWorldCanvases) {
    Engine engine(EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
    Screen::SetSize(640, 480);
    // Keeps copies of what it was asked to draw (the renderer reuses its lists after each frame).
    struct Recording : RenderBackend {
        const char* name() const override { return "recording"; }
        void Render(const RenderFrame& f) override {
            // Cleared on each call, so world holds the lists of the latest frame and the size
            // check below does not depend on how many frames ran.
            world.clear();
            for (const DrawList2D* l : f.worldLists) world.push_back(*l);
        }
        std::vector<DrawList2D> world;
    };
    auto backend = std::make_unique<Recording>();
    // Taken before the move, which leaves backend empty; the render system then owns the object,
    // so the pointer is good only while the engine lives.
    Recording* recording = backend.get();
    auto& render = engine.AddSubsystem<RenderSystem>(std::move(backend));
    engine.AddSubsystem<UiSystem>();
    GameObject* hud = GameObject::Create("HUD");
    hud->AddComponent<Canvas>()->SetScaleMode(Canvas::ScaleMode::ConstantPixelSize);
    GameObject::Create("Speed", hud->transform())->AddComponent<Text>()->SetText("88 kmh");

    // A label floating over a checkpoint: a world canvas 1 unit = 1 cm.
    GameObject* sign = GameObject::Create("Sign");
    auto* world = sign->AddComponent<Canvas>();
    world->SetRenderMode(Canvas::RenderMode::WorldSpace);
    sign->transform()->SetPosition({10, 2, 30});
    sign->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
    // At a scale of 0.01 these 400 by 100 units cover 4 by 1 in the world.
    sign->GetComponent<RectTransform>()->SetSizeDelta({400, 100});
    GameObject* label = GameObject::Create("Label", sign->transform());
    label->AddComponent<Text>()->SetText("CHECKPOINT");
    label->GetComponent<RectTransform>()->SetSizeDelta({400, 100});

    engine.RunFrames(1);
    // One command means the sign's text stayed out of the screen overlay; ASSERT guards the
    // indexing that follows.
    ASSERT_EQ(render.lastOverlay().commands().size(), 1u);
    EXPECT_EQ(render.lastOverlay().commands()[0].text, "88 kmh");
    ASSERT_EQ(recording->world.size(), 1u);
    const DrawList2D& placed = recording->world[0];
    ASSERT_EQ(placed.commands().size(), 1u);
    EXPECT_EQ(placed.commands()[0].text, "CHECKPOINT");
    // The list's pixels land on the sign: its centre is the canvas origin.
    EXPECT_EQ(placed.model.MultiplyPoint3x4({0, 0, 0}), Vector3(10, 2, 30));
    // 100 px times 0.01 is 1 unit, so x goes from 10 to 11.
    EXPECT_EQ(placed.model.MultiplyPoint3x4({100, 0, 0}), Vector3(11, 2, 30));
}

TEST(UiFrameLoop, InstallReadsTheShippedInputMapAndWiresBothSystems) {
    Engine engine(EngineOptions{.headless = true, .forcedFrameTime = 0.02f});
    // Set before the install call, which reads the input map from under this folder.
    Assets::SetContentRoot(std::string(CURBSIDE_SOURCE_DIR) + "/content");
    LogCapture log;
    InputSystem& input = InstallInputAndInterface(engine);
    EXPECT_EQ(InputSystem::current(), &input);
    EXPECT_NE(engine.GetSubsystem<UiSystem>(), nullptr);
    EXPECT_TRUE(log.errors().empty()) << ::testing::PrintToString(log.errors());
    // The test defines no axes, so finding this one shows that the map was loaded.
    EXPECT_TRUE(input.HasAxis("SwitchRightTurnLights"));
    input.SetFrameInjector([](InputSystem& in, std::int64_t frame) {
        // The key goes in raw and is read back as Pitch, which proves the binding; it is never
        // released, so the axis still reads above zero at the end.
        if (frame == 1)
            in.PressKey(KeyCode::Keypad8);
    });
    engine.RunFrames(2);
    EXPECT_TRUE(input.GetButtonDown("Pitch"));
    EXPECT_GT(input.GetAxis("Pitch"), 0.0f);
}
