#pragma once
#include <vector>

namespace engine {

class GameObject;
class Transform;

// What a batching pass did, for the log and the tests.
struct StaticBatchStats {
    int renderersMerged = 0;  ///< renderers switched off because a batch draws them
    int batches = 0;          ///< merged renderers made
};

// Merges the meshes of objects that never move (trees, kerb stones, walls) into one mesh per material
// and ground cell at load time, so a level of many small props costs a few draw calls. Each batch is
// a child of `parent` drawing the same triangles in the same places; the original renderers are
// switched off, their colliders and everything else stay. Only single-material renderers with a
// readable mesh, an opaque material and no per-renderer colour are taken; the caller says which
// objects are static. Cells (metres) keep a batch small enough for the camera to cull.
class StaticBatcher {
public:
    static StaticBatchStats Combine(const std::vector<GameObject*>& roots, Transform* parent, float cellSize = 60.0f);
};

}  // namespace engine
