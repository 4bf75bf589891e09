/*
 * Delays callbacks by at least a frame and ties one runtime to the running engine. Post stamps a
 * callback with the frame number, and OnBeginFrame runs those stamped in an earlier frame, in
 * posting order, before it ticks the overlay. Pause changes take the same queue. Current creates a
 * runtime when Find has none for this engine.
 */
#include "engine/sdk/SdkRuntime.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/sdk/AdMediation.h"
#include "engine/sdk/AppStateEventNotifier.h"
#include "engine/sdk/ConsentInformation.h"
#include "engine/sdk/ConsentState.h"
#include "engine/sdk/PushNotifications.h"
#include "engine/sdk/SdkOverlay.h"

namespace engine::sdk {

namespace {
SdkRuntime* gRuntime = nullptr;
}  // namespace

SdkRuntime::SdkRuntime()
    : engine_(&Engine::Current()),
      overlay_(std::make_unique<SdkOverlay>()),
      mediation_(std::make_unique<AdMediation>()),
      consent_(std::make_unique<ConsentState>()),
      push_(std::make_unique<PushNotifications>()) {
    gRuntime = this;
    // The window going to the background (minimised, the phone's home screen) and coming back is the
    // application state the advertising SDK reports.
    pauseToken_ = Application::pauseChanged().Subscribe([this](bool paused) {
        const AppState state = paused ? AppState::Background : AppState::Foreground;
        Post([this, state] { appStateChanged_.SafeInvoke(state); });
    });
}

SdkRuntime::~SdkRuntime() {
    Application::pauseChanged().Unsubscribe(pauseToken_);
    // A newer runtime may have taken over the pointer, so it is cleared only by the one it names.
    if (gRuntime == this)
        gRuntime = nullptr;
}

SdkRuntime& SdkRuntime::Current() {
    if (SdkRuntime* r = Find())
        return *r;
    return Engine::Current().AddSubsystem<SdkRuntime>();
}

SdkRuntime* SdkRuntime::Find() {
    // Comparing engines keeps a runtime that belongs to another engine from being returned.
    if (gRuntime && Engine::HasCurrent() && gRuntime->engine_ == &Engine::Current())
        return gRuntime;
    return nullptr;
}

void SdkRuntime::Post(std::function<void()> callback) {
    if (callback)
        pending_.push_back({std::move(callback), Time::frameCount()});
}

void SdkRuntime::OnBeginFrame() {
    const int frame = Time::frameCount();
    if (!pending_.empty()) {
        // Only what was posted before this frame; answers posted now wait for the next one.
        due_.clear();
        // Compacts in place while keeping order: in frame 5, entries stamped 4, 5, 4, 5 leave the
        // second in slot 0 and the fourth in slot 1, so kept ends at 2. The address test avoids
        // moving an entry onto itself.
        std::size_t kept = 0;
        for (Pending& p : pending_) {
            if (p.postedInFrame < frame)
                due_.push_back(std::move(p));
            else if (&pending_[kept++] != &p)
                pending_[kept - 1] = std::move(p);
        }
        pending_.resize(kept);
        // Runs from a separate list, after pending_ is settled, so a callback may Post without
        // disturbing this loop.
        for (Pending& p : due_) p.callback();
        due_.clear();
    }
    overlay_->Tick(Time::unscaledDeltaTime());
}

SdkOverlay& SdkRuntime::overlay() {
    return *overlay_;
}
AdMediation& SdkRuntime::mediation() {
    return *mediation_;
}
ConsentState& SdkRuntime::consent() {
    return *consent_;
}
PushNotifications& SdkRuntime::push() {
    return *push_;
}

}  // namespace engine::sdk
