#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/ui/Sprite.h"

namespace engine {

// Interface shapes drawn at load time, so gauges and icons need no image files: white with the shape
// in the alpha channel (an image's colour tints it), edges smoothed over about a pixel.
//   Disc         a filled circle
//   Ring         a circle outline; "thickness" is the ring's width as a share of the radius (0.15)
//   RoundedRect  a rectangle of "aspect" width / height (1) with corners of "radius", a share of
//                the shorter half side (0.35); "outline" > 0 leaves only a border of that share
// Every shape takes "size", the texture's larger side in pixels (128, at most 1024).
class SpriteGenerators {
public:
    SpriteGenerators() = delete;

    // Null for an unknown generator name.
    static std::shared_ptr<Sprite> ByName(const std::string& name, const std::map<std::string, float>& params);

    // Coverage 0..1 of a pixel centred `d` pixels outside (d > 0) or inside (d < 0) a shape's edge.
    static float Coverage(float d);
};

}  // namespace engine
