#include "src/vehicles/CarDriveSession.h"

#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/CarScriptedControl.h"
#include "src/vehicles/CarTelemetry.h"

namespace curbside {

namespace {
constexpr float kRunOnAfterScript = 1.0f;  // s the car keeps going after the last key

CarController* FindDrivenCar() {
    CarController* first = nullptr;
    for (CarController* c : engine::FindObjectsOfType<CarController>()) {
        if (c->IsPlayerVehicle || c->CompareTag("Player"))
            return c;
        if (!first)
            first = c;
    }
    return first;
}
}  // namespace

void CarDriveSession::FixedUpdate() {
    if (!setUp_)
        Setup();
    if (!driver_ || !car_)
        return;
    // The script drives even where a player binding set its own input.
    if (car_->CarControl.get() != static_cast<ICarControl*>(driver_.get()))
        car_->CarControl = driver_.get();
    if (QuitAfterScript && driver_->elapsed() >= quitAt_)
        engine::Engine::Current().Quit(0);
}

void CarDriveSession::Setup() {
    setUp_ = true;
    CarController* car = FindDrivenCar();
    if (!car) {
        engine::DataErrors errors;
        auto t = engine::Template::Load(CarTemplate, errors);
        if (!t) {
            engine::Log::Error("{}", errors.ToString());
            return;
        }
        engine::Vector3 position{0, 0.05f, 0};
        engine::Quaternion rotation = engine::Quaternion::identity();
        if (engine::GameObject* spawn = engine::GameObject::FindWithTag("Respawn")) {
            position = spawn->transform()->position();
            rotation = spawn->transform()->rotation();
        }
        engine::GameObject* go = engine::Instantiate(*t, position, rotation);
        car = go ? go->GetComponent<CarController>() : nullptr;
        if (!car)
            return;
    }
    car_ = car;
    engine::GameObject* carObject = car->gameObject();
    if (Script) {
        CarScriptedControl* driver = carObject->AddComponent<CarScriptedControl>();
        driver->SetScript(*Script);
        driver_ = driver;
        car->CarControl = driver;
        quitAt_ = Script->duration() + kRunOnAfterScript;
    }
    if (!RecordFile.empty()) {
        std::string error;
        if (!carObject->AddComponent<CarTelemetry>()->Open(RecordFile, error))
            engine::Log::Error("--record: {}", error);
    }
}

}  // namespace curbside
