#pragma once
// What a picture of a run needs: a snapshot of the level seen from above at one moment, and the
// history of the whole run (where the actors walked, every perception's awareness of every target,
// when the senses reported something, and what the ads SDK's ads of each format went through). The recorder listens to the trace and samples the scene
// at the end of each frame; it never changes the simulation (settings it reads that draw random
// numbers get the generator's state back afterwards).
//
// Plan coordinates: x to the right, z up the page (the engine is left-handed with y up; the plan is
// the view from above). World units throughout; times are scaled game seconds.
#include "platform/light/LightSource.h"
#include "platform/math/Rgba.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vigil
{
class Actor;
class Perception;
class Runtime;
struct TraceEntry;
} // namespace vigil

namespace vigil::cli
{

struct PlanPoint
{
    float x = 0.0f;
    float z = 0.0f;
};

// A collider's footprint. Boxes and capsules are outlines (convex), spheres circles, meshes the
// outline of each triangle (three points per triangle).
struct PlanCollider
{
    enum class Shape
    {
        Outline,
        Circle,
        Triangles,
    };
    std::string name;
    Shape shape = Shape::Outline;
    std::vector<PlanPoint> points;
    PlanPoint center;
    float radius = 0.0f;   // circles only
    float top = 0.0f;      // highest world y of the shape
    bool trigger = false;
    bool obstruction = false;
    bool ground = false;   // a floor: nothing of it rises above GROUND_TOP
    bool moving = false;   // part of a PhysicsBody
    bool inactive = false; // its object is inactive at the moment: drawn faded
};

struct PlanLight
{
    std::string name;
    LightType type = LightType::Point;
    PlanPoint position;
    PlanPoint direction;            // the light's forward in plan, not normalised (zero: straight down or up)
    float range = 0.0f;
    float intensity = 0.0f;
    Rgba color = Rgba::White();
    bool forSenses = false;         // a Luminance makes it count for sight
    std::vector<PlanPoint> reach;   // spot lights: the lit footprint above the ground, convex
    bool inactive = false;
};

struct PlanDin
{
    std::string name;
    PlanPoint position;
    float radius = 0.0f;
    bool inactive = false;
};

struct PlanEvidence
{
    std::string name;
    PlanPoint position;
    bool tampered = false;
    float noiseRadius = 0.0f; // while tampered it sounds within this radius; 0 when silent
    bool inactive = false;
};

struct PlanScent
{
    std::string tag;
    PlanPoint position;
    float ratio = 0.0f; // age over life: 0 when dropped, 1 when it expires
    int next = -1;      // the next marker along its trail, an index into the snapshot's scents
};

struct PlanNoise
{
    std::string tag;
    PlanPoint position;
    float radius = 0.0f;
    float intensity = 0.0f;
    double time = 0.0;
};

struct PlanActor
{
    std::string name;
    PlanPoint position;
    PlanPoint facing; // unit, or zero when facing straight up or down
    float radius = 0.0f;
    bool isPlayer = false;
    bool perceives = false; // has a Perception, drawn as one
    bool inactive = false;
};

struct PlanSight
{
    PlanPoint eye;
    float heading = 0.0f;          // plan angle of the eye's forward, degrees from +z towards +x
    float primaryRadius = 0.0f;
    float primaryHalfAngle = 0.0f; // degrees
    float outerRadius = 0.0f;      // primary plus peripheral
    float outerHalfAngle = 0.0f;   // degrees, at most 180
};

struct PlanPerception
{
    std::string name;
    PlanPoint position;
    PlanPoint facing;
    float highest = 0.0f; // the highest awareness of any target
    bool hasSight = false; // never while inactive
    PlanSight sight;
    bool inactive = false;
};

// The main camera's view in plan: where it stands, the way it faces and how wide it sees across.
struct PlanCamera
{
    std::string name;
    PlanPoint position;
    float heading = 0.0f;   // plan angle of its forward, degrees from +z towards +x
    float halfAngle = 0.0f; // half its horizontal field of view, degrees
    float reach = 0.0f;     // its far plane
    float pitch = 0.0f;     // degrees, positive looking down
};

// Everything on the map, as it stood at `time`. Things on objects inactive then (an "active": false in
// the level, or deactivated since) are kept with `inactive` set; disabled components on active objects
// are left out.
struct MapSnapshot
{
    static constexpr float GROUND_TOP = 0.05f;     // colliders whose top is at most this are floors
    static constexpr double NOISE_WINDOW = 2.0;    // seconds of noises shown before the moment

