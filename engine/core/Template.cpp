/*
 * Turns a named template file into a shared asset, and refuses a broken one by building it once in
 * a throwaway scene. LoadTemplateAsset first makes sure Template::Load is registered with the
 * asset store, then asks the store for the name. Load returns null on any error and passes the
 * reasons to the caller's list.
 */
#include "engine/core/Template.h"

#include <map>

#include "engine/core/ActivationBatch.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectBuilder.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {
void EnsureLoader() {
    static const bool registered = [] {
        Assets::RegisterLoader<Template>(&Template::Load);
        return true;
    }();
    (void)registered;
}
[[maybe_unused]] const bool g_loaderAtStart = (EnsureLoader(), true);
}  // namespace

std::shared_ptr<Template> Template::Load(const std::string& name, DataErrors& errors) {
    auto t = std::make_shared<Template>();
    t->name_ = name;
    t->file_ = Assets::PathOf(name).string();
    // Kept apart from `errors`, which may already hold other entries, so the emptiness test below
    // judges this file alone.
    DataErrors mine(t->file_);
    if (!Assets::ReadJsonFile(t->file_, t->root_, mine)) {
        errors.Append(mine);
        return nullptr;
    }
    if (!t->root_.is_object()) {
        mine.Add("", "a template file holds one object");
        errors.Append(mine);
        return nullptr;
    }
    // Build it once where nothing can see it: checks component types, fields and references now.
    {
        Scene scratch("Template check", -1);
        ActivationBatch batch;
        ObjectBuilder builder(t->file_, mine);
        if (builder.Build(t->root_, "", &scratch, nullptr))
            builder.ResolveReferences();
        // Removes the trial objects while `batch` and `scratch` still exist; both end with this
        // block.
        builder.DestroyBuilt();
    }
    if (!mine.empty()) {
        errors.Append(mine);
        return nullptr;
    }
    return t;
}

namespace detail {
bool LoadTemplateAsset(std::shared_ptr<const Template>& out, const std::string& name, DataErrors& errors) {
    EnsureLoader();
    // An empty name clears the field and counts as success.
    if (name.empty()) {
        out.reset();
        return true;
    }
    out = Assets::Load<Template>(name, errors);
    return out != nullptr;
}
}  // namespace detail

}  // namespace engine
