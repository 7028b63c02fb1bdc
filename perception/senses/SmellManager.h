#pragma once
// The scent of a runtime: one pool of scent markers per tag, and the global dissipation that
// shortens every marker's life. One runtime service: runtime.Service<SmellManager>().
//
// Emitting for a source drops a marker at the source's position. The markers one source drops under
// one tag form a trail, linked from older to newer by NextScentId, which a smelling enemy follows
// towards the source. Expired markers are deactivated and kept in their pool for reuse (first in,
// first out); a reused marker keeps its id. Pools and markers live as long as the scene keeps them.
#include "platform/runtime/IdMap.h"
#include "perception/senses/ManagerObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vigil
{

class Runtime;
class Scent;

class SmellManager
{
public:
    // The marker pool of one tag.
    class Scents
    {
    public:
        // The engine's hide-and-don't-save flags for the container. The headless scene has neither
        // a hierarchy view nor scene saving, so nothing reads them; kept for the editor build.
        static constexpr std::int32_t FLAGS = 61;

        Scents(Runtime& runtime, std::string tag);
        Scents(const Scents&) = delete;
        Scents& operator=(const Scents&) = delete;
        // Releases the markers it still has: they are unlinked, deactivated and destroyed with
        // their container.
        ~Scents();

        const std::string& Tag() const { return m_Tag; }
        // The parent of the pool's markers, named after the tag; made again when the scene lost it.
        SceneObject* Container() const { return m_Container.Get(); }
        // The id of the marker most recently dropped for a source; SCENT_ID_NONE when none was.
        std::int32_t PreviousId(std::int32_t sourceId) const;
        // Idle markers, front first: the front one is reused next.
        std::size_t ReadyCount() const { return m_ReadyCount; }
        Scent* Ready(std::size_t index) const;
        // Markers currently on a trail.
        std::size_t RunningCount() const { return m_RunningCount; }
        // The running marker with this id, or null.
        Scent* GetRunning(std::int32_t scentId) const;
        // Every marker the pool holds, running or idle, in creation order.
        const std::vector<Scent*>& Markers() const { return m_Markers; }

        // Drops a marker for `source`; nothing for a source that is null or being destroyed.
        void Emit(SceneObject* source, float duration, float level);

    private:
        friend class Scent;

        void OnComplete(Scent& scent);
        // A marker of this pool is being destroyed (a scene unload): forget it everywhere.
        void Forget(Scent& scent);
        SceneObject& EnsureContainer();
        void PushReady(Scent* scent);
        Scent* PopReady();
        void EraseReady(const Scent* scent);

        Runtime& m_Runtime;
        std::string m_Tag;
        Ref<SceneObject> m_Container;
        SceneObject* m_ContainerObject = nullptr; // the same, only ever compared (see ~Scents)
        IdMap<std::int32_t> m_PreviousId; // source identity -> marker id
        std::vector<Scent*> m_Ready;      // ring buffer of idle markers
        std::size_t m_ReadyHead = 0;
        std::size_t m_ReadyCount = 0;
        IdMap<Scent*> m_ById;             // marker id -> marker; null once destroyed
        std::vector<Scent*> m_Markers;    // live markers, creation order
        std::size_t m_RunningCount = 0;
    };

    explicit SmellManager(Runtime& runtime) : m_Runtime(runtime) {}
    SmellManager(const SmellManager&) = delete;
    SmellManager& operator=(const SmellManager&) = delete;
    ~SmellManager();

    // Drops a marker of `scentTag` at the source's current position, dispelling over `duration`
    // seconds (at dissipation 0; at least Scent::DISPEL_MIN_DURATION). The tag's pool is made when
    // it has none, even when the source is null.
    void Emit(SceneObject* source, const std::string& scentTag, float duration, float level);

    // The running marker with that id in that tag's pool; null when the tag has no pool or the id
    // is not running (SCENT_ID_NONE always gives null).
    Scent* GetScent(std::string_view scentTag, std::int32_t scentId) const;
    // The next marker along the trail after the running marker `scentId`: null when that marker is
    // not running, is the newest of its trail, or its successor has expired. A successor that
    // expired and was dropped again (for any source) no longer counts as the successor.
    Scent* GetNextScent(std::string_view scentTag, std::int32_t scentId) const;

    // The global dissipation: a marker lives m_Duration / (dissipation + 1) seconds.
    float Dissipation() const { return m_Dissipation; }
    // The object that animations of the dissipation belong to.
    SceneObject& GetOwnerObject() { return m_Owner.Get(m_Runtime); }
    // Stores the value, or 0 for a negative or NaN value; an infinite one is held at the largest float.
    void SetDissipation(float value);

    // The pool of a tag, or null.
    const Scents* GetScents(std::string_view scentTag) const;
    std::size_t PoolCount() const { return m_Scents.size(); }

private:
    Runtime& m_Runtime;
    ManagerObject m_Owner{"SmellManager"};
    // Pools by tag; never removed. Held by pointer: markers keep a link to their pool.
    std::map<std::string, std::unique_ptr<Scents>, std::less<>> m_Scents;
    float m_Dissipation = 0.0f;
};

} // namespace vigil
