/*
 * Flattens one visit into a list of names, types and field addresses: Of hands a fresh list to the
 * callable, whose Visit calls fill it.
 */
#pragma once
#include <string_view>
#include <vector>

#include "engine/core/FieldVisitor.h"

namespace engine {

// The fields of one instance as a flat list, in declaration order.
class FieldList : public FieldVisitor {
public:
    struct Entry {
        const char* name;
        const TypeInfo* type;
        // Points into the visited instance, so it is valid only while that instance stays in
        // place.
        void* field;
    };

    template <class Fn>
    static FieldList Of(Fn&& visit) {
        FieldList l;
        visit(l);
        return l;
    }

    void Visit(const char* name, const TypeInfo& type, void* field) override {
        entries.push_back({name, &type, field});
    }
    // The first match wins; a later Visit may reallocate entries and invalidate the pointer.
    const Entry* Find(std::string_view name) const {
        for (const auto& e : entries)
            if (name == e.name)
                return &e;
        return nullptr;
    }

    std::vector<Entry> entries;
};

}  // namespace engine
