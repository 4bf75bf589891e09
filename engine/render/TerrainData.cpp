/*
 * Turns a hand-written terrain file into a height field, layer weights, a mesh and a material.
 * Load reads the JSON and hands it to FromJson, which checks it, smooths the digit grid into
 * heights and spreads the painted cells into blended weights. The constructor then repairs arrays
 * of the wrong size and builds the mesh and the material from them. Heights are stored as 0 to 1
 * and multiplied by size.y when read. All grids in memory run row by row with row 0 at z = 0, the
 * reverse of the file.
 */
#include "engine/render/TerrainData.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/JsonFieldReader.h"
#include "engine/core/Reflection.h"
#include "engine/math/Mathf.h"

namespace engine {

namespace {

constexpr int kMaxGrid = 257;            // rows of a hand-drawn grid, and samples of the height field
constexpr int kMaxWeightResolution = 512;
constexpr float kMaxExtent = 4096.0f;    // m

// The file as a designer writes it. Both grids are drawn as seen from above: the first row is the
// far edge (largest z), the first column the left edge (x = 0).
struct TerrainLayerFile {
    std::string name;
    std::string key;  ///< the one character that paints this layer in `paint`
    Color color = Color::white();
    float detail = 2.0f;
    float contrast = 0.15f;
    ENGINE_FIELDS(name, key, color, detail, contrast)
};

// The defaults alone do not make a terrain: FromJson rejects empty heights, layers or paint.
struct TerrainFile {
    Vector3 size{100.0f, 10.0f, 100.0f};  ///< x extent, height of a '9', z extent (m)
    int resolution = 65;                  ///< height samples per side, smoothed from `heights`
    std::vector<std::string> heights;     ///< rows of digits 0…9, 9 = size.y
    std::vector<TerrainLayerFile> layers;
    std::vector<std::string> paint;       ///< rows of layer keys
    int weightResolution = 128;           ///< weight-map samples per side
    float softness = 2.0f;                ///< width over which two painted layers blend (m)
    ENGINE_FIELDS(size, resolution, heights, layers, paint, weightResolution, softness)
};

// Rows of equal length forming a square of at least two; every problem goes to `errors`.
bool CheckGrid(const std::vector<std::string>& rows, const std::string& path, DataErrors& errors) {
    // The row count is checked first, so an empty or oversized grid gives one error rather than
    // one per row. Once this function returns true, callers may index any row and column below
    // rows.size().
    if (rows.size() < 2 || rows.size() > static_cast<std::size_t>(kMaxGrid)) {
        errors.Add(path, fmt::format("a grid has 2 to {} rows (this one has {})", kMaxGrid, rows.size()));
        return false;
    }
    bool ok = true;
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].size() != rows.size()) {
            errors.Add(JsonPathJoin(path, r), fmt::format("row {} has {} cells; the grid has {} rows and must be "
                                                          "square", r, rows[r].size(), rows.size()));
            ok = false;
        }
    return ok;
}

// Catmull-Rom through four samples.
float Cubic(float a, float b, float c, float d, float t) {
    // The curve passes through the two middle samples, b at t = 0 and c at t = 1; a and d only
    // shape the slopes there.
    return b + 0.5f * t * (c - a + t * (2.0f * a - 5.0f * b + 4.0f * c - d + t * (3.0f * (b - c) + d - a)));
}

