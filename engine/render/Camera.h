#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"

namespace engine {

// Skybox: clears to the scene's sky (gradient, sun, clouds, far hills) instead of a flat colour.
enum class CameraClearFlags { SolidColor, Depth, Nothing, Skybox };
ENGINE_ENUM_NAMES(CameraClearFlags, SolidColor, Depth, Nothing, Skybox)

// A perspective view of the scene. Several cameras draw in ascending depth into their viewport
// rectangles; Camera::main() is the first enabled one tagged "MainCamera".
class Camera : public Behaviour {
public:
    ~Camera() override;

    float fieldOfView() const { return fieldOfView_; }
    // Vertical field of view in degrees, kept within 1..179.
    void SetFieldOfView(float degrees);
    float nearClipPlane() const { return near_; }
    void SetNearClipPlane(float v) { near_ = v; }
    float farClipPlane() const { return far_; }
    void SetFarClipPlane(float v) { far_ = v; }
    // Viewport in normalised screen coordinates (0..1, bottom-left origin).
    Rect rect() const { return rect_; }
    void SetRect(const Rect& r) { rect_ = r; }
    float depth() const { return depth_; }
    void SetDepth(float d) { depth_ = d; }
    CameraClearFlags clearFlags() const { return clear_; }
    void SetClearFlags(CameraClearFlags f) { clear_ = f; }
    Color backgroundColor() const { return background_; }
    void SetBackgroundColor(Color c) { background_ = c; }
    // Bit per layer; a renderer is drawn when its object's layer bit is set.
    int cullingMask() const { return cullingMask_; }
    void SetCullingMask(int mask) { cullingMask_ = mask; }

    // Viewport in pixels of the current screen.
    Rect pixelRect() const;
    float aspect() const;
    // Far plane actually used: the camera's own, capped by the quality level's draw distance.
    float effectiveFarClip() const;
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;

    // Screen pixels (bottom-left origin) and z = distance in front of the camera.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // A ray from the camera through a screen pixel.
    void ScreenPointToRay(Vector3 screen, Vector3& origin, Vector3& direction) const;

    void Fields(FieldVisitor& v) {
        v("fieldOfView", fieldOfView_);
        v("nearClipPlane", near_);
        v("farClipPlane", far_);
        v("depth", depth_);
        v("clearFlags", clear_);
        v("backgroundColor", background_);
        v("cullingMask", cullingMask_);
    }

    static Camera* main();
    static int allCamerasCount();

    void OnEnable() override;
    void OnDisable() override;
    int registrySlot = -1;

private:
    float fieldOfView_ = 60;
    float near_ = 0.3f;
    float far_ = 1000;
    Rect rect_{0, 0, 1, 1};
    float depth_ = 0;
    CameraClearFlags clear_ = CameraClearFlags::SolidColor;
    Color background_{0.49f, 0.62f, 0.80f, 1};
    int cullingMask_ = -1;
};

}  // namespace engine
