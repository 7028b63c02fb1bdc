/*
 * Compares the touching pairs of this step with those of the last and raises events for the
 * difference. Watch and Unwatch keep the counted list of objects, Find turns it into a sorted list
 * of pairs, and Step merges that list with m_Contacts to tell exits from enters. Step stores the
 * new list before raising anything and holds pairs by Ref, since listeners may destroy colliders
 * or call back in here.
 */
#include "platform/physics/TriggerVolumes.h"

#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <algorithm>

namespace vigil
{

namespace
{

// A body that is disabled or on an inactive object counts as no body.
bool HasBody(const Collider& collider)
{
    const PhysicsBody* body = collider.GetBodyObject().GetComponent<PhysicsBody>();
    return body != nullptr && body->IsActiveAndEnabled();
}

// Boxes that only share a face overlap, as the comparisons include equality.
bool Overlap(const Bounds& a, const Bounds& b)
{
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// The one order of pairs, by trigger and then by other; the sort in Find and the merge in Step
// must both use it.
bool Before(std::int32_t triggerA, std::int32_t otherA, std::int32_t triggerB, std::int32_t otherB)
{
    return triggerA != triggerB ? triggerA < triggerB : otherA < otherB;
}

// Must not be zero: Find grows the buffer by doubling it.
constexpr int FIRST_CAPACITY = 32;

} // namespace

TriggerVolumes::TriggerVolumes(Runtime& runtime) : m_Runtime(runtime)
{
    // After the world's own step listener, which syncs it: the world is made first.
    runtime.Service<PhysicsWorld>();
    m_StepListener = runtime.EventPhysicsStep.Add([this] { Step(); });
    m_Candidates.resize(FIRST_CAPACITY);
}

// The listener captures this, so it must not outlive the service.
TriggerVolumes::~TriggerVolumes() { m_Runtime.EventPhysicsStep.Remove(m_StepListener); }

void TriggerVolumes::Watch(SceneObject& object)
{
    const std::int32_t id = object.GetInstanceId();
    for (Watched& w : m_Watched)
        if (w.id == id && w.object.IsAlive())
        {
            ++w.count;
            return;
        }
    // An entry still carrying this id belongs to an object that is gone. Dropping it keeps one
    // entry per id, which Unwatch and LastEnter count on.
    std::erase_if(m_Watched, [id](const Watched& w) { return w.id == id; });
    m_Watched.push_back({Ref<SceneObject>(object), id, 1, {}});
    // The world may not have changed, yet colliders already inside must be found at the next step.
    m_Dirty = true;
}

void TriggerVolumes::Unwatch(SceneObject& object)
{
    const std::int32_t id = object.GetInstanceId();
    const auto found = std::find_if(m_Watched.begin(), m_Watched.end(), [id](const Watched& w) { return w.id == id; });
    // An object that is not watched is ignored; otherwise the count goes down, and only the last
    // watch goes on to the removal.
    if (found == m_Watched.end() || --found->count > 0)
        return;
    m_Watched.erase(found);
    std::vector<Collider*> colliders;
    object.GetComponents<Collider>(colliders);
    // Dropping the pairs here keeps the next Step from seeing them as gone and raising exits for
    // them.
    std::erase_if(m_Contacts, [&colliders](const Contact& c) {
        return std::any_of(colliders.begin(), colliders.end(),
                           [&c](const Collider* t) { return t->GetInstanceId() == c.triggerId; });
    });
}

SceneObject* TriggerVolumes::LastEnter(const SceneObject& triggerObject) const
{
    const std::int32_t id = triggerObject.GetInstanceId();
    // The memory lives in the watch entry, so it is lost with the object's last Unwatch.
    for (const Watched& w : m_Watched)
        if (w.id == id)
            return w.lastEnter.Get();
    return nullptr;
}

void TriggerVolumes::Find(std::vector<Contact>& out)
{
    PhysicsWorld& world = m_Runtime.Service<PhysicsWorld>();
    out.clear();
    for (const Watched& w : m_Watched)
    {
        const SceneObject* object = w.object.Get();
        if (object == nullptr || !object->IsActiveInHierarchy())
            continue;
        object->GetComponents<Collider>(m_Colliders);
        for (Collider* trigger : m_Colliders)
        {
            Bounds bounds;
            // GetBounds also turns away triggers the world holds no box for, meshes among them.
            if (!trigger->m_IsTrigger || !trigger->IsActiveAndEnabled() || !world.GetBounds(*trigger, bounds))
                continue;
            const Vec3 center = (bounds.min + bounds.max) * 0.5f;
            // Half the diagonal, so the sphere reaches the corners of the bounds: a box 2 wide on
            // each side gets a radius of about 1.73.
            const float radius = (bounds.max - bounds.min).Magnitude() * 0.5f;
            int count = 0;
            for (;;)
            {
                const int capacity = static_cast<int>(m_Candidates.size());
                count = world.OverlapSphere(center, radius, m_Candidates.data(), capacity, ALL_LAYERS,
                                            TriggerQuery::Collide);
                // A full buffer may have cut the result short, so the query runs again with twice
                // the room. Only a count below the capacity proves that nothing was left out: 40
                // colliders fill 32 places, then fit in 64.
                if (count < capacity)
                    break;
                m_Candidates.resize(m_Candidates.size() * 2);
            }
            const SceneObject* triggerBody = &trigger->GetBodyObject();
            const bool triggerHasBody = HasBody(*trigger);
            for (int i = 0; i < count; ++i)
            {
                Collider* other = m_Candidates[static_cast<std::size_t>(i)];
                if (other == trigger)
                    continue;
                // Counted before the tests below, so pairs they reject are part of the cost too.
                ++m_CheckedPairs;
                if (&other->GetBodyObject() == triggerBody || (!triggerHasBody && !HasBody(*other)))
                    continue;
                Bounds otherBounds;
                // When the world has no box for the other collider, the sphere's answer stands.
                if (world.GetBounds(*other, otherBounds) && !Overlap(bounds, otherBounds))
                    continue;
                out.push_back({trigger->GetInstanceId(), other->GetInstanceId(), Ref<Collider>(trigger),
                               Ref<Collider>(other)});
            }
        }
    }
    std::sort(out.begin(), out.end(), [](const Contact& a, const Contact& b) {
        return Before(a.triggerId, a.otherId, b.triggerId, b.otherId);
    });
    // std::unique only drops neighbours, so it has to follow the sort.
    out.erase(std::unique(out.begin(), out.end(),
                          [](const Contact& a, const Contact& b) {
                              return a.triggerId == b.triggerId && a.otherId == b.otherId;
                          }),
              out.end());
}

void TriggerVolumes::Step()
{
    // Leftover pairs without any watch still go through once, so that they can end.
    if (m_Watched.empty() && m_Contacts.empty())
        return;
    PhysicsWorld& world = m_Runtime.Service<PhysicsWorld>();
    // Step may also be called outside the physics step; syncing first makes the change count and
    // the bounds current.
    world.Sync();
    const std::uint64_t changes = world.GetStats().changes;
    if (changes == m_SeenChanges && !m_Dirty)
        return;
    m_SeenChanges = changes;
    m_Dirty = false;

    Find(m_Next);
    m_Entered.clear();
    m_Exited.clear();
    std::size_t i = 0, j = 0;
    // Walks both sorted lists at once. A pair only in the old list has exited, one only in the new
    // list has entered, and one in both is still touching. Old (1,5), (1,7) against new (1,7),
    // (2,3) gives an exit for (1,5) and an enter for (2,3).
    while (i < m_Contacts.size() || j < m_Next.size())
    {
        if (j == m_Next.size() ||
            (i < m_Contacts.size() &&
             Before(m_Contacts[i].triggerId, m_Contacts[i].otherId, m_Next[j].triggerId, m_Next[j].otherId)))
            m_Exited.push_back(m_Contacts[i++]);
        else if (i == m_Contacts.size() ||
                 Before(m_Next[j].triggerId, m_Next[j].otherId, m_Contacts[i].triggerId, m_Contacts[i].otherId))
            m_Entered.push_back(m_Next[j++]);
        else
        {
            ++i;
            ++j;
        }
    }
    // Done before any event, so a listener that calls Step compares against the settled pairs and
    // does not raise these again.
    m_Contacts.swap(m_Next);

    // Listeners may change anything, these lists included: they read copies.
    const std::vector<Contact> exited = m_Exited;
    const std::vector<Contact> entered = m_Entered;
    for (const Contact& c : exited)
    {
        Collider* trigger = c.trigger.Get();
        Collider* other = c.other.Get();
        if (trigger != nullptr && other != nullptr)
            EventExit.Raise(*trigger, *other);
        // A listener above may have destroyed either.
        trigger = c.trigger.Get();
        other = c.other.Get();
        if (trigger != nullptr && other != nullptr)
            trigger->EventTriggerExit.Raise(*other);
    }
    for (const Contact& c : entered)
    {
        Collider* trigger = c.trigger.Get();
        Collider* other = c.other.Get();
        // An earlier listener destroyed a side: the pair then gets no enter, no trace and no place
        // in lastEnter.
        if (trigger == nullptr || other == nullptr)
            continue;
        SceneObject& otherBody = other->GetBodyObject();
        const std::int32_t id = trigger->GetObject().GetInstanceId();
        // Set before the events, so a listener asking LastEnter already gets this body.
        for (Watched& w : m_Watched)
            if (w.id == id)
                w.lastEnter = Ref<SceneObject>(otherBody);
        // Recorded ahead of the listeners, while both objects are known to be alive.
        if (Trace* trace = Tracing(m_Runtime))
            trace->Record(&trigger->GetObject(), TraceEvents::TriggerEnter,
                          {{TraceEvents::TriggerEnter.other, otherBody.GetName()}});
        EventEnter.Raise(*trigger, *other);
        // Looked up again because a listener of EventEnter may have destroyed either side.
        trigger = c.trigger.Get();
        other = c.other.Get();
        if (trigger != nullptr && other != nullptr)
            trigger->EventTriggerEnter.Raise(*other);
    }
}

} // namespace vigil
