#pragma once
#include "engine/core/TypeInfo.h"

namespace engine {

template <class T>
struct FieldType;  // defined in FieldTypes.h

// The one description of a class's designer fields. A component or a plain settings record lists its
// fields once:
//
//     void Fields(engine::FieldVisitor& v) {
//         Base::Fields(v);          // when the base class has designer fields of its own
//         v("MaxRPM", MaxRPM);      // the member initialiser is the default
//         v("TorqueCurve", TorqueCurve);
//     }
//
// or, shorter, ENGINE_FIELDS(MaxRPM, TorqueCurve) / ENGINE_FIELDS_WITH_BASE(Base, ...) from
// Reflection.h. The scene loader, template instantiation, cloning and tests all walk this list.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    template <class T>
    void operator()(const char* name, T& member) {
        Visit(name, FieldType<T>::Get(), &member);
    }

    virtual void Visit(const char* name, const TypeInfo& type, void* field) = 0;
};

}  // namespace engine
