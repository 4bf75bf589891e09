#include "src/game/TrailerAutopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "src/game/LevelFile.h"
#include "src/vehicles/CarController.h"
#include "src/vehicles/TrailerController.h"
#include "src/vehicles/Wheel.h"

namespace curbside {

ENGINE_REGISTER_COMPONENT(TrailerAutopilot)

using engine::Mathf;
using engine::Vector3;

namespace {
constexpr float kBackOntoPedal = 0.35f;  // gentle enough to stop with the hitch in the car's trigger
constexpr float kSettleTime = 0.8f;      // s at a standstill before hitching
constexpr float kEndTolerance = 0.1f;    // m short of the line's end that counts as there
constexpr float kReverseDecel = 0.8f;    // m/s², planned braking toward a stop while backing

float Heading(Vector3 forward) { return std::atan2(forward.x, forward.z) * Mathf::Rad2Deg; }
float Wrap(float degrees) { return std::remainder(degrees, 360.0f); }
}  // namespace

void TrailerAutopilot::SetLevel(const LevelFile& level) {
    line_ = &level.line();
    reverse_.clear();
    limits_.clear();
    for (const LevelWaypointData& w : level.data().line) {
        reverse_.push_back(w.reverse);
        limits_.push_back(w.speedLimit > 0.0f ? w.speedLimit : level.data().road.speedLimit);
    }
}

float TrailerAutopilot::lineLength() const { return line_ ? line_->Length() : 0.0f; }

const char* TrailerAutopilot::StageName() const {
    switch (stage_) {
        case Stage::BackingOnto: return "backing onto the trailer";
        case Stage::Hitching: return "hitching";
        case Stage::Driving: return reversing_ ? "backing the trailer" : "driving";
        case Stage::Parked: return "parked";
        default: return "given up";
    }
}

void TrailerAutopilot::Start() {
    car_ = GetComponent<CarController>();
    if (CarController* car = car_.get())
        car->CarControl = static_cast<ICarControl*>(this);
    if (!car_ || !line_ || line_->empty() || reverse_.size() != line_->pointDistances().size())
        Fail("needs a car and the level's line");
}

void TrailerAutopilot::Fail(const char* why) {
    engine::Log::Error("TrailerAutopilot: {} ({} at {:.1f} m)", why, StageName(), progress_);
    stage_ = Stage::Failed;
    Stop(true);
}

void TrailerAutopilot::Stop(bool hold) {
    acceleration_ = 0.0f;
    brakeReverse_ = 0.0f;
    horizontal_ = 0.0f;
    handBrake_ = hold;
    const CarController* car = car_.get();
    if (!hold || !car || car->CurrentSpeed < 0.3f)
        return;  // at a standstill the handbrake holds; a held brake pedal would select reverse
    // The pedal that brakes: in reverse gear the accelerator, else the brake.
    if (car->CurrentGear() < 0)
        acceleration_ = 1.0f;
    else
        brakeReverse_ = 1.0f;
}

void TrailerAutopilot::FixedUpdate() {
    const float dt = engine::Time::fixedDeltaTime();
    CarController* car = car_.get();
    if (!car || stage_ == Stage::Failed)
        return;
    if (stage_ == Stage::Parked) {
        Stop(true);
        return;
    }
    stageTime_ += dt;
    if (stageTime_ > StageTimeLimit && stage_ != Stage::Driving) {
        Fail("the trailer could not be hitched in time");
        return;
    }
    switch (stage_) {
        case Stage::BackingOnto: BackOnto(dt); break;
        case Stage::Hitching: Hitch(dt); break;
        case Stage::Driving: Drive(); break;
        default: break;
    }
}

// ---- hitching ----

void TrailerAutopilot::BackOnto(float dt) {
    CarController* car = car_.get();
    if (car->ConnectedTrailer) {
        stage_ = Stage::Hitching;
        stageTime_ = 0.0f;
        return;
    }
    if (!car->CanConnectTrailer || !car->NearestTrailer) {
        Stop(false);
        brakeReverse_ = car->CurrentSpeed > 1.0f ? 0.0f : kBackOntoPedal;
        stillTime_ = 0.0f;
        return;
    }
    // On the hitch: stand still a moment, then hitch.
    Stop(true);
    stillTime_ = car->CurrentSpeed < 0.1f ? stillTime_ + dt : 0.0f;
    if (stillTime_ >= kSettleTime) {
        car->TryConnectDisconnectTrailer();
        stage_ = Stage::Hitching;
        stageTime_ = 0.0f;
    }
}

void TrailerAutopilot::Hitch(float) {
    CarController* car = car_.get();
    TrailerController* trailer = car->ConnectedTrailer.get();
    Stop(true);
    if (!trailer) {
        Fail("the hitch did not take");
        return;
    }
    const engine::ConfigurableJoint* joint = trailer->HitchJoint();
    if (!joint || joint->linearLimit().limit > 0.0f || trailer->AfterJointCreate)
        return;  // the slack is still being pulled in
    trailer_ = trailer;
    Measure();
    stage_ = Stage::Driving;
    stageTime_ = 0.0f;
    reversing_ = ReverseAt(0.0f);
    float gap = 0.0f;
    line_->Nearest(car->transform()->position(), progress_, gap);
}

void TrailerAutopilot::Measure() {
    CarController* car = car_.get();
    TrailerController* trailer = trailer_.get();
    const engine::Transform* ct = car->transform();
    float front = -1e9f, rear = 1e9f;
    for (const engine::Ref<Wheel>& w : car->Wheels)
        if (w) {
            const float z = ct->InverseTransformPoint(w->transform()->position()).z;
            front = std::max(front, z);
            rear = std::min(rear, z);
        }
    if (front > rear)
        wheelbase_ = front - rear;
    if (car->TrailerConnectorPosition && rear < 1e8f)
        hitchOffset_ = std::max(0.0f, rear - car->TrailerConnectorPosition->localPosition().z);
    const engine::Transform* tt = trailer->transform();
    trailerWheels_.clear();
    float axle = 0.0f;
    for (const engine::Ref<Wheel>& w : trailer->Wheels)
        if (w) {
            trailerWheels_.emplace_back(w->transform());
            axle += tt->InverseTransformPoint(w->transform()->position()).z;
        }
    if (!trailerWheels_.empty() && trailer->TrailerConnectorPosition)
        drawbar_ = std::max(0.5f, trailer->TrailerConnectorPosition->localPosition().z -
                                      axle / static_cast<float>(trailerWheels_.size()));
}

Vector3 TrailerAutopilot::TrailerAxle() const {
    Vector3 sum;
    int n = 0;
    for (const engine::Ref<engine::Transform>& w : trailerWheels_)
        if (w) {
            sum += w->position();
            ++n;
        }
    return n > 0 ? sum / static_cast<float>(n) : trailer_->transform()->position();
}

// ---- the line ----

bool TrailerAutopilot::ReverseAt(float s) const {
    const auto& at = line_->pointDistances();
    std::size_t i = 1;
    while (i + 1 < at.size() && at[i] < s) ++i;
    return reverse_[i];
}

float TrailerAutopilot::LimitAt(float s) const {
    const auto& at = line_->pointDistances();
    std::size_t i = 1;
    while (i + 1 < at.size() && at[i] < s) ++i;
    const float a = at[i - 1], b = at[i];
    const float t = b > a ? std::clamp((s - a) / (b - a), 0.0f, 1.0f) : 0.0f;
    return Mathf::Lerp(limits_[i - 1], limits_[i], t);
}

float TrailerAutopilot::StopAfter(float s, bool reverse) const {
    const auto& at = line_->pointDistances();
    std::size_t i = 1;
    while (i + 1 < at.size() && at[i] < s) ++i;
    for (; i < at.size(); ++i)
        if (reverse_[i] != reverse)
            return at[i - 1];
    return line_->Length();
}

// Progress moves to the nearest point of the line within [from, to], never back, so stretches that
// double back are not mistaken for each other.
void TrailerAutopilot::Track(Vector3 p, float from, float to) {
    float best = 1e30f, bestS = progress_;
    for (float s = std::max(0.0f, from); s <= std::min(line_->Length(), to); s += 0.1f) {
        Vector3 d = line_->PoseAt(s).position - p;
        d.y = 0.0f;
        if (d.sqrMagnitude() < best) {
            best = d.sqrMagnitude();
            bestS = s;
        }
    }
    progress_ = std::max(progress_, bestS);
}

// ---- driving ----

void TrailerAutopilot::Drive() {
    CarController* car = car_.get();
    if (!trailer_ || car->ConnectedTrailer.get() != trailer_.get()) {
        Fail("the trailer came off");
        return;
    }
    // Where this direction of travel ends; the point followed is never tracked far past it.
    const float stop = StopAfter(progress_, reversing_);
    const Vector3 followed = reversing_ ? TrailerAxle() : car->transform()->position();
    Track(followed, progress_ - 1.0f, std::min(progress_ + 4.0f, stop + 0.5f));
    const float toStop = stop - progress_;
    const bool atEnd = stop >= line_->Length() - 1e-3f;
    if (reversing_ ? toStop < kEndTolerance : toStop < 0.6f) {
        if (car->CurrentSpeed > 0.15f) {
            Stop(true);
            return;
        }
        if (atEnd) {
            stage_ = Stage::Parked;
            Stop(true);
            engine::Log::Info("TrailerAutopilot: stopped at the end of the line, {:.2f} m short", std::max(toStop, 0.0f));
            return;
        }
        // Changed direction: the point followed changes with it, searched from the turning point.
        reversing_ = !reversing_;
        progress_ = stop + 0.05f;
        Track(reversing_ ? TrailerAxle() : car->transform()->position(), stop, stop + 10.0f);
        return;
    }
    if (reversing_)
        DriveTrailerBack(stop);
    else
        DriveForward(stop);
}

void TrailerAutopilot::DriveForward(float stop) {
    CarController* car = car_.get();
    const Vector3 p = car->transform()->position();
    const float speed = car->CurrentSpeed;
    const float lookAhead = std::clamp(speed * 0.8f, 2.5f, 9.0f);
    Vector3 to = line_->PoseAt(std::min(progress_ + lookAhead, stop + 1.0f)).position - p;
    const float angle = Wrap(Heading(to) - Heading(car->transform()->forward()));
    horizontal_ = std::clamp(angle / 18.0f, -1.0f, 1.0f);
    handBrake_ = false;
    // The limit here, and no faster than lets car and trailer stop where this direction ends.
    const float wanted = std::min(LimitAt(progress_), std::sqrt(2.0f * 2.0f * std::max(stop - progress_ - 0.3f, 0.0f)) + 0.3f);
    SetSpeed(wanted, false);
}

void TrailerAutopilot::DriveTrailerBack(float stop) {
    CarController* car = car_.get();
    const TrailerController* trailer = trailer_.get();
    const Vector3 axle = TrailerAxle();
    // The aim point behind the trailer, carried on past the line's end along its last direction.
    const float aimAt = progress_ + LookAhead;
    const LevelLine::Pose end = line_->PoseAt(stop);
    const Vector3 aim = aimAt <= stop ? line_->PoseAt(aimAt).position : end.position + end.forward * (aimAt - stop);
    Vector3 to = aim - axle;
    to.y = 0.0f;
    const Vector3 tf = trailer->transform()->forward();
    const float alpha = Wrap(Heading(to) - Heading(tf * -1.0f));
    const float wantedPhi = WantedHitchAngle(alpha, std::max(to.magnitude(), 0.5f), drawbar_, MaxHitchAngle);
    const float phi = Wrap(Heading(car->transform()->forward()) - Heading(tf));
    const float steer = ReverseSteer(phi, wantedPhi, wheelbase_, hitchOffset_, drawbar_, HitchGain);
    horizontal_ = std::clamp(steer / std::max(car->Steer.MaxSteerAngle, 1.0f), -1.0f, 1.0f);
    handBrake_ = false;
    const float toStop = stop - progress_;
    const float wanted = std::min({ReverseSpeed, LimitAt(progress_),
                                   std::sqrt(2.0f * kReverseDecel * std::max(toStop - 0.05f, 0.0f)) + 0.1f});
    SetSpeed(wanted, true);
}

void TrailerAutopilot::SetSpeed(float wanted, bool reverse) {
    CarController* car = car_.get();
    const float speed = car->CurrentSpeed;
    const float moving = car->RB ? Vector3::Dot(car->RB->velocity(), car->transform()->forward()) : 0.0f;
    const bool wrongWay = reverse ? moving > 0.3f : moving < -0.3f;
    float pedal, brake;
    if (reverse) {
        // Backing a trailer wants a fine foot.
        pedal = wanted > speed ? std::min(0.6f, 0.15f + (wanted - speed) * 0.5f) : 0.0f;
        brake = speed > wanted + 0.2f || wrongWay ? std::min(1.0f, (speed - wanted) * 0.8f + 0.2f) : 0.0f;
        if (car->CurrentGear() < 0) {
            // In reverse gear the brake pedal drives and the accelerator brakes.
            std::swap(pedal, brake);
        } else {
            // Still in a forward gear: brake to a stop, and holding the brake then selects reverse.
            brake = std::max(pedal, brake);
            pedal = 0.0f;
        }
    } else {
        pedal = wanted > speed ? std::min(1.0f, 0.25f + (wanted - speed) * 0.4f) : 0.0f;
        brake = speed > wanted + 0.8f || wrongWay ? std::min(1.0f, (speed - wanted) * 0.5f + 0.3f) : 0.0f;
    }
    acceleration_ = pedal;
    brakeReverse_ = brake;
}

// ---- rules ----

float TrailerAutopilot::WantedHitchAngle(float alpha, float distance, float l2, float maxPhi) {
    // The trailer's turn per metre that reaches the aim point on an arc, and the hitch angle that
    // holds the reversing trailer on it (folding the car's way turns the trailer the other way).
    const float curvature = 2.0f * std::sin(alpha * Mathf::Deg2Rad) / std::max(distance, 1e-3f);
    const float phi = -std::asin(std::clamp(l2 * curvature, -0.95f, 0.95f)) * Mathf::Rad2Deg;
    return std::clamp(phi, -maxPhi, maxPhi);
}

float TrailerAutopilot::ReverseSteer(float phi, float wantedPhi, float l1, float m, float l2, float gain) {
    // Per metre backed: the hitch angle changes by the car's turn × (1 + m cos φ / l2) + sin φ / l2.
    // Ask for a change of gain × the error and solve for the car's turn, then for the steer angle.
    const float p = phi * Mathf::Deg2Rad;
    const float change = gain * (wantedPhi - phi) * Mathf::Deg2Rad;
    const float carTurn = (change - std::sin(p) / l2) / (1.0f + m * std::cos(p) / l2);
    return std::atan(-l1 * carTurn) * Mathf::Rad2Deg;
}

}  // namespace curbside
