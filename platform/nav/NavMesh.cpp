/*
 * Turns level triangles and solid boxes into a Detour navigation mesh with Recast, then answers
 * nearest-point and path queries on it. Build checks its input, voxelises the geometry, shrinks
 * the walkable space to suit the agent, makes polygons and packs them into a single tile; a failed
 * step fills in the error and returns null. The queries go through Impl::Nearest, which finds the
 * surface point closest to a position. FindPath also writes to buffers and a node pool held in
 * Impl, so two path searches on one mesh must not overlap.
 */
#include "platform/nav/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourStatus.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

namespace vigil
{

namespace
{

// Recast stores span heights in a few bits and clamps what lies above RC_SPAN_MAX_HEIGHT, so the
// layer limit that Build enforces must not exceed it.
static_assert(NAV_MAX_GRID_LAYERS <= RC_SPAN_MAX_HEIGHT);

// Polygon flag for ordinary ground; Detour's default filter ignores polygons whose flags are 0.
constexpr unsigned short POLY_FLAG_WALK = NAV_AREA_WALKABLE;
constexpr int MAX_VERTS_PER_POLY = 6; // Detour's limit
// Detour's node pool indexes nodes with 16 bits.
constexpr int MAX_QUERY_NODES = 65535;

// Recast and Detour objects come from the libraries' own allocators and must go back through the
// matching free function. These deleters let the early returns in Build release whatever exists by
// then.
struct HeightfieldDeleter
{
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactHeightfieldDeleter
{
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourSetDeleter
{
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter
{
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct PolyMeshDetailDeleter
{
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
struct DetourDataDeleter
{
    void operator()(unsigned char* p) const { dtFree(p); }
};
struct DetourMeshDeleter
{
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct DetourQueryDeleter
{
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};

// Keeps Recast's last error message so a failed step can say why.
class BuildContext final : public rcContext
{
public:
    // The true switches logging on, without which rcContext would not call doLog; timing is not
    // used.
    BuildContext() : rcContext(true) { enableTimer(false); }
    const std::string& LastError() const { return m_LastError; }

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override
    {
        // A later error replaces an earlier one. The max keeps a negative length from turning into
        // a huge unsigned count.
        if (category == RC_LOG_ERROR) m_LastError.assign(msg, static_cast<std::size_t>(std::max(len, 0)));
    }

private:
    std::string m_LastError;
};

using Kind = NavMeshBuildError::Kind;

// Returns null so that Build can record the error and leave in one statement. A part of -1 means
// that the fault belongs to no particular part.
std::unique_ptr<NavMesh> Fail(NavMeshBuildError& error, Kind kind, std::string what, int part = -1)
{
    error = {kind, std::move(what), part};
    return nullptr;
}

// The same for the checks that return bool.
bool Refuse(NavMeshBuildError& error, Kind kind, std::string what, int part = -1)
{
    Fail(error, kind, std::move(what), part);
    return false;
}

std::string Number(float v)
{
    // The %g format drops trailing zeros, so 0.3 reads "0.3" where std::to_string would give
    // "0.300000".
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

std::string RecastFailure(const char* step, const BuildContext& context)
{
    std::string message = std::string(step) + " failed";
    // Recast may fail without logging an error; the brackets are then left out.
    if (!context.LastError().empty()) message += " (" + context.LastError() + ")";
    return message;
}

bool IsFinite(float v)
{
    return std::isfinite(v);
}

// Truncated and kept in int range (a huge area over a tiny cell would overflow).
int ToCellCount(double cells)
{
    return static_cast<int>(std::clamp(cells, 0.0, 1e9));
}

// Returns the first problem found, or an empty string when the settings can be used. The order
// counts: cellHeight is known to be finite and positive before agentHeight is compared with it.
std::string CheckSettings(const NavMeshSettings& s)
{
    // NaN and infinity fail both tests, so the later divisions and roundings start from finite
    // numbers.
    auto positive = [](float v) { return IsFinite(v) && v > 0.0f; };
    auto nonNegative = [](float v) { return IsFinite(v) && v >= 0.0f; };
    if (!positive(s.cellSize) || !positive(s.cellHeight)) return "cellSize and cellHeight must be > 0";
    // Recast needs at least 3 cells of headroom. With cellHeight 0.2 the agent must be at least
    // 0.6 tall.
    if (!positive(s.agentHeight) || s.agentHeight < 3.0f * s.cellHeight)
        return "agentHeight must be at least 3 cells (3 * cellHeight)";
    if (!nonNegative(s.agentRadius)) return "agentRadius must be >= 0";
    if (!nonNegative(s.maxClimb) || s.maxClimb >= s.agentHeight)
        return "maxClimb must be >= 0 and below agentHeight";
    // The slope limit is compared through its cosine, which reaches 0 at 90 degrees and would let
    // near-vertical walls count as floor.
    if (!IsFinite(s.maxSlope) || s.maxSlope < 0.0f || s.maxSlope >= 90.0f)
        return "maxSlope must be in [0, 90) degrees";
    if (!nonNegative(s.minRegionArea) || !nonNegative(s.mergeRegionArea) || !nonNegative(s.maxEdgeLength) ||
        !nonNegative(s.maxEdgeError) || !nonNegative(s.detailSampleDistance) ||
        !nonNegative(s.detailSampleMaxError) || !nonNegative(s.onMeshDistance))
        return "region areas, edge limits, detail sampling and onMeshDistance must be >= 0";
    return {};
}

// Where part `part` (-1: what comes before the first part) begins and ends in one of the source's
// arrays, `total` long.
struct PartRange
{
    std::size_t begin = 0;
    std::size_t end = 0;
    // Gives 0 when a part starts after the next one, where the unsigned subtraction would wrap
    // round to a huge size.
    std::size_t Size() const { return end > begin ? end - begin : 0; }
};

// A part stores only where it starts, so it ends where the next one starts, and the last at the
// array's end. The member pointer picks the array. With firstIndex 6 and 18 and a total of 30,
// part -1 is [0, 6), part 0 is [6, 18) and part 1 is [18, 30).
PartRange RangeOf(const NavMeshSource& source, int part, std::size_t NavSourcePart::*first, std::size_t total)
{
    // For part -1 this is 0, the first real part; without parts, the range then covers the whole
    // array.
    const std::size_t next = static_cast<std::size_t>(part + 1);
    return {part < 0 ? 0 : source.parts[static_cast<std::size_t>(part)].*first,
            next < source.parts.size() ? source.parts[next].*first : total};
}

// Indices in messages count within the part at fault, so that they match the part's own data.
bool CheckSource(const NavMeshSource& source, NavMeshBuildError& error)
{
    const std::size_t indexCount = source.indices.size();
    const std::size_t vertexCount = source.vertices.size();
    const std::size_t boxCount = source.solidBoxes.size();
    if (source.IsEmpty())
        return Refuse(error, Kind::Source, "the source is empty (no triangles and no solid boxes)");
    // Tested per part, as errors can cancel out in the sum: parts of 4 and 5 indices total 9, yet
    // one triangle would straddle both. Starting at -1 includes indices that come before the first
    // part.
    for (int part = -1; part < static_cast<int>(source.parts.size()); ++part)
    {
        const std::size_t count = RangeOf(source, part, &NavSourcePart::firstIndex, indexCount).Size();
        if (count % 3 != 0)
            return Refuse(error, Kind::Source,
                          "the index count " + std::to_string(count) + " is not a multiple of 3", part);
    }
    // The ranges add up to the whole array only if the parts are in order, so the total is tested
    // as well.
    if (indexCount % 3 != 0)
        return Refuse(error, Kind::Source,
                      "the index count " + std::to_string(indexCount) + " is not a multiple of 3");
    for (std::size_t i = 0; i < indexCount; ++i)
    {
        const int index = source.indices[i];
        if (index >= 0 && static_cast<std::size_t>(index) < vertexCount) continue;
        const int part = source.PartOfIndex(i);
        const PartRange vertices = RangeOf(source, part, &NavSourcePart::firstVertex, vertexCount);
        // Indices address the whole vertex array, but the message counts from the part's first
        // vertex. With 20 vertices and a part starting at 10, index 25 is reported as 15 outside
        // 10 vertices. The difference can be negative, hence the signed type.
        const long long relative = static_cast<long long>(index) - static_cast<long long>(vertices.begin);
        const std::size_t at = i - RangeOf(source, part, &NavSourcePart::firstIndex, indexCount).begin;
        return Refuse(error, Kind::Source,
                      "index " + std::to_string(relative) + " at " + std::to_string(at) + " is outside the " +
                          std::to_string(vertices.Size()) + " vertices",
                      part);
    }
    // Only vertices that triangles use: the others play no part in the mesh.
    for (const int index : source.indices)
    {
        // The loop above has already refused negative and too large indices, so the cast and the
        // lookup are in range.
        const std::size_t vertex = static_cast<std::size_t>(index);
        if (source.vertices[vertex].IsFinite()) continue;
        const int part = source.PartOfVertex(vertex);
        const std::size_t relative =
            vertex - RangeOf(source, part, &NavSourcePart::firstVertex, vertexCount).begin;
        return Refuse(error, Kind::Source, "vertex " + std::to_string(relative) + " is not finite", part);
    }
    for (std::size_t i = 0; i < boxCount; ++i)
    {
        const NavSolidBox& box = source.solidBoxes[i];
        const Vec3 h = box.halfExtents;
        const Quat& q = box.rotation;
        const bool finiteRotation = IsFinite(q.x) && IsFinite(q.y) && IsFinite(q.z) && IsFinite(q.w);
        // A squared length of at least 1e-6 is what lets NormalizedRotation divide by the length;
        // the rotation need not be normalised by the caller.
        if (box.center.IsFinite() && h.IsFinite() && h.x > 0.0f && h.y > 0.0f && h.z > 0.0f &&
            finiteRotation && Quat::Dot(q, q) >= 1e-6f)
            continue;
        const int part = source.PartOfBox(i);
        const PartRange boxes = RangeOf(source, part, &NavSourcePart::firstBox, boxCount);
        // A part of one box (a box collider, say) has no use for its number.
        const std::string which =
            part >= 0 && boxes.Size() == 1 ? "its solid box" : "solid box " + std::to_string(i - boxes.begin);
        return Refuse(error, Kind::Source,
                      which + " needs a finite center, half extents > 0 and a non-zero rotation", part);
    }
    return true;
}

Quat NormalizedRotation(Quat q)
{
    // Relies on CheckSource having refused rotations of (nearly) zero length.
    const float length = std::sqrt(Quat::Dot(q, q));
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

void AppendFloats(std::vector<float>& out, Vec3 v)
{
    out.push_back(v.x);
    out.push_back(v.y);
    out.push_back(v.z);
}

// Twelve triangles, each wound so that its normal points out of the box.
void AppendBoxTriangles(const NavSolidBox& box, std::vector<float>& verts, std::vector<int>& tris)
{
    const Quat q = NormalizedRotation(box.rotation);
    const Vec3 h = box.halfExtents;
    // Must be taken before the corners are appended: it is the index that corner 0 will get, and
    // the triangles below are offset by it.
    const int base = static_cast<int>(verts.size() / 3);
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i)
    {
        // The bits of i pick the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 (binary
        // 101) is (+x, -y, +z). The face table below depends on this numbering.
        const Vec3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        corners[i] = box.center + q * local;
        AppendFloats(verts, corners[i]);
    }
    // Each face: four corners going round it, and the local axis it faces.
    struct Face
    {
        int c[4];
        Vec3 outward;
    };
    // The corners of a face share one bit: 0, 2, 6 and 4 have bit 0 clear, so they lie on -x.
    // Neighbours in a list differ in one bit, so they are joined by an edge, not a diagonal.
    const Face faces[6] = {
        {{0, 2, 6, 4}, {-1, 0, 0}}, {{1, 3, 7, 5}, {1, 0, 0}},  {{0, 1, 5, 4}, {0, -1, 0}},
        {{2, 3, 7, 6}, {0, 1, 0}},  {{0, 1, 3, 2}, {0, 0, -1}}, {{4, 5, 7, 6}, {0, 0, 1}},
    };
    for (const Face& face : faces)
    {
        const Vec3 outward = q * face.outward;
        const int a = face.c[0];
        // Splits the face into a fan from its first corner: {0, 2, 6, 4} becomes (0, 2, 6) and (0,
        // 6, 4).
        for (int t = 0; t < 2; ++t)
        {
            int b = face.c[1 + t];
            int c = face.c[2 + t];
            // Recast judges walkability by the normal, so a box top must face up. For an unrotated
            // box with half extents 1, the top's corners 2, 3, 7 give a cross product of (0, -4,
            // 0), against the outward (0, 1, 0); the swap makes it 2, 7, 3. The bottom's 0, 1, 5
            // already point down and stay.
            if (Vec3::Dot(Vec3::Cross(corners[b] - corners[a], corners[c] - corners[a]), outward) < 0.0f)
                std::swap(b, c);
            tris.push_back(base + a);
            tris.push_back(base + b);
            tris.push_back(base + c);
        }
    }
}

// Marks ground inside solid boxes unwalkable. A walkable span is tested a little above its floor,
// in the box's own frame: ground under or inside a box is then inside it, while the top of a box
// (or anything standing on it) is just above and stays walkable, also when the box is tilted.
void MarkSolidBoxes(const std::vector<NavSolidBox>& boxes, rcCompactHeightfield& chf)
{
    // Rasterising fills just the surface of a box, so the hollow inside can look like floor with
    // headroom. A span's floor is rounded to whole cells, and the extra cell and a half keeps the
    // probe clear of a box's top. With ch 0.2 and a box from 0 to 1, ground at 0 is probed at 0.3,
    // inside, and the top at 1.3, outside.
    const float probeHeight = 1.5f * chf.ch;
    for (const NavSolidBox& box : boxes)
    {
        const Quat q = NormalizedRotation(box.rotation);
        const Vec3 h = box.halfExtents;
        // An axis-aligned box round the rotated corners limits the columns to visit; the exact
        // test comes later, per span.
        Vec3 lo = box.center;
        Vec3 hi = box.center;
        for (int i = 0; i < 8; ++i)
        {
            const Vec3 corner =
                box.center + q * Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
            lo = Vec3::Min(lo, corner);
            hi = Vec3::Max(hi, corner);
        }
        // Floor rounds a negative offset down where a plain cast would round it towards zero; the
        // limits then keep the loop inside the grid. A box that reaches bmax would otherwise give
        // column chf.width, one past the last.
        const int x0 = std::max(0, static_cast<int>(std::floor((lo.x - chf.bmin[0]) / chf.cs)));
        const int z0 = std::max(0, static_cast<int>(std::floor((lo.z - chf.bmin[2]) / chf.cs)));
        const int x1 = std::min(chf.width - 1, static_cast<int>(std::floor((hi.x - chf.bmin[0]) / chf.cs)));
        const int z1 = std::min(chf.height - 1, static_cast<int>(std::floor((hi.z - chf.bmin[2]) / chf.cs)));
        for (int z = z0; z <= z1; ++z)
        {
            for (int x = x0; x <= x1; ++x)
            {
                // Columns are stored row by row along z, and chf.height counts rows along z, not
                // levels. A cell names a run of spans, one for each open space above a floor in
                // that column.
                const rcCompactCell& cell = chf.cells[x + z * chf.width];
                const unsigned int end = cell.index + cell.count;
                for (unsigned int i = cell.index; i < end; ++i)
                {
                    // Areas change only from walkable to null here, so overlapping boxes can be
                    // handled in any order.
                    if (chf.areas[i] == RC_NULL_AREA) continue;
                    const Vec3 probe{chf.bmin[0] + (static_cast<float>(x) + 0.5f) * chf.cs,
                                     chf.bmin[1] + static_cast<float>(chf.spans[i].y) * chf.ch + probeHeight,
                                     chf.bmin[2] + (static_cast<float>(z) + 0.5f) * chf.cs};
                    // Undoing the rotation reduces a tilted box to three comparisons with its half
                    // extents. The comparisons are strict, so a probe exactly on a face counts as
                    // outside.
                    const Vec3 local = q.InverseRotate(probe - box.center);
                    if (std::fabs(local.x) < h.x && std::fabs(local.y) < h.y && std::fabs(local.z) < h.z)
                        chf.areas[i] = RC_NULL_AREA;
                }
            }
        }
    }
}

// Finds the polygon point nearest to a position among the polygons a box query touches.
class NearestPointQuery final : public dtPolyQuery
{
public:
    // Keeps a reference and a pointer, not copies, so the query and the point must outlive this
    // object.
    NearestPointQuery(const dtNavMeshQuery& query, const float* point) : m_Query(query), m_Point(point) {}

    // Detour may hand over the polygons in several batches, so the best result is kept in members
    // between calls. Distances are plain straight lines, unlike findNearestPoly, which favours a
    // polygon right above or below the point within climb height.
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            float closest[3];
            if (dtStatusFailed(m_Query.closestPointOnPoly(refs[i], m_Point, closest, nullptr))) continue;
            const float d = dtVdistSqr(m_Point, closest);
            // Strictly less: of two equally near polygons the first one seen wins.
            if (d < m_BestDistanceSq)
            {
                m_BestDistanceSq = d;
                m_BestRef = refs[i];
                dtVcopy(m_BestPoint, closest);
            }
        }
    }

    dtPolyRef BestRef() const { return m_BestRef; }
    const float* BestPoint() const { return m_BestPoint; }
    float BestDistanceSq() const { return m_BestDistanceSq; }

private:
    const dtNavMeshQuery& m_Query;
    const float* m_Point;
    // Detour uses 0 as the invalid reference, so it stands for nothing found.
    dtPolyRef m_BestRef = 0;
    float m_BestPoint[3] = {};
    float m_BestDistanceSq = std::numeric_limits<float>::max();
};

} // namespace

struct NavMesh::Impl
{
    NavMeshSettings settings;
    // Declared before query, which points into it: members are destroyed in reverse order, so the
    // query goes first.
    std::unique_ptr<dtNavMesh, DetourMeshDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, DetourQueryDeleter> query;
    dtQueryFilter filter;
    Vec3 boundsMin;
    Vec3 boundsMax;
    int polygonCount = 0;
    // FindPath scratch, sized at build: a path never visits more polygons than the mesh has.
    std::vector<dtPolyRef> pathPolys;
    std::vector<float> straightPath; // (x, y, z) per corner

    // Nearest polygon and point within maxDistance (straight-line), or false.
    bool Nearest(Vec3 point, float maxDistance, dtPolyRef* ref, float* nearest) const
    {
        return Nearest(point, maxDistance, filter, ref, nearest);
    }
    bool Nearest(Vec3 point, float maxDistance, const dtQueryFilter& areas, dtPolyRef* ref, float* nearest) const
    {
        // A negative distance has to be refused here, since its square would pass the comparison
        // below.
        if (!point.IsFinite() || !IsFinite(maxDistance) || maxDistance < 0.0f) return false;
        const float center[3] = {point.x, point.y, point.z};
        const float extents[3] = {maxDistance, maxDistance, maxDistance};
        NearestPointQuery search(*query, center);
        // Detour searches a box, whose corners lie farther away than maxDistance, so the true
        // distance is tested as well. With maxDistance 1, a point 0.9 off along each axis is
        // within the box but about 1.56 away. The outputs are written only on success.
        if (dtStatusFailed(query->queryPolygons(center, extents, &areas, &search)) ||
            search.BestRef() == 0 || search.BestDistanceSq() > maxDistance * maxDistance)
            return false;
        *ref = search.BestRef();
        dtVcopy(nearest, search.BestPoint());
        return true;
    }
};

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : m_Impl(std::move(impl)) {}
// These are defined here because destroying a unique_ptr needs the complete Impl. A moved-from
// mesh has no Impl, and its queries must not be called.
NavMesh::NavMesh(NavMesh&&) noexcept = default;
NavMesh& NavMesh::operator=(NavMesh&&) noexcept = default;
NavMesh::~NavMesh() = default;

// Wraps the overload below and turns its error into one line, such as "nav mesh build: Ramp: the
// index count 7 is not a multiple of 3" for a part named Ramp. The string is cleared on success,
// and error may be null.
std::unique_ptr<NavMesh> NavMesh::Build(const NavMeshSource& source, const NavMeshSettings& settings,
                                        std::string* error)
{
    NavMeshBuildError failure;
    std::unique_ptr<NavMesh> mesh = Build(source, settings, failure);
    if (error == nullptr) return mesh;
    if (mesh != nullptr)
    {
        error->clear();
        return mesh;
    }
    *error = "nav mesh build: ";
    if (failure.part >= 0 && static_cast<std::size_t>(failure.part) < source.parts.size())
        *error += source.parts[static_cast<std::size_t>(failure.part)].name + ": ";
    *error += failure.what;
    return mesh;
}

// Runs the whole pipeline in order, each stage feeding the next. The error is written only on
// failure, so read it only after a null result.
std::unique_ptr<NavMesh> NavMesh::Build(const NavMeshSource& source, const NavMeshSettings& settings,
                                        NavMeshBuildError& error)
{
    if (const std::string problem = CheckSettings(settings); !problem.empty())
        return Fail(error, Kind::Settings, problem);
    // Must come before the code below, which uses the source's indices to look up vertices without
    // testing them again.
    if (!CheckSource(source, error)) return nullptr;

    std::vector<float> verts;
    std::vector<int> tris;
    // A box adds 8 corners of 3 floats (24) and 12 triangles of 3 indices (36).
    verts.reserve(source.vertices.size() * 3 + source.solidBoxes.size() * 24);
    tris.reserve(source.indices.size() + source.solidBoxes.size() * 36);
    for (const Vec3& v : source.vertices)
        AppendFloats(verts, v);
    // The source's vertices went in first, so its indices still hold unchanged; the boxes' corners
    // follow after them.
    tris.insert(tris.end(), source.indices.begin(), source.indices.end());
    for (const NavSolidBox& box : source.solidBoxes)
        AppendBoxTriangles(box, verts, tris);
    const int vertCount = static_cast<int>(verts.size() / 3);
    const int triCount = static_cast<int>(tris.size() / 3);

    // Voxel units for Recast; Detour takes world units.
    const float cs = settings.cellSize;
    const float ch = settings.cellHeight;
    // Each is rounded to the strict side: height and radius up, climb down. An agent 1.8 tall with
    // ch 0.25 needs 7.2, so 8 cells; a climb of 0.4 is 1.6, so 1 cell; a radius of 0.5 with cs 0.3
    // is 1.67, so 2 cells.
    const int walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / ch));
    const int walkableClimb = static_cast<int>(std::floor(settings.maxClimb / ch));
    const int walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cs));
    const int maxEdgeLength = ToCellCount(settings.maxEdgeLength / cs);
    // An area is divided by the area of one cell: 2 square units at cs 0.5 are 8 cells.
    const int minRegionCells = ToCellCount(settings.minRegionArea / (cs * cs));
    const int mergeRegionCells = ToCellCount(settings.mergeRegionArea / (cs * cs));
    const float maxEdgeError = settings.maxEdgeError / cs;

