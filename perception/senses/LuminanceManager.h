#pragma once
// The lights that count for the senses, and how much light reaches an object: the ambient level
// plus every registered Luminance's contribution, summed in registration order and not clamped.
// One runtime service: runtime.Service<LuminanceManager>().
//
// A measurement is cached per object for the rest of the frame while the object stays where it
// was, so several guards looking at one player (and the HUD meter) pay for one sum. The cache is
// emptied every TIMEOUT_CLEAR_CACHE seconds of unscaled time, which forgets destroyed objects.
//
// A measurement visits only the lights that can reach the object: spot and point lights are found
// through a spatial index of the lights by their reach (a point light's range; a spot light's range
// over the cosine of half its angle), every other kind is always visited. The kinds and reaches
// are sorted out once a frame, and a light whose type, range or angles change (or that is enabled)
// has its entry refreshed at once, so a measurement always sees the lights as they are.
//
// When the physics step senses on worker threads, sight asks here (Request) for the light at every
// target it found in view, and the worker threads measure each target once (a SenseBatch of the
// PerceptionSystem). In the apply pass LuminanceAt answers from those measurements, as from the
// cache, while nothing has moved, come or gone, and no light's type, range or angles changed since.
#include "perception/core/PerceptionSystem.h"
#include "perception/senses/Luminance.h"
#include "perception/senses/ManagerObject.h"
#include "platform/math/Vec3.h"
#include "platform/runtime/IdMap.h"
#include "platform/runtime/PlacedList.h"
#include "platform/runtime/SpatialIndex.h"
#include "platform/tween/IntervalScheduler.h"

#include <cstdint>
#include <vector>

namespace vigil
{

class Runtime;
class SceneObject;

// One cached measurement.
struct LuminanceData
{
    std::uint64_t Frame = 0; // the frame counter when measured
    Vec3 Position;           // the object's world position then
    float Luminance = 0.0f;
};

class LuminanceManager final : public SenseBatch
{
public:
    static constexpr float TIMEOUT_CLEAR_CACHE = 100.0f;

    explicit LuminanceManager(Runtime& runtime);
    LuminanceManager(const LuminanceManager&) = delete;
    LuminanceManager& operator=(const LuminanceManager&) = delete;
    ~LuminanceManager();

    // The light at `target`. When a registered light cannot be measured the reading carries the
    // failure, nothing is cached, and the failure is logged (once per frame).
    LuminanceReading LuminanceAt(SceneObject* target);

    // From a sense's Gather in a physics step that senses on worker threads: the light at `target`
    // will be asked for in the apply pass.
    void Request(SceneObject& target);

    // Registration by the component's identity; inserting again keeps the first place.
    void Insert(Luminance* instance);
    void Remove(Luminance* instance);
    // Sorts one registered light again after its reach settings changed.
    void Refresh(Luminance* instance);
    const std::vector<Luminance*>& List() const { return m_Instances.Items(); }

    void ClearCache() { m_Cache.Clear(); }
    // The object that animations of the ambient intensity belong to.
    SceneObject& GetOwnerObject() { return m_Owner.Get(m_Runtime); }
    std::size_t CacheSize() const { return m_Cache.Size(); }
    // The targets the last physics step measured on the worker threads.
    std::size_t LastBatchSize() const { return m_Batch.size(); }

    float AmbientIntensity = 0.0f;

private:
    // The batch of a physics step (SenseBatch): measured on the worker threads, reading only.
    std::size_t Size() const override { return m_Batch.size(); }
    void Measure(std::size_t begin, std::size_t end) override;
    void Close() override { m_BatchOpen = false; }
    // The batch's measurement of `target` at `position`, when it is still good.
    const float* Batched(const SceneObject& target, Vec3 position, std::uint64_t frame) const;

    // Sorts the lights into local ones (in m_Index, up to m_MaxReach) and the rest, once a frame.
    void RefreshReaches(std::uint64_t frame);
    // Sorts one light: local (true, with its reach set), everywhere or nowhere (false, `everywhere`
    // telling which).
    bool Classify(Luminance& light, bool& everywhere) const;
    // The lights that may reach `position`, in registration order.
    void GatherCandidates(Vec3 position, std::vector<Luminance*>& candidates);
    // The lights of `found` (from the index) that reach `position`, merged with the everywhere lights.
    void MergeCandidates(const std::vector<Luminance*>& found, Vec3 position, std::vector<Luminance*>& candidates) const;
    LuminanceReading Sum(SceneObject* target, std::uint64_t frame, const std::vector<Luminance*>& candidates);

    Runtime& m_Runtime;
    ManagerObject m_Owner{"LuminanceManager"};
    PlacedList<Luminance, &Luminance::m_Place> m_Instances; // registration order; each removes itself when disabled
    // Every registered light, found by its position. Cells about as wide as a lamp's reach keep a
    // search to a few cells.
    static constexpr float LIGHT_CELL_SIZE = 16.0f;
    SpatialIndex<Luminance> m_Index{LIGHT_CELL_SIZE};
    std::vector<Luminance*> m_Everywhere; // lights not in the index's reach test, registration order
    std::vector<Luminance*> m_Found;
    std::vector<Luminance*> m_Candidates;
    float m_MaxReach = 0.0f;
    bool m_Measuring = false;
    std::uint64_t m_ReachFrame = ~std::uint64_t{0};
    std::uint64_t m_NextSerial = 1;
    IdMap<LuminanceData> m_Cache;        // by the measured object's identity
    IntervalId m_ClearTimer = 0;
    std::uint64_t m_LastFailureFrame = ~std::uint64_t{0}; // the frame a failure was last logged in

    struct BatchEntry
    {
        const SceneObject* target;
        Vec3 position;
        float value;
        bool measured; // false: measured in its place instead
    };
    std::vector<BatchEntry> m_Batch;
    IdMap<std::uint32_t> m_BatchIndex; // by the target's identity
    bool m_BatchOpen = false;
    bool m_BatchGood = false; // no light's reach settings changed since it was measured
    // What the measurements were made on: good while the frame, the transforms and the scene's
    // structure stay as they were.
    std::uint64_t m_BatchFrame = 0;
    std::uint64_t m_BatchTransforms = 0;
    std::uint64_t m_BatchStructure = 0;
};

} // namespace vigil
