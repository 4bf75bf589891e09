#pragma once

namespace engine {

// Progress of a background scene load. progress() climbs from 0 to 0.9 while loading, stays at 0.9
// while allowSceneActivation is false, and reads 1 with isDone() once the new scene has replaced
// the old one.
class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation() const { return allowSceneActivation_; }
    void SetAllowSceneActivation(bool allow) { allowSceneActivation_ = allow; }
    // False when the scene could not be found or built (isDone is still set).
    bool succeeded() const { return succeeded_; }

private:
    friend class SceneManager;
    float progress_ = 0.0f;
    bool done_ = false;
    bool allowSceneActivation_ = true;
    bool succeeded_ = true;
    int framesLoaded_ = 0;
};

}  // namespace engine