    // Over the vertices that triangles use, as CheckSource checked only those.
    float bmin[3];
    float bmax[3];
    // CheckSource has refused an empty source, so there is at least one triangle to start from.
    rcVcopy(bmin, &verts[static_cast<std::size_t>(tris[0]) * 3]);
    rcVcopy(bmax, bmin);
    for (const int index : tris)
    {
        rcVmin(bmin, &verts[static_cast<std::size_t>(index) * 3]);
        rcVmax(bmax, &verts[static_cast<std::size_t>(index) * 3]);
    }
    // Counted in double first: a far-flung vertex would overflow Recast's int cell counts.
    const double cellsX = std::floor((static_cast<double>(bmax[0]) - bmin[0]) / cs + 0.5);
    const double cellsZ = std::floor((static_cast<double>(bmax[2]) - bmin[2]) / cs + 0.5);
    const double layers = std::ceil((static_cast<double>(bmax[1]) - bmin[1]) / ch) + walkableHeight + 1;
    if (cellsX > NAV_MAX_GRID_CELLS || cellsZ > NAV_MAX_GRID_CELLS || layers > NAV_MAX_GRID_LAYERS)
    {
        // The cap keeps the conversion to long long in range for extreme extents.
        const auto count = [](double cells)
        { return std::to_string(static_cast<long long>(std::min(cells, 1e15))); };
        return Fail(error, Kind::Limits,
                    "the level is " + count(cellsX) + " x " + count(cellsZ) + " x " + count(layers) +
                        " cells; the limit is " + std::to_string(NAV_MAX_GRID_CELLS) + " along x and z and " +
                        std::to_string(NAV_MAX_GRID_LAYERS) + " along y: raise cellSize or cellHeight");
    }
    int width = 0;
    int height = 0;
    rcCalcGridSize(bmin, bmax, cs, &width, &height);
    // Rounding can leave no column at all: an extent of 0.1 at cellSize 0.3 gives 0.83, cut to 0.
    if (width <= 0 || height <= 0)
        return Fail(error, Kind::NoGround,
                    "the geometry has no extent along x or z: all of it is less than one cell (cellSize " +
                        Number(cs) + ") across, too small to stand on");

