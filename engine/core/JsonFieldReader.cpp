/*
 * Turns JSON values into the C++ fields that TypeInfo describes. ReadFields matches the keys of an
 * object with a field list, and Read converts one value by its kind, going back into itself or
 * ReadFields for lists, records and inline assets. Problems are added to errors_ with their JSON
 * path and reading goes on, so one pass can report several. Numbers, strings, vectors, colours and
 * curves that fail leave their field as it was. References to scene objects are only queued in
 * refs_, to be resolved once the objects exist.
 */
#include "engine/core/JsonFieldReader.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/AnimationCurve.h"
#include "engine/core/FieldList.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"

namespace engine {

using nlohmann::json;

// Names the JSON type in words that fit after "got" in an error message. Whole numbers and
// floating-point numbers are stored as different types, so 3 is "an integer" while 3.0 is "a
// number".
const char* JsonFieldReader::Describe(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "an integer";
        case json::value_t::number_float:
            return "a number";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "an array";
        case json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

// Reads a number that must also fit a float, because most callers narrow it. 1e39 is a valid
// double but exceeds the float maximum of about 3.4e38, so it is refused. `out` is written before
// that test, so it means nothing unless the result is true.
bool JsonFieldReader::ReadNumber(const json& v, const std::string& path, double& out) {
    if (!v.is_number()) {
        errors_.Add(path, fmt::format("expected a number, got {}", Describe(v)));
        return false;
    }
    out = v.get<double>();
    if (!std::isfinite(out) || std::fabs(out) > std::numeric_limits<float>::max()) {
        errors_.Add(path, "number out of range");
        return false;
    }
    return true;
}

// Reads 2…4 floats from [a, b, c] or {"x": a, "y": b, …}; `names` holds one letter per component.
bool JsonFieldReader::ReadFloats(const json& v, const std::string& path, const char* names, float* out,
                                 std::size_t minCount, std::size_t maxCount, std::size_t& count) {
    if (v.is_array()) {
        // The length is checked before anything is stored, as `out` only has room for maxCount
        // floats.
        if (v.size() < minCount || v.size() > maxCount) {
            errors_.Add(path,
                        minCount == maxCount
                            ? fmt::format("expected {} numbers, got {}", minCount, v.size())
                            : fmt::format("expected {} to {} numbers, got {}", minCount, maxCount, v.size()));
            return false;
        }
        bool ok = true;
        for (std::size_t i = 0; i < v.size(); ++i) {
            double d = 0;
            // ReadNumber stands to the left of `&& ok` so that it runs even after a failure, and
            // each bad element gets its own error.
            ok = ReadNumber(v[i], JsonPathJoin(path, i), d) && ok;
            out[i] = static_cast<float>(d);
        }
        count = v.size();
        return ok;
    }
    if (v.is_object()) {
        bool ok = true;
        count = 0;
        for (auto& [key, item] : v.items()) {
            // The position of the letter in `names` is the index in `out`: with "xyz", key "y"
            // gives 1. Longer or empty keys and unknown letters give npos, and the test against
            // maxCount keeps the write inside the array.
            std::size_t idx = key.size() == 1 ? std::string_view(names).find(key[0]) : std::string_view::npos;
            if (idx == std::string_view::npos || idx >= maxCount) {
                errors_.Add(JsonPathJoin(path, key), "unknown component");
                ok = false;
                continue;
            }
            double d = 0;
            ok = ReadNumber(item, JsonPathJoin(path, key), d) && ok;
            out[idx] = static_cast<float>(d);
            // The count is the highest index used plus one, whatever order the keys come in: r, g
            // and b give 3, and adding a gives 4.
            count = std::max(count, idx + 1);
        }
        // Only the first minCount letters are required. A colour needs r, g and b, while a missing
        // a keeps the value the caller put into `out` beforehand.
        for (std::size_t i = 0; i < minCount; ++i) {
            if (!v.contains(std::string(1, names[i]))) {
                errors_.Add(path, fmt::format("missing component \"{}\"", names[i]));
                ok = false;
            }
        }
        return ok;
    }
    errors_.Add(path, fmt::format("expected an array or an object, got {}", Describe(v)));
    return false;
}

namespace {
// Parses "#RRGGBB" or "#RRGGBBAA" in either letter case and changes `c` only on success. "#FF8000"
// gives FF = 255 and so 1.0, 80 = 8 * 16 + 0 = 128 and so about 0.502, and 00 = 0.
bool HexColor(const std::string& s, Color& c) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
        return false;
    // Alpha starts at 1, so the form with six digits is opaque.
    float ch[4] = {0, 0, 0, 1};
    // Each step takes the two digits after position i. Seven characters give i = 0, 2, 4 and nine
    // give 0, 2, 4, 6, so i / 2 is the channel and stays below 4.
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        int v = 0;
        for (std::size_t k = 1; k <= 2; ++k) {
            char d = s[i + k];
            int n = (d >= '0' && d <= '9')   ? d - '0'
                    : (d >= 'a' && d <= 'f') ? d - 'a' + 10
                    : (d >= 'A' && d <= 'F') ? d - 'A' + 10
                                             : -1;
            if (n < 0)
                return false;
            v = v * 16 + n;
        }
        ch[i / 2] = static_cast<float>(v) / 255.0f;
    }
    c = Color(ch[0], ch[1], ch[2], ch[3]);
    return true;
}
}  // namespace

