#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/sdk/AdTypes.h"

namespace engine::sdk {

// Stand-in of the advertising SDK's app-open advertisement: a full-screen house card shown when the
// player returns to the game. Every event is raised on the main thread in a later frame. An ad is
// shown at most once; destroyed, it raises nothing more.
class AppOpenAd : public std::enable_shared_from_this<AppOpenAd> {
public:
    using Loaded = std::function<void(std::shared_ptr<AppOpenAd> ad, std::optional<LoadAdError> error)>;

    // Loads one advertisement for the ad unit; an empty unit id fails, as an unknown one would.
    static void Load(const std::string& adUnitId, const AdRequest& request, Loaded onLoaded);

    bool CanShowAd() const;
    void Show();
    void Destroy();
    // Null when the network sent none.
    const ResponseInfo* GetResponseInfo() const { return response_ ? &*response_ : nullptr; }

    Event<AdValue> OnAdPaid;
    Event<> OnAdImpressionRecorded;
    Event<> OnAdClicked;
    Event<> OnAdFullScreenContentOpened;
    Event<> OnAdFullScreenContentClosed;
    Event<std::optional<AdError>> OnAdFullScreenContentFailed;

    bool destroyed() const { return destroyed_; }
    bool shown() const { return shown_; }

private:
    // Raises the event a frame later, unless the ad has been destroyed by then.
    void Later(std::function<void(AppOpenAd&)> raise);

    std::string adUnitId_;
    std::optional<ResponseInfo> response_;
    bool canShow_ = true;
    bool shown_ = false;
    bool destroyed_ = false;
};

}  // namespace engine::sdk
