/*
 * Turns JSON nodes into game objects in two passes. Building creates an object, applies its keys
 * and recurses into its children, but queues references and value checks, because a reference may
 * name an object that is built later. ResolveReferences then looks up the queued paths from the
 * top-level objects, sets the fields and runs the checks if nothing has failed. A template goes
 * through a nested builder with its own queues and error list, so it is wired up before the
 * instance's keys are applied. Most problems are recorded and building goes on, so one run can
 * report several.
 */
#include "engine/core/ObjectBuilder.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldCheck.h"
#include "engine/core/FieldList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"

namespace engine {

using nlohmann::json;

namespace {
constexpr int kMaxTreeDepth = 64;
constexpr int kMaxTemplateNesting = 16;
// Kept outside the builder because a template gets a fresh ObjectBuilder whose depth starts at 0
// again, so the depth limit could not stop such a loop.
int g_templateNesting = 0;  // templates instanced inside templates, to stop a template holding itself

struct TransformPose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::one();
    ENGINE_FIELDS(position, rotation, scale)
};
}  // namespace

ObjectBuilder::ObjectBuilder(std::string file, DataErrors& errors)
    : file_(std::move(file)), errors_(errors) {}

// An object built under `parent` still counts as top-level here: reference paths start at it and
// DestroyBuilt removes it. `scene` must not be null when `parent` is, since the object is then
// created directly in the scene.
GameObject* ObjectBuilder::Build(const json& node, const std::string& path, Scene* scene, Transform* parent) {
    GameObject* go = BuildNode(node, path, scene, parent, 0);
    if (go)
        roots_.push_back(go);
    return go;
}

// Returns null when the node itself cannot be built. A failed child is reported but its parent is
// still returned, so a non-null result does not mean the tree is complete; the error list tells.
GameObject* ObjectBuilder::BuildNode(const json& node, const std::string& path, Scene* scene,
                                     Transform* parent, int depth) {
    if (!node.is_object()) {
        errors_.Add(path, fmt::format("expected an object, got {}", JsonFieldReader::Describe(node)));
        return nullptr;
    }
    // The top-level node has depth 0, so a node at depth 64 is still built and one at depth 65 is
    // refused.
    if (depth > kMaxTreeDepth) {
        errors_.Add(path, fmt::format("objects nested deeper than {} levels", kMaxTreeDepth));
        return nullptr;
    }
    GameObject* go = nullptr;
    bool fromTemplate = false;
    if (auto it = node.find("template"); it != node.end()) {
        if (!it->is_string()) {
            errors_.Add(JsonPathJoin(path, "template"), "expected a template name");
            return nullptr;
        }
        // Sixteen templates can be open at once. One that holds itself is refused at the 17th, and
        // that error then makes the enclosing instances fail one after another.
        if (g_templateNesting >= kMaxTemplateNesting) {
            errors_.Add(JsonPathJoin(path, "template"),
                        "templates nested too deep (does one contain itself?)");
            return nullptr;
        }
        // Holding the pointer for the whole branch keeps the JSON behind t->root() alive while the
        // nested builder reads it.
        std::shared_ptr<const Template> t;
        if (!detail::LoadTemplateAsset(t, it->get<std::string>(), errors_) || !t) {
            errors_.Add(JsonPathJoin(path, "template"),
                        fmt::format("cannot load template \"{}\"", it->get<std::string>()));
            return nullptr;
        }
        ++g_templateNesting;
        DataErrors inner(t->file());
        ObjectBuilder sub(t->file(), inner);
        // The empty path makes error locations start at the template's own root, in line with the
        // file name given to `inner`.
        go = sub.Build(t->root(), "", scene, parent);
        if (go)
            sub.ResolveReferences();
        // References inside the template must be resolved before ApplyObjectKeys runs. If the
        // template's root is "Car" and the instance is named "Rival", a template path such as
        // "Car/Body" would no longer be found after the rename.
        --g_templateNesting;
        errors_.Append(inner);
        // One error anywhere in the template discards the whole instance. If Build returned null,
        // the nested builder has no roots and DestroyBuilt just empties its lists.
        if (!go || !inner.empty()) {
            sub.DestroyBuilt();
            errors_.Add(JsonPathJoin(path, "template"), "the template failed to build");
            return nullptr;
        }
        fromTemplate = true;
    } else {
        // A name that is not a string falls back to the default here; ApplyObjectKeys reports the
        // mistake.
        std::string name = "GameObject";
        if (auto n = node.find("name"); n != node.end() && n->is_string())
            name = n->get<std::string>();
        go = parent ? GameObject::Create(name, parent) : GameObject::Create(name, *scene);
    }
    ApplyObjectKeys(node, path, *go, fromTemplate);
    if (auto c = node.find("children"); c != node.end()) {
        std::string cp = JsonPathJoin(path, "children");
        if (!c->is_array()) {
            errors_.Add(cp,
                        fmt::format("expected an array of objects, got {}", JsonFieldReader::Describe(*c)));
        } else {
            // Children are built after the node's own keys, so "overrides" paths can reach what
            // the template contains but not the children this node adds.
            for (std::size_t i = 0; i < c->size(); ++i)
                BuildNode((*c)[i], JsonPathJoin(cp, i), scene, go->transform(), depth + 1);
        }
    }
    return go;
}

