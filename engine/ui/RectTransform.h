#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

// The rectangle of an interface element, placed relative to its parent's rectangle.
//
// The element's Transform stays the one source of its pose: the local position is the pivot's place
// in the parent's rectangle (whose origin is the parent's pivot), rotation and scale are the
// Transform's own. The anchors pick a reference point (or, when min and max differ, a stretched
// area) inside the parent; anchoredPosition is the pivot's offset from that reference. When the
// parent changes size (a window resize) the layout keeps anchoredPosition and moves the Transform;
// when game code moves the Transform directly, anchoredPosition follows.
class RectTransform : public Component {
public:
    enum class Axis { Horizontal, Vertical };

    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vector2 v);
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vector2 v);
    Vector2 pivot() const { return pivot_; }
    void SetPivot(Vector2 v);
    // Size added to the anchored area (the plain size when both anchors coincide).
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 v);
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 v);
    // x and y as above, z the local z of the Transform.
    Vector3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(Vector3 v);

    // The rectangle in local space: origin at the pivot. Remembered until the structure stamp moves
    // (anchors, pivot and size changes, here or above, move it).
    Rect rect() const;
    // World corners in the order bottom-left, top-left, top-right, bottom-right. For an overlay
    // canvas, world space is screen pixels.
    void GetWorldCorners(Vector3 corners[4]) const;
    // Screen/world-xy bounding box of the corners.
    Rect worldRect() const;
    // Whether a world point (x, y at the element's depth) falls inside the rectangle.
    bool ContainsWorldPoint(Vector2 p) const;
    // A world point (x, y) in local rectangle coordinates; false for an edge-on element.
    bool WorldToLocalPoint(Vector2 p, Vector2& local) const;

    RectTransform* parentRect() const;
    // Re-applies anchoredPosition against the parent's current rectangle (the canvas calls this
    // top-down every frame before drawing and hit testing).
    void Layout();

    void Awake() override;

    void Fields(FieldVisitor& v);

private:
    Vector2 AnchorReference() const;
    void SyncFromTransform() const;
    void Apply();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    mutable Vector2 anchored_;
    // What Apply last wrote, to notice moves made through the Transform.
    mutable Vector2 written_;
    mutable Vector2 writtenReference_;
    mutable bool applied_ = false;
    mutable Rect rect_;
    mutable std::uint64_t rectStamp_ = 0;
};

}  // namespace engine