    BuildContext context;
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&context, *solid, width, height, bmin, bmax, cs, ch))
        return Fail(error, Kind::Internal, RecastFailure("creating the heightfield", context));

    // Marking only sets triangles that are flat enough and leaves the others as they are, so they
    // must start as unwalkable.
    std::vector<unsigned char> areas(static_cast<std::size_t>(triCount), RC_NULL_AREA);
    rcMarkWalkableTriangles(&context, settings.maxSlope, verts.data(), vertCount, tris.data(), triCount,
                            areas.data());
    // Triangles that are too steep are rasterised as well: they are not floor, but they still
    // block the way.
    if (!rcRasterizeTriangles(&context, verts.data(), vertCount, tris.data(), areas.data(), triCount, *solid,
                              walkableClimb))
        return Fail(error, Kind::Internal, RecastFailure("rasterising the triangles", context));

    // The order matters. The first filter makes low obstacles that can be stepped onto walkable
    // and would bring back ledges if it ran after the second. The third drops floors with too
    // little headroom.
    rcFilterLowHangingWalkableObstacles(&context, walkableClimb, *solid);
    rcFilterLedgeSpans(&context, walkableHeight, walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactHeightfieldDeleter> compact(rcAllocCompactHeightfield());
    if (!compact || !rcBuildCompactHeightfield(&context, walkableHeight, walkableClimb, *solid, *compact))
        return Fail(error, Kind::Internal, RecastFailure("building the compact heightfield", context));
    // The compact form replaces the solid one from here on, so its memory is given back before the
    // larger steps.
    solid.reset();

    // Before erosion, so that agents also keep their radius away from the boxes.
    MarkSolidBoxes(source.solidBoxes, *compact);
    // Pulls the walkable area back from walls and edges by the agent's radius, so that a path can
    // be followed by the agent's centre as if it were a point.
    if (!rcErodeWalkableArea(&context, walkableRadius, *compact))
        return Fail(error, Kind::Internal, RecastFailure("eroding the walkable area", context));
    // The region step grows its regions from this field, so it has to exist first.
    if (!rcBuildDistanceField(&context, *compact))
        return Fail(error, Kind::Internal, RecastFailure("building the distance field", context));
    // The border is 0 because the level is a single tile with no neighbours. Regions below the
    // minimum are dropped, and small ones are merged into others where possible.
    if (!rcBuildRegions(&context, *compact, 0, minRegionCells, mergeRegionCells))
        return Fail(error, Kind::Internal, RecastFailure("building regions", context));

    std::unique_ptr<rcContourSet, ContourSetDeleter> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&context, *compact, maxEdgeError, maxEdgeLength, *contours))
        return Fail(error, Kind::Internal, RecastFailure("tracing contours", context));
    if (contours->nconts == 0)
        return Fail(error, Kind::NoGround,
                    "nothing is walkable: check that floors face up (clockwise seen from above) and "
                    "that agentHeight, agentRadius, maxSlope and minRegionArea fit the level");

    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> polyMesh(rcAllocPolyMesh());
    if (!polyMesh || !rcBuildPolyMesh(&context, *contours, MAX_VERTS_PER_POLY, *polyMesh))
        return Fail(error, Kind::Internal, RecastFailure("building polygons", context));
    std::unique_ptr<rcPolyMeshDetail, PolyMeshDetailDeleter> detail(rcAllocPolyMeshDetail());
    // Samples heights from the compact heightfield, which therefore must live until this call is
    // done.
    if (!detail || !rcBuildPolyMeshDetail(&context, *polyMesh, *compact, settings.detailSampleDistance,
                                          settings.detailSampleMaxError, *detail))
        return Fail(error, Kind::Internal, RecastFailure("building the height detail", context));
    compact.reset();
    contours.reset();

    if (polyMesh->npolys == 0)
        return Fail(error, Kind::NoGround, "nothing is walkable after polygon building");
    // Detour would refuse such a mesh too, but without saying why; testing here gives a message
    // that names the settings to change.
    if (polyMesh->nverts >= 0xffff)
        return Fail(error, Kind::Limits,
                    "the mesh has " + std::to_string(polyMesh->nverts) +
                        " vertices; a single tile holds fewer than 65535: raise cellSize or maxEdgeError");
    // Recast leaves the flags at 0, and the filters select polygons by flag, so without this step
    // queries would find nothing.
    for (int i = 0; i < polyMesh->npolys; ++i)
        polyMesh->flags[i] = polyMesh->areas[i] == RC_NULL_AREA ? 0 : POLY_FLAG_WALK;
    // Recast lifts the height detail one cell above the polygon corners; lowered back, polygon
    // corners and surface samples agree, both at most one cellHeight above the geometry.
    for (int i = 0; i < detail->nverts; ++i)
        detail->verts[i * 3 + 1] -= ch;

    // Zeroing leaves the optional inputs empty, such as off-mesh links, and puts the tile at grid
    // position 0, 0.
    dtNavMeshCreateParams params = {};
    params.verts = polyMesh->verts;
    params.vertCount = polyMesh->nverts;
    params.polys = polyMesh->polys;
    params.polyFlags = polyMesh->flags;
    params.polyAreas = polyMesh->areas;
    params.polyCount = polyMesh->npolys;
    params.nvp = polyMesh->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // The agent sizes are in world units here, while the polygon corners are still in cells; cs,
    // ch and bmin let Detour convert them.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.maxClimb;
    rcVcopy(params.bmin, polyMesh->bmin);
    rcVcopy(params.bmax, polyMesh->bmax);
    params.cs = cs;
    params.ch = ch;
    // The tree speeds up the box searches that Nearest relies on.
    params.buildBvTree = true;

    unsigned char* rawData = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &rawData, &dataSize))
        return Fail(error, Kind::Internal, "creating the Detour tile failed");
    std::unique_ptr<unsigned char, DetourDataDeleter> data(rawData);

    auto impl = std::make_unique<Impl>();
    impl->settings = settings;
    impl->mesh.reset(dtAllocNavMesh());
    if (!impl->mesh) return Fail(error, Kind::Internal, "allocating the Detour mesh failed");
    // The flag makes the mesh the owner of the data, but only once init has succeeded. Until then
    // the unique_ptr still holds it and frees it on the early return.
    if (dtStatusFailed(impl->mesh->init(data.get(), dataSize, DT_TILE_FREE_DATA)))
        return Fail(error, Kind::Internal, "initialising the Detour mesh failed");
    data.release(); // the mesh frees it now

    impl->polygonCount = polyMesh->npolys;
    impl->query.reset(dtAllocNavMeshQuery());
    // 20 polygons get 64 nodes and 1000 get 1000. A search that still runs out of nodes is
    // reported by FindPath as having no path.
    const int maxNodes = std::clamp(impl->polygonCount, 64, MAX_QUERY_NODES);
    if (!impl->query || dtStatusFailed(impl->query->init(impl->mesh.get(), maxNodes)))
        return Fail(error, Kind::Internal, "initialising the Detour query failed");
    impl->filter.setIncludeFlags(POLY_FLAG_WALK);
    impl->filter.setExcludeFlags(0);
    impl->pathPolys.resize(static_cast<std::size_t>(impl->polygonCount));
    // Room for the start, the end and one corner per polygon, at three floats each.
    impl->straightPath.resize(static_cast<std::size_t>(impl->polygonCount + 2) * 3);

    // Taken from the height detail after it was lowered, so the bounds agree with the points that
    // queries return. There is at least one polygon by now, so the first vertex exists.
    Vec3 lo{detail->verts[0], detail->verts[1], detail->verts[2]};
    Vec3 hi = lo;
    for (int i = 1; i < detail->nverts; ++i)
    {
        const Vec3 v{detail->verts[i * 3], detail->verts[i * 3 + 1], detail->verts[i * 3 + 2]};
        lo = Vec3::Min(lo, v);
        hi = Vec3::Max(hi, v);
    }
    impl->boundsMin = lo;
    impl->boundsMax = hi;

    return std::unique_ptr<NavMesh>(new NavMesh(std::move(impl)));
}