void ObjectBuilder::ApplyObjectKeys(const json& node, const std::string& path, GameObject& go,
                                    bool fromTemplate) {
    // nlohmann::json keeps keys sorted, so they are handled alphabetically and not in file order.
    // "components" thus comes before "overrides", which can therefore also reach a component just
    // added to the instance's root.
    for (auto& [key, v] : node.items()) {
        std::string kp = JsonPathJoin(path, key);
        if (key == "name") {
            // A plain object received its name at creation; a template instance still has the
            // template's name and is renamed here.
            if (!v.is_string())
                errors_.Add(kp, fmt::format("expected a string, got {}", JsonFieldReader::Describe(v)));
            else if (fromTemplate)
                go.SetName(v.get<std::string>());
        } else if (key == "tag") {
            if (!v.is_string())
                errors_.Add(kp, fmt::format("expected a string, got {}", JsonFieldReader::Describe(v)));
            else
                go.SetTag(v.get<std::string>());
        } else if (key == "layer") {
            // The range is tested as long long, before narrowing: 4294967304 is refused, whereas a
            // 32-bit int would wrap it to a valid-looking 8.
            if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 31)
                errors_.Add(kp, "expected a layer number 0…31");
            else
                go.SetLayer(v.get<int>());
        } else if (key == "active") {
            if (!v.is_boolean())
                errors_.Add(kp, fmt::format("expected true or false, got {}", JsonFieldReader::Describe(v)));
            else
                go.SetActive(v.get<bool>());
        } else if (key == "transform") {
            if (!v.is_object()) {
                errors_.Add(kp, fmt::format("expected an object, got {}", JsonFieldReader::Describe(v)));
                continue;
            }
            // Starts from the current pose, so an instance that gives just a position keeps the
            // rotation and scale its template set.
            TransformPose pose;
            pose.position = go.transform()->localPosition();
            pose.rotation = go.transform()->localRotation();
            pose.scale = go.transform()->localScale();
            JsonFieldReader reader(errors_, nullptr);
            reader.ReadFields(
                v, &pose, [](void* p, FieldVisitor& fv) { static_cast<TransformPose*>(p)->Fields(fv); }, kp);
            // A zero scale collapses every shape and mesh below it; an absurd one makes the physics
            // overflow. A negative scale (a mirrored model) is left to what it scales.
            FieldCheck check(errors_, kp);
            check.Range("position", pose.position, -1e6, 1e6, "m");
            const float s[3] = {pose.scale.x, pose.scale.y, pose.scale.z};
            for (float c : s) {
                if (!std::isfinite(c) || std::fabs(c) < 1e-4f || std::fabs(c) > 1e4f) {
                    check.Fail("scale", fmt::format("[{}, {}, {}]: each axis must be between 0.0001 and "
                                                    "10000 in size (negative mirrors)",
                                                    pose.scale.x, pose.scale.y, pose.scale.z));
                    // The message already shows all three axes, so one report is enough even if
                    // several are out of range.
                    break;
                }
            }
            go.transform()->SetLocalPositionAndRotation(pose.position, pose.rotation);
            go.transform()->SetLocalScale(pose.scale);
        } else if (key == "components") {
            AddComponents(v, kp, go);
        } else if (key == "overrides") {
            if (!fromTemplate)
                errors_.Add(kp, "\"overrides\" belongs to a template instance");
            else
                ApplyOverrides(v, kp, go);
        } else if (key != "children" && key != "template") {
            errors_.Add(kp,
                        "unknown key (expected name, tag, layer, active, transform, components, children, "
                        "template, overrides)");
        }
    }
}

