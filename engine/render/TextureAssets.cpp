/*
 * Finds a named texture as a .png under a list of root folders and opens it through Texture2D. The
 * content folder comes first and the generated one second, so a file in the former hides its
 * namesake in the latter. Register hooks this lookup into Assets.
 */
#include "engine/render/TextureAssets.h"

#include <cstdlib>
#include <mutex>

#include <fmt/format.h>

#include "engine/core/Assets.h"

namespace engine {

std::filesystem::path TextureAssets::GeneratedContentRoot() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("CURBSIDE_GENERATED_CONTENT"); env && *env)
        return env;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto besideProgram = exe.parent_path() / "content";
        if (std::filesystem::is_directory(besideProgram / "textures", ec))
            return besideProgram;
    }
#ifdef CURBSIDE_BUILD_CONTENT_DIR
    return CURBSIDE_BUILD_CONTENT_DIR;
#else
    return {};
#endif
}

std::vector<std::filesystem::path> TextureAssets::SearchRoots() {
    std::vector<std::filesystem::path> roots{Assets::ContentRoot()};
    // The second root is left out when it is empty or equal to the first, so no folder is searched
    // twice.
    if (auto generated = GeneratedContentRoot(); !generated.empty() && generated != roots.front())
        roots.push_back(std::move(generated));
    return roots;
}

TexturePtr TextureAssets::Load(const std::string& name, DataErrors& errors) {
    std::string where;
    if (Assets::IsValidName(name)) {
        std::error_code ec;
        for (const auto& root : SearchRoots()) {
            const auto file = root / (name + ".png");
            if (!std::filesystem::is_regular_file(file, ec)) {
                where += (where.empty() ? "" : ", ") + root.string();
                continue;
            }
            std::string why;
            auto tex = Texture2D::Load(file.string(), &why);
            // A file that exists but cannot be read ends the search with an error; the next root
            // is not tried.
            if (!tex) {
                errors.Add(DataError{file.string(), "", "not a readable image: " + why});
                return nullptr;
            }
            return tex;
        }
    }
    errors.Add(DataError{name, "", fmt::format("no .png file of that name under {}", where)});
    return nullptr;
}

void TextureAssets::Register() {
    static std::once_flag once;
    std::call_once(once, [] { Assets::RegisterLoader<Texture2D>(&TextureAssets::Load); });
}

}  // namespace engine
