/*
 * Builds the record of one simulated run: paths of actors, awareness over time, advertising lanes,
 * ray hits and a plan view of the level at one moment. Trace entries come in through Offer, while
 * Start and EndFrame read the live scene through Sample and take the plan view through Snapshot
 * once the wanted time is reached. Some of what Offer receives is held back: noises wait for
 * Snapshot, which keeps the recent ones, and sense marks wait for Finish, which hands them to the
 * perception histories that Sample has built. Finish therefore has to come last, and it also takes
 * the plan view if none was taken before. The free functions at the top reduce world-space shapes
 * to outlines in x and z.
 */
#include "apps/vigil/RunRecorder.h"

#include "perception/core/Perception.h"
#include "perception/core/Tracker.h"
#include "perception/senses/Din.h"
#include "perception/senses/Evidence.h"
#include "perception/senses/HearManager.h"
#include "perception/senses/Luminance.h"
#include "perception/senses/LuminanceManager.h"
#include "perception/senses/Obstruction.h"
#include "perception/senses/Scent.h"
#include "perception/senses/SensorSee.h"
#include "perception/senses/SmellManager.h"
#include "platform/ads/AdsSdk.h"
#include "platform/camera/Camera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/Actor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <tuple>
#include <utility>

namespace vigil::cli
{

namespace
{
// Multiplying by this turns degrees into radians; dividing by it turns radians back into degrees,
// as the headings below do.
constexpr double DEG = std::numbers::pi / 180.0;
// An actor that moved less than this since its last path point adds no point (world units).
constexpr float PATH_STEP = 0.02f;
// Points around each end of a capsule's outline, and around a spot light's cone.
constexpr int CAPSULE_SEGMENTS = 24;
constexpr int CONE_SEGMENTS = 64;
// Times within this of the map's moment count as having reached it (frame lengths add up inexactly).
constexpr double TIME_SLACK = 1e-9;

// Settings beyond the range of a float become infinite rather than undefined; NaN stays NaN.
float ToFloat(double v)
{
    // NaN fails this test and the next one, so it reaches the cast and stays NaN.
    if (v > std::numeric_limits<float>::max())
        return INFINITY;
    if (v < -std::numeric_limits<float>::max())
        return -INFINITY;
    return static_cast<float>(v);
}

// A light's reach is drawn no farther than this (world units), wider than any level: a cone of
// infinite range has no far cap to draw.
constexpr float MAX_REACH = 1e6f;

// Drops the height: the plan's axes are the world's x and z.
PlanPoint Plan(Vec3 v) { return {v.x, v.z}; }

// Twice the signed area of the triangle o, a, b; positive when the path turns counter-clockwise in
// (x, z), zero when the three lie on a line. For o (0, 0), a (1, 0), b (0, 1) it is 1 * 1 - 0 * 0
// = 1.
float Cross(PlanPoint o, PlanPoint a, PlanPoint b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); }

// The convex hull, counter-clockwise in (x, z); fewer than three distinct points come back as they
// are. Points that are not finite (a shape of infinite size) are left out: they cannot be sorted.
std::vector<PlanPoint> ConvexHull(std::vector<PlanPoint> points)
{
    std::erase_if(points, [](PlanPoint p) { return !std::isfinite(p.x) || !std::isfinite(p.z); });
    // Ordering by x and then z puts equal points side by side, which unique needs, and gives the
    // left-to-right order that both hull passes walk.
    std::sort(points.begin(), points.end(),
              [](PlanPoint a, PlanPoint b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    points.erase(std::unique(points.begin(), points.end(),
                             [](PlanPoint a, PlanPoint b) { return a.x == b.x && a.z == b.z; }),
                 points.end());
    if (points.size() < 3)
        return points;
    // Twice the count is room enough: the first pass pushes each point once and the second pass
    // all but the last once more.
    std::vector<PlanPoint> hull(points.size() * 2);
    std::size_t k = 0;
    for (const PlanPoint& p : points)
    {
        // Drops the previous point while it makes no strict left turn, so points in the middle of
        // a straight edge do not stay in the hull.
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0.0f)
            --k;
        hull[k++] = p;
    }
    // Walks back for the other side of the hull, starting at the last point but one because the
    // last is already on it. `lower` stops the pops from eating into the side that is finished.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;)
    {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0.0f)
            --k;
        hull[k++] = points[i];
    }
    // The second pass ends by pushing the starting point again, so it is cut off. Points all on
    // one line, such as (0, 0), (1, 0), (2, 0), end with k = 3 and come back as the two outer
    // ones, which is why callers test for at least three.
    hull.resize(k - 1);
    return hull;
}

// The live components of a kind, in scene order; `part` is scratch kept by the caller.
template <typename T>
void Collect(Scene& scene, std::vector<T*>& out, std::vector<T*>& part)
{
    out.clear();
    for (SceneObject* root : scene.GetRoots())
    {
        root->GetComponentsInChildren(part);
        for (T* c : part)
            if (c->IsActiveAndEnabled())
                out.push_back(c);
    }
}

// For one-off use, with scratch of its own; Sample runs every frame and passes a member to the
// other overload so that the storage is reused.
template <typename T>
void Collect(Scene& scene, std::vector<T*>& out)
{
    std::vector<T*> part;
    Collect(scene, out, part);
}

// For the map: the live components of a kind, and those whose object is inactive.
template <typename T>
void CollectForMap(Scene& scene, std::vector<T*>& out)
{
    out.clear();
    std::vector<T*> part;
    for (SceneObject* root : scene.GetRoots())
    {
        // The second argument asks for components on inactive objects too. The test below then
        // drops components that are themselves disabled, so whatever is kept but not live is so
        // because of its object.
        root->GetComponentsInChildren(part, true);
        for (T* c : part)
            if (c->IsActiveAndEnabled() || (c->IsEnabled() && !c->GetObject().IsActiveInHierarchy()))
                out.push_back(c);
    }
}

// Asks about the hierarchy, so an object under an inactive parent counts as inactive as well.
bool Inactive(const Component& c) { return !c.GetObject().IsActiveInHierarchy(); }

// The pointer refers into `entry` and is good only as long as the entry is. A missing field gives
// null, and of two fields with one name the first wins.
const TraceValue* Field(const TraceEntry& entry, std::string_view name)
{
    for (const auto& [key, value] : entry.fields)
        if (key == name)
            return &value;
    return nullptr;
}

// Whole numbers are stored apart from fractions in the trace, so both kinds are tried. A field
// that is missing or holds something else reads as 0.
double FieldNumber(const TraceEntry& entry, std::string_view name)
{
    if (const TraceValue* v = Field(entry, name))
    {
        if (const double* d = std::get_if<double>(v))
            return *d;
        if (const std::int64_t* i = std::get_if<std::int64_t>(v))
            return static_cast<double>(*i);
    }
    return 0.0;
}

// A missing field and one that is not text both read as an empty string.
std::string FieldText(const TraceEntry& entry, std::string_view name)
{
    if (const TraceValue* v = Field(entry, name))
        if (const std::string* s = std::get_if<std::string>(v))
            return *s;
    return {};
}

// Appends without clearing, so that both ends of a capsule can go into one list. With 24 segments
// the points are 15 degrees apart.
void CircleAround(Vec3 center, float radius, std::vector<PlanPoint>& out)
{
    for (int i = 0; i < CAPSULE_SEGMENTS; ++i)
    {
        const double a = 2.0 * std::numbers::pi * i / CAPSULE_SEGMENTS;
        out.push_back({center.x + radius * static_cast<float>(std::cos(a)), center.z + radius * static_cast<float>(std::sin(a))});
    }
}

// The collider's shape seen from above; false for a shape with nothing to draw.
bool Footprint(const Collider& collider, PlanCollider& out)
{
    // `out` has to be freshly made: the mesh case appends to its points, and cases set only the
    // fields that their shape uses.
    switch (collider.GetShape())
    {
    case ColliderShape::Box:
    {
        const BoxShape box = static_cast<const BoxCollider&>(collider).GetWorldBox();
        std::vector<PlanPoint> corners;
        out.top = -INFINITY;
        // The three low bits of i choose the signs of x, y and z, giving the eight corners; i = 5
        // (binary 101) is +x, -y, +z.
        for (int i = 0; i < 8; ++i)
        {
            const Vec3 local{(i & 1) ? box.halfExtents.x : -box.halfExtents.x, (i & 2) ? box.halfExtents.y : -box.halfExtents.y,
                             (i & 4) ? box.halfExtents.z : -box.halfExtents.z};
            const Vec3 world = box.center + box.rotation * local;
            corners.push_back(Plan(world));
            out.top = std::max(out.top, world.y);
        }
        out.shape = PlanCollider::Shape::Outline;
        // Seen from above, an upright box has four corners and a tilted one up to six, so the
        // outline is taken from the hull and not from a fixed set of corners.
        out.points = ConvexHull(std::move(corners));
        out.center = Plan(box.center);
        return out.points.size() >= 3;
    }
    case ColliderShape::Sphere:
    {
        const SphereShape sphere = static_cast<const SphereCollider&>(collider).GetWorldSphere();
        out.shape = PlanCollider::Shape::Circle;
        out.center = Plan(sphere.center);
        out.radius = sphere.radius;
        out.top = sphere.center.y + sphere.radius;
        return sphere.radius > 0.0f;
    }
    case ColliderShape::Capsule:
    {
        const CapsuleShape capsule = static_cast<const CapsuleCollider&>(collider).GetWorldCapsule();
        out.top = std::max(capsule.start.y, capsule.end.y) + capsule.radius;
        out.center = Plan((capsule.start + capsule.end) * 0.5f);
        const float dx = capsule.end.x - capsule.start.x;
        const float dz = capsule.end.z - capsule.start.z;
        // When the ends lie less than 1e-4 apart in plan the capsule stands upright, and from
        // above it is just a circle.
        if (dx * dx + dz * dz < 1e-8f)
        {
            out.shape = PlanCollider::Shape::Circle;
            out.radius = capsule.radius;
            return capsule.radius > 0.0f;
        }
        std::vector<PlanPoint> points;
        // A capsule's shadow is the hull of the shadows of its two end spheres, so two rings of
        // points are enough.
        CircleAround(capsule.start, capsule.radius, points);
        CircleAround(capsule.end, capsule.radius, points);
        out.shape = PlanCollider::Shape::Outline;
        out.points = ConvexHull(std::move(points));
        return out.points.size() >= 3;
    }
    case ColliderShape::Mesh:
    {
        const auto& mesh = static_cast<const MeshCollider&>(collider);
        const auto count = static_cast<int>(mesh.m_Vertices.size());
        out.shape = PlanCollider::Shape::Triangles;
        out.top = -INFINITY;
        float sx = 0.0f, sz = 0.0f;
        // Indices are read in threes and a leftover one or two are ignored. Testing i + 2 against
        // the size, instead of subtracting from it, keeps the unsigned arithmetic right for an
        // empty list.
        for (std::size_t i = 0; i + 2 < mesh.m_Indices.size(); i += 3)
        {
            const int a = mesh.m_Indices[i], b = mesh.m_Indices[i + 1], c = mesh.m_Indices[i + 2];
            // One bad index drops the whole triangle, so the points stay in groups of three.
            if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count)
                continue;
            for (int index : {a, b, c})
            {
                const Vec3 world = mesh.ToWorld(mesh.m_Vertices[static_cast<std::size_t>(index)]);
                out.points.push_back(Plan(world));
                out.top = std::max(out.top, world.y);
                sx += world.x;
                sz += world.z;
            }
        }
        if (out.points.empty())
            return false;
        // The centre is the mean of the drawn corners; a vertex shared by several triangles counts
        // once for each of them.
        const auto n = static_cast<float>(out.points.size());
        out.center = {sx / n, sz / n};
        return true;
    }
    }
    return false;
}

