#pragma once
#include <string>

namespace engine {

// Material and property-block values are addressed by name or by an id taken once from the name
// (cheaper in per-frame code). Ids are stable for the run.
class Shader {
public:
    static int PropertyToID(const std::string& name);
    static const std::string& IDToName(int id);

    // The properties the built-in lit shader reads.
    static int ColorId();          ///< "_Color"
    static int EmissionColorId();  ///< "_EmissionColor"
};

}  // namespace engine
