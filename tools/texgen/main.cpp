// curbside_texgen OUTDIR NAME... — paints the named textures into OUTDIR/NAME.png. The build runs it
// for every texture the materials use.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "tools/texgen/TexturePainter.h"

// Stops at the first name that fails; images written before it stay on disk.
int main(int argc, char** argv) {
    using curbside::texgen::TexturePainter;
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTDIR NAME...\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    // An existing directory is no error. A directory that could not be made shows up below, when
    // the first image cannot be written.
    std::filesystem::create_directories(out, ec);
    std::vector<std::uint8_t> rgba;
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        // Paint resizes and refills the whole buffer, so one buffer serves every texture.
        if (!TexturePainter::Paint(name, rgba)) {
            std::fprintf(stderr, "%s: no such texture\n", name.c_str());
            return 1;
        }
        const std::string file = (out / (name + ".png")).string();
        const int n = TexturePainter::kSize;
        // The last argument is the row stride in bytes: 256 pixels of 4 bytes, 1024, with no
        // padding.
        if (!stbi_write_png(file.c_str(), n, n, 4, rgba.data(), n * 4)) {
            std::fprintf(stderr, "%s: cannot write\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