// The hand grid (n × n, row 0 at z = 0) smoothed onto res × res samples.
std::vector<float> Smooth(const std::vector<float>& grid, int n, int res) {
    // Reads outside the grid repeat the edge sample, since the curve needs one neighbour before
    // and two after each cell.
    auto at = [&](int x, int z) {
        x = std::clamp(x, 0, n - 1);
        z = std::clamp(z, 0, n - 1);
        return grid[static_cast<std::size_t>(z * n + x)];
    };
    std::vector<float> out(static_cast<std::size_t>(res) * res);
    for (int z = 0; z < res; ++z)
        for (int x = 0; x < res; ++x) {
            // The first and last samples land exactly on the grid's edges. With n = 5 and res =
            // 65, x = 8 gives gx = 0.5 and x = 64 gives 4.0. Both n and res must be at least 2.
            const float gx = static_cast<float>(x) * (n - 1) / (res - 1);
            const float gz = static_cast<float>(z) * (n - 1) / (res - 1);
            // At the far edge the last cell is used with a fraction of 1: gx = 4.0 with n = 5
            // gives ix = 3 and tx = 1.
            const int ix = std::min(static_cast<int>(gx), n - 2), iz = std::min(static_cast<int>(gz), n - 2);
            const float tx = gx - ix, tz = gz - iz;
            // Four curves along x, one per neighbouring row, supply the samples for a single curve
            // along z.
            float rows[4];
            for (int k = 0; k < 4; ++k) {
                const int zz = iz - 1 + k;
                rows[k] = Cubic(at(ix - 1, zz), at(ix, zz), at(ix + 1, zz), at(ix + 2, zz), tx);
            }
            // The curve can overshoot its samples: 0, 1, 1, 0 gives 1.125 halfway. Clamping keeps
            // the height within 0 to size.y.
            out[static_cast<std::size_t>(z * res + x)] =
                std::clamp(Cubic(rows[0], rows[1], rows[2], rows[3], tz), 0.0f, 1.0f);
        }
    return out;
}

// One box blur pass along x or z of every layer, radius r samples, edges clamped.
void Blur(std::vector<float>& w, int res, int layers, int r, bool alongX) {
    if (r <= 0)
        return;
    // Reads come from a copy, because samples already blurred in w would otherwise feed into their
    // neighbours.
    std::vector<float> src = w;
    auto idx = [&](int x, int z, int l) { return static_cast<std::size_t>((z * res + x) * layers + l); };
    // The window has 2r + 1 samples, and clamped edges repeat a sample instead of dropping it.
    // Weights that add up to 1 across the layers therefore still do so afterwards, apart from
    // rounding.
    const float norm = 1.0f / static_cast<float>(2 * r + 1);
    for (int z = 0; z < res; ++z)
        for (int x = 0; x < res; ++x)
            for (int l = 0; l < layers; ++l) {
                float sum = 0.0f;
                for (int k = -r; k <= r; ++k) {
                    const int sx = alongX ? std::clamp(x + k, 0, res - 1) : x;
                    const int sz = alongX ? z : std::clamp(z + k, 0, res - 1);
                    sum += src[idx(sx, sz, l)];
                }
                w[idx(x, z, l)] = sum * norm;
            }
}

}  // namespace

TerrainData::TerrainData(Vector3 size, int resolution, std::vector<float> heights, std::vector<Layer> layers,
                         int weightResolution, std::vector<float> weights)
    : size_(size),
      resolution_(resolution),
      heights_(std::move(heights)),
      layers_(std::move(layers)),
      weightResolution_(weightResolution),
      weights_(std::move(weights)) {
    // At least two samples per side are needed, as the mesh and the sampling divide by resolution
    // - 1. Heights that do not fit become a flat 2 × 2 field.
    if (resolution_ < 2 || heights_.size() != static_cast<std::size_t>(resolution_) * resolution_) {
        resolution_ = 2;
        heights_.assign(4, 0.0f);
    }
    if (layers_.empty())
        layers_.push_back(Layer{"Default"});
    if (layers_.size() > static_cast<std::size_t>(kMaxLayers))
        layers_.resize(kMaxLayers);
    // The layer count is settled before the weights are checked against it. If layers were added
    // or cut above, weights made for the old count no longer fit, and the first layer then covers
    // everything.
    const std::size_t L = layers_.size();
    if (weightResolution_ < 1 || weights_.size() != static_cast<std::size_t>(weightResolution_) * weightResolution_ * L) {
        weightResolution_ = 1;
        weights_.assign(L, 0.0f);
        weights_[0] = 1.0f;
    }
    BuildMesh();
    BuildMaterial();
}

// Clamping lets BuildMesh ask for neighbours beyond the border; they return the edge height.
float TerrainData::HeightAt(int x, int z) const {
    x = std::clamp(x, 0, resolution_ - 1);
    z = std::clamp(z, 0, resolution_ - 1);
    return heights_[static_cast<std::size_t>(z * resolution_ + x)] * size_.y;
}

