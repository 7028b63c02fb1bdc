#pragma once
// Walks its object's Actor back and forth between two points for as long as the object lives:
// each arrival orders the walk back. It never ticks; the Actor does the walking.
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/scripting/Actor.h"

namespace vigil::bench
{

class Patrol final : public Component
{
public:
    // How near a turning point counts as there, world units.
    static constexpr float STOP_DISTANCE = 0.2f;

    Vec3 m_From;
    Vec3 m_To;

    bool Ticks() const override { return false; }

    // Sets off towards m_To; call once the object and its Actor are enabled.
    void Start()
    {
        m_Outward = true;
        Walk();
    }

private:
    // Captures nothing, so the order's callback needs no heap block.
    struct Arrived
    {
        void operator()(Actor& actor, bool success) const
        {
            if (!success)
                return; // stopped or replaced: whoever did it decides what comes next
            if (auto* patrol = actor.GetObject().GetComponent<Patrol>())
            {
                patrol->m_Outward = !patrol->m_Outward;
                patrol->Walk();
            }
        }
    };

    void Walk()
    {
        if (auto* actor = GetObject().GetComponent<Actor>())
            actor->Move(m_Outward ? m_To : m_From, STOP_DISTANCE, Arrived{});
    }

    bool m_Outward = true;
};

} // namespace vigil::bench
