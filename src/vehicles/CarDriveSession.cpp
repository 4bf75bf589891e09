#include "src/vehicles/CarDriveSession.h"

#include <fmt/format.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "src/effects/VehicleSFX.h"
#include "src/player/CameraController.h"
#include "src/player/CarControllerInput.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/CarScriptedControl.h"
#include "src/vehicles/CarTelemetry.h"

namespace curbside {

namespace {
constexpr float kRunOnAfterScript = 1.0f;  // s the car keeps going after the last key
constexpr const char* kChaseCamera = "templates/CameraRig";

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

// The player's input component when it is the car's control source.
CarControllerInput* PlayerInputOf(CarController& car) {
    auto* input = dynamic_cast<CarControllerInput*>(car.CarControl.get());
    return input && input->Car() == &car ? input : nullptr;
}

// A scene without any camera (the proving ground) shows nothing in a window or a --screenshot: the
// drive brings the game's chase camera along. It follows the car and takes none of its control.
void FollowWithChaseCamera(CarController& car) {
    if (engine::Camera::allCamerasCount() > 0)
        return;
    engine::DataErrors errors;
    auto rig = engine::Template::Load(kChaseCamera, errors);
    if (!rig) {
        engine::Log::Error("{}", errors.ToString());
        return;
    }
    engine::GameObject* go =
        engine::Instantiate(*rig, car.transform()->position(), car.transform()->rotation());
    if (auto* camera = go ? go->GetComponent<CameraController>() : nullptr)
        camera->Initialize(&car);
}
// Likewise a scene without a player hears nothing from the car's seat (a --record-audio of the
// proving ground would be heard from the world's origin): the drive takes the car's listener.
void HearFromTheCar(CarController& car) {
    if (engine::AudioSystem* audio = engine::AudioSystem::Find(); audio && audio->activeListener())
        return;
    if (VehicleSFX* sfx = car.VehicleSFX())
        sfx->AddStudioListiner();
}
}  // namespace

void CarDriveSession::FixedUpdate() {
    if (!setUp_)
        Setup();
    if (CarTelemetry* t = telemetry_.get(); t && t->failed())
        failed_ = true;
    if (!playing_)
        return;
    // The session keeps its own clock: the car (and the driver on it) is switched off when a level
    // is completed, and the run must still end.
    elapsed_ += engine::Time::fixedDeltaTime();
    if (!input_ && car_ && driver_ && car_->CarControl.get() != static_cast<ICarControl*>(driver_.get()))
        car_->CarControl = driver_.get();  // nothing else steers a car under a scripted driver
    if (QuitAfterScript && elapsed_ >= quitAt_)
        engine::Engine::Current().Quit(failed_ ? 1 : 0);
}

void CarDriveSession::OnDestroy() {
    if (CarControllerInput* input = input_.get())
        input->SetPollingSuspended(false);
}

void CarDriveSession::Abort(const std::string& why) {
    // A drive that cannot run must not look like one that did: the run ends at once, with a failure.
    engine::Log::Error("car drive: {}; stopping", why);
    failed_ = true;
    playing_ = false;
    engine::Engine::Current().Quit(1);
}

void CarDriveSession::Setup() {
    setUp_ = true;
    CarController* car = FindDrivenCar();
    if (!car) {
        engine::DataErrors errors;
        auto t = engine::Template::Load(CarTemplate, errors);
        if (!t) {
            engine::Log::Error("{}", errors.ToString());
            Abort(fmt::format("the car \"{}\" cannot be placed", CarTemplate));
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
        if (!car) {
            Abort(fmt::format("the car \"{}\" cannot be placed", CarTemplate));
            return;
        }
    }
    car_ = car;
    FollowWithChaseCamera(*car);
    HearFromTheCar(*car);
    engine::GameObject* carObject = car->gameObject();
    if (Script) {
        CarScriptedControl* driver = carObject->AddComponent<CarScriptedControl>();
        driver->SetScript(*Script);
        driver_ = driver;
        if (CarControllerInput* input = PlayerInputOf(*car)) {
            input->SetPollingSuspended(true);
            driver->DriveThrough(input);
            input_ = input;
        } else {
            car->CarControl = driver;
        }
        quitAt_ = Script->duration() + kRunOnAfterScript;
        playing_ = true;
    }
    if (!RecordFile.empty()) {
        std::string error;
        auto* telemetry = carObject->AddComponent<CarTelemetry>();
        if (!telemetry->Open(RecordFile, error)) {
            Abort(fmt::format("--record: {}", error));
            return;
        }
        // A failed write stops the recording, not the drive; the run then ends with a failure code.
        telemetry->OnFailed = [](const std::string&) { engine::Engine::Current().SetExitCode(1); };
        telemetry_ = telemetry;
    }
}

}  // namespace curbside
