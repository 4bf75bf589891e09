#pragma once
// The render test scene, shared by the screenshot test and the frame benchmark: a ground plane, lit
// boxes, a car body, a lamp glowing through its property block, a box whose material was swapped,
// a floating box whose shadow falls on open ground, a particle burst and a trail.
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshGenerators.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/TrailRenderer.h"

namespace testscene {

using namespace engine;

struct Scene {
    Camera* camera = nullptr;
    Light* sun = nullptr;
    MeshRenderer* ground = nullptr;
    MeshRenderer* redBox = nullptr;
    MeshRenderer* swappedBox = nullptr;  // built red, switched to green before the first frame
    MeshRenderer* floatingBox = nullptr;
    MeshRenderer* carBody = nullptr;
    MeshRenderer* lamp = nullptr;
    ParticleSystem* burst = nullptr;
    TrailRenderer* trail = nullptr;
    std::vector<MaterialPtr> materials;
    Vector3 shadowPoint;  // where the floating box's shadow centre meets the ground
    Vector3 litGroundPoint;
};

inline MaterialPtr Mat(Scene& s, const char* name, Color c) {
    auto m = std::make_shared<Material>(name, c);
    s.materials.push_back(m);
    return m;
}

inline MeshRenderer* Add(const char* name, MeshPtr mesh, MaterialPtr mat, Vector3 pos,
                         Quaternion rot = Quaternion::identity()) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetPositionAndRotation(pos, rot);
    g->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
    auto* r = g->AddComponent<MeshRenderer>();
    r->SetMaterials({std::move(mat)});
    return r;
}

inline Scene Build() {
    Scene s;
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 7, -13});
    cam->transform()->LookAt(Vector3(0, 0.5f, 2));
    s.camera = cam->AddComponent<Camera>();
    s.camera->SetFieldOfView(55);
    s.camera->SetBackgroundColor(Color(0.45f, 0.62f, 0.85f, 1));

    GameObject* sun = GameObject::Create("Sun");
    // Straight down with a slant toward +x and +z, so shadows fall to the right and away from us.
    sun->transform()->SetRotation(Quaternion::LookRotation(Vector3(0.35f, -1.0f, 0.25f).normalized()));
    s.sun = sun->AddComponent<Light>();
    s.sun->type = LightType::Directional;
    s.sun->intensity = 1.0f;
    s.sun->color = Color(1, 0.97f, 0.9f, 1);
    s.sun->shadows = LightShadows::Soft;

    s.ground = Add("Ground", MeshGenerators::Plane(60, 60, 12, 12),
                   Mat(s, "Ground", Color(0.6f, 0.6f, 0.6f, 1)), Vector3::zero());
    s.redBox = Add("Red Box", MeshGenerators::Box({2, 2, 2}), Mat(s, "Red", Color(0.9f, 0.1f, 0.1f, 1)),
                   {-4.5f, 1, 1}, Quaternion::Euler(0, 20, 0));
    s.swappedBox = Add("Swapped Box", MeshGenerators::Box({1.6f, 1.6f, 1.6f}),
                       Mat(s, "Red", Color(0.9f, 0.1f, 0.1f, 1)), {4.5f, 0.8f, 0.5f});
    s.swappedBox->SetMaterials({Mat(s, "Green", Color(0.1f, 0.8f, 0.15f, 1))});

    // A wide slab a couple of metres up, off to the left front: its shadow lands on bare ground.
    s.floatingBox = Add("Floating Box", MeshGenerators::Box({2.4f, 0.4f, 2.4f}),
                        Mat(s, "Blue", Color(0.15f, 0.25f, 0.9f, 1)), {-1.5f, 2.5f, -5.5f});
    const Vector3 dir = s.sun->transform()->forward();
    const Vector3 c = s.floatingBox->transform()->position();
    s.shadowPoint = c + dir * (c.y / -dir.y);
    s.shadowPoint.y = 0;
    s.litGroundPoint = {3.0f, 0, -6.5f};

    auto paint = Mat(s, "Yellow Paint", Color(0.95f, 0.8f, 0.1f, 1));
    paint->SetSmoothness(0.7f);
    s.carBody = Add("Car Body", MeshGenerators::CarBody(), paint, {0, 0, 3.5f}, Quaternion::Euler(0, -30, 0));

    // A dark lamp that glows magenta only through the renderer's property block.
    s.lamp = Add("Lamp", MeshGenerators::Box({1.2f, 1.2f, 0.3f}),
                 Mat(s, "Lamp Glass", Color(0.05f, 0.05f, 0.05f, 1)), {1.8f, 1.2f, -3.0f});
    MaterialPropertyBlock block;
    block.SetColor(Shader::EmissionColorId(), Color(1.0f, 0.0f, 1.0f, 1));
    s.lamp->SetPropertyBlock(block);

    GameObject* fx = GameObject::Create("Burst");
    fx->transform()->SetPosition({-3.5f, 3.5f, 6});
    s.burst = fx->AddComponent<ParticleSystem>();
    s.burst->playOnAwake = false;
    s.burst->Stop();
    s.burst->emissionRate = 0;
    for (int i = 0; i < 60; ++i) {
        EmitParams p;
        const float a = static_cast<float>(i) * 0.37f;
        p.position =
            Vector3(-3.5f + std::cos(a) * 0.9f * (i % 7) / 7.0f, 3.5f + std::sin(a * 1.3f) * 0.6f, 6.0f);
        p.velocity = Vector3(std::cos(a), 1.5f, std::sin(a));
        p.startSize = 0.6f;
        p.startLifetime = 3.0f;
        p.startColor = Color(1.0f, 0.55f, 0.1f, 1);
        s.burst->Emit(p, 1);
    }

    GameObject* trailObj = GameObject::Create("Trail");
    trailObj->transform()->SetPosition({-6, 0.05f, -7});
    s.trail = trailObj->AddComponent<TrailRenderer>();
    s.trail->time = 30;
    s.trail->startWidth = s.trail->endWidth = 0.5f;
    s.trail->startColor = Color(0.1f, 0.1f, 0.1f, 1);
    s.trail->endColor = Color(0.1f, 0.1f, 0.1f, 1);
    s.trail->alignment = TrailAlignment::Ground;
    return s;
}

// Walks the trail object along an S-curve so the ribbon has some points; call before rendering.
inline void LayTrail(Scene& s, float now) {
    for (int i = 0; i <= 40; ++i) {
        const float t = static_cast<float>(i) / 40.0f;
        s.trail->transform()->SetPosition(
            {-6.0f + 4.0f * t, 0.03f, -7.0f + 3.0f * t + std::sin(t * 6.0f) * 0.8f});
        s.trail->Sample(now - 1.0f + t);
    }
}

}  // namespace testscene
