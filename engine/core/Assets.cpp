/*
 * Loads JSON-backed assets by name into one process-wide store and shares each instance.
 * LoadErased is the centre: it answers from the entry table where it can, otherwise runs the
 * type's loader, which may call back into it for the assets it refers to. The depth counter and
 * the transaction list tie such nested loads together, so the outermost one decides what is kept.
 * The default loader publishes its instance first and then fills it through ReadInto, which is
 * what lets circular references resolve.
 */
#include "engine/core/Assets.h"

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "engine/core/FileReader.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr int kMaxJsonDepth = 128;

// A new entry starts as loading and ends up either holding an asset or marked failed. It can be
// loading and hold an asset at once, after Publish and before its loader returns.
struct Entry {
    std::type_index type = typeid(void);
    std::string typeName;
    std::shared_ptr<void> asset;  // null once failed
    bool failed = false;
    bool loading = false;
};

struct Store {
    std::filesystem::path root;
    bool rootSet = false;
    std::map<std::string, Entry> entries;
    // Reverse lookup by address for NameOf. It owns nothing, so rollback has to remove an address
    // before the asset behind it is released.
    std::unordered_map<const void*, std::string> names;
    std::unordered_map<std::type_index, Assets::ErasedLoader> loaders;
    // Names published during the outermost Load still running; rolled back if that load fails.
    int depth = 0;
    std::vector<std::string> transaction;
};

Store& S() {
    static Store s;
    return s;
}

// Nesting depth of the raw text, counted outside strings, so a hostile file cannot drive the parser
// or the readers into a stack overflow.
int MaxDepth(const std::string& text) {
    // For {"a":["["]} the result is 2: the bracket inside the string is skipped, and an escaped
    // quote does not end a string.
    int depth = 0, maxDepth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            maxDepth = std::max(maxDepth, ++depth);
        else if (c == ']' || c == '}')
            --depth;
    }
    return maxDepth;
}

std::pair<int, int> LineColumn(const std::string& text, std::size_t offset) {
    int line = 1, col = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return {line, col};
}

}  // namespace

void Assets::SetContentRoot(std::filesystem::path root) {
    S().root = std::move(root);
    S().rootSet = true;
}

std::filesystem::path Assets::ContentRoot() {
    Store& s = S();
    // The environment is read at most once, on first use, and the answer is kept. An empty
    // variable counts as unset.
    if (!s.rootSet) {
        const char* env = std::getenv("CURBSIDE_CONTENT");
        s.root = (env && *env) ? std::filesystem::path(env) : std::filesystem::path("content");
        s.rootSet = true;
    }
    return s.root;
}

std::filesystem::path Assets::PathOf(const std::string& name) {
    return ContentRoot() / (name + ".json");
}

bool Assets::IsValidName(const std::string& name) {
    if (name.empty() || name.size() > 200 || name.front() == '/' || name.back() == '/')
        return false;
    std::size_t start = 0;
    // Checks each part between slashes. An empty part catches "a//b", while dots inside a longer
    // part, as in "a..b", are allowed. For "a/b" start goes 0, 2, 4 and the loop ends.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        std::string_view seg(name.data() + start, end - start);
        if (seg.empty() || seg == "." || seg == "..")
            return false;
        start = end + 1;
    }
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '.' || c == ' ' || c == '/';
        if (!ok)
            return false;
    }
    return true;
}

std::string Assets::NameOf(const void* asset) {
    auto& n = S().names;
    auto it = n.find(asset);
    return it == n.end() ? std::string() : it->second;
}

// Registered loaders and the content root survive. Assets still held elsewhere stay alive, but
// NameOf no longer knows them. Call it between loads, because a running LoadErased relies on the
// depth and transaction reset here.
void Assets::Clear() {
    Store& s = S();
    s.entries.clear();
    s.names.clear();
    s.transaction.clear();
    s.depth = 0;
}

void Assets::RegisterErased(std::type_index type, ErasedLoader load) {
    S().loaders[type] = std::move(load);
}

bool Assets::ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out, DataErrors& errors) {
    std::string text, why;
    switch (FileReader::Read(file, text, why)) {
        case FileReader::Status::Ok:
            break;
        case FileReader::Status::Missing:
            errors.Add(DataError{file.string(), "", "file not found"});
            return false;
        default:
            errors.Add(DataError{file.string(), "", "cannot read the file: " + why});
            return false;
    }
    if (MaxDepth(text) > kMaxJsonDepth) {
        errors.Add(DataError{file.string(), "", fmt::format("nested deeper than {} levels", kMaxJsonDepth)});
        return false;
    }
    try {
        out = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser's byte position is 1-based, hence the step back; 0 is guarded so that the
        // unsigned value cannot wrap.
        auto [line, col] = LineColumn(text, e.byte > 0 ? e.byte - 1 : 0);
        std::string what = e.what();
        // nlohmann's text starts with "[json.exception.parse_error.101] parse error at line…"; keep the
        // part after the last ": " which says what was expected.
        auto p = what.rfind(": ");
        errors.Add(DataError{file.string(), "",
                             fmt::format("invalid JSON at line {}, column {}: {}", line, col,
                                         p == std::string::npos ? what : what.substr(p + 2))});
        return false;
    } catch (const nlohmann::json::exception& e) {
        // Out-of-range numbers and the like: valid syntax the parser still refuses.
        std::string what = e.what();
        // Cuts off the bracketed exception id at the front of the message.
        auto p = what.find("] ");
        errors.Add(
            DataError{file.string(), "",
                      fmt::format("invalid JSON: {}", p == std::string::npos ? what : what.substr(p + 2))});
        return false;
    }
    return true;
}