// Adds the listed components in order. A bad entry is reported and skipped, so the entries after
// it are still built and examined.
void ObjectBuilder::AddComponents(const json& list, const std::string& path, GameObject& go) {
    if (!list.is_array()) {
        errors_.Add(path,
                    fmt::format("expected an array of components, got {}", JsonFieldReader::Describe(list)));
        return;
    }
    JsonFieldReader reader(errors_, &refs_);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& c = list[i];
        std::string cp = JsonPathJoin(path, i);
        if (!c.is_object()) {
            errors_.Add(cp, fmt::format("expected a component object, got {}", JsonFieldReader::Describe(c)));
            continue;
        }
        auto t = c.find("type");
        if (t == c.end()) {
            errors_.Add(cp, "a component needs a \"type\"");
            continue;
        }
        if (!t->is_string()) {
            errors_.Add(JsonPathJoin(cp, "type"),
                        fmt::format("expected a component type name, got {}", JsonFieldReader::Describe(*t)));
            continue;
        }
        if (*t == "Transform") {
            errors_.Add(JsonPathJoin(cp, "type"), "every object has a Transform already; use \"transform\"");
            continue;
        }
        const ComponentType* type = ComponentRegistry::Find(t->get<std::string>());
        if (!type) {
            errors_.Add(JsonPathJoin(cp, "type"),
                        fmt::format("unknown component type \"{}\"", t->get<std::string>()));
            continue;
        }
        Component* comp = type->add(go);
        if (!comp) {
            errors_.Add(cp, fmt::format("cannot add a {} here", type->name));
            continue;
        }
        // Queued now but run at the end of ResolveReferences, when the fields and references have
        // been set. The raw pointer must stay valid until then, so the component may not be
        // destroyed without clearing the queue.
        checks_.push_back({comp, cp});
        FieldList fields;
        type->fields(*comp, fields);
        // Behaviours switch on and off through their own flag; other components (colliders) may
        // describe an "enabled" field of their own, which is read like any other below.
        auto* behaviour = dynamic_cast<Behaviour*>(comp);
        // Three cases: a Behaviour is switched through SetEnabled, a component that describes its
        // own "enabled" field leaves it to the loop below, and one with neither gets an error.
        if (auto e = c.find("enabled"); e != c.end() && (behaviour || !fields.Find("enabled"))) {
            if (!e->is_boolean())
                errors_.Add(JsonPathJoin(cp, "enabled"), "expected true or false");
            else if (!behaviour)
                errors_.Add(JsonPathJoin(cp, "enabled"), fmt::format("a {} cannot be disabled", type->name));
            else
                behaviour->SetEnabled(e->get<bool>());
        }
        for (auto& [key, v] : c.items()) {
            // Must stay the counterpart of the condition above. Without it, an "enabled" that was
            // already handled would be looked up as a field and could be reported as unknown.
            if (key == "type" || (key == "enabled" && (behaviour || !fields.Find("enabled"))))
                continue;
            const FieldList::Entry* f = fields.Find(key);
            if (!f) {
                std::string known;
                for (const auto& fe : fields.entries)
                    known += (known.empty() ? "" : ", ") + std::string(fe.name);
                errors_.Add(JsonPathJoin(cp, key),
                            known.empty()
                                ? fmt::format("unknown field ({} has no designer fields)", type->name)
                                : fmt::format("unknown field of {} (known: {})", type->name, known));
                continue;
            }
            reader.Read(v, *f->type, f->field, JsonPathJoin(cp, key));
        }
    }
}

