/*
 * Computes an element's rectangle from its parent's and keeps its Transform in step with the
 * anchored offset. Sizes flow down from the parent through rect(), which caches its result against
 * the global structure stamp. Positions flow both ways: SyncFromTransform reads outside moves back
 * into the offset, and Apply writes reference plus offset to the Transform. Setters sync first,
 * then change their field, then apply; in another order a move made through the Transform would be
 * lost. Hit testing inverts the world matrix and compares the result with the local rectangle.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/StructureStamp.h"
#include "engine/core/Transform.h"
#include "engine/ui/UiKinds.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(RectTransform)

void RectTransform::Fields(FieldVisitor& v) {
    // A copy (Instantiate) must start where the original is now, even if it was moved through its
    // Transform since the last layout.
    SyncFromTransform();
    // The visitor may write the fields below, and rect() trusts its cached result while the stamp
    // stands still.
    StructureStamp::Bump();
    v("anchorMin", anchorMin_);
    v("anchorMax", anchorMax_);
    v("pivot", pivot_);
    v("sizeDelta", sizeDelta_);
    v("anchoredPosition", anchored_);
}

void RectTransform::Awake() {
    Apply();
}

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform()->parent();
    return p ? UiKinds::Find<RectTransform>(p->gameObject(), UiKinds::Rect) : nullptr;
}

// Recurses up the parents, each caching its own result. With a parent 800 wide, x anchors 0 and 1
// and a sizeDelta of -20, the width is 800 * 1 - 20 = 780, and a pivot of 0.5 puts the left edge
// at -390. Without a parent rectangle the size is just sizeDelta.
Rect RectTransform::rect() const {
    const std::uint64_t stamp = StructureStamp::Current();
    if (rectStamp_ == stamp)
        return rect_;
    Vector2 parentSize;
    if (RectTransform* p = parentRect())
        parentSize = p->rect().size();
    Vector2 size = Vector2::Scale(parentSize, anchorMax_ - anchorMin_) + sizeDelta_;
    rect_ = Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
    rectStamp_ = stamp;
    return rect_;
}

// The pivot picks the point between the two anchors. In a parent spanning -400 to 400, both x
// anchors at 1 give 400; anchors 0 and 1 with a pivot of 0.5 give 0.
Vector2 RectTransform::AnchorReference() const {
    RectTransform* p = parentRect();
    if (!p)
        return {};
    Rect pr = p->rect();
    Vector2 a = anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_);
    return pr.min() + Vector2::Scale(pr.size(), a);
}

void RectTransform::SyncFromTransform() const {
    // Before the first Apply the local position was not derived from the offset, so reading it
    // back would overwrite the loaded value.
    if (!applied_)
        return;
    Vector3 lp = transform()->localPosition();
    Vector2 xy{lp.x, lp.y};
    // Exact comparison on purpose: we read back exactly what we wrote unless someone moved it.
    if (xy.x != written_.x || xy.y != written_.y) {
        // Uses the reference of the last write, not the current one, so a parent resize is not
        // mistaken for a move. If 350 was written for reference 400 and the Transform now says
        // 340, the offset becomes -60.
        anchored_ = xy - writtenReference_;
        written_ = xy;
    }
}

void RectTransform::Apply() {
    Vector2 ref = AnchorReference();
    Vector3 lp = transform()->localPosition();
    Vector2 xy = ref + anchored_;
    // Only x and y belong to the layout; the local z is carried over unchanged.
    if (lp.x != xy.x || lp.y != xy.y)
        transform()->SetLocalPosition({xy.x, xy.y, lp.z});
    written_ = xy;
    writtenReference_ = ref;
    applied_ = true;
}

void RectTransform::Layout() {
    SyncFromTransform();
    Apply();
}

void RectTransform::SetAnchorMin(Vector2 v) {
    SyncFromTransform();
    // The stamp is shared by all rectangles, so it moves only on a real change. It stands for size
    // here and below, which is why a new anchoredPosition does not bump it.
    if (v.x != anchorMin_.x || v.y != anchorMin_.y)
        StructureStamp::Bump();
    anchorMin_ = v;
    Apply();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    SyncFromTransform();
    if (v.x != anchorMax_.x || v.y != anchorMax_.y)
        StructureStamp::Bump();
    anchorMax_ = v;
    Apply();
}
void RectTransform::SetPivot(Vector2 v) {
    SyncFromTransform();
    if (v.x != pivot_.x || v.y != pivot_.y)
        StructureStamp::Bump();
    pivot_ = v;
    Apply();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    SyncFromTransform();
    if (v.x != sizeDelta_.x || v.y != sizeDelta_.y)
        StructureStamp::Bump();
    sizeDelta_ = v;
    Apply();
}

// Solves the size formula of rect() for sizeDelta. For a width of 300 in a parent 800 wide with
// anchors 0.25 and 0.75, that is 300 - 400 = -100.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Vector2 parentSize;
    if (RectTransform* p = parentRect())
        parentSize = p->rect().size();
    Vector2 d = sizeDelta_;
    if (axis == Axis::Horizontal)
        d.x = size - parentSize.x * (anchorMax_.x - anchorMin_.x);
    else
        d.y = size - parentSize.y * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(d);
}

Vector2 RectTransform::anchoredPosition() const {
    SyncFromTransform();
    return anchored_;
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    SyncFromTransform();
    anchored_ = v;
    Apply();
}

Vector3 RectTransform::anchoredPosition3D() const {
    Vector2 a = anchoredPosition();
    return {a.x, a.y, transform()->localPosition().z};
}

void RectTransform::SetAnchoredPosition3D(Vector3 v) {
    SyncFromTransform();
    anchored_ = {v.x, v.y};
    Vector3 lp = transform()->localPosition();
    // z must be written before Apply, which reads the local position again and keeps the z it
    // finds.
    if (lp.z != v.z)
        transform()->SetLocalPosition({lp.x, lp.y, v.z});
    Apply();
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    Rect r = rect();
    const Matrix4x4& m = transform()->localToWorldMatrix();
    corners[0] = m.MultiplyPoint3x4({r.xMin(), r.yMin(), 0});
    corners[1] = m.MultiplyPoint3x4({r.xMin(), r.yMax(), 0});
    corners[2] = m.MultiplyPoint3x4({r.xMax(), r.yMax(), 0});
    corners[3] = m.MultiplyPoint3x4({r.xMax(), r.yMin(), 0});
}

Rect RectTransform::worldRect() const {
    Vector3 c[4];
    GetWorldCorners(c);
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const Vector3& p : c) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Solves p = o + x * ex + y * ey by Cramer's rule. With scale 2 and origin (100, 50), the point
// (120, 60) gives det 4 and local (10, 5).
bool RectTransform::WorldToLocalPoint(Vector2 p, Vector2& local) const {
    // Intersect the screen ray (along z) with the element's plane, so rotated elements (a steering
    // wheel) map and hit-test by their real outline.
    const Matrix4x4& m = transform()->localToWorldMatrix();
    Vector3 o = m.MultiplyPoint3x4({0, 0, 0});
    Vector3 ex = m.MultiplyVector({1, 0, 0}), ey = m.MultiplyVector({0, 1, 0});
    float det = ex.x * ey.y - ex.y * ey.x;
    // A determinant near zero means the axes collapse to a line in xy, as when edge-on or scaled
    // to zero, and the division below would blow up. local is then left untouched.
    if (std::fabs(det) < 1e-12f)
        return false;
    float dx = p.x - o.x, dy = p.y - o.y;
    local = {(dx * ey.y - dy * ey.x) / det, (ex.x * dy - ex.y * dx) / det};
    return true;
}

bool RectTransform::ContainsWorldPoint(Vector2 p) const {
    Vector2 l;
    if (!WorldToLocalPoint(p, l))
        return false;
    Rect r = rect();
    // All four edges count as inside.
    return l.x >= r.xMin() && l.x <= r.xMax() && l.y >= r.yMin() && l.y <= r.yMax();
}

}  // namespace engine