// The part of a spot light's cone (within the spot angle and no deeper than the range along its
// forward) that lies above the ground, seen from above.
std::vector<PlanPoint> SpotReach(Vec3 apex, Quat rotation, float range, float spotAngle, float ground)
{
    // Half the full angle, kept between 0.5 and 85 degrees so that the cone has some width and the
    // cosine divided by below stays well above zero. A spot angle of 60 gives 30; one of 180 is
    // cut from 90 to 85.
    const double half = std::clamp(static_cast<double>(spotAngle) * 0.5, 0.5, 85.0) * DEG;
    const Vec3 forward = rotation * Vec3::Forward();
    const Vec3 right = rotation * Vec3::Right();
    const Vec3 up = rotation * Vec3::Up();
    // The range is measured along the forward axis, so a line on the cone's edge must be longer to
    // get as deep. At a half angle of 30 degrees it is range / 0.866, about 1.155 times the range.
    const float slant = range / static_cast<float>(std::cos(half));
    std::vector<PlanPoint> points;
    // The apex, the rim of the far cap and the places where the cone's surface meets the ground
    // bound the part above ground. That part is convex, so the hull of these points is its
    // outline.
    if (apex.y >= ground)
        points.push_back(Plan(apex));
    std::vector<Vec3> cap(CONE_SEGMENTS);
    for (int k = 0; k < CONE_SEGMENTS; ++k)
    {
        const double phi = 2.0 * std::numbers::pi * k / CONE_SEGMENTS;
        const Vec3 side = right * static_cast<float>(std::cos(phi)) + up * static_cast<float>(std::sin(phi));
        const Vec3 dir = forward * static_cast<float>(std::cos(half)) + side * static_cast<float>(std::sin(half));
        const Vec3 end = apex + dir * slant;
        cap[static_cast<std::size_t>(k)] = end;
        if (end.y >= ground)
            points.push_back(Plan(end));
        // Apex and rim lie on opposite sides of the ground, so the edge line is cut where it meets
        // it. The heights differ, hence no division by zero: from height 4 to -4 with ground at 0,
        // t is 4 / 8 = 0.5.
        if ((apex.y >= ground) != (end.y >= ground))
        {
            const float t = (apex.y - ground) / (apex.y - end.y);
            points.push_back(Plan(apex + (end - apex) * t));
        }
    }
    // Cuts the rim of the far cap in the same way, between neighbouring points; the modulo joins
    // the last point to the first. Without this the corners where cap and ground meet would be
    // missing.
    for (int k = 0; k < CONE_SEGMENTS; ++k)
    {
        const Vec3 a = cap[static_cast<std::size_t>(k)];
        const Vec3 b = cap[static_cast<std::size_t>((k + 1) % CONE_SEGMENTS)];
        if ((a.y >= ground) != (b.y >= ground))
        {
            const float t = (a.y - ground) / (a.y - b.y);
            points.push_back(Plan(a + (b - a) * t));
        }
    }
    return ConvexHull(std::move(points));
}