// Uses the mesh's own filter. The point passed in nearest is left alone on failure, and nearest
// may be null if just the answer matters.
bool NavMesh::SamplePosition(Vec3 point, float maxDistance, Vec3* nearest) const
{
    dtPolyRef ref = 0;
    float found[3];
    if (!m_Impl->Nearest(point, maxDistance, &ref, found)) return false;
    if (nearest) *nearest = {found[0], found[1], found[2]};
    return true;
}

NavSample NavMesh::Sample(Vec3 point, float maxDistance, unsigned areaMask) const
{
    NavSample sample;
    // Nearest would refuse these values too, but with the same false as an empty search; testing
    // first lets the caller tell the two apart.
    if (!point.IsFinite() || !IsFinite(maxDistance) || maxDistance < 0.0f)
    {
        sample.failure = NavSampleFailure::BadInput;
        return sample;
    }
    dtQueryFilter areas;
    // Unknown bits are masked off before the value is narrowed to Detour's 16-bit flags.
    areas.setIncludeFlags(static_cast<unsigned short>(areaMask & NAV_AREA_ALL));
    areas.setExcludeFlags(0);
    dtPolyRef ref = 0;
    float found[3];
    // Detour passes no polygon through an include mask of 0, so an empty mask finds nothing.
    if (!m_Impl->Nearest(point, maxDistance, areas, &ref, found))
    {
        sample.failure = NavSampleFailure::NothingWithin;
        return sample;
    }
    sample.found = true;
    sample.point = {found[0], found[1], found[2]};
    return sample;
}