    bool taken = false;
    double time = 0.0;
    float ambientLight = 0.0f;
    float globalDin = 0.0f;
    std::vector<PlanCollider> colliders;
    std::vector<PlanLight> lights;
    std::vector<PlanDin> dins;
    std::vector<PlanEvidence> evidence;
    std::vector<PlanScent> scents;
    std::vector<PlanNoise> noises; // the newest of each repeated noise within NOISE_WINDOW
    std::vector<PlanActor> actors;
    std::vector<PlanPerception> perceptions;
    bool hasCamera = false; // a main camera was there
    PlanCamera camera;
};

struct PathPoint
{
    double time = 0.0;
    PlanPoint position;
};

struct ActorPath
{
    std::string name;
    bool isPlayer = false;
    std::vector<PathPoint> points; // the whole run
};

struct AwarenessSample
{
    double time = 0.0;
    float level = 0.0f; // GAP: the target was not tracked then
};

struct AwarenessSeries
{
    static constexpr float GAP = -1.0f;
    std::string target;
    std::int32_t targetId = 0;
    std::vector<AwarenessSample> samples; // runs of equal levels are kept as their two ends
};

enum class SenseKind
{
    See,
    Hear,
    Smell,
    Feel,
};
inline constexpr int SENSE_KIND_COUNT = 4;

struct SenseMark
{
    double time = 0.0;
    SenseKind kind = SenseKind::See;
    std::string what; // the target seen or felt, the tag heard or smelled
};

struct PerceptionHistory
{
    std::string name;
    std::int32_t id = 0; // the component's identity
    std::vector<AwarenessSeries> series;
    std::vector<SenseMark> marks;
};

// The state of an ad format over the run, from the trace of the ads SDK (AdsSdkCall and
// AdsSdkCallback entries): the "highest" of its ads (showing over held over loading). A full-screen
// ad shows from its accepted Show until it closes, fails to show or is destroyed; a banner shows while
// it is visible with an ad loaded, and is held while loaded and hidden.
enum class AdLaneState
{
    Empty,   // no ad: none asked for, or each used up, failed or destroyed
    Loading, // a load under way
    Held,    // loaded and not shown yet
    Showing, // on the screen
};
inline constexpr int AD_LANE_STATE_COUNT = 4;

struct AdLaneChange
{
    double time = 0.0;
    AdLaneState state = AdLaneState::Empty;
};

enum class AdMarkKind
{
    Failed,  // a load or a show failed
    Clicked,
    Reward,
};
inline constexpr int AD_MARK_KIND_COUNT = 3;

struct AdMark
{
    double time = 0.0;
    AdMarkKind kind = AdMarkKind::Failed;
};

struct AdLane
{
    std::string format;                // "banner", "interstitial", ... (AdFormatName)
    std::vector<AdLaneChange> changes; // each change of state, in time order; Empty before the first
    std::vector<AdMark> marks;
};

// A ray a graph node cast that found something (a RayHit of the trace): a tap's ray, the camera's
// sampled ray, a node's raycast or a field of view finding its target.
struct PlanRay
{
    double time = 0.0;
    std::string node; // the node's type
    std::string hit;  // the object found
    PlanPoint from;
    PlanPoint to;
};

struct RunRecord
{
    std::string levelName;
    double endTime = 0.0;
    MapSnapshot map;
    std::vector<ActorPath> paths;
    std::vector<PerceptionHistory> perceptions; // in the order they were first met
    std::vector<PlanRay> rays;                  // in time order
    std::vector<AdLane> ads; // one per ad format, in AdFormat's order, when the run had any ad event; else none
};

class RunRecorder
{
public:
    // `at`: the game time of the map; negative for the end of the run.
    RunRecorder(std::string levelName, double at);

    // Every trace entry of the run, in order.
    void Offer(const TraceEntry& entry);
    // Once the level is loaded, before the first frame.
    void Start(Runtime& runtime);
    // After each frame.
    void EndFrame(Runtime& runtime);
    // After the last frame: takes the map now when its moment never came.
    void Finish(Runtime& runtime);

    // Whether the map's moment was reached (false after Finish means it shows the end instead).
    bool ReachedMoment() const { return m_Reached; }
    const RunRecord& Record() const { return m_Record; }
    RunRecord& Record() { return m_Record; }

private:
    void Sample(Runtime& runtime);
    void Snapshot(Runtime& runtime);
    PerceptionHistory& HistoryFor(const Perception& perception);
    void OfferAd(const TraceEntry& entry);

    // What the recorder knows of one ad (or banner) of the SDK's trace, by its "ad" number.
    struct AdTrack
    {
        int format = 0;
        int loading = 0;      // loads under way
        bool loaded = false;
        bool shown = false;   // a full-screen ad whose Show was accepted
        bool showing = false;
        bool visible = false; // a banner after its Show
        bool destroyed = false;
        int refused = 0;      // Show calls the SDK refuses (shown already, or another ad showing): their failures to come
    };

    RunRecord m_Record;
    double m_At;
    bool m_Reached = false;
    std::vector<PlanNoise> m_Noises;       // every noise of the run so far
    std::vector<std::pair<std::string, SenseMark>> m_PendingMarks; // by perceiving object name
    std::unordered_map<std::int32_t, std::size_t> m_PathIndex;        // actor identity -> path
    std::unordered_map<std::int32_t, std::size_t> m_HistoryIndex;     // perception identity -> history
    std::unordered_map<std::int64_t, AdTrack> m_AdTracks;            // the SDK's ad number -> what it is doing
    std::int64_t m_AdShowing = 0; // the full-screen ad showing now, as the SDK allows one at a time
    // Scratch of each sample, kept warm: objects come and go, so they are looked up every frame.
    std::vector<Actor*> m_Actors;
    std::vector<Perception*> m_Perceptions;
    std::vector<Perception*> m_PerceptionScratch;
    std::vector<bool> m_Seen;
};

} // namespace vigil::cli