// Accepts either a bare array of keys or an object with "keys". The keys are gathered in a local
// list, and the curve is replaced only if all of them were read without error, so a bad key cannot
// leave a half-filled curve.
void JsonFieldReader::ReadCurve(const json& v, void* field, const std::string& path) {
    const json* keys = &v;
    std::string keysPath = path;
    if (v.is_object()) {
        for (auto& [k, item] : v.items())
            if (k != "keys")
                errors_.Add(JsonPathJoin(path, k), "unknown field of a curve (expected \"keys\")");
        if (!v.contains("keys")) {
            errors_.Add(path, "a curve needs \"keys\"");
            return;
        }
        keys = &v["keys"];
        keysPath = JsonPathJoin(path, "keys");
    }
    if (!keys->is_array()) {
        errors_.Add(keysPath, fmt::format("expected an array of keys, got {}", Describe(*keys)));
        return;
    }
    // Marks the error count before the first key, so that errors from other fields do not block
    // this curve. An unknown field next to "keys" was counted earlier and does not block it
    // either.
    std::size_t before = errors_.size();
    std::vector<Keyframe> out;
    for (std::size_t i = 0; i < keys->size(); ++i) {
        const json& k = (*keys)[i];
        std::string kp = JsonPathJoin(keysPath, i);
        Keyframe key;
        // Tangents may be "Infinity"/"-Infinity" for stepped segments, which JSON numbers cannot say.
        auto tangent = [&](const json& t, const std::string& tp, float& out) {
            if (t.is_string() && (t == "Infinity" || t == "-Infinity")) {
                out = t == "Infinity" ? std::numeric_limits<float>::infinity()
                                      : -std::numeric_limits<float>::infinity();
                return;
            }
            double d = 0;
            if (ReadNumber(t, tp, d))
                out = static_cast<float>(d);
        };
        // Times, values and weights have to be finite, so unlike tangents they do not accept the
        // infinity strings.
        auto number = [&](const json& t, const std::string& tp, float& out) {
            double d = 0;
            if (ReadNumber(t, tp, d))
                out = static_cast<float>(d);
        };
        if (k.is_array()) {
            // [time, value], [time, value, in, out] or [time, value, in, out, inWeight, outWeight]
            if (k.size() != 2 && k.size() != 4 && k.size() != 6) {
                errors_.Add(kp, fmt::format("a key array has 2, 4 or 6 numbers, got {}", k.size()));
                continue;
            }
            number(k[0], JsonPathJoin(kp, 0), key.time);
            number(k[1], JsonPathJoin(kp, 1), key.value);
            // A key with two numbers leaves the tangents at the defaults of Keyframe.
            if (k.size() >= 4) {
                tangent(k[2], JsonPathJoin(kp, 2), key.inTangent);
                tangent(k[3], JsonPathJoin(kp, 3), key.outTangent);
            }
            if (k.size() == 6) {
                number(k[4], JsonPathJoin(kp, 4), key.inWeight);
                number(k[5], JsonPathJoin(kp, 5), key.outWeight);
                // The form with six numbers has no place for a mode and always gives both weights,
                // so both are put to use.
                key.weightedMode = WeightedMode::Both;
            }
        } else if (k.is_object()) {
            // Remembers that a weight was given. The mode can only be settled after the loop,
            // since "weightedMode" may come before or after the weights.
            bool sawWeight = false;
            for (auto& [name, item] : k.items()) {
                std::string ip = JsonPathJoin(kp, name);
                if (name == "time")
                    number(item, ip, key.time);
                else if (name == "value")
                    number(item, ip, key.value);
                else if (name == "inTangent")
                    tangent(item, ip, key.inTangent);
                else if (name == "outTangent")
                    tangent(item, ip, key.outTangent);
                else if (name == "inWeight")
                    number(item, ip, key.inWeight), sawWeight = true;
                else if (name == "outWeight")
                    number(item, ip, key.outWeight), sawWeight = true;
                else if (name == "weightedMode") {
                    // The index is cast straight to WeightedMode, so this order has to follow the
                    // values of the enumerators: "Out" becomes 2.
                    static const char* modes[] = {"None", "In", "Out", "Both"};
                    bool found = false;
                    for (int m = 0; m < 4; ++m)
                        if (item.is_string() && item == modes[m]) {
                            key.weightedMode = static_cast<WeightedMode>(m);
                            found = true;
                        }
                    if (!found)
                        errors_.Add(ip, "expected one of None, In, Out, Both");
                } else {
                    errors_.Add(ip, "unknown field of a key");
                }
            }
            if (!k.contains("time") || !k.contains("value"))
                errors_.Add(kp, "a key needs \"time\" and \"value\"");
            // Weights given without a mode mean both sides are weighted.
            if (sawWeight && !k.contains("weightedMode"))
                key.weightedMode = WeightedMode::Both;
        } else {
            errors_.Add(kp, fmt::format("expected a key (object or array), got {}", Describe(k)));
            continue;
        }
        // Compares with all the keys accepted so far, so the order of keys in the file does not
        // matter here. The times are compared as floats, which makes 0.1 and 0.10000000001 the
        // same time and therefore an error.
        for (std::size_t j = 0; j < out.size(); ++j)
            if (out[j].time == key.time)
                errors_.Add(kp, fmt::format("two keys at time {}", key.time));
        out.push_back(key);
    }
    if (errors_.size() == before)
        static_cast<AnimationCurve*>(field)->SetKeys(std::move(out));
}