// Writes field values into components the instance already has; it adds none. Keys are handled
// independently, so one that fails does not hold up the rest.
void ObjectBuilder::ApplyOverrides(const json& overrides, const std::string& path, GameObject& root) {
    if (!overrides.is_object()) {
        errors_.Add(path, fmt::format("expected an object of \"Type\" or \"Child/Path:Type\" keys, got {}",
                                      JsonFieldReader::Describe(overrides)));
        return;
    }
    // References read here join this builder's queue, not the template's, so their paths start at
    // the top-level objects of the file that holds the instance.
    JsonFieldReader reader(errors_, &refs_);
    for (auto& [key, fields] : overrides.items()) {
        std::string kp = JsonPathJoin(path, key);
        std::string objectPath, typeName = key;
        // "Wheels/Front:Wheel" splits into the path "Wheels/Front" and the type "Wheel"; a key
        // without a colon is a type on the instance's root. Splitting at the last colon lets
        // object names contain colons, as long as the key also gives a type.
        if (auto colon = key.rfind(':'); colon != std::string::npos) {
            objectPath = key.substr(0, colon);
            typeName = key.substr(colon + 1);
        }
        GameObject* target = &root;
        if (!objectPath.empty()) {
            std::vector<GameObject*> children;
            // The search begins at the root's children, so override paths leave out the root's
            // name and keep working when the instance is renamed.
            for (int i = 0, n = root.ChildCount(); i < n; ++i) children.push_back(root.ChildObject(i));
            std::string why;
            target = FindPath(children, objectPath, why);
            if (!target) {
                errors_.Add(kp, fmt::format("nothing to override inside the instance: {}", why));
                continue;
            }
        }
        const ComponentType* type = ComponentRegistry::Find(typeName);
        Component* comp = nullptr;
        if (type)
            for (const auto& c : target->components())
                if (type->is(*c)) {
                    // If several components match, the first one in the object's list takes the
                    // values.
                    comp = c.get();
                    break;
                }
        // An unregistered type name ends up here too, with the same message as a component that is
        // missing.
        if (!comp) {
            errors_.Add(kp, fmt::format("the instance has no {} there", typeName));
            continue;
        }
        if (!fields.is_object()) {
            errors_.Add(
                kp, fmt::format("expected an object of fields, got {}", JsonFieldReader::Describe(fields)));
            continue;
        }
        // The template's values were checked when the nested builder resolved its references;
        // overridden ones need another check, reported under this key's path.
        checks_.push_back({comp, kp});
        FieldList list;
        type->fields(*comp, list);
        for (auto& [name, value] : fields.items()) {
            const FieldList::Entry* f = list.Find(name);
            if (!f)
                errors_.Add(JsonPathJoin(kp, name), fmt::format("unknown field of {}", type->name));
            else
                reader.Read(value, *f->type, f->field, JsonPathJoin(kp, name));
        }
    }
}

// Walks the path one segment at a time, narrowing `level` to the children of the object just
// matched. For "Car/Body" it finds "Car" among the roots, then "Body" among its children. A
// segment must match exactly one sibling, because picking the first of several would make the
// result depend on their order.
GameObject* ObjectBuilder::FindPath(const std::vector<GameObject*>& roots, const std::string& path,
                                    std::string& why) {
    std::vector<GameObject*> level = roots;
    GameObject* found = nullptr;
    std::size_t start = 0;
    while (true) {
        std::size_t end = path.find('/', start);
        std::string seg = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        found = nullptr;
        int matches = 0;
        for (GameObject* g : level)
            if (g->name() == seg) {
                if (!found)
                    found = g;
                ++matches;
            }
        // On the last segment `end` is npos and substr yields the whole path; before that, the
        // message stops at the segment that failed.
        std::string sofar = path.substr(0, end);
        if (matches == 0) {
            why = fmt::format("no object \"{}\"", sofar);
            return nullptr;
        }
        if (matches > 1) {
            why = fmt::format("\"{}\" names {} objects; give them distinct names", sofar, matches);
            return nullptr;
        }
        if (end == std::string::npos)
            return found;
        level.clear();
        for (int i = 0, n = found->ChildCount(); i < n; ++i) level.push_back(found->ChildObject(i));
        start = end + 1;
    }
}

