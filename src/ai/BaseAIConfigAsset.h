#pragma once
#include <memory>
#include <string>

#include "engine/core/DataError.h"
#include "engine/core/Reflection.h"
#include "src/ai/BaseAIConfig.h"

namespace curbside {

// An AI settings asset (content/ai/<name>.json). One class per kind of driver, each holding its
// settings by value; the file's "type" says which ("BaseAIConfigAsset" when left out):
//     {"type": "RaceAIConfigAsset", "AIConfig": {"MaxSpeed": 40}, "RaceAIConfig": {"Aggressiveness": 0.8}}
class BaseAIConfigAsset {
public:
    virtual ~BaseAIConfigAsset() = default;

    BaseAIConfig AIConfig;

    ENGINE_FIELDS(AIConfig)

    // Reads an asset file of any kind; null after adding the problems to `errors`.
    static std::shared_ptr<BaseAIConfigAsset> Load(const std::string& name, engine::DataErrors& errors);
    // Makes sure the asset store knows how to read these files (done at start-up too).
    static void RegisterLoader();
};

}  // namespace curbside
