#pragma once
#include <map>

#include "engine/math/Color.h"

namespace engine {

// Per-renderer overrides of material colours, so one shared lamp material can glow on one car and not
// on another. Only the properties set here override; the rest come from the material.
class MaterialPropertyBlock {
public:
    void SetColor(int propertyId, Color c) { colors_[propertyId] = c; }
    void SetColor(const char* property, Color c);
    // Clear colour when the property was never set.
    Color GetColor(int propertyId) const;
    bool HasColor(int propertyId) const { return colors_.count(propertyId) > 0; }
    bool isEmpty() const { return colors_.empty(); }
    void Clear() { colors_.clear(); }

private:
    std::map<int, Color> colors_;
};

}  // namespace engine
