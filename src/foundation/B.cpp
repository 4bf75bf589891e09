#include "src/foundation/B.h"

#include "engine/core/Assets.h"

namespace curbside {

std::weak_ptr<Settings> B::settings_;

Settings* B::Settings() {
    std::shared_ptr<curbside::Settings> settings = settings_.lock();
    if (!settings) {
        settings = engine::Assets::Load<curbside::Settings>("Settings");
        settings_ = settings;
    }
    // The store keeps the asset alive; the pointer stays valid until the store lets it go.
    return settings.get();
}

GameSettings* B::GameSettings() {
    curbside::Settings* settings = Settings();
    return settings ? settings->GameSettings.get() : nullptr;
}

bool B::IsMobilePlatform() {
    const curbside::GameSettings* s = GameSettings();
    return s && s->IsMobilePlatform();
}

ResourcesSettings* B::ResourcesSettings() {
    curbside::Settings* settings = Settings();
    return settings ? settings->ResourcesSettings.get() : nullptr;
}

}  // namespace curbside