// Call it after the Build calls whose objects may be named, since Build records a root only once
// its tree is finished. A failed reference is reported and the others are still tried.
bool ObjectBuilder::ResolveReferences() {
    bool ok = true;
    for (const PendingRef& r : refs_) {
        std::string objectPath = r.target, typeName;
        if (auto colon = r.target.rfind(':'); colon != std::string::npos) {
            objectPath = r.target.substr(0, colon);
            typeName = r.target.substr(colon + 1);
        }
        std::string why;
        GameObject* go = ObjectBuilder::FindPath(roots_, objectPath, why);
        if (!go) {
            errors_.Add(r.path, fmt::format("dangling reference \"{}\": {}", r.target, why));
            ok = false;
            continue;
        }
        // A field that refers to a game object takes the object itself, so "Car/Body" is accepted
        // and "Car/Body:Rigidbody" is an error.
        if (r.type->kind == FieldKind::ObjectRef) {
            if (!typeName.empty()) {
                errors_.Add(r.path,
                            fmt::format("\"{}\": a GameObject reference names no component", r.target));
                ok = false;
                continue;
            }
            r.type->setRef(r.field, go);
            continue;
        }
        std::string targetName = r.type->refTypeName ? r.type->refTypeName() : std::string();
        if (targetName.empty()) {
            errors_.Add(r.path, fmt::format("\"{}\": the field's component type is not registered, so files "
                                            "cannot set it",
                                            r.target));
            ok = false;
            continue;
        }
        const ComponentType* wanted = nullptr;
        if (!typeName.empty()) {
            wanted = ComponentRegistry::Find(typeName);
            // "Transform" is let through even if the registry does not know it; `wanted` then
            // stays null and the loop below compares with the object's own transform instead.
            if (!wanted && typeName != "Transform") {
                errors_.Add(r.path, fmt::format("\"{}\": unknown component type \"{}\"", r.target, typeName));
                ok = false;
                continue;
            }
        }
        bool set = false;
        for (const auto& c : go->components()) {
            if (wanted && !wanted->is(*c))
                continue;
            if (!wanted && !typeName.empty() && c.get() != go->transform())
                continue;
            // The result of setRef decides the match: a component it refuses is passed over. For a
            // plain "Car/Body" the field thus gets the first component of Body that it accepts.
            if (r.type->setRef(r.field, c.get())) {
                set = true;
                break;
            }
        }
        if (!set) {
            errors_.Add(r.path,
                        typeName.empty()
                            ? fmt::format("\"{}\" has no {} component", objectPath, targetName)
                            : fmt::format("\"{}\" has no {} that is a {}", objectPath, typeName, targetName));
            ok = false;
        }
    }
    // The roots are kept, so a later Build and a second call handle just the new references, which
    // can still name objects built earlier.
    refs_.clear();
    // Value checks may look at what the references point to, so they come last; a file that is
    // already broken is not checked further.
    if (ok && errors_.empty()) {
        for (const PendingCheck& c : checks_) {
            FieldCheck check(errors_, c.path);
            c.component->CheckValues(check);
            // CheckValues has already run at this point, so a failure in one component does not
            // keep the rest from being checked.
            ok = ok && check.ok();
        }
    }
    checks_.clear();
    return ok;
}

// Destroys the newest root first. Children have no entries of their own because they go with their
// root. The queues hold raw pointers into the destroyed components, so they must be emptied as
// well.
void ObjectBuilder::DestroyBuilt() {
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) DestroyImmediate(*it);
    roots_.clear();
    refs_.clear();
    checks_.clear();
}

}  // namespace engine
