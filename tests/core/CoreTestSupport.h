#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace engine::test {

// Every Recorder appends "<id>.<callback>" here, so a test can compare the exact call order.
inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

struct Recorder : Behaviour {
    std::string id;
    explicit Recorder(std::string id_ = "r") : id(std::move(id_)) {}
    void Note(const char* what) { Calls().push_back(id + "." + what); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

// Returns and clears the recorded calls.
inline std::vector<std::string> TakeCalls() {
    std::vector<std::string> r;
    r.swap(Calls());
    return r;
}

}  // namespace engine::test
