// Merging still props at load time: one draw per material and ground cell instead of one per prop,
// the same triangles in the same places, and nothing merged that could not be drawn the same way.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshGenerators.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/StaticBatcher.h"

using namespace engine;

namespace {
// Builds small props from scaled unit boxes for the batcher to merge. The trees are created
// without a parent, so the level passed to Combine has no renderers beneath it except the batches
// made there.
class StaticBatching : public ::testing::Test {
protected:
    Engine engine;
    // Every tree uses these same two material objects, which is what lets parts of different trees
    // end up in one batch.
    MaterialPtr bark = std::make_shared<Material>("Bark");
    MaterialPtr leaves = std::make_shared<Material>("Leaves");

    // A prop of two parts (a trunk and a crown) at `at`, scaled and turned like a placed tree.
    GameObject* Tree(Vector3 at) {
        GameObject* root = GameObject::Create("Tree");
        root->transform()->SetPosition(at);
        root->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
        Part(root, bark, {0, 1, 0}, {0.5f, 2, 0.5f});
        Part(root, leaves, {0, 3, 0}, {2, 2, 2});
        return root;
    }
    MeshRenderer* Part(GameObject* root, MaterialPtr m, Vector3 local, Vector3 scale) {
        GameObject* g = GameObject::Create("Part");
        g->transform()->SetParent(root->transform(), false);
        g->transform()->SetLocalPosition(local);
        g->transform()->SetLocalScale(scale);
        // Each part gets a box mesh of its own, so merging cannot depend on the parts sharing a
        // mesh.
        g->AddComponent<MeshFilter>()->SetSharedMesh(MeshGenerators::Box({1, 1, 1}));
        auto* r = g->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(std::move(m));
        return r;
    }
    static std::vector<MeshRenderer*> Batches(GameObject* parent) {
        std::vector<MeshRenderer*> out;
        // Batches are recognised by the name the batcher gives their objects, so renaming those
        // there would leave this list empty.
        for (MeshRenderer* r : parent->GetComponentsInChildren<MeshRenderer>())
            if (r->gameObject()->name() == "StaticBatch")
                out.push_back(r);
        return out;
    }
};
}  // namespace

TEST_F(StaticBatching, PropsOfOneCellDrawAsOneMeshPerMaterialWhereTheyStood) {
    GameObject* level = GameObject::Create("Level");
    level->transform()->SetPosition({5, 0, 0});  // batches live in the level's own space
    std::vector<GameObject*> trees{Tree({10, 0, 10}), Tree({20, 0, 15}), Tree({30, 0, 12})};
    // Child 1 is the crown, since Tree adds the trunk first. The crown is centred 3 above the root
    // and scaled to 2, so this corner of the unit box lies at height 3 + 0.5 * 2 = 4. It is
    // recorded before merging to have something to compare with.
    const Vector3 crownTop = trees[1]->transform()->GetChild(1)->TransformPoint({0.5f, 0.5f, 0.5f});

    // With cells of 60, the three trees between x 10 and 30 fall into one cell. Three trees of two
    // parts give the 6 merged renderers.
    const StaticBatchStats s = StaticBatcher::Combine(trees, level->transform(), 60.0f);
    EXPECT_EQ(s.renderersMerged, 6);
    EXPECT_EQ(s.batches, 2) << "bark and leaves";
    // The original renderers stay on their objects but are switched off, otherwise each prop would
    // be drawn twice.
    for (GameObject* t : trees)
        for (MeshRenderer* r : t->GetComponentsInChildren<MeshRenderer>()) EXPECT_FALSE(r->enabled());
    const auto batches = Batches(level);
    ASSERT_EQ(batches.size(), 2u);
    int triangles = 0;
    bool cornerFound = false;
    for (MeshRenderer* b : batches) {
        const Mesh& m = *b->GetComponent<MeshFilter>()->sharedMesh();
        triangles += m.triangleIndexCount() / 3;
        // Batch vertices are in the level's space, which is shifted by 5 along x, so they must go
        // through the transform before being compared with a world position. One match among all
        // vertices is enough.
        for (const Vector3& v : m.vertices())
            cornerFound |= Vector3::Distance(b->transform()->TransformPoint(v), crownTop) < 1e-3f;
    }
    EXPECT_EQ(triangles, 6 * 12) << "every box's triangles, no more";
    EXPECT_TRUE(cornerFound) << "a crown corner lands where it stood before merging";
}

TEST_F(StaticBatching, LeavesAloneWhatCannotBeDrawnTheSameWayAndSplitsFarCells) {
    GameObject* level = GameObject::Create("Level");
    GameObject* glassy = Tree({0, 0, 0});
    auto glass = std::make_shared<Material>("Glass");
    glass->SetRenderMode(RenderMode::Transparent);
    MeshRenderer* pane = Part(glassy, glass, {0, 1, 1}, {1, 1, 0.1f});
    // Uses the same bark as the trunk, so only the property block set below keeps it out of the
    // merge.
    MeshRenderer* tinted = Part(glassy, bark, {0, 1, -1}, {1, 1, 1});
    MaterialPropertyBlock block;
    block.SetColor("_Color", Color(1, 0, 0, 1));
    tinted->SetPropertyBlock(block);
    // At x = 500 this tree is far outside the first one's 60-unit cell, so the two cannot share a
    // batch.
    GameObject* far = Tree({500, 0, 0});

    const StaticBatchStats s = StaticBatcher::Combine({glassy, far}, level->transform(), 60.0f);
    EXPECT_TRUE(pane->enabled()) << "transparent surfaces are sorted one by one";
    EXPECT_TRUE(tinted->enabled()) << "a per-renderer colour would be lost";
    // Six parts went in, four on the first tree and two on the far one; without the pane and the
    // tinted part, 4 remain. Each is alone in its cell and material, so a single renderer still
    // makes a batch.
    EXPECT_EQ(s.renderersMerged, 4);
    EXPECT_EQ(s.batches, 4) << "two materials in each of two cells";
}
