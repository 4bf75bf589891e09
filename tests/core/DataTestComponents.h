/*
 * Defines behaviours whose fields cover several kinds a data file can fill: numbers, object and
 * component references, lists of them, nested records, shared assets and template references. The
 * names in ENGINE_FIELDS are the keys the JSON files use, so renaming a field means changing those
 * files too.
 */
#pragma once
// Components the scene, template and clone tests build from files (registered in DataSceneTest.cpp).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AssetField.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"

namespace data_scene_test {
using namespace engine;
struct GameSettings {
    int Vehicles = 0;
    ENGINE_FIELDS(Vehicles)
};

class DataTestBody;
struct WheelConfig {
    float Grip = 1;
    Ref<GameObject> Owner;
    ENGINE_FIELDS(Grip, Owner)
};

class DataTestWheel : public Behaviour {
public:
    float Radius = 0.3f;
    WheelConfig Config;
    ENGINE_FIELDS(Radius, Config)
};

class DataTestBody : public Behaviour {
public:
    float Mass = 1000;
    Ref<GameObject> Wheel;
    Ref<DataTestWheel> FrontWheel;
    std::vector<Ref<Transform>> Points;
    Ref<DataTestBody> Self;
    Ref<GameObject> Outside;
    std::shared_ptr<GameSettings> Settings;
    ENGINE_FIELDS(Mass, Wheel, FrontWheel, Points, Self, Outside, Settings)

    bool awakeSawWiring = false;
    // True only if the references were filled in before Awake: FrontWheel set, Self pointing here
    // and exactly two Points.
    void Awake() override { awakeSawWiring = FrontWheel && Self.get() == this && Points.size() == 2; }
};

class DataTestGarage : public Behaviour {
public:
    std::vector<Ref<DataTestBody>> Cars;
    TemplateRef<DataTestBody> CarTemplate;
    ENGINE_FIELDS(Cars, CarTemplate)
};
}  // namespace data_scene_test
