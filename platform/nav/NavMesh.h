#pragma once
// Navigation mesh for ground agents of one size: built once from level geometry (Recast), then
// queried for nearest walkable points and paths (Detour). One tile covers the whole level.
#include "platform/math/Vec3.h"
#include "platform/nav/NavMeshSource.h"

#include <memory>
#include <string>
#include <vector>

namespace vigil
{

// Every length is in world units; the builder converts them to voxels itself.
struct NavMeshSettings
{
    // Voxel size. Smaller is more precise and slower to build; the level may be at most
    // NAV_MAX_GRID_CELLS cells wide along x and z, and NAV_MAX_GRID_LAYERS cells tall.
    float cellSize = 0.25f;   // along x and z
    float cellHeight = 0.1f;  // along y
    float agentHeight = 2.0f; // clearance needed above the ground; at least 3 cells
    float agentRadius = 0.4f; // walkable area keeps this far from walls and drops
    float maxClimb = 0.4f;    // highest step walked up or down; below agentHeight
    float maxSlope = 45.0f;   // degrees from horizontal, in [0, 90)
    // Walkable islands smaller than this (square units) are dropped; regions smaller than
    // mergeRegionArea are merged into neighbours to keep the polygon count down.
    float minRegionArea = 4.0f;
    float mergeRegionArea = 25.0f;
    float maxEdgeLength = 12.0f; // longest polygon edge along the outline; 0 for no limit
    float maxEdgeError = 0.3f;   // how far a simplified outline may stray from the voxel outline
    // Height detail: surface samples this far apart (0: polygon corners only), kept where the
    // polygon is off the voxel surface by more than detailSampleMaxError.
    float detailSampleDistance = 1.5f;
    float detailSampleMaxError = 0.1f;
    // How far a point may be from the mesh and still count as on it (FindPath end points, IsOnMesh).
    float onMeshDistance = 0.5f;
};

inline constexpr int NAV_MAX_GRID_CELLS = 4096;
inline constexpr int NAV_MAX_GRID_LAYERS = 8000;

// Why Build refused.
struct NavMeshBuildError
{
    enum class Kind
    {
        Settings, // a setting is out of range
        Source,   // the input is malformed: one part of it (`part`), or all of it when part is -1
        NoGround, // the input as a whole gives nothing to walk on
        Limits,   // the level needs more cells or vertices than one tile holds
        Internal, // a Recast or Detour step failed
    };
    Kind kind = Kind::Internal;
    // What is wrong, without the part's name; indices (vertex 2, solid box 0) count within the part.
    std::string what;
    int part = -1; // index into NavMeshSource::parts, or -1 when no single part is at fault
};

// Why FindPath found no path.
enum class NavPathFailure
{
    None,
    StartOffMesh, // the start is farther than onMeshDistance from the walkable surface
    GoalOffMesh,  // so is the goal (checked after the start)
    NoPath,       // both are on the mesh, but no walkable way joins them
};

// Area masks: every polygon carries a set of area bits and a query names the bits it accepts. Bit 0
// (NAV_AREA_WALKABLE) is the walkable ground; the builder gives every polygon that bit alone today,
// so other bits are there for areas yet to come.
inline constexpr unsigned NAV_AREA_WALKABLE = 1u;
inline constexpr unsigned NAV_AREA_ALL = 0xffffu;

// Why Sample found no point.
enum class NavSampleFailure
{
    None,
    NoMesh,        // there is no navigation mesh to sample (see SampleNavMesh)
    BadInput,      // the point or the distance is not finite, or the distance is negative
    NothingWithin, // no polygon of the mask's areas lies within the distance (an empty mask never has one)
};

// A point on the mesh, or why there is none; `point` means nothing unless `found`.
struct NavSample
{
    bool found = false;
    Vec3 point{};
    NavSampleFailure failure = NavSampleFailure::None;
};

// Move-only; owns its Detour objects. Queries reuse scratch storage made at build time (no
// allocation) and so a NavMesh must not be queried from two threads at once.
class NavMesh
{
public:
    // Null with a reason in *error (if given) when the input or settings are invalid, nothing
    // walkable comes out, or the level exceeds the limits above. The reason starts with the name of
    // the part at fault, when one is.
    static std::unique_ptr<NavMesh> Build(const NavMeshSource& source, const NavMeshSettings& settings,
                                          std::string* error);
    // The same, with the reason taken apart; `error` is left alone on success.
    static std::unique_ptr<NavMesh> Build(const NavMeshSource& source, const NavMeshSettings& settings,
                                          NavMeshBuildError& error);

    NavMesh(NavMesh&&) noexcept;
    NavMesh& operator=(NavMesh&&) noexcept;
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;
    ~NavMesh();

    // Points on the mesh lie up to one cellHeight above the source geometry (voxel rounding).
    // The point on the walkable surface nearest to `point` (straight-line distance, above and below
    // counted alike) when one lies within maxDistance; false, leaving *nearest alone, otherwise.
    bool SamplePosition(Vec3 point, float maxDistance, Vec3* nearest) const;
    // The same restricted to polygons having one of the bits of `areaMask`, saying why when it fails.
    NavSample Sample(Vec3 point, float maxDistance, unsigned areaMask = NAV_AREA_WALKABLE) const;
    // Within settings.onMeshDistance of the walkable surface.
    bool IsOnMesh(Vec3 point) const;
    // Corners of the shortest walkable path, first the start and last the goal (both snapped onto the
    // mesh). False, with *corners empty, when either end is off the mesh (onMeshDistance) or the goal
    // cannot be reached from the start. `corners` may be null to ask only whether a path exists;
    // a vector reused between calls stops allocating once it is large enough.
    bool FindPath(Vec3 from, Vec3 to, std::vector<Vec3>* corners) const;
    // The same, saying why when it fails (None when it succeeds); `failure` may be null.
    bool FindPath(Vec3 from, Vec3 to, std::vector<Vec3>* corners, NavPathFailure* failure) const;

    // Bounds of the walkable surface (not of the source geometry).
    Vec3 GetBoundsMin() const;
    Vec3 GetBoundsMax() const;
    int GetPolygonCount() const;
    const NavMeshSettings& GetSettings() const;

private:
    struct Impl;
    explicit NavMesh(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> m_Impl;
};

// NavMesh::Sample on `mesh`, failing with NoMesh when it is null.
NavSample SampleNavMesh(const NavMesh* mesh, Vec3 point, float maxDistance, unsigned areaMask = NAV_AREA_WALKABLE);

} // namespace vigil