// The entry stays marked as loading, but from here on a nested request for the same name gets this
// instance, whose fields may not be filled yet.
void Assets::Publish(const std::string& name, std::type_index type, std::shared_ptr<void> asset) {
    Store& s = S();
    auto& e = s.entries[name];
    e.type = type;
    e.asset = asset;
    s.names[asset.get()] = name;
}

void Assets::ReadInto(const std::string& name, void* instance, const TypeInfo& type, DataErrors& errors) {
    nlohmann::json j;
    std::filesystem::path file = PathOf(name);
    if (!ReadJsonFile(file, j, errors))
        return;
    // Collects field errors under this file's name before they join the caller's list. If the file
    // could not be read, the instance keeps its defaults and the reported error makes LoadErased
    // reject it.
    DataErrors local(file.string());
    JsonFieldReader reader(local, nullptr);
    reader.Read(j, type, instance, "");
    errors.Append(local);
}

std::shared_ptr<void> Assets::LoadErased(const std::string& name, std::type_index type,
                                         const std::string& typeName, const ErasedLoader* fallback,
                                         DataErrors& errors) {
    Store& s = S();
    // Problems found before any loading starts are logged here when nobody above will log them.
    auto refuse = [&](DataError e) -> std::shared_ptr<void> {
        if (s.depth == 0)
            Log::Error("Cannot load asset \"{}\": {}", name, e.ToString());
        errors.Add(std::move(e));
        return nullptr;
    };
    if (!IsValidName(name))
        return refuse(DataError{name, "", "not a valid asset name"});
    if (auto it = s.entries.find(name); it != s.entries.end()) {
        Entry& e = it->second;
        if (e.type != type)
            return refuse(
                DataError{PathOf(name).string(), "",
                          fmt::format("already loaded as a {}, asked for as a {}", e.typeName, typeName)});
        // Not logged again, but still added to the errors, so a load that passes them on fails
        // too.
        if (e.failed) {
            errors.Add(DataError{PathOf(name).string(), "", "failed to load earlier"});
            return nullptr;
        }
        // A published asset is returned even while it is loading: if A refers to B and B back to
        // A, B receives the A still being filled.
        if (e.asset || !e.loading)
            return e.asset;
        // Asked for again while its own loader runs and before it published anything: a circle the
        // loader cannot break.
        return refuse(DataError{PathOf(name).string(), "", "refers to itself through other assets"});
    }

    // A registered loader takes precedence over the field-reading fallback.
    const ErasedLoader* loader = fallback;
    if (auto it = s.loaders.find(type); it != s.loaders.end())
        loader = &it->second;
    if (!loader)
        return refuse(
            DataError{PathOf(name).string(), "", fmt::format("no loader for assets of type {}", typeName)});

    // The entry must exist before the loader runs, since a nested request for this name detects
    // the circle through it.
    Entry& fresh = s.entries[name];
    fresh.type = type;
    fresh.typeName = typeName;
    fresh.loading = true;
    s.transaction.push_back(name);
    ++s.depth;

    // Kept apart from the caller's list, so problems found earlier there do not make this asset
    // fail.
    DataErrors mine;
    std::shared_ptr<void> asset;
    // Turning a standard exception into an error lets the depth count below be restored.
    try {
        asset = (*loader)(name, mine);
    } catch (const std::exception& ex) {
        mine.Add(DataError{PathOf(name).string(), "", fmt::format("loader failed: {}", ex.what())});
        asset = nullptr;
    }
    --s.depth;
    Entry& e = s.entries[name];
    e.loading = false;
    // A non-null asset is not enough: LoadFields returns its instance even when reading failed,
    // and only the errors tell.
    bool ok = asset && mine.empty();
    errors.Append(mine);

    if (ok) {
        e.asset = asset;
        s.names[asset.get()] = name;
    }
    if (s.depth == 0) {
        // The outermost load decides for everything it pulled in. When it failed, the assets that loaded
        // fine are forgotten too (they may point into the failed ones through a circle) and load afresh
        // next time; the failed ones stay failed so a broken file is reported once.
        if (!ok) {
            // If A pulled in B, which loaded, and C, which failed, then A and C stay as failed
            // entries and B is erased. A is matched by name because its failed flag is not set
            // yet. Walking the name list keeps the erasing from disturbing the loop.
            for (const auto& n : s.transaction) {
                auto it = s.entries.find(n);
                if (it == s.entries.end())
                    continue;
                if (it->second.asset)
                    s.names.erase(it->second.asset.get());
                if (it->second.failed || n == name) {
                    it->second.asset = nullptr;
                    it->second.failed = true;
                } else {
                    s.entries.erase(it);
                }
            }
            Log::Error("Cannot load asset \"{}\":\n{}", name, mine.ToString());
        }
        s.transaction.clear();
        return ok ? asset : nullptr;
    }
    // A nested failure is only marked here; its siblings wait for the outermost load to decide. If
    // that load succeeds anyway, this entry still stays failed.
    if (!ok) {
        e.asset = nullptr;
        e.failed = true;
    }
    return ok ? asset : nullptr;
}

}  // namespace engine
