#pragma once
#include <string>

#include "engine/core/Reflection.h"

namespace curbside {

// Names a scene so a designer can pick it from the scene list and code can load it by name.
struct SceneField {
    std::string SceneAsset;  ///< path of the scene file, only meaningful while editing
    std::string SceneName;   ///< name the scene is loaded by

    ENGINE_FIELDS(SceneAsset, SceneName)

    operator const std::string&() const { return SceneName; }  // NOLINT: used wherever a name is expected
};

}  // namespace curbside