void JsonFieldReader::Read(const json& v, const TypeInfo& type, void* field, const std::string& path) {
    switch (type.kind) {
        case FieldKind::Bool:
            if (!v.is_boolean())
                errors_.Add(path, fmt::format("expected true or false, got {}", Describe(v)));
            else
                *static_cast<bool*>(field) = v.get<bool>();
            return;
        case FieldKind::Int: {
            long long n = 0;
            // is_number_integer is also true for unsigned values, hence the second test. The
            // parser stores whole numbers without a minus sign as unsigned, so this branch mostly
            // sees negative ones.
            if (v.is_number_integer() && !v.is_number_unsigned()) {
                n = v.get<long long>();
            } else if (v.is_number_unsigned()) {
                auto u = v.get<unsigned long long>();
                // The comparison is made while the value is still unsigned. 18446744073709551615
                // converted first would turn into -1 and could pass the range check below.
                if (u > static_cast<unsigned long long>(type.intMax)) {
                    errors_.Add(path, fmt::format("{} is out of range {}…{}", u, type.intMin, type.intMax));
                    return;
                }
                n = static_cast<long long>(u);
            } else if (v.is_number_float()) {
                double d = v.get<double>();
                // Whole values written as floating point are accepted: 3.0 passes and 3.5 does
                // not. The limit of 9e18 lies just below the long long maximum of about 9.22e18,
                // which keeps the cast defined.
                if (d != std::floor(d) || std::fabs(d) > 9e18) {
                    errors_.Add(path, fmt::format("expected an integer, got {}", v.dump()));
                    return;
                }
                n = static_cast<long long>(d);
            } else {
                errors_.Add(path, fmt::format("expected an integer, got {}", Describe(v)));
                return;
            }
            // Checks the lower bound for all forms, and the upper one for those that did not pass
            // the unsigned test. With intMin 0, a -1 ends here.
            if (n < type.intMin || n > type.intMax) {
                errors_.Add(path, fmt::format("{} is out of range {}…{}", n, type.intMin, type.intMax));
                return;
            }
            type.setInt(field, n);
            return;
        }
        case FieldKind::Float: {
            // "Infinity" and "-Infinity" name the unbounded ends of ranges, which JSON numbers cannot.
            if (v.is_string() && (v == "Infinity" || v == "-Infinity")) {
                type.setFloat(field, v == "Infinity" ? std::numeric_limits<double>::infinity()
                                                     : -std::numeric_limits<double>::infinity());
                return;
            }
            // Other values go through ReadNumber, so even a field wider than float is held to the
            // finite float range.
            double d = 0;
            if (ReadNumber(v, path, d))
                type.setFloat(field, d);
            return;
        }
        case FieldKind::String:
            if (!v.is_string())
                errors_.Add(path, fmt::format("expected a string, got {}", Describe(v)));
            else
                *static_cast<std::string*>(field) = v.get<std::string>();
            return;
        case FieldKind::Enum: {
            // Enums are read by name only, with exact letter case. A string without a match falls
            // through to the error below, which lists the names that would work.
            if (v.is_string()) {
                const auto& s = v.get_ref<const std::string&>();
                for (const auto& e : type.enumEntries)
                    if (s == e.name) {
                        type.setInt(field, e.value);
                        return;
                    }
            }
            std::string names;
            for (const auto& e : type.enumEntries) names += (names.empty() ? "" : ", ") + std::string(e.name);
            errors_.Add(path, v.is_string() ? fmt::format("\"{}\" is not a {} (one of {})",
                                                          v.get<std::string>(), type.name, names)
                                            : fmt::format("expected a {} name (one of {}), got {}", type.name,
                                                          names, Describe(v)));
            return;
        }
        case FieldKind::Vector2: {
            float f[2] = {0, 0};
            std::size_t n = 0;
            if (ReadFloats(v, path, "xy", f, 2, 2, n))
                *static_cast<Vector2*>(field) = Vector2(f[0], f[1]);
            return;
        }
        case FieldKind::Vector3: {
            float f[3] = {0, 0, 0};
            std::size_t n = 0;
            if (ReadFloats(v, path, "xyz", f, 3, 3, n))
                *static_cast<Vector3*>(field) = Vector3(f[0], f[1], f[2]);
            return;
        }
        case FieldKind::Quaternion: {
            // [x, y, z] are Euler degrees; {x, y, z, w} is the quaternion itself.
            float f[4] = {0, 0, 0, 1};
            std::size_t n = 0;
            // The shape of the JSON decides its meaning, so an array must have exactly three
            // numbers. A quaternion with four numbers has to be written as an object.
            if (v.is_array()) {
                if (ReadFloats(v, path, "xyz", f, 3, 3, n))
                    *static_cast<Quaternion*>(field) = Quaternion::Euler(f[0], f[1], f[2]);
                return;
            }
            // All of x, y, z and w are required here, so the starting w of 1 does not stand in for
            // a missing one.
            if (!ReadFloats(v, path, "xyzw", f, 4, 4, n))
                return;
            Quaternion q(f[0], f[1], f[2], f[3]);
            // The dot product is the squared length, so this refuses lengths below 0.0001, where
            // dividing by the length would be meaningless. Other lengths are scaled to 1: w = 2
            // with x, y and z at 0 becomes w = 1.
            if (Quaternion::Dot(q, q) < 1e-8f) {
                errors_.Add(path, "a rotation cannot be all zeros");
                return;
            }
            *static_cast<Quaternion*>(field) = q.normalized();
            return;
        }
        case FieldKind::Color: {
            Color c;
            if (v.is_string()) {
                if (HexColor(v.get<std::string>(), c))
                    *static_cast<Color*>(field) = c;
                else
                    errors_.Add(path, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
                return;
            }
            // Three components are enough for a colour, and the last value here then makes it
            // opaque.
            float f[4] = {0, 0, 0, 1};
            std::size_t n = 0;
            if (ReadFloats(v, path, "rgba", f, 3, 4, n))
                *static_cast<Color*>(field) = Color(f[0], f[1], f[2], f[3]);
            return;
        }
        case FieldKind::Curve:
            // ReadCurve would also refuse other values, but with a message about an array of keys;
            // this one says that a curve was expected.
            if (!v.is_array() && !v.is_object()) {
                errors_.Add(path, fmt::format("expected a curve (keys), got {}", Describe(v)));
                return;
            }
            ReadCurve(v, field, path);
            return;
        case FieldKind::List: {
            if (!v.is_array()) {
                errors_.Add(path, fmt::format("expected an array ({}), got {}", type.name, Describe(v)));
                return;
            }
            // A fixed-size array must be given in full. With any other length no element is
            // touched.
            if (type.fixedCount > 0) {
                if (v.size() != type.fixedCount) {
                    errors_.Add(path, fmt::format("expected {} elements, got {}", type.fixedCount, v.size()));
                    return;
                }
            } else {
                // The list gets its final size before any element is read. Reading an element can
                // queue its address in refs_, and a later resize could move the elements and leave
                // that address stale.
                type.resize(field, v.size());
            }
            for (std::size_t i = 0; i < v.size(); ++i)
                Read(v[i], *type.element, type.at(field, i), JsonPathJoin(path, i));
            return;
        }
        case FieldKind::Record:
            if (!v.is_object()) {
                errors_.Add(path, fmt::format("expected an object ({}), got {}", type.name, Describe(v)));
                return;
            }
            // Fields that the JSON object does not mention keep the values they already have.
            ReadFields(v, field, type.fields, path);
            return;
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
            // Null and the empty string both clear the reference at once, so they work even where
            // references are not allowed.
            if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) {
                type.setRef(field, nullptr);
                return;
            }
            if (!v.is_string()) {
                errors_.Add(path, fmt::format("expected a path to an object, got {}", Describe(v)));
                return;
            }
            // A null refs_ means that nobody would resolve the path later, so a named reference is
            // an error rather than silently dropped.
            if (!refs_) {
                errors_.Add(path, "references to scene objects are only allowed in scene and template files");
                return;
            }
            // Queues the address of the field, its type, the wanted path and the place in the JSON
            // for later messages. The object that holds the field must not move or be freed before
            // the queue has been worked off.
            refs_->push_back(PendingRef{field, &type, v.get<std::string>(), path});
            return;
        case FieldKind::Asset: {
            if (v.is_null() || v.is_string()) {
                // Null is passed on as an empty name, so loadAsset treats both alike and decides
                // whether they are acceptable.
                std::string name = v.is_null() ? std::string() : v.get<std::string>();
                if (!type.loadAsset(field, name, errors_))
                    errors_.Add(path, fmt::format("cannot load {} \"{}\"", type.name, name));
                return;
            }
            // An asset may be written out in place if its type provides both callbacks:
            // emplaceInline supplies the memory to fill, and inlineType describes it. Errors
            // inside it carry the same JSON path as the asset field.
            if (v.is_object() && type.emplaceInline && type.inlineType) {
                Read(v, type.inlineType(), type.emplaceInline(field), path);
                return;
            }
            errors_.Add(path, fmt::format("expected an asset name ({}), got {}", type.name, Describe(v)));
            return;
        }
    }
}

