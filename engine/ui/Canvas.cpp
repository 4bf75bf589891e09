/*
 * Places overlay canvases on the screen and caches what each canvas tree draws and which controls
 * it holds. Enabled canvases register in a shared live list, from which SortedRoots picks the
 * roots in drawing order. UpdateLayout fits the root rectangle, then walks the tree through
 * Collect only when the structure stamp has moved. Draw replays the cached items, so it shows the
 * tree as the last UpdateLayout found it.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/StructureStamp.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/render/DrawList2D.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiKinds.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Canvas)

namespace {
std::vector<Canvas*>& Live() {
    static std::vector<Canvas*> live;
    return live;
}
long long gSerial = 0;
}  // namespace

void Canvas::Fields(FieldVisitor& v) {
    v("renderMode", renderMode_);
    v("sortingOrder", sortingOrder_);
    v("scaleMode", scaleMode_);
    v("referenceResolution", referenceResolution_);
    v("matchWidthOrHeight", match_);
    v("scaleFactor", constantScale_);
}

// Supplies the rectangle that layout needs if the object has none, and takes the next serial,
// which later breaks ties between equal sorting orders.
void Canvas::Awake() {
    if (!GetComponent<RectTransform>())
        gameObject()->AddComponent<RectTransform>();
    serial_ = ++gSerial;
}

void Canvas::OnEnable() {
    auto& l = Live();
    // The search keeps a canvas from being listed, and so drawn, twice.
    if (std::find(l.begin(), l.end(), this) == l.end())
        l.push_back(this);
}

void Canvas::OnDisable() {
    auto& l = Live();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    items_.clear();
    selectables_.clear();
    // Returns to the value of a canvas not laid out yet, so that enabling it again refills the
    // lists emptied here even if nothing else changed the structure.
    layoutStamp_ = 0;
}

void Canvas::OnDestroy() {
    // Repeats the removal so the live list keeps no pointer to a destroyed canvas; a second run
    // finds nothing to remove.
    OnDisable();
}

float Canvas::ScaleFactorFor(int w, int h) const {
    if (scaleMode_ == ScaleMode::ConstantPixelSize)
        return constantScale_ > 0 ? constantScale_ : 1.0f;
    if (referenceResolution_.x <= 0 || referenceResolution_.y <= 0 || w <= 0 || h <= 0)
        return 1.0f;
    // Works on doublings, so growing and shrinking weigh the same. For a 1920x1080 reference and a
    // 3840x1080 window, lw is 1 and lh is 0: match 0 gives 2, match 1 gives 1, and match 0.5 gives
    // about 1.41.
    float lw = std::log2(static_cast<float>(w) / referenceResolution_.x);
    float lh = std::log2(static_cast<float>(h) / referenceResolution_.y);
    float m = std::clamp(match_, 0.0f, 1.0f);
    return std::exp2(lw + (lh - lw) * m);
}

bool Canvas::isRootCanvas() const {
    for (Transform* p = transform()->parent(); p; p = p->parent())
        if (UiKinds::Find<Canvas>(p->gameObject(), UiKinds::Canvas))
            return false;
    return true;
}

// Only a root overlay canvas with a rectangle is fitted to the window; others keep their own
// placement, but their trees are still collected below.
void Canvas::UpdateLayout(int w, int h) {
    RectTransform* rt = UiKinds::Find<RectTransform>(gameObject(), UiKinds::Rect);
    if (renderMode_ == RenderMode::ScreenSpaceOverlay && isRootCanvas() && rt) {
        scaleFactor_ = ScaleFactorFor(w, h);
        float s = scaleFactor_;
        Transform* t = transform();
        // Only what differs is written: a write marks the whole tree's poses stale, and a changed
        // rectangle moves the structure stamp (which lays the tree out again below).
        auto differs = [](Vector3 a, Vector3 b) { return a.x != b.x || a.y != b.y || a.z != b.z; };
        const Vector3 centre{static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f, 0.0f};
        if (differs(t->position(), centre))
            t->SetPosition(centre);
        const Quaternion r = t->rotation();
        if (r.x != 0.0f || r.y != 0.0f || r.z != 0.0f || r.w != 1.0f)
            t->SetRotation(Quaternion::identity());
        Vector3 parentScale = t->parent() ? t->parent()->lossyScale() : Vector3::one();
        auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
        // Divides out the parent's scale so the canvas ends up at s in world space whatever it
        // hangs under. A parent scale near zero is left out of the division.
        const Vector3 scale{div(s, parentScale.x), div(s, parentScale.y), div(1.0f, parentScale.z)};
        if (differs(t->localScale(), scale))
            t->SetLocalScale(scale);
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0.5f, 0.5f});
        // Size times scale gives the window back: at 960x540 with the default reference, s is 0.5
        // and the rectangle is 1920x1080 units.
        rt->SetSizeDelta({static_cast<float>(w) / s, static_cast<float>(h) / s});
    }
    // The tree's layout, element list and control looks follow from its structure alone (what is
    // active and enabled, the rectangles' settings, the groups, the order of children): while the
    // structure stamp stands still, the last pass holds.
    const std::uint64_t stamp = StructureStamp::Current();
    if (stamp == layoutStamp_)
        return;
    // Keeps the stamp read before the walk, so a structure change made during Collect causes
    // another pass at the next call.
    layoutStamp_ = stamp;
    items_.clear();
    selectables_.clear();
    Collect(gameObject(), 1.0f, true);
}

// Walks depth first, parent before children. The alpha and blocks values are passed by copy, so a
// group affects its own object and descendants but not its siblings.
void Canvas::Collect(GameObject* go, float alpha, bool blocks) {
    if (!go->activeInHierarchy())
        return;
    const auto& components = go->components();
    RectTransform* rt = nullptr;
    // Groups are combined before any graphic is listed, so a group also fades graphics on its own
    // object, whatever the component order. Alphas of 0.5 above and 0.4 here give 0.2, or 0.4 if
    // this group ignores its parents.
    for (const auto& c : components) {
        const unsigned char kind = UiKinds::Of(c.get());
        if ((kind & UiKinds::Rect) && !rt)
            rt = static_cast<RectTransform*>(c.get());
        if (!(kind & UiKinds::Group))
            continue;
        auto* g = static_cast<CanvasGroup*>(c.get());
        if (!g->enabled())
            continue;
        if (g->ignoreParentGroups()) {
            alpha = g->alpha();
            blocks = g->blocksRaycasts();
        } else {
            alpha *= g->alpha();
            blocks = blocks && g->blocksRaycasts();
        }
    }
    // The parent's rectangle is laid out before the recursion reaches the children placed within
    // it.
    if (rt)
        rt->Layout();
    for (const auto& c : components) {
        const unsigned char kind = UiKinds::Of(c.get());
        if (kind & UiKinds::Selectable) {
            auto* sel = static_cast<Selectable*>(c.get());
            if (sel->isActiveAndEnabled()) {
                selectables_.push_back(sel);
                sel->RefreshLook();
            }
        }
        if (kind & UiKinds::Graphic) {
            auto* gr = static_cast<Graphic*>(c.get());
            if (gr->isActiveAndEnabled())
                items_.push_back({gr, alpha, blocks});
        }
    }
    // Children are listed after their parent, which puts them on top of it when drawn.
    for (int i = 0, n = go->ChildCount(); i < n; ++i) Collect(go->ChildObject(i), alpha, blocks);
}

Matrix4x4 Canvas::worldListModel() const {
    return transform()->localToWorldMatrix();
}

void Canvas::Draw(DrawList2D& list) {
    bool world = renderMode_ == RenderMode::WorldSpace;
    // Graphics carry world matrices. A world-space canvas takes them back into its local plane,
    // since worldListModel applies the canvas's placement to the whole list; overlay world units
    // are already pixels.
    Matrix4x4 toCanvas = world ? transform()->worldToLocalMatrix() : Matrix4x4::identity();
    for (const CanvasItem& it : items_) {
        Graphic* g = it.graphic;
        // Skips elements destroyed since the last layout, and fully faded ones, which still stay
        // in items_.
        if (!g || it.alpha <= 0.0f)
            continue;
        const Matrix4x4& m = g->transform()->localToWorldMatrix();
        g->Draw(list, world ? toCanvas * m : m, it.alpha);
    }
}

std::vector<Canvas*> Canvas::SortedRoots() {
    std::vector<Canvas*> roots;
    SortedRoots(roots);
    return roots;
}

void Canvas::SortedRoots(std::vector<Canvas*>& roots) {
    roots.clear();
    for (Canvas* c : Live()) {
        if (c->isActiveAndEnabled() && c->isRootCanvas())
            roots.push_back(c);
    }
    // Serials are unique, so this order is total and needs no stable sort (nor its buffer).
    std::sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        // For example, order 0 with serial 2, order 5 with serial 1 and order 0 with serial 3 sort
        // to serials 2, 3, 1.
        if (a->sortingOrder_ != b->sortingOrder_)
            return a->sortingOrder_ < b->sortingOrder_;
        return a->serial_ < b->serial_;
    });
}

}  // namespace engine
