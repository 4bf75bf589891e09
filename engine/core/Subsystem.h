#pragma once
// Engine modules (platform, input, physics, render, audio) plug into the frame loop through this
// interface, so the core loop knows nothing of SDL, Bullet, OpenGL or OpenAL.
//
// Per frame, in this order:
//   OnBeginFrame            poll platform events, build this frame's input state
//   for each fixed step:    FixedUpdate on behaviours, then OnFixedStep(dt) of each subsystem
//                           (physics: wheel colliders, the world, contact/trigger callbacks, joint
//                           breaks), then routines waiting for the fixed step
//   Update, routines, LateUpdate
//   end-of-frame destruction
//   OnRender                cameras, then UI; then routines waiting for the end of the frame
//   OnEndFrame              audio listener and sources
//   pending scene loads     OnSceneUnloading(old scene) while its objects still exist
// Engine::AddSubsystem / RegisterSubsystem plug one in; Engine::GetSubsystem<T>() finds it.
namespace engine {

class Scene;

class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void OnBeginFrame() {}
    virtual void OnFixedStep(float fixedDeltaTime) { (void)fixedDeltaTime; }
    virtual void OnRender() {}
    virtual void OnEndFrame() {}
    // Called before a scene's objects are destroyed on a scene change.
    virtual void OnSceneUnloading(Scene& scene) { (void)scene; }
    // Lower runs first within each phase.
    virtual int Order() const { return 0; }
};

}  // namespace engine
