#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Subsystem.h"
#include "engine/sdk/SdkScript.h"

namespace engine {
class Engine;
}

namespace engine::sdk {

class AdMediation;
struct ConsentState;
class PushNotifications;
class SdkOverlay;
enum class AppState;

// Where the outside-SDK stand-ins live while an engine runs: their state, their interface overlay and
// the queue that hands their answers back. Like the real SDKs, they never call back from inside the
// call that asked: every answer is delivered on the main thread at the start of a later frame, after
// the interface has routed that frame's clicks. A fresh engine gets fresh stand-ins, so no test sees
// what an earlier one left behind.
class SdkRuntime : public Subsystem {
public:
    SdkRuntime();
    ~SdkRuntime() override;

    // The current engine's runtime, added to it on first use.
    static SdkRuntime& Current();
    // The current engine's runtime if it has one (for unsubscribing at shutdown without creating one).
    static SdkRuntime* Find();

    // After the interface (50), before the renderer (100).
    int Order() const override { return 60; }
    void OnBeginFrame() override;

    // Runs `callback` on the main thread at the start of a later frame. Main thread only.
    void Post(std::function<void()> callback);
    int pendingCount() const { return static_cast<int>(pending_.size()); }

    // What the stand-ins answer; tests change it before the call they script.
    SdkScript script;

    SdkOverlay& overlay();
    AdMediation& mediation();
    ConsentState& consent();
    PushNotifications& push();
    // The advertising SDK's application-state notification (raised a frame after the change).
    Event<AppState>& appStateChanged() { return appStateChanged_; }

private:
    struct Pending {
        std::function<void()> callback;
        int postedInFrame;
    };

    Engine* engine_ = nullptr;
    std::vector<Pending> pending_;
    std::vector<Pending> due_;
    Event<AppState> appStateChanged_;
    EventToken pauseToken_ = 0;
    std::unique_ptr<SdkOverlay> overlay_;
    std::unique_ptr<AdMediation> mediation_;
    std::unique_ptr<ConsentState> consent_;
    std::unique_ptr<PushNotifications> push_;
};

}  // namespace engine::sdk
