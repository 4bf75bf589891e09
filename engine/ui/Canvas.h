#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Graphic.h"

namespace engine {

class DrawList2D;
class Selectable;

// One drawable element of a canvas as the last layout pass found it, in draw order.
struct CanvasItem {
    Ref<Graphic> graphic;        ///< reads null if the element was destroyed since
    float alpha = 1.0f;          ///< product of the canvas groups above
    bool blocksRaycasts = true;  ///< every group above lets hit tests through to it
};

// The root of an interface tree. An overlay canvas covers the screen: its rectangle is the window
// divided by the scale factor, and world space under it is screen pixels. A world-space canvas is
// placed in the scene like any object (labels above things) and is drawn by the 3D pass.
//
// With ScaleWithScreenSize the layout is designed for referenceResolution and scaled to the window,
// blending between fitting the width (match 0) and the height (match 1) in log space, so a phone in
// landscape and a desktop window both show the same layout.
class Canvas : public Behaviour {
public:
    enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    RenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode m) { renderMode_ = m; }
    // Higher sorting orders draw later and are hit first.
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int o) { sortingOrder_ = o; }
    ScaleMode scaleMode() const { return scaleMode_; }
    void SetScaleMode(ScaleMode m) { scaleMode_ = m; }
    Vector2 referenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(Vector2 r) { referenceResolution_ = r; }
    float matchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float m) { match_ = m; }
    // ConstantPixelSize: the factor to use; otherwise computed from the screen.
    void SetConstantScaleFactor(float s) { constantScale_ = s; }

    // The factor for a screen of this size.
    float ScaleFactorFor(int screenWidth, int screenHeight) const;
    float scaleFactor() const { return scaleFactor_; }

    // A canvas inside another canvas is part of that one's tree.
    bool isRootCanvas() const;

    // Places an overlay canvas on the screen and lays out the whole tree; then lists its drawable
    // elements in draw order (hierarchy order: later siblings on top).
    void UpdateLayout(int screenWidth, int screenHeight);
    const std::vector<CanvasItem>& items() const { return items_; }
    // Controls found by the last layout pass (their looks are refreshed there).
    const std::vector<Selectable*>& selectables() const { return selectables_; }

    // Records the canvas into a 2D list. Overlay: list coordinates are screen pixels. World space:
    // list coordinates are the canvas's local plane; the list's model matrix places it.
    void Draw(DrawList2D& list);
    Matrix4x4 worldListModel() const;

    // Enabled root canvases, lowest sorting order first (then creation order).
    static std::vector<Canvas*> SortedRoots();
    // The same into a list the caller keeps (no allocation once it has grown).
    static void SortedRoots(std::vector<Canvas*>& out);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Fields(FieldVisitor& v);

private:
    void Collect(GameObject* go, float alpha, bool blocks);

    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    int sortingOrder_ = 0;
    ScaleMode scaleMode_ = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution_{1920.0f, 1080.0f};
    float match_ = 0.5f;
    float constantScale_ = 1.0f;
    float scaleFactor_ = 1.0f;
    long long serial_ = 0;
    std::uint64_t layoutStamp_ = 0;  ///< the structure stamp the element list was made at
    std::vector<CanvasItem> items_;
    std::vector<Selectable*> selectables_;
};

ENGINE_ENUM_NAMES(Canvas::RenderMode, ScreenSpaceOverlay, WorldSpace)
ENGINE_ENUM_NAMES(Canvas::ScaleMode, ConstantPixelSize, ScaleWithScreenSize)

}  // namespace engine
