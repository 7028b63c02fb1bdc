#pragma once
// World-space geometry a navigation mesh is built from: loose triangles (floors, ramps, walls)
// and solid boxes (crates, pillars, furniture) whose inside is never walkable.
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace vigil
{

// A closed, solid box. Its faces are rasterised like any triangles (an up-facing face within the
// slope limit can be stood on); the ground inside it is marked unwalkable, which loose triangles
// alone would not give (the voxeliser sees a box as a hollow shell and lets agents walk inside
// one that is taller than they are).
struct NavSolidBox
{
    Vec3 center;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f}; // world units, each > 0, before rotation
    Quat rotation;
};

// A named stretch of a source, such as one collider of a level: everything added from BeginPart on,
// up to the next part. Build names the part a problem lies in, and counts its indices within it.
struct NavSourcePart
{
    std::string name;
    std::size_t firstVertex = 0;
    std::size_t firstIndex = 0;
    std::size_t firstBox = 0;
};

struct NavMeshSource
{
    // Triangles as index triples into `vertices`. A triangle's walkable side is the one from which its
    // corners run clockwise (left-handed engine): Cross(b - a, c - a) is its normal, and only a
    // normal within the slope limit of straight up is walkable. A floor wound the other way is a ceiling.
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    std::vector<NavSolidBox> solidBoxes;
    // In the order begun. What was added before the first part belongs to none.
    std::vector<NavSourcePart> parts;

    // What is added from now on belongs to a new part.
    void BeginPart(std::string name);
    // The part a vertex, an entry of `indices` or a solid box belongs to, or -1 for none.
    int PartOfVertex(std::size_t vertex) const;
    int PartOfIndex(std::size_t index) const;
    int PartOfBox(std::size_t box) const;

    void AddTriangle(Vec3 a, Vec3 b, Vec3 c);
    // Appends a mesh in world space; its indices are relative to `meshVertices`.
    void AddMesh(std::span<const Vec3> meshVertices, std::span<const int> meshIndices);
    // Appends a mesh placed by a transform (scale, then rotation, then position). A mirroring scale
    // (an odd number of negative components) keeps the walkable side by reversing the winding.
    void AddMesh(std::span<const Vec3> meshVertices, std::span<const int> meshIndices, Vec3 position,
                 Quat rotation, Vec3 scale = Vec3::One());
    void AddBox(Vec3 center, Vec3 halfExtents, Quat rotation = Quat::Identity());

    // No triangles and no boxes: nothing to build from.
    bool IsEmpty() const { return indices.empty() && solidBoxes.empty(); }
};

} // namespace vigil