// Blends the four surrounding samples; positions off the terrain take the height at its nearest
// edge. With 65 samples over 100 m, localX = 10 gives fx = 6.4, so x0 = 6 and tx = 0.4.
float TerrainData::SampleHeight(float localX, float localZ) const {
    const float cells = static_cast<float>(resolution_ - 1);
    const float fx = Mathf::Clamp(size_.x > 0 ? localX / size_.x : 0.0f, 0.0f, 1.0f) * cells;
    const float fz = Mathf::Clamp(size_.z > 0 ? localZ / size_.z : 0.0f, 0.0f, 1.0f) * cells;
    // On the far edge fx equals resolution - 1; stepping back one cell keeps x0 + 1 on the grid,
    // with tx = 1.
    const int x0 = std::min(static_cast<int>(fx), resolution_ - 2);
    const int z0 = std::min(static_cast<int>(fz), resolution_ - 2);
    const float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
    const float a = Mathf::LerpUnclamped(HeightAt(x0, z0), HeightAt(x0 + 1, z0), tx);
    const float b = Mathf::LerpUnclamped(HeightAt(x0, z0 + 1), HeightAt(x0 + 1, z0 + 1), tx);
    return Mathf::LerpUnclamped(a, b, tz);
}

float TerrainData::Weight(int layer, int x, int z) const {
    // A layer that does not exist weighs 0, which BuildMaterial relies on when it fills the
    // channels past the layer count.
    if (layer < 0 || layer >= layerCount() || x < 0 || z < 0 || x >= weightResolution_ || z >= weightResolution_)
        return 0.0f;
    // The layers of one sample lie side by side, the same layout that Blur and FromJson use.
    return weights_[static_cast<std::size_t>((z * weightResolution_ + x) * layerCount() + layer)];
}

void TerrainData::BuildMesh() {
    const int n = resolution_;
    const float dx = size_.x / (n - 1), dz = size_.z / (n - 1);
    std::vector<Vector3> v, nrm;
    std::vector<Vector2> uv;
    v.reserve(static_cast<std::size_t>(n) * n);
    nrm.reserve(v.capacity());
    uv.reserve(v.capacity());
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            v.emplace_back(x * dx, HeightAt(x, z), z * dz);
            // Slope from the neighbours on both sides, two steps apart. On a border HeightAt
            // repeats the edge sample, so the difference spans a single step and is divided by dx
            // alone. Heights 2 and 6 around an inner sample with dx = 2 give 4 / 4 = 1.
            const float sx = (HeightAt(x + 1, z) - HeightAt(x - 1, z)) / (dx * (x > 0 && x < n - 1 ? 2.0f : 1.0f));
            const float sz = (HeightAt(x, z + 1) - HeightAt(x, z - 1)) / (dz * (z > 0 && z < n - 1 ? 2.0f : 1.0f));
            nrm.push_back(Vector3(-sx, 1.0f, -sz).normalized());
            uv.emplace_back(static_cast<float>(x) / (n - 1), static_cast<float>(z) / (n - 1));
        }
    // Each cell is split along the same diagonal as the collider's height field, (x+1, z)–(x, z+1), so
    // the wheels roll on the surface that is drawn. Clockwise seen from above.
    std::vector<int> tris;
    tris.reserve(static_cast<std::size_t>(n - 1) * (n - 1) * 6);
    for (int z = 0; z < n - 1; ++z)
        for (int x = 0; x < n - 1; ++x) {
            // With n = 65 the first cell has corners 0, 1, 65 and 66 and gives the triangles 0,
            // 65, 1 and 1, 65, 66, which share the edge from 1 to 65.
            const int i00 = z * n + x, i10 = i00 + 1, i01 = i00 + n, i11 = i01 + 1;
            tris.insert(tris.end(), {i00, i01, i10, i10, i01, i11});
        }
    mesh_ = std::make_shared<Mesh>("Terrain");
    mesh_->SetVertices(v);
    mesh_->SetNormals(nrm);
    mesh_->SetUVs(uv);
    mesh_->SetTriangles(tris, 0);
    mesh_->RecalculateBounds();
}

