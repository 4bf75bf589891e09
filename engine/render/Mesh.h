#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

// Geometry kept on the CPU so game code can read and rewrite it (body damage moves vertices every
// impact). Triangles are index triples per sub-mesh, clockwise when seen from the front; sub-mesh i is
// drawn with material i of its renderer. Nothing is recomputed behind the caller's back: after
// SetVertices, call RecalculateNormals and RecalculateBounds when they should follow. The GPU copy is
// refreshed lazily, the first time the mesh is drawn after a change (version() tells it apart).
class Mesh {
public:
    Mesh();
    explicit Mesh(std::string name);
    // A copy is a new mesh: own id, own GPU buffers, same data.
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);
    ~Mesh();

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    const std::vector<Vector3>& vertices() const { return vertices_; }
    void GetVertices(std::vector<Vector3>& out) const { out = vertices_; }
    // Replacing the positions with a different count drops normals, uvs and colours that no longer
    // match, and every sub-mesh whose indices would point past the end.
    void SetVertices(const std::vector<Vector3>& vertices);

    const std::vector<Vector3>& normals() const { return normals_; }
    void GetNormals(std::vector<Vector3>& out) const { out = normals_; }
    // Ignored unless empty or one per vertex.
    bool SetNormals(const std::vector<Vector3>& normals);

    const std::vector<Vector2>& uv() const { return uv_; }
    bool SetUVs(const std::vector<Vector2>& uv);
    const std::vector<Color>& colors() const { return colors_; }
    bool SetColors(const std::vector<Color>& colors);

    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    void SetSubMeshCount(int count);
    const std::vector<int>& GetTriangles(int subMesh) const;
    // Rejects (returns false, changes nothing) a list whose length is not a multiple of three or that
    // names a vertex that does not exist. The sub-mesh list grows to hold subMesh.
    bool SetTriangles(const std::vector<int>& triangles, int subMesh = 0);
    // All sub-meshes one after another.
    std::vector<int> triangles() const;
    int triangleIndexCount() const;

    // Smooth normals: each vertex gets the area-weighted mean of the faces that use it. Vertices that are
    // duplicated along a seam keep a hard edge there.
    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& bounds() const { return bounds_; }
    void SetBounds(const Bounds& b) { bounds_ = b; }

    // Meshes can be marked as not readable from the CPU (the damage system skips those).
    bool isReadable() const { return readable_; }
    void SetReadable(bool readable) { readable_ = readable; }

    void Clear();
    // Call after changing data through other means so the GPU copy is refreshed.
    void MarkModified() { ++version_; }

    // Unique for the program's life, never reused (GPU caches key on it).
    std::uint64_t id() const { return id_; }
    // Grows by one on every change of the data.
    std::uint32_t version() const { return version_; }
    // Times the GPU copy was (re)built; the renderer counts them, tests read them.
    std::uint32_t uploadCount() const { return uploads_; }
    void NoteUploaded() const { ++uploads_; }

private:
    std::string name_;
    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<std::vector<int>> subMeshes_;
    Bounds bounds_;
    bool readable_ = true;
    std::uint64_t id_;
    std::uint32_t version_ = 1;
    mutable std::uint32_t uploads_ = 0;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace engine