// The direction in plan, scaled to length one. Something facing almost straight up or down has no
// usable direction there and gets (0, 0), not the result of dividing by nearly nothing.
PlanPoint Facing(Vec3 forward)
{
    const float len = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    return len > 1e-4f ? PlanPoint{forward.x / len, forward.z / len} : PlanPoint{};
}

// A length in twentieths of a unit, for telling repeated noises apart; sizes too large for a long
// (or not finite) all share the largest.
long Twentieths(float v)
{
    constexpr double LIMIT = 1e15;
    // Coordinates 0.48 and 0.52 become 9.6 and 10.4 and both round to 10, so noises there count as
    // one place, while 0.53 becomes 10.6 and rounds to 11.
    const double scaled = v * 20.0f; // in float, as the noises were first told apart
    // NaN cannot be rounded to an integer, and it would pass through the clamp, so it gets a value
    // of its own.
    if (std::isnan(scaled))
        return std::numeric_limits<long>::min();
    return std::lround(std::clamp(scaled, -LIMIT, LIMIT));
}

// Sets the lane's state from `time` on; changes within one moment keep only the last.
void SetLaneState(AdLane& lane, double time, AdLaneState state)
{
    // A lane without changes counts as Empty, so an Empty state at the very start is not written
    // down.
    const auto current = [&lane] { return lane.changes.empty() ? AdLaneState::Empty : lane.changes.back().state; };
    if (state == current())
        return;
    // Replaces a change made at the same moment. The state is then compared again with the one
    // before it: a lane that turns Loading and back to Empty within one moment ends with no change
    // at all.
    if (!lane.changes.empty() && lane.changes.back().time >= time)
    {
        lane.changes.pop_back();
        if (state == current())
            return;
    }
    lane.changes.push_back({time, state});
}