void TerrainData::BuildMaterial() {
    const int W = weightResolution_;
    auto splat = std::make_shared<Texture2D>(W, W, Color(0, 0, 0, 0));
    std::uint8_t* px = splat->mutableData();
    // Each layer takes one of a texel's four bytes, so kMaxLayers must not exceed 4. Adding 0.5
    // rounds to the nearest byte: a weight of 0.5 becomes 128.
    for (int z = 0; z < W; ++z)
        for (int x = 0; x < W; ++x)
            for (int l = 0; l < kMaxLayers; ++l)
                px[(static_cast<std::size_t>(z) * W + x) * 4 + l] =
                    static_cast<std::uint8_t>(std::clamp(Weight(l, x, z), 0.0f, 1.0f) * 255.0f + 0.5f);
    splat->Apply();
    auto layers = std::make_shared<TerrainLayers>();
    layers->splat = std::move(splat);
    layers->count = layerCount();
    for (int l = 0; l < layerCount(); ++l) {
        layers->colors[static_cast<std::size_t>(l)] = layers_[static_cast<std::size_t>(l)].color;
        layers->detail[static_cast<std::size_t>(l)] = std::max(0.0f, layers_[static_cast<std::size_t>(l)].detail);
        layers->contrast[static_cast<std::size_t>(l)] =
            std::clamp(layers_[static_cast<std::size_t>(l)].contrast, 0.0f, 1.0f);
    }
    material_ = std::make_shared<Material>("Terrain");
    material_->SetSmoothness(0.05f);
    material_->SetTerrainLayers(std::move(layers));
}

