#pragma once
#include <string>

#include "engine/core/DataError.h"
#include "engine/render/Mesh.h"

namespace engine {

// Meshes as named assets. "meshes/<Name>" is content/meshes/<Name>.json when that file exists:
//     {"generator": "CarBody", "params": {"length": 4.5}}
// and otherwise the generator of that name with its default parameters ("meshes/Wheel").
class MeshAssets {
public:
    static MeshPtr Load(const std::string& name, DataErrors& errors);
    // Makes Assets::Load<Mesh> use Load (done once at start-up; safe to call again).
    static void Register();
};

}  // namespace engine
