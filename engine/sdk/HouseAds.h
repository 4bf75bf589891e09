#pragma once
#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/math/Color.h"

namespace engine::sdk {

// One house advertisement: the game advertising itself (a car, a kind of level).
struct HouseAdCard {
    std::string title;                    ///< large line of the card
    std::string line;                     ///< one sentence; the banner shows it beside the title
    Color accent{0.95f, 0.55f, 0.15f, 1};  ///< stripe and button colour

    ENGINE_FIELDS(title, line, accent)
};

// The house-ad inventory the stand-in networks serve, read from content/sdk/HouseAds.json.
struct HouseAds {
    std::string advertiser = "Curbside House Ads";  ///< name reported as the serving advertiser
    float rewardedSeconds = 5.0f;                    ///< length of a rewarded video (s)
    std::vector<HouseAdCard> cards;                  ///< served in turn

    ENGINE_FIELDS(advertiser, rewardedSeconds, cards)

    // The shipped inventory, or one plain card when the file is missing or broken (its load has
    // logged why), so an advertisement never shows empty.
    static const HouseAds& Get();
    // The card after the last one served.
    const HouseAdCard& Next() const;

private:
    mutable std::size_t next_ = 0;
};

}  // namespace engine::sdk
