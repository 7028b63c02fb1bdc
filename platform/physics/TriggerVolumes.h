#pragma once
// Tells when colliders come into and leave trigger colliders (m_IsTrigger), one runtime service
// (runtime.Service<TriggerVolumes>()).
//
// Only the trigger colliders on watched objects are checked (Watch, counted; ScriptTrigger watches
// its object when its event asks for contacts), so a level nobody listens to costs nothing. A pair is
// a trigger collider and another collider of a different body, at least one of the two under a
// PhysicsBody; two colliders of one body entering make two pairs. They touch when the other collider reaches into the sphere around the trigger's bounds
// and their world bounds overlap (meshes: the sphere alone) — exact for the usual upright box
// volumes, a little generous at the corners of turned and round ones.
//
// Each physics step, after the PhysicsWorld's sync, the pairs are found again, but only when the world
// changed since the last look (something moved, came, went) or a watch began: a level that stands
// still does no work. EventEnter is raised once per pair coming to touch, EventExit once when it
// stops touching (a side disabled or moved away); a pair with a destroyed side ends without an exit.
// The trigger collider's own EventTriggerEnter and EventTriggerExit follow. All come after the step's
// pairs are settled, exits first, so a listener may move, disable or destroy anything. Each enter is
// traced as EventTriggerEnter on the trigger's object, naming the other collider's body object.
#include "platform/physics/Collider.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

#include <cstdint>
#include <vector>

namespace vigil
{

class Runtime;

class TriggerVolumes
{
public:
    explicit TriggerVolumes(Runtime& runtime);
    ~TriggerVolumes();
    TriggerVolumes(const TriggerVolumes&) = delete;
    TriggerVolumes& operator=(const TriggerVolumes&) = delete;

    void Watch(SceneObject& object);
    // Ends one Watch; the object's pairs end quietly when its last watch does.
    void Unwatch(SceneObject& object);

    // The trigger collider, then the other one.
    Event<Collider&, Collider&> EventEnter;
    Event<Collider&, Collider&> EventExit;

    // The body object that last entered a trigger collider of `triggerObject`, null when none has
    // or it is gone.
    SceneObject* LastEnter(const SceneObject& triggerObject) const;
    // Candidate pairs weighed since the runtime began: what a step cost.
    std::uint64_t GetCheckedPairs() const { return m_CheckedPairs; }

    // Finds the pairs now; the runtime calls it every physics step.
    void Step();

private:
    struct Watched
    {
        Ref<SceneObject> object;
        std::int32_t id = 0;
        int count = 0;
        Ref<SceneObject> lastEnter;
    };
    struct Contact
    {
        std::int32_t triggerId = 0;
        std::int32_t otherId = 0;
        Ref<Collider> trigger;
        Ref<Collider> other;
    };

    void Find(std::vector<Contact>& out);

    Runtime& m_Runtime;
    EventConnection m_StepListener = 0;
    std::vector<Watched> m_Watched;
    std::vector<Contact> m_Contacts; // sorted by trigger, then other
    std::vector<Contact> m_Next;
    std::vector<Contact> m_Entered;
    std::vector<Contact> m_Exited;
    std::vector<Collider*> m_Colliders;
    std::vector<Collider*> m_Candidates;
    std::uint64_t m_SeenChanges = 0;
    bool m_Dirty = true;
    std::uint64_t m_CheckedPairs = 0;
};

} // namespace vigil