// Levels are compared exactly. With 0.5 at times 1, 2, 3 and 4, samples are pushed at 1 and 2,
// then the second is moved to 3 and to 4, leaving a flat stretch from 1 to 4 in two samples.
void AddSample(AwarenessSeries& series, double time, float level)
{
    auto& s = series.samples;
    const std::size_t n = s.size();
    // A run of equal levels keeps only its first and last sample.
    if (n >= 2 && s[n - 1].level == level && s[n - 2].level == level)
    {
        s[n - 1].time = time;
        return;
    }
    s.push_back({time, level});
}
} // namespace

// A negative `at` means that no moment was asked for: Start and EndFrame then never take the plan
// view, and Finish takes it at the end of the run.
RunRecorder::RunRecorder(std::string levelName, double at) : m_At(at) { m_Record.levelName = std::move(levelName); }

// Sorts an entry by its event name. Rays go straight into the record, ads go to OfferAd, noises
// and sense marks are set aside, and any other event is ignored.
void RunRecorder::Offer(const TraceEntry& entry)
{
    using TraceEvents::AdsSdkCall, TraceEvents::AdsSdkCallback, TraceEvents::RayHit, TraceEvents::EmitNoise,
        TraceEvents::See, TraceEvents::HearNoise, TraceEvents::Smell, TraceEvents::Feel;
    const std::string& e = entry.event;
    if (e == AdsSdkCall.event || e == AdsSdkCallback.event)
    {
        OfferAd(entry);
        return;
    }
    if (e == RayHit.event)
    {
        m_Record.rays.push_back({entry.time, FieldText(entry, RayHit.node), FieldText(entry, RayHit.hit),
                                 {ToFloat(FieldNumber(entry, RayHit.fromX)), ToFloat(FieldNumber(entry, RayHit.fromZ))},
                                 {ToFloat(FieldNumber(entry, RayHit.x)), ToFloat(FieldNumber(entry, RayHit.z))}});
        return;
    }
    if (e == EmitNoise.event)
    {
        PlanNoise noise;
        noise.tag = FieldText(entry, EmitNoise.tag);
        noise.position = {ToFloat(FieldNumber(entry, EmitNoise.x)), ToFloat(FieldNumber(entry, EmitNoise.z))};
        noise.radius = ToFloat(FieldNumber(entry, EmitNoise.radius));
        noise.intensity = ToFloat(FieldNumber(entry, EmitNoise.intensity));
        noise.time = entry.time;
        // Kept in order of arrival; Snapshot walks this list backwards and stops at the first
        // noise that is too old.
        m_Noises.push_back(std::move(noise));
        return;
    }
    SenseMark mark;
    if (e == See.event)
        mark = {entry.time, SenseKind::See, FieldText(entry, See.target)};
    else if (e == HearNoise.event)
        mark = {entry.time, SenseKind::Hear, FieldText(entry, HearNoise.tag)};
    else if (e == Smell.event)
        mark = {entry.time, SenseKind::Smell, FieldText(entry, Smell.tag)};
    else if (e == Feel.event)
        mark = {entry.time, SenseKind::Feel, FieldText(entry, Feel.target)};
    else
        return;
    // The trace names the perceiving object; the history it belongs to is settled at the end.
    m_PendingMarks.emplace_back(entry.object, std::move(mark));
}

