/*
 * Gathers level geometry into flat arrays and tells which named part an element came from. A part
 * records only the array sizes at the moment it was begun, so it reaches up to the next part's
 * start. The lookups rest on the arrays growing at their ends: removing or reordering elements
 * would shift them into the wrong part.
 */
#include "platform/nav/NavMeshSource.h"

#include <algorithm>
#include <utility>

namespace vigil
{

namespace
{

// The last part starting at or before `position`; parts start in order, as they were begun.
int PartAt(const std::vector<NavSourcePart>& parts, std::size_t position, std::size_t NavSourcePart::*first)
{
    // Finds the first part starting past the position, then steps back one. With starts 0, 3, 3,
    // position 3 gives part 2, so an empty part never claims an element; a position before the
    // first start gives -1.
    const auto after =
        std::upper_bound(parts.begin(), parts.end(), position,
                         [first](std::size_t p, const NavSourcePart& part) { return p < part.*first; });
    return static_cast<int>(after - parts.begin()) - 1;
}

} // namespace

void NavMeshSource::BeginPart(std::string name)
{
    parts.push_back({std::move(name), vertices.size(), indices.size(), solidBoxes.size()});
}

int NavMeshSource::PartOfVertex(std::size_t vertex) const
{
    return PartAt(parts, vertex, &NavSourcePart::firstVertex);
}

int NavMeshSource::PartOfIndex(std::size_t index) const
{
    return PartAt(parts, index, &NavSourcePart::firstIndex);
}

int NavMeshSource::PartOfBox(std::size_t box) const
{
    return PartAt(parts, box, &NavSourcePart::firstBox);
}

void NavMeshSource::AddTriangle(Vec3 a, Vec3 b, Vec3 c)
{
    const int base = static_cast<int>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    indices.push_back(base);
    indices.push_back(base + 1);
    indices.push_back(base + 2);
}

void NavMeshSource::AddMesh(std::span<const Vec3> meshVertices, std::span<const int> meshIndices)
{
    AddMesh(meshVertices, meshIndices, Vec3::Zero(), Quat::Identity(), Vec3::One());
}

void NavMeshSource::AddMesh(std::span<const Vec3> meshVertices, std::span<const int> meshIndices,
                            Vec3 position, Quat rotation, Vec3 scale)
{
    // Taken before the vertices are appended, since the mesh counts its indices from its own first
    // vertex.
    const int base = static_cast<int>(vertices.size());
    vertices.reserve(vertices.size() + meshVertices.size());
    for (const Vec3& v : meshVertices)
        vertices.push_back(position + rotation * Vec3::Scale(v, scale));

    // Out-of-range indices are kept as they are (shifted) so that Build reports them.
    const bool mirrored = scale.x * scale.y * scale.z < 0.0f;
    indices.reserve(indices.size() + meshIndices.size());
    for (std::size_t i = 0; i < meshIndices.size(); ++i)
    {
        // Mirroring swaps the last two corners of a triangle: 0 1 2 is stored as 0 2 1. The bound
        // on i + 1 keeps an incomplete last triple from reading past the end.
        std::size_t source = i;
        if (mirrored && i + 1 < meshIndices.size() && i % 3 == 1)
            source = i + 1;
        else if (mirrored && i % 3 == 2)
            source = i - 1;
        indices.push_back(base + meshIndices[source]);
    }
}

void NavMeshSource::AddBox(Vec3 center, Vec3 halfExtents, Quat rotation)
{
    solidBoxes.push_back(NavSolidBox{center, halfExtents, rotation});
}

} // namespace vigil
