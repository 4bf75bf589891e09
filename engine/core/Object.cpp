/*
 * Numbers objects from 1 upward, ties the weak-handle block to their lifetime and offers the free
 * functions that remove or keep them. Destroy queues on the current engine's Lifecycle,
 * DestroyImmediate bypasses the queue, and both ignore null.
 */
#include "engine/core/Object.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace engine {

namespace {
int g_nextInstanceId = 0;
}

Object::Object() : instanceId_(++g_nextInstanceId) {}

Object::~Object() {
    if (block_) {
        // While handles still count on the block it outlives the object, and the null target tells
        // them the object is gone.
        block_->target = nullptr;
        if (block_->refs == 0)
            delete block_;
    }
}

RefBlock* Object::refBlock() {
    if (!block_) {
        block_ = new RefBlock();
        block_->target = this;
    }
    return block_;
}

void Destroy(Object* object) {
    Destroy(object, 0.0f);
}

void Destroy(Object* object, float delaySeconds) {
    if (!object)
        return;
    Engine::Current().lifecycle().MarkForDestroy(object, delaySeconds);
}

void DestroyImmediate(Object* object) {
    if (!object)
        return;
    Lifecycle::DestroyNow(object);
}

void DontDestroyOnLoad(GameObject* object) {
    if (!object)
        return;
    Transform* root = object->transform()->root();
    GameObject* go = root->gameObject();
    Scene& persistent = SceneManager::persistentScene();
    if (go->scene() == &persistent)
        return;
    // Move the whole tree; children always live in their parent's scene.
    std::vector<GameObject*> tree{go};
    // The vector grows during the walk, which would invalidate iterators, so it goes by index.
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (Transform* c : tree[i]->transform()->children()) tree.push_back(c->gameObject());
    Lifecycle::MoveToScene(tree, persistent);
}

}  // namespace engine