// Follows each ad by its id: the entry first changes that ad's track, then the lane's state is
// worked out afresh from all tracks of the format.
void RunRecorder::OfferAd(const TraceEntry& entry)
{
    // The lanes are made on the first ad entry, so a run without ads has none. They are indexed by
    // the format's enum value further down, which needs AD_FORMATS to list the formats in enum
    // order.
    if (m_Record.ads.empty())
        for (AdFormat format : AD_FORMATS)
            m_Record.ads.push_back({std::string(AdFormatName(format)), {}, {}});
    // A call and a callback name their ad by the same fields.
    constexpr const auto& Call = TraceEvents::AdsSdkCall;
    constexpr const auto& Callback = TraceEvents::AdsSdkCallback;
    static_assert(Call.format == Callback.format && Call.ad == Callback.ad);
    AdFormat format = AdFormat::Banner;
    if (!AdFormatFromName(FieldText(entry, Call.format), format))
        return; // initialize and initialized: the lanes are there, nothing else changes
    const bool banner = format == AdFormat::Banner;
    const auto id = static_cast<std::int64_t>(FieldNumber(entry, Call.ad));
    AdLane& lane = m_Record.ads[static_cast<std::size_t>(format)];
    const bool call = entry.event == Call.event;
    const std::string what = FieldText(entry, call ? Call.call : Callback.callback);
    auto found = m_AdTracks.find(id);
    // A banner is followed from its creation, so later loads only add to its track. A full-screen
    // ad is followed from its load, and a track already under that id is replaced by a new one.
    if (call && (what == Call.calls.createBanner || (what == Call.calls.load && !banner)))
    {
        found = m_AdTracks.insert_or_assign(id, AdTrack{static_cast<int>(format)}).first;
        found->second.visible = banner; // a banner view shows its ad as soon as it has one
    }
    // Marks are added before the check for a known track, so they show even for an ad that is no
    // longer followed.
    if (!call && (what == Callback.callbacks.loadFailed || what == Callback.callbacks.showFailed))
        lane.marks.push_back({entry.time, AdMarkKind::Failed});
    else if (what == Callback.callbacks.clicked)
        lane.marks.push_back({entry.time, AdMarkKind::Clicked});
    else if (what == Callback.callbacks.reward)
        lane.marks.push_back({entry.time, AdMarkKind::Reward});
    if (found == m_AdTracks.end())
        return;
    AdTrack& ad = found->second;
    // The full-screen slot is freed only by the ad that holds it, so destroying some other ad
    // leaves the one on screen alone. A slot value of 0 means that none is showing.
    const auto endShowing = [&] {
        ad.showing = false;
        if (m_AdShowing == id)
            m_AdShowing = 0;
    };
    if (call)
    {
        // Counts loads still waiting for an answer; loaded and loadFailed each take one off, never
        // going below zero.
        if (what == Call.calls.load && !ad.destroyed)
            ++ad.loading;
        else if (what == Call.calls.show && !ad.destroyed && banner)
            ad.visible = true;
        else if (what == Call.calls.show && !ad.destroyed && ad.loaded)
        {
            // As the SDK does: one full-screen ad at a time, each shown once.
            if (ad.shown || m_AdShowing != 0)
                ++ad.refused;
            else
            {
                ad.shown = ad.showing = true;
                m_AdShowing = id;
            }
        }
        else if (what == Call.calls.destroy)
        {
            ad.destroyed = true;
            endShowing();
        }
    }
    else if (what == Callback.callbacks.loaded)
    {
        ad.loading = std::max(ad.loading - 1, 0);
        ad.loaded = true;
    }
    else if (what == Callback.callbacks.loadFailed)
        ad.loading = std::max(ad.loading - 1, 0);
    else if (what == Callback.callbacks.showFailed)
    {
        // A failure may answer a show that was turned away while an ad was already on screen. If
        // an ad is showing and show is called on it again, refused becomes 1; the failure takes it
        // back to 0 and the ad keeps showing.
        if (ad.refused > 0)
            --ad.refused;
        else
            endShowing();
    }
    else if (what == Callback.callbacks.closed)
        endShowing();

    // The lane shows the most of what any ad of its format is doing.
    const auto stateOf = [banner](const AdTrack& t) {
        // The order of these tests is the priority: destroyed beats everything, and an ad on
        // screen counts as Showing even though it is also loaded.
        if (t.destroyed)
            return AdLaneState::Empty;
        if (banner ? t.loaded && t.visible : t.showing)
            return AdLaneState::Showing;
        if (t.loaded && !t.shown)
            return AdLaneState::Held;
        return t.loading > 0 ? AdLaneState::Loading : AdLaneState::Empty;
    };
    AdLaneState state = AdLaneState::Empty;
    // The maximum goes by the order of the enum, so AdLaneState has to list its states from least
    // to most.
    for (const auto& [key, track] : m_AdTracks)
        if (track.format == static_cast<int>(format))
            state = std::max(state, stateOf(track));
    SetLaneState(lane, entry.time, state);
    // Ads that can do nothing more are forgotten (a full-screen ad shown, or failed to load).
    if (stateOf(ad) == AdLaneState::Empty && ad.refused == 0 && (ad.destroyed || (!banner && ad.loading == 0 && !ad.showing)))
        m_AdTracks.erase(found);
}

void RunRecorder::Start(Runtime& runtime)
{
    // Sampling before the first frame puts the starting positions and levels into the record.
    Sample(runtime);
    if (!m_Reached && m_At >= 0.0 && runtime.GetTime().GetTime() + TIME_SLACK >= m_At)
        Snapshot(runtime);
}

