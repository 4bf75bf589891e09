#pragma once
#include <string>

namespace curbside {

// Names a scene so a designer can pick it from the scene list and code can load it by name.
struct SceneField {
    std::string SceneAsset;  ///< path of the scene file, only meaningful while editing
    std::string SceneName;   ///< name the scene is loaded by

    operator const std::string&() const { return SceneName; }  // NOLINT: used wherever a name is expected
};

}  // namespace curbside