// Lets a caller without a mesh use the same result type: null yields NoMesh instead of a crash.
NavSample SampleNavMesh(const NavMesh* mesh, Vec3 point, float maxDistance, unsigned areaMask)
{
    if (mesh == nullptr)
    {
        NavSample sample;
        sample.failure = NavSampleFailure::NoMesh;
        return sample;
    }
    return mesh->Sample(point, maxDistance, areaMask);
}

bool NavMesh::IsOnMesh(Vec3 point) const
{
    // The same tolerance and filter that FindPath applies to its ends, so a point that passes here
    // is not rejected there as off the mesh.
    return SamplePosition(point, m_Impl->settings.onMeshDistance, nullptr);
}

bool NavMesh::FindPath(Vec3 from, Vec3 to, std::vector<Vec3>* corners) const
{
    return FindPath(from, to, corners, nullptr);
}

bool NavMesh::FindPath(Vec3 from, Vec3 to, std::vector<Vec3>* corners, NavPathFailure* failure) const
{
    // Cleared before the first check, so a failed search leaves an empty list and not the previous
    // path.
    if (corners) corners->clear();
    NavPathFailure ignored;
    // Gives the code below one place to write to, whether or not the caller asked for the reason.
    NavPathFailure& why = failure != nullptr ? *failure : ignored;
    why = NavPathFailure::None;
    // The method is const, yet it writes to the scratch buffers and the query's nodes through this
    // reference.
    Impl& impl = *m_Impl;
    const float snap = impl.settings.onMeshDistance;
    dtPolyRef startRef = 0;
    dtPolyRef endRef = 0;
    float start[3];
    float end[3];
    // From here on the search uses the snapped points, so the path begins on the surface and not
    // at the raw position. The start is tested first: if both ends are off the mesh, StartOffMesh
    // is reported.
    if (!impl.Nearest(from, snap, &startRef, start))
    {
        why = NavPathFailure::StartOffMesh;
        return false;
    }
    if (!impl.Nearest(to, snap, &endRef, end))
    {
        why = NavPathFailure::GoalOffMesh;
        return false;
    }
    // Set ahead of time, so that the failing returns below report it; success resets it.
    why = NavPathFailure::NoPath;

    int polyCount = 0;
    const int maxPolys = static_cast<int>(impl.pathPolys.size());
    dtStatus status = impl.query->findPath(startRef, endRef, start, end, &impl.filter, impl.pathPolys.data(),
                                           &polyCount, maxPolys);
    // A partial result ends at the polygon nearest the goal: the goal itself is unreachable.
    if (dtStatusFailed(status) || dtStatusDetail(status, DT_PARTIAL_RESULT) ||
        dtStatusDetail(status, DT_OUT_OF_NODES) || dtStatusDetail(status, DT_BUFFER_TOO_SMALL) ||
        polyCount == 0 || impl.pathPolys[static_cast<std::size_t>(polyCount - 1)] != endRef)
        return false;

    int cornerCount = 0;
    const int maxCorners = static_cast<int>(impl.straightPath.size() / 3);
    // The first search gave a corridor of polygons; this pulls a string through it and keeps the
    // points where it bends, with the two ends.
    status =
        impl.query->findStraightPath(start, end, impl.pathPolys.data(), polyCount, impl.straightPath.data(),
                                     nullptr, nullptr, &cornerCount, maxCorners, 0);
    // A cut-off corner list would stop short of the goal, so it counts as a failure.
    if (dtStatusFailed(status) || dtStatusDetail(status, DT_BUFFER_TOO_SMALL) || cornerCount == 0)
        return false;
    why = NavPathFailure::None;
    if (corners)
    {
        for (int i = 0; i < cornerCount; ++i)
        {
            const float* p = &impl.straightPath[static_cast<std::size_t>(i) * 3];
            corners->push_back({p[0], p[1], p[2]});
        }
    }
    return true;
}

// The box encloses the walkable surface, not the source geometry, so a tall wall that nobody can
// stand on does not enlarge it.
Vec3 NavMesh::GetBoundsMin() const
{
    return m_Impl->boundsMin;
}
Vec3 NavMesh::GetBoundsMax() const
{
    return m_Impl->boundsMax;
}
int NavMesh::GetPolygonCount() const
{
    return m_Impl->polygonCount;
}
// The reference points into this mesh and must not be kept beyond its life.
const NavMeshSettings& NavMesh::GetSettings() const
{
    return m_Impl->settings;
}

} // namespace vigil
