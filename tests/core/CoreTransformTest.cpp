/*
 * Checks the transform hierarchy first by hand-worked poses, then by random edits. The fixture
 * builds a moved, turned and scaled parent with one child, and its tests cover space conversion,
 * re-parenting, refused cycles, movement and sibling order. The two cache tests apply seeded
 * random edits and compare the cached world values with products of local matrices built anew each
 * time. Objects are created only while an Engine is alive.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class Transforms : public ::testing::Test {
protected:
    // engine_ is a member, so it is already constructed when this body creates the objects.
    Transforms() {
        parent = GameObject::Create("P")->transform();
        child = GameObject::Create("C", parent)->transform();
        parent->SetPosition({10, 0, 0});
        parent->SetRotation(Quaternion::Euler(0, 90, 0));  // +z now points along +x
        parent->SetLocalScale({2, 2, 2});
        // Scale, rotation and translation apply in that order: (0, 0, 1) doubles to (0, 0, 2),
        // turns to (2, 0, 0) and moves to (12, 0, 0).
        child->SetLocalPosition({0, 0, 1});
    }
    Engine engine_;
    Transform* parent;
    Transform* child;
};

TEST_F(Transforms, WorldFollowsTheParentChain) {
    ExpectNear(child->position(), {12, 0, 0});  // one local metre forward, scaled by 2
    ExpectNear(child->forward(), {1, 0, 0});
    ExpectNear(parent->right(), {0, 0, -1});
    ExpectNear(child->lossyScale(), {2, 2, 2});
    ExpectNear(parent->TransformPoint({0, 0, 1}), {12, 0, 0});
    ExpectNear(parent->InverseTransformPoint({12, 0, 0}), {0, 0, 1});
    // Directions ignore scale and position, so the length stays 1; the vector calls below apply
    // the scale but not the position, giving 2.
    ExpectNear(parent->TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(parent->InverseTransformDirection({1, 0, 0}), {0, 0, 1});
    ExpectNear(parent->TransformVector({0, 0, 1}), {2, 0, 0});
    ExpectNear(parent->InverseTransformVector({2, 0, 0}), {0, 0, 1});
    ExpectNear(child->localToWorldMatrix().MultiplyPoint3x4({0, 0, 0}), child->position());
    // Moving the parent moves the cached child.
    parent->SetPosition({0, 5, 0});
    ExpectNear(child->position(), {2, 5, 0});
}

TEST_F(Transforms, SettingWorldValuesUnderAParent) {
    // Relative to the parent the target is (0, 0, 4); undoing the 90 degree turn gives (-4, 0, 0),
    // and dividing by scale 2 gives (-2, 0, 0).
    child->SetPosition({10, 0, 4});
    ExpectNear(child->localPosition(), {-2, 0, 0});
    child->SetRotation(Quaternion::identity());
    EXPECT_TRUE(child->localRotation() == Quaternion::Euler(0, -90, 0));
    ExpectNear(child->eulerAngles(), {0, 0, 0});
    // The local turn is -90 degrees, which is read back as 270.
    ExpectNear(child->localEulerAngles(), {0, 270, 0});
}

TEST_F(Transforms, SetParentKeepsWorldPoseOrLocalValues) {
    Transform* other = GameObject::Create("O")->transform();
    other->SetPosition({0, 0, 0});
    Vector3 world = child->position();
    // By default the world pose is kept. The new parent is unscaled and sits at the origin, so the
    // local position becomes the world one, (12, 0, 0), and the next SetParent carries that local
    // value over unchanged.
    child->SetParent(other);
    ExpectNear(child->position(), world);
    ExpectNear(child->lossyScale(), {2, 2, 2});
    ExpectNear(child->forward(), {1, 0, 0});
    child->SetParent(parent, false);
    ExpectNear(child->localPosition(), world);  // local kept, world moves
    EXPECT_EQ(parent->childCount(), 1);
    EXPECT_EQ(other->childCount(), 0);
    EXPECT_EQ(parent->GetChild(0), child);
    EXPECT_EQ(child->root(), parent);
}

TEST_F(Transforms, CyclesAreRefused) {
    LogCapture log;
    // Parenting to a descendant or to itself leaves the parent as it was and logs one error per
    // attempt.
    parent->SetParent(child);
    EXPECT_EQ(parent->parent(), nullptr);
    parent->SetParent(parent);
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_EQ(log.errors().size(), 2u);
}

TEST_F(Transforms, MovesAndRotations) {
    Transform* t = GameObject::Create("T")->transform();
    t->SetRotation(Quaternion::Euler(0, 90, 0));
    t->Translate({0, 0, 1});  // along its own forward
    ExpectNear(t->position(), {1, 0, 0});
    t->Translate({0, 0, 1}, Space::World);
    ExpectNear(t->position(), {1, 0, 1});
    // Together with the first turn this makes 180 degrees, so forward points along -z.
    t->Rotate({0, 90, 0});
    ExpectNear(t->forward(), {0, 0, -1});
    t->SetPosition({0, 0, 0});
    t->LookAt({0, 0, 5});
    ExpectNear(t->forward(), {0, 0, 1});
    t->SetPosition({1, 0, 0});
    // A quarter turn about the y axis takes +x to -z, the same direction of turn that takes +z to
    // +x.
    t->RotateAround({0, 0, 0}, {0, 1, 0}, 90);
    ExpectNear(t->position(), {0, 0, -1});
}

TEST_F(Transforms, SiblingOrderAndFind) {
    Transform* c2 = GameObject::Create("C2", parent)->transform();
    Transform* c3 = GameObject::Create("C3", parent)->transform();
    // The fixture's child already holds index 0, so C2 is 1 and C3 is 2.
    EXPECT_EQ(c3->GetSiblingIndex(), 2);
    c3->SetAsFirstSibling();
    EXPECT_EQ(parent->GetChild(0), c3);
    EXPECT_EQ(parent->Find("C2"), c2);
    EXPECT_EQ(parent->Find("Missing"), nullptr);
    EXPECT_TRUE(c2->IsChildOf(parent));
    EXPECT_FALSE(parent->IsChildOf(c2));
    parent->DetachChildren();
    EXPECT_EQ(parent->childCount(), 0);
    EXPECT_EQ(c2->parent(), nullptr);
}

// The cached world pose must match a from-scratch product of local matrices after any mix of local
// edits and re-parenting (with and without keeping the world pose).
TEST(TransformCache, MatchesUncachedChainAfterRandomEdits) {
    Engine engine;
    std::vector<Transform*> ts;
    for (int i = 0; i < 8; ++i) ts.push_back(GameObject::Create("T" + std::to_string(i))->transform());
    unsigned seed = 12345;
    // The top 24 bits of the state over 2^24 give a fraction below 1; the fixed seed makes each
    // run repeat the same draws.
    auto rnd = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    auto uncached = [](const Transform* t) {
        Matrix4x4 m = Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
        for (const Transform* p = t->parent(); p; p = p->parent())
            m = Matrix4x4::TRS(p->localPosition(), p->localRotation(), p->localScale()) * m;
        return m.MultiplyPoint3x4({0, 0, 0});
    };
    for (int step = 0; step < 400; ++step) {
        // Truncating 0 to 7.99 gives an index from 0 to 7, so the last slot is reachable and 8 is
        // not.
        Transform* t = ts[static_cast<int>(rnd(0, 7.99f))];
        switch (static_cast<int>(rnd(0, 3.99f))) {
            case 0:
                t->SetLocalPosition({rnd(-5, 5), rnd(-5, 5), rnd(-5, 5)});
                break;
            case 1:
                t->SetLocalRotation(Quaternion::Euler(rnd(0, 360), rnd(0, 360), rnd(0, 360)));
                break;
            case 2:
                // Uniform scale keeps rotated children free of shear, which no position, rotation
                // and scale could hold when the world pose is kept.
                t->SetLocalScale(Vector3::one() * rnd(0.5f, 2.0f));
                break;
            case 3: {
                Transform* p = ts[static_cast<int>(rnd(0, 7.99f))];
                // A new parent from t's own subtree would close a cycle, so t moves to the top
                // level instead.
                if (p->IsChildOf(t))
                    p = nullptr;
                t->SetParent(p, rnd(0, 1) > 0.5f);
                break;
            }
        }
        // Read a few positions so parts of the tree are clean when the next edit lands.
        for (int k = 0; k < 3; ++k) ts[static_cast<int>(rnd(0, 7.99f))]->position();
        for (Transform* x : ts) ExpectNear(x->position(), uncached(x), 2e-3f);
    }
}

// Each world value is brought up to date on its own when read. Whatever was read last (only a change
// stamp, only a position, only a rotation, only the matrix, of any transform in the chain), the next
// read of any value sees every edit since, and a stamp always moves when the pose under it changed.
TEST(TransformCache, PartialReadsSeeEveryEditAndStampsMoveWithThePose) {
    Engine engine;
    std::vector<Transform*> ts;
    for (int i = 0; i < 6; ++i) ts.push_back(GameObject::Create("T" + std::to_string(i))->transform());
    // Builds a binary tree: T1 and T2 under T0, T3 and T4 under T1, T5 under T2.
    for (int i = 1; i < 6; ++i) ts[static_cast<std::size_t>(i)]->SetParent(ts[static_cast<std::size_t>(i - 1) / 2]);
    unsigned seed = 777;
    auto rnd = [&](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
    };
    auto uncached = [](const Transform* t) {
        Matrix4x4 m = Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
        for (const Transform* p = t->parent(); p; p = p->parent())
            m = Matrix4x4::TRS(p->localPosition(), p->localRotation(), p->localScale()) * m;
        return m;
    };
    // With uniform positive scales the world rotation is just the product of the local rotations,
    // root first.
    auto uncachedRotation = [](const Transform* t) {
        Quaternion q = t->localRotation();
        for (const Transform* p = t->parent(); p; p = p->parent()) q = p->localRotation() * q;
        return q;
    };
    // Exact comparison works because unchanged local values go through the same arithmetic and
    // give the same floats.
    auto same = [](const Matrix4x4& a, const Matrix4x4& b) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (a(r, c) != b(r, c))
                    return false;
        return true;
    };
    struct Seen {
        bool read = false;
        std::uint64_t stamp = 0;
        Matrix4x4 pose;
    };
    std::vector<Seen> seen(ts.size());
    for (int step = 0; step < 600; ++step) {
        Transform* t = ts[static_cast<std::size_t>(rnd(6))];
        switch (rnd(3)) {
            case 0:
                t->SetLocalPosition({static_cast<float>(rnd(11) - 5), static_cast<float>(rnd(5)), 1.0f});
                break;
            case 1:
                t->SetLocalRotation(Quaternion::Euler(static_cast<float>(rnd(360)), static_cast<float>(rnd(360)), 0));
                break;
            case 2:
                t->SetLocalScale(Vector3::one() * (1.0f + 0.25f * static_cast<float>(rnd(4))));
                break;
        }
        // At most two of the six transforms are read per edit, so several edits can pile up above
        // a stale one.
        for (int k = 0; k < 2; ++k) {
            const std::size_t i = static_cast<std::size_t>(rnd(6));
            Transform* x = ts[i];
            const Matrix4x4 want = uncached(x);
            switch (rnd(4)) {
                case 0: {
                    const std::uint64_t stamp = x->changeStamp();
                    // The check runs one way: a changed pose must move the stamp, but a moved
                    // stamp without a changed pose is accepted.
                    if (seen[i].read && !same(seen[i].pose, want)) {
                        EXPECT_NE(stamp, seen[i].stamp) << "step " << step << ": the pose of T" << i << " changed";
                    }
                    seen[i] = {true, stamp, want};
                    break;
                }
                case 1:
                    ExpectNear(x->position(), want.MultiplyPoint3x4({0, 0, 0}), 2e-3f);
                    break;
                case 2: {
                    // Rotating a vector avoids comparing quaternions directly, as q and -q mean
                    // the same rotation.
                    const Vector3 v{0.3f, -0.5f, 0.8f};
                    ExpectNear(x->rotation() * v, uncachedRotation(x) * v, 2e-3f);
                    break;
                }
                case 3:
                    ExpectNear(x->TransformPoint({1, 2, 3}), want.MultiplyPoint3x4({1, 2, 3}), 2e-3f);
                    break;
            }
        }
    }
}

}  // namespace
}  // namespace engine