// Goes through the keys of the JSON object rather than the fields, so a field that is absent keeps
// its default and a misspelt key is reported. Keys in `skip` are passed over without an error,
// which lets a caller keep entries of its own in the same object.
void JsonFieldReader::ReadFields(const json& object, void* instance, void (*fields)(void*, FieldVisitor&),
                                 const std::string& path, std::initializer_list<const char*> skip) {
    // The list holds pointers into `instance`, so the instance has to stay in place until the loop
    // is done.
    FieldList list;
    fields(instance, list);
    for (auto& [key, item] : object.items()) {
        bool skipped = false;
        for (const char* s : skip) skipped = skipped || key == s;
        if (skipped)
            continue;
        const FieldList::Entry* e = list.Find(key);
        if (!e) {
            // Lists the known fields in the message, so a misspelt name can be corrected from the
            // error alone. The remaining keys are still read.
            std::string known;
            for (const auto& f : list.entries) known += (known.empty() ? "" : ", ") + std::string(f.name);
            errors_.Add(JsonPathJoin(path, key), known.empty()
                                                     ? "unknown field (this type has no designer fields)"
                                                     : fmt::format("unknown field (known: {})", known));
            continue;
        }
        Read(item, *e->type, e->field, JsonPathJoin(path, key));
    }
}

}  // namespace engine