void RunRecorder::EndFrame(Runtime& runtime)
{
    Sample(runtime);
    // m_Reached makes this happen once. The slack matters because ten frames of 0.1 add up to
    // 0.9999999999999999, which must still count as reaching 1.0.
    if (!m_Reached && m_At >= 0.0 && runtime.GetTime().GetTime() + TIME_SLACK >= m_At)
        Snapshot(runtime);
}

void RunRecorder::Finish(Runtime& runtime)
{
    m_Record.endTime = runtime.GetTime().GetTime();
    // Taken here when no moment was asked for or the run ended before it.
    if (!m_Record.map.taken)
        Snapshot(runtime);
    // Waiting until now lets a mark find a perception that was first sampled after the mark was
    // offered. A mark whose object has no history is dropped.
    for (auto& [object, mark] : m_PendingMarks)
    {
        // First the perception of that name, as a level's own names are what the trace shows.
        for (PerceptionHistory& history : m_Record.perceptions)
        {
            if (history.name == object)
            {
                history.marks.push_back(std::move(mark));
                break;
            }
        }
    }
    m_PendingMarks.clear();
}

// Finds the history by instance id, so perceptions with equal names stay apart, and makes one on
// first sight. The map holds positions, not pointers, as the vector may move when it grows; for
// the same reason the returned reference is good only until another history is added.
PerceptionHistory& RunRecorder::HistoryFor(const Perception& perception)
{
    const std::int32_t id = perception.GetInstanceId();
    auto it = m_HistoryIndex.find(id);
    if (it == m_HistoryIndex.end())
    {
        it = m_HistoryIndex.emplace(id, m_Record.perceptions.size()).first;
        PerceptionHistory history;
        history.name = perception.GetObject().GetName();
        history.id = id;
        m_Record.perceptions.push_back(std::move(history));
    }
    return m_Record.perceptions[it->second];
}

void RunRecorder::Sample(Runtime& runtime)
{
    const double now = runtime.GetTime().GetTime();
    Scene& scene = runtime.GetScene();

    // Without an actor registry the list stays empty and no paths grow.
    m_Actors.clear();
    if (const ActorRegistry* registry = runtime.GetServices().Find<ActorRegistry>())
        m_Actors = registry->All();
    for (const Actor* actor : m_Actors)
    {
        auto it = m_PathIndex.find(actor->GetInstanceId());
        if (it == m_PathIndex.end())
        {
            it = m_PathIndex.emplace(actor->GetInstanceId(), m_Record.paths.size()).first;
            ActorPath path;
            path.name = actor->GetObject().GetName();
            path.isPlayer = actor->m_IsPlayer;
            m_Record.paths.push_back(std::move(path));
        }
        ActorPath& path = m_Record.paths[it->second];
        const PlanPoint p = Plan(actor->GetObject().GetPosition());
        if (!path.points.empty())
        {
            const PlanPoint last = path.points.back().position;
            const float dx = p.x - last.x, dz = p.z - last.z;
            // The distance is taken from the last stored point, not the last frame, so slow
            // movement still adds up: at 0.008 a frame, the third frame is 0.024 away and adds a
            // point.
            if (dx * dx + dz * dz < PATH_STEP * PATH_STEP)
                continue;
        }
        path.points.push_back({now, p});
    }

    Collect(scene, m_Perceptions, m_PerceptionScratch);
    for (const Perception* perception : m_Perceptions)
    {
        PerceptionHistory& history = HistoryFor(*perception);
        // Series of targets no longer tracked get a gap once.
        std::vector<bool>& seen = m_Seen;
        // Runs in step with history.series: one flag for each series, with another pushed whenever
        // a tracker starts a new one.
        seen.assign(history.series.size(), false);
        perception->ForEachTracker([&](const Tracker& tracker) {
            const std::int32_t targetId = tracker.GetTargetId();
            std::size_t index = 0;
            while (index < history.series.size() && history.series[index].targetId != targetId)
                ++index;
            if (index == history.series.size())
            {
                AwarenessSeries series;
                series.targetId = targetId;
                const SceneObject* target = tracker.GetTarget();
                // The name is read when the series begins and kept, so it outlasts the target.
                series.target = target != nullptr ? target->GetName() : std::string("(gone)");
                history.series.push_back(std::move(series));
                seen.push_back(false);
            }
            seen[index] = true;
            AddSample(history.series[index], now, tracker.GetAwareness());
        });
        for (std::size_t i = 0; i < seen.size(); ++i)
        {
            auto& samples = history.series[i].samples;
            // The gap breaks the line where tracking stopped. If the same target is tracked again,
            // its samples continue in this series after the gap.
            if (!seen[i] && !samples.empty() && samples.back().level != AwarenessSeries::GAP)
                samples.push_back({now, AwarenessSeries::GAP});
        }
    }
}

