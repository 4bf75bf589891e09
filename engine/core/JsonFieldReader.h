#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/DataError.h"
#include "engine/core/TypeInfo.h"

namespace engine {

// A reference to a scene object read from a file, resolved once the whole file is built.
struct PendingRef {
    void* field = nullptr;  // the Ref<T> to fill
    const TypeInfo* type = nullptr;
    std::string target;  // "Car/Body" or "Car/Body:Rigidbody"
    std::string path;    // JSON path of the value, for messages
};

// Reads JSON values into designer fields, checking every value against its field's type. Problems go
// to the error list with their JSON path; reading goes on so that one pass reports them all. Object
// and component references are collected in `refs` for the caller to resolve; without a list (asset
// files) they are an error.
class JsonFieldReader {
public:
    JsonFieldReader(DataErrors& errors, std::vector<PendingRef>* refs) : errors_(errors), refs_(refs) {}

    void Read(const nlohmann::json& value, const TypeInfo& type, void* field, const std::string& path);
    // Reads the members of a JSON object into the fields listed by `fields`; keys in `skip` belong to
    // the caller (such as "type" of a component) and are left alone.
    void ReadFields(const nlohmann::json& object, void* instance, void (*fields)(void*, FieldVisitor&),
                    const std::string& path, std::initializer_list<const char*> skip = {});

    // "a string", "an array", … for messages.
    static const char* Describe(const nlohmann::json& value);

private:
    bool ReadNumber(const nlohmann::json& v, const std::string& path, double& out);
    bool ReadFloats(const nlohmann::json& v, const std::string& path, const char* names, float* out,
                    std::size_t minCount, std::size_t maxCount, std::size_t& count);
    void ReadCurve(const nlohmann::json& v, void* field, const std::string& path);

    DataErrors& errors_;
    std::vector<PendingRef>* refs_;
};

}  // namespace engine