std::shared_ptr<TerrainData> TerrainData::FromJson(const nlohmann::json& json, const std::string& file,
                                                   DataErrors& errors) {
    // Problems are collected in a list of their own, so errors the caller already holds from
    // elsewhere do not make this file fail.
    DataErrors mine(file);
    if (!json.is_object()) {
        mine.Add("", "a terrain file is a JSON object");
        errors.Append(mine);
        return nullptr;
    }
    TerrainFile f;
    JsonFieldReader reader(mine, nullptr);
    reader.Read(json, FieldType<TerrainFile>::Get(), &f, "");
    // If the fields could not be read, the checks below would only add misleading errors about
    // values the file never supplied.
    if (!mine.empty()) {
        errors.Append(mine);
        return nullptr;
    }

    // Written as a negated range, so that NaN, which fails every comparison, is rejected too.
    for (float s : {f.size.x, f.size.y, f.size.z})
        if (!(s > 0.0f && s <= kMaxExtent))
            mine.Add("/size", fmt::format("each extent is above 0 and at most {} m", kMaxExtent));
    if (f.resolution < 2 || f.resolution > kMaxGrid)
        mine.Add("/resolution", fmt::format("{} is not 2 to {} samples", f.resolution, kMaxGrid));
    if (f.weightResolution < 2 || f.weightResolution > kMaxWeightResolution)
        mine.Add("/weightResolution", fmt::format("{} is not 2 to {} samples", f.weightResolution, kMaxWeightResolution));
    if (!(f.softness >= 0.0f && f.softness <= 100.0f))
        mine.Add("/softness", "the blend width is 0 to 100 m");

    // Layers and their keys.
    if (f.layers.empty() || f.layers.size() > static_cast<std::size_t>(kMaxLayers))
        mine.Add("/layers", fmt::format("a terrain has 1 to {} layers (this one has {})", kMaxLayers, f.layers.size()));
    // A key's position in this string is its layer's index, and the paint lookup depends on that.
    std::string keys;
    for (std::size_t i = 0; i < f.layers.size(); ++i) {
        const std::string& key = f.layers[i].key;
        const std::string path = JsonPathJoin(JsonPathJoin("/layers", i), "key");
        if (key.size() != 1 || key[0] == ' ')
            mine.Add(path, "a layer's key is one visible character");
        else if (keys.find(key[0]) != std::string::npos)
            mine.Add(path, fmt::format("the key '{}' already paints layer {}", key, keys.find(key[0])));
        // A key of the wrong length still takes one place, so the keys after it keep their layer's
        // index.
        keys += key.size() == 1 ? key[0] : '\0';
    }

    // Heights: digits, 9 being the full height.
    std::vector<float> grid;
    int n = 0;
    if (CheckGrid(f.heights, "/heights", mine)) {
        n = static_cast<int>(f.heights.size());
        grid.assign(static_cast<std::size_t>(n) * n, 0.0f);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                const char ch = f.heights[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
                if (ch < '0' || ch > '9') {
                    mine.Add(JsonPathJoin("/heights", static_cast<std::size_t>(r)),
                             fmt::format("'{}' in column {} is not a height (0 to 9)", ch, c));
                    continue;
                }
                // Turns the file's far-edge-first rows around: with n = 3, row 0 is stored at z
                // index 2. The digits scale to 0 to 1, so '3' becomes 0.333.
                grid[static_cast<std::size_t>((n - 1 - r) * n + c)] = static_cast<float>(ch - '0') / 9.0f;
            }
    }

    // Paint: one layer key per cell.
    std::vector<int> paint;
    int m = 0;
    if (CheckGrid(f.paint, "/paint", mine)) {
        m = static_cast<int>(f.paint.size());
        paint.assign(static_cast<std::size_t>(m) * m, 0);
        for (int r = 0; r < m; ++r)
            for (int c = 0; c < m; ++c) {
                const char ch = f.paint[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
                // A zero character is refused here because it could match the placeholder of a bad
                // key.
                const std::size_t layer = ch ? keys.find(ch) : std::string::npos;
                if (layer == std::string::npos) {
                    mine.Add(JsonPathJoin("/paint", static_cast<std::size_t>(r)),
                             fmt::format("'{}' in column {} is no layer's key", ch, c));
                    continue;
                }
                paint[static_cast<std::size_t>((m - 1 - r) * m + c)] = static_cast<int>(layer);
            }
    }
    // The checks since the fields were read all report before giving up, so a designer sees these
    // problems together. Past this point both grids are square with at least two rows, and each
    // painted cell holds a valid layer index.
    if (!mine.empty()) {
        errors.Append(mine);
        return nullptr;
    }

    // Weights: the paint read at each weight sample, then softened so neighbouring layers blend.
    const int W = f.weightResolution, L = static_cast<int>(f.layers.size());
    std::vector<float> weights(static_cast<std::size_t>(W) * W * L, 0.0f);
    for (int z = 0; z < W; ++z)
        for (int x = 0; x < W; ++x) {
            // Takes the paint cell under the centre of the weight sample: with W = 128 and m = 16,
            // x = 8 gives 8.5 / 128 * 16 = 1.06, so cell 1. That layer gets the full weight and
            // the others stay at 0.
            const int c = std::min(m - 1, static_cast<int>((x + 0.5f) / W * m));
            const int r = std::min(m - 1, static_cast<int>((z + 0.5f) / W * m));
            weights[static_cast<std::size_t>((z * W + x) * L + paint[static_cast<std::size_t>(r * m + c)])] = 1.0f;
        }
    // Half the blend width, counted in weight samples. A softness of 2 m on 100 m with 128 samples
    // gives 1 / 0.78 = 1.28, rounded to 1. A radius of 0 leaves hard borders.
    const int radius = static_cast<int>(std::lround(f.softness * 0.5f / (f.size.x / W)));
    // Blurring along x and then along z gives a square blur at the cost of two short passes.
    Blur(weights, W, L, radius, true);
    Blur(weights, W, L, radius, false);

    std::vector<Layer> layers;
    for (const TerrainLayerFile& l : f.layers) layers.push_back(Layer{l.name, l.color, l.detail, l.contrast});
    return std::make_shared<TerrainData>(f.size, f.resolution, Smooth(grid, n, f.resolution), std::move(layers), W,
                                         std::move(weights));
}

std::shared_ptr<TerrainData> TerrainData::Load(const std::string& name, DataErrors& errors) {
    const std::filesystem::path file = Assets::PathOf(name);
    DataErrors mine(file.string());
    nlohmann::json json;
    if (!Assets::ReadJsonFile(file, json, mine)) {
        errors.Append(mine);
        return nullptr;
    }
    // FromJson starts its own error list for the same file, so the caller's list is passed
    // straight on.
    return FromJson(json, file.string(), errors);
}

void TerrainData::Register() {
    Assets::RegisterLoader<TerrainData>(&TerrainData::Load);
}

namespace {
// The comma expression runs Register while this file's globals are initialised; the constant
// itself is not used.
[[maybe_unused]] const bool kRegistered = (TerrainData::Register(), true);
}

}  // namespace engine