void RunRecorder::Snapshot(Runtime& runtime)
{
    // Remains false when Finish has to take the plan view before the wanted time, so the recorder
    // knows that the moment was not reached.
    m_Reached = m_At < 0.0 || runtime.GetTime().GetTime() + TIME_SLACK >= m_At;
    MapSnapshot& map = m_Record.map;
    map = MapSnapshot{};
    map.taken = true;
    map.time = runtime.GetTime().GetTime();
    Scene& scene = runtime.GetScene();
    // Settings may be random sources; reading them must not move the simulation's generator.
    const Random savedRandom = runtime.GetRandom();

    if (const LuminanceManager* light = runtime.GetServices().Find<LuminanceManager>())
        map.ambientLight = light->AmbientIntensity;
    if (const HearManager* hear = runtime.GetServices().Find<HearManager>())
        map.globalDin = hear->GlobalDin();

    std::vector<Collider*> colliders;
    CollectForMap(scene, colliders);
    // The height of the highest active ground collider, which cuts off the cones of spot lights;
    // the colliders must therefore be done before the lights.
    float ground = -INFINITY;
    for (const Collider* collider : colliders)
    {
        SceneObject& body = collider->GetBodyObject();
        const PhysicsBody* physicsBody = body.GetComponent<PhysicsBody>();
        // The body is looked up on the object the collider belongs to, which need not be the
        // collider's own, and it counts only while live.
        const bool moving = physicsBody != nullptr && physicsBody->IsActiveAndEnabled();
        // Actors and perceptions are drawn as markers of their own.
        if (moving && (body.GetComponent<Actor>() != nullptr || body.GetComponent<Perception>() != nullptr))
            continue;
        PlanCollider plan;
        if (!Footprint(*collider, plan))
            continue;
        plan.name = collider->GetObject().GetName();
        plan.trigger = collider->m_IsTrigger;
        const Obstruction* obstruction = collider->GetObject().GetComponent<Obstruction>();
        plan.obstruction = obstruction != nullptr && obstruction->IsActiveAndEnabled();
        // Ground is told by height alone: anything solid whose top is no higher than GROUND_TOP.
        plan.ground = !plan.trigger && plan.top <= MapSnapshot::GROUND_TOP;
        plan.moving = moving;
        plan.inactive = Inactive(*collider);
        if (plan.ground && !plan.inactive)
            ground = std::max(ground, plan.top);
        map.colliders.push_back(std::move(plan));
    }
    // With no ground collider this is still -INFINITY, and the lights are cut at height 0 instead.
    if (!std::isfinite(ground))
        ground = 0.0f;

    std::vector<LightSource*> lights;
    CollectForMap(scene, lights);
    for (const LightSource* light : lights)
    {
        const SceneObject& object = light->GetObject();
        PlanLight plan;
        plan.name = object.GetName();
        plan.type = light->Type();
        plan.position = Plan(object.GetPosition());
        const Vec3 forward = object.GetForward();
        // Left unscaled, unlike Facing, so it grows shorter the more steeply the light points up
        // or down.
        plan.direction = {forward.x, forward.z};
        plan.range = light->Range();
        plan.intensity = light->m_Intensity;
        plan.color = light->m_Color;
        const Luminance* luminance = object.GetComponent<Luminance>();
        plan.forSenses = luminance != nullptr && luminance->IsActiveAndEnabled();
        plan.inactive = Inactive(*light);
        if (light->Type() == LightType::Spot && light->Range() > 0.0f)
            plan.reach = SpotReach(object.GetPosition(), object.GetRotation(), std::min(light->Range(), MAX_REACH),
                                   light->SpotAngle(), ground);
        map.lights.push_back(std::move(plan));
    }

    std::vector<Din*> dins;
    CollectForMap(scene, dins);
    for (const Din* din : dins)
        map.dins.push_back({din->GetObject().GetName(), Plan(din->GetObject().GetPosition()), din->m_Radius, Inactive(*din)});

    std::vector<Evidence*> evidence;
    CollectForMap(scene, evidence);
    for (const Evidence* piece : evidence)
    {
        PlanEvidence plan{piece->GetObject().GetName(), Plan(piece->GetObject().GetPosition()), piece->IsTampered(), 0.0f,
                          Inactive(*piece)};
        // The radius is read only for tampered, active evidence that has a hearing sensor; for the
        // rest it stays 0.
        if (plan.tampered && !plan.inactive && piece->SensorHear())
            plan.noiseRadius = std::max(ToFloat(piece->m_NoiseRadius.Get(ScriptArgs(piece->GetObject()))), 0.0f);
        map.evidence.push_back(std::move(plan));
    }

    std::vector<Scent*> scents;
    // Only live scents are taken, and `scents` and map.scents keep the same order, so one index
    // serves both.
    Collect(scene, scents);
    if (const SmellManager* smell = runtime.GetServices().Find<SmellManager>())
    {
        std::unordered_map<std::int32_t, int> byId;
        for (const Scent* scent : scents)
        {
            byId.emplace(scent->Id(), static_cast<int>(map.scents.size()));
            map.scents.push_back({scent->ScentTag(), Plan(scent->Position()), std::clamp(scent->Ratio(), 0.0f, 1.0f), -1});
        }
        // A second pass, because the next scent may stand later in the list than the one that
        // leads to it. The link stays -1 when there is no next scent or it is not among the live
        // ones.
        for (std::size_t i = 0; i < scents.size(); ++i)
        {
            if (const Scent* next = smell->GetNextScent(scents[i]->ScentTag(), scents[i]->Id()))
            {
                const auto it = byId.find(next->Id());
                if (it != byId.end())
                    map.scents[i].next = it->second;
            }
        }
    }

    // The newest of each noise repeated at one place (a creaking door sounds every frame).
    std::map<std::tuple<std::string, long, long, long>, std::size_t> newest;
    // Going from newest to oldest, emplace succeeds only for the first noise with a given tag,
    // place and radius, so the newest is kept. Intensity is not part of the key.
    for (std::size_t i = m_Noises.size(); i-- > 0;)
    {
        const PlanNoise& noise = m_Noises[i];
        if (noise.time > map.time + TIME_SLACK)
            continue;
        if (noise.time < map.time - MapSnapshot::NOISE_WINDOW)
            break;
        const auto key = std::make_tuple(noise.tag, Twentieths(noise.position.x), Twentieths(noise.position.z), Twentieths(noise.radius));
        if (newest.emplace(key, i).second)
            map.noises.push_back(noise);
    }
    // They were gathered newest first; this puts them back in order of time.
    std::reverse(map.noises.begin(), map.noises.end());

    std::vector<Actor*> actors;
    CollectForMap(scene, actors);
    for (const Actor* actor : actors)
    {
        const SceneObject& object = actor->GetObject();
        map.actors.push_back({object.GetName(), Plan(object.GetPosition()), Facing(object.GetForward()), actor->m_Radius,
                              actor->m_IsPlayer, object.GetComponent<Perception>() != nullptr, Inactive(*actor)});
    }

    std::vector<Perception*> perceptions;
    CollectForMap(scene, perceptions);
    for (const Perception* perception : perceptions)
    {
        const SceneObject& object = perception->GetObject();
        PlanPerception plan;
        plan.inactive = Inactive(*perception);
        plan.name = object.GetName();
        plan.position = Plan(object.GetPosition());
        plan.facing = Facing(object.GetForward());
        perception->ForEachTracker([&](const Tracker& tracker) { plan.highest = std::max(plan.highest, tracker.GetAwareness()); });
        const SensorSee* see = perception->GetSensor<SensorSee>();
        if (see != nullptr && see->Active && !plan.inactive)
        {
            // Numbers in the sensor's settings may be computed, so they are evaluated with this
            // perception's own arguments.
            const ScriptArgs& args = perception->Args();
            const auto read = [&](const NumberSource& source) { return ToFloat(source.Get(args)); };
            const Vec3 forward = see->OpticsRotation() * Vec3::Forward();
            plan.hasSight = true;
            plan.sight.eye = Plan(see->OpticsPosition());
            // Degrees from the +z axis towards +x: a forward of (0, 1) in plan gives 0 and (1, 0)
            // gives 90.
            plan.sight.heading = static_cast<float>(std::atan2(forward.x, forward.z) / DEG);
            plan.sight.primaryRadius = std::max(read(see->m_PrimaryRadius), 0.0f);
            plan.sight.primaryHalfAngle = std::clamp(read(see->m_PrimaryAngle) * 0.5f, 0.0f, 180.0f);
            // The peripheral zone is added around the primary one. Radii of 10 and 5 reach 15;
            // angles of 90 and 60 give half angles of 45 and 45 + 30 = 75, with 180 as the limit
            // since that is all the way round.
            plan.sight.outerRadius = plan.sight.primaryRadius + std::max(read(see->m_PeripheralRadius), 0.0f);
            plan.sight.outerHalfAngle =
                std::clamp(plan.sight.primaryHalfAngle + std::max(read(see->m_PeripheralAngle), 0.0f) * 0.5f, 0.0f, 180.0f);
        }
        map.perceptions.push_back(std::move(plan));
    }

    if (const Camera* camera = Camera::Main(runtime))
    {
        const SceneObject& object = camera->GetObject();
        const Vec3 forward = object.GetForward();
        // Held below 180 degrees, as the tangent of half of it grows without limit there.
        const double halfVertical = std::clamp(static_cast<double>(camera->m_FieldOfView), 0.0, 179.0) * 0.5 * DEG;
        map.hasCamera = true;
        map.camera.name = object.GetName();
        map.camera.position = Plan(object.GetPosition());
        map.camera.heading = static_cast<float>(std::atan2(forward.x, forward.z) / DEG);
        // The field of view is vertical, while the plan needs the horizontal one, and the aspect
        // ratio scales the tangent, not the angle. With 60 degrees at 16:9, tan 30 = 0.577 becomes
        // 1.026, a half angle of about 45.7 and not 53.3.
        map.camera.halfAngle = static_cast<float>(std::atan(std::tan(halfVertical) * camera->GetAspect()) / DEG);
        map.camera.reach = std::max(camera->m_FarClipPlane, 0.0f);
        // Positive when looking down: a forward.y of -0.5 gives 30 degrees. The clamp keeps a
        // value that rounding pushed just past 1 from turning into NaN.
        map.camera.pitch = static_cast<float>(std::asin(std::clamp(-forward.y, -1.0f, 1.0f)) / DEG);
    }

    // Has to follow the last setting read above; a return before this line would leave the
    // generator moved on and change the rest of the run.
    runtime.GetRandom() = savedRandom;
}

} // namespace vigil::cli
