/*
 * Supplies house ad cards in rotation, from the loaded inventory or, if that is absent or has no
 * cards, from a one-card fallback that is built once and kept.
 */
#include "engine/sdk/HouseAds.h"

#include "engine/core/Assets.h"

namespace engine::sdk {

const HouseAds& HouseAds::Get() {
    // Reloaded after the asset store was cleared (tests, a content reload).
    static std::weak_ptr<HouseAds> cached;
    static std::shared_ptr<HouseAds> fallback;
    if (auto live = cached.lock())
        return *live;
    if (auto loaded = Assets::Load<HouseAds>("sdk/HouseAds"); loaded && !loaded->cards.empty()) {
        cached = loaded;
        return *loaded;
    }
    if (!fallback) {
        fallback = std::make_shared<HouseAds>();
        fallback->cards.push_back({"Curbside", "Drive it. Park it. Mind the paint.", {0.95f, 0.55f, 0.15f, 1}});
    }
    return *fallback;
}

const HouseAdCard& HouseAds::Next() const {
    // Needs at least one card, which Get ensures. Three cards are served as 0, 1, 2, 0.
    const HouseAdCard& card = cards[next_ % cards.size()];
    ++next_;
    return card;
}

}  // namespace engine::sdk
