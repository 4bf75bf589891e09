/*
 * Fills the menu loader's list with still models of the cars in the settings. For each template it
 * builds an inactive holder, a turntable and the car, reads the figures, poses the wheels, strips
 * the car to its meshes and attaches a CarPreview. Reading and posing use the car's wheels,
 * colliders and rigid body, so both must come before the stripping. A template that gives no car
 * is dropped and the rest carry on.
 */
#include "src/game/CarPreviewList.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "src/foundation/B.h"
#include "src/game/CarPreview.h"
#include "src/game/Orb_LoadLevel.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/Wheel.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(CarPreviewList)

void CarPreviewList::Awake() {
    Orb_LoadLevel* loader = LoadLevel.get();
    if (!loader) {
        engine::Log::Error("[{0}] CarPreviewList without Orb_LoadLevel", gameObject()->name());
        return;
    }
    const curbside::GameSettings* settings = B::GameSettings();
    if (!settings) {
        engine::Log::Error("[{0}] CarPreviewList: no game settings, so no cars to show", gameObject()->name());
        return;
    }
    int index = 0;
    for (const auto& vehicle : settings->AvailableVehicles) {
        if (!vehicle)
            continue;
        // The index moves on only after a success, so preview names stay consecutive when an entry
        // is skipped.
        if (engine::GameObject* preview = BuildPreview(*vehicle.get(), index)) {
            loader->CarList.emplace_back(preview);
            ++index;
        }
    }
}

engine::GameObject* CarPreviewList::BuildPreview(const engine::Template& carTemplate, int index) {
    // Built inactive, so nothing of the car wakes before it is stripped to its looks.
    engine::GameObject* preview = engine::GameObject::Create("Preview" + std::to_string(index), transform());
    preview->SetActive(false);
    engine::GameObject* turntable = engine::GameObject::Create("Turntable", preview->transform());
    engine::GameObject* go = engine::Instantiate(carTemplate, turntable->transform());
    CarController* car = go ? go->GetComponent<CarController>() : nullptr;
    if (!car) {
        // A broken template was reported when it failed to build; a template without a car has no
        // figures to show.
        if (go)
            engine::Log::Error("[{0}] CarPreviewList: {1} is not a car", gameObject()->name(), carTemplate.name());
        // Takes the turntable and whatever was built below it along with the holder.
        engine::DestroyImmediate(preview);
        return nullptr;
    }
    CarPreviewFigures figures = CarPreviewFigures::Read(*car);
    SetOnWheels(*car);
    StripToVisuals(*go);

    auto* view = preview->AddComponent<CarPreview>();
    view->Turntable = turntable->transform();
    view->TurnSpeed = TurnSpeed;
    view->StartAngle = StartAngle;
    view->NameText = NameText;
    view->FiguresText = FiguresText;
    view->Figures = std::move(figures);
    // Handed back still inactive; enabling it later is what runs CarPreview's OnEnable and fills
    // the labels.
    return preview;
}

void CarPreviewList::SetOnWheels(CarController& car) {
    engine::Transform* root = car.transform();
    float lowest = std::numeric_limits<float>::max();
    engine::Vector3 middle{};
    int wheels = 0;
    for (const auto& wheel : car.Wheels) {
        if (!wheel)
            continue;
        const auto* collider = wheel->GetComponent<engine::WheelCollider>();
        engine::Transform* model = wheel->WheelView ? wheel->WheelView.get() : nullptr;
        if (!collider || !model)
            continue;
        // The wheel's centre hangs below its full-compression point by the travel the spring leaves.
        const float drop = collider->suspensionDistance() * (1.0f - collider->suspensionSpring().targetPosition);
        const engine::Vector3 rest = collider->center() - engine::Vector3{0.0f, drop, 0.0f};
        model->SetPosition(wheel->transform()->TransformPoint(rest));
        // Measured in the car's frame, because the result becomes an offset for the whole car.
        const engine::Vector3 inCar = root->InverseTransformPoint(model->position());
        // The tyre's underside: a centre at 0.30 with radius 0.35 gives -0.05, so the car is later
        // raised by 0.05. The lowest wheel decides, so none sinks below the plane.
        lowest = std::min(lowest, inCar.y - collider->radius());
        middle = middle + inCar;
        ++wheels;
    }
    // With no usable wheel the car stays where it was built, and the division below is never by
    // zero.
    if (wheels == 0)
        return;
    middle = middle * (1.0f / static_cast<float>(wheels));
    // Car-frame offsets are applied in the parent's frame, which fits only while the car has no
    // rotation or scale relative to the turntable.
    root->SetLocalPosition({-middle.x, -lowest, -middle.z});
}

void CarPreviewList::StripToVisuals(engine::GameObject& root) {
    std::vector<engine::GameObject*> tree{&root};
    // The list grows while it is walked, parents before children, until the whole tree is in it.
    // Indexing is needed because push_back can move the storage and would invalidate iterators.
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (int c = 0; c < tree[i]->ChildCount(); ++c) tree.push_back(tree[i]->ChildObject(c));
    for (engine::GameObject* go : tree) {
        // Collected first and destroyed afterwards, since destroying a component while looping
        // over the object's component list would disturb the loop.
        std::vector<engine::Component*> drop;
        for (const auto& c : go->components()) {
            engine::Component* component = c.get();
            if (dynamic_cast<engine::Transform*>(component) || dynamic_cast<engine::MeshFilter*>(component) ||
                dynamic_cast<engine::MeshRenderer*>(component))
                continue;
            drop.push_back(component);
        }
        // Last first, so nothing is left pointing at a component that went before it.
        for (auto it = drop.rbegin(); it != drop.rend(); ++it) engine::DestroyImmediate(*it);
    }
}

}  // namespace curbside
