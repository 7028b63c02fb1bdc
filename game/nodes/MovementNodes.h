#pragma once
// Roaming between encounters: a walk to a random marker of a list, a patrol to random ground around
// a starting point, and a wander to a random point of the navigation mesh around home.
#include "platform/scripting/Actor.h"
#include "platform/scripting/InstructionSequence.h"
#include "platform/scripting/ListVariableRef.h"
#include "platform/scripting/Nodes.h"
#include "platform/scripting/ValueSource.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vigil::game
{

class InstructionMoveToRandomMarker : public Cloneable<InstructionMoveToRandomMarker, InstructionNode>
{
public:
    ListVariableRef m_MarkersList; // scene objects carrying a MoveMarker
    ObjectSource m_Character;
    float waitTime = 2.0f; // real seconds from the order

    InstructionMoveToRandomMarker();
    VIGIL_NODE_INFO("Move to Random Marker", "Ai/Movement random",
                    "Moves a character to a random marker from a local list, waits, and then completes")
    void Describe(FieldVisitor& v) override
    {
        v("m_MarkersList", m_MarkersList);
        v("m_Character", m_Character);
        v("waitTime", waitTime);
    }
    std::string Title() const override
    {
        return "Move " + m_Character.ToString() + " to random marker and wait " + FormatNumber(waitTime) + "s";
    }
    Task Run(ScriptArgs args) override;
};

class Patrol : public Cloneable<Patrol, InstructionNode>
{
public:
    struct NavigationOptions
    {
        bool m_WaitToArrive = true;
        bool m_CancelOnFail = true;
        InstructionSequence m_OnFail;

        bool WaitToArrive() const { return m_WaitToArrive; }
        bool CancelOnFail() const { return m_CancelOnFail; }
        const InstructionSequence& OnFail() const { return m_OnFail; }
        void Describe(FieldVisitor& v)
        {
            v("m_WaitToArrive", m_WaitToArrive);
            v("m_CancelOnFail", m_CancelOnFail);
            v("m_OnFail", m_OnFail);
        }
    };
    // How the latest run's move ended.
    struct NavigationResult
    {
        bool m_Complete = false;
        bool m_Success = true;

        void OnFinish(Actor& character, bool success);
        // The success of the move once it ends; without waiting, true at once whatever the move does.
        Task Await(const NavigationOptions& options, bool& success) const;
    };

    ObjectSource m_Character;           // the player
    PositionSource m_StartingPoint;     // the player's position
    IntegerSource m_MaxSearchesBeforeFail; // candidates tried for ground before the patrol fails; 30
    NumberSource m_WalkRange;           // half the side of the square searched; 10
    NumberSource m_StopDistance;        // 0
    std::int32_t m_GroundMask = 0;      // layers that count as ground
    NavigationOptions m_Options;
    std::shared_ptr<NavigationResult> m_Result; // the latest run's; a run keeps waiting on its own

    Patrol();
    Patrol(const Patrol& other);
    Patrol& operator=(const Patrol&) = delete;
    VIGIL_NODE_INFO("Patrol In Range", "Characters/Navigation/Patrol In Range",
                    "Instructs the Character to move to a new location within a defined range")
    VIGIL_NODE_PARAMETERS({"Character", "The specifed Character to control their movement"},
                          {"Starting Point", "The central point to base the searches off from, tends to be the spawn point of the Character"},
                          {"Max Searches Before Fail", "A fail safe just incase there is no valid areas for the Character to move to"},
                          {"Walk Range", "The max distance the Character can wander off to from the Starting Point"},
                          {"Ground Mask", "The Ground Object to check if the location created is a valid location"},
                          {"Stop Distance", "Distance to the destination that the Character considers it has reached the target"},
                          {"Cancel on Fail", "Stops executing the rest of Instructions if the path has been obstructed"},
                          {"On Fail", "A list of Instructions executed when it can't reach the destination"})
    void Describe(FieldVisitor& v) override
    {
        v("m_Character", m_Character);
        v("m_StartingPoint", m_StartingPoint);
        v("m_MaxSearchesBeforeFail", m_MaxSearchesBeforeFail);
        v("m_WalkRange", m_WalkRange);
        v("m_StopDistance", m_StopDistance);
        v("m_GroundMask", m_GroundMask);
        v("m_Options", m_Options);
    }
    std::string Title() const override
    {
        return "Move " + m_Character.ToString() + " Randomly Within " + m_WalkRange.ToString() + " Units";
    }
    Task Run(ScriptArgs args) override;
    Task RunInSequence(ScriptArgs args, SequenceStep& step) override;

    // How far below a candidate the ground is looked for.
    static constexpr float GROUND_PROBE = 5.0f;
};

class InstructionWander : public Cloneable<InstructionWander, ActorNavigationNode>
{
public:
    ObjectSource m_Character; // the player
    std::int32_t layerMask = -1; // areas of the navigation mesh the destination may lie on
    float minTravelDistance = 2.0f;
    float maxTravelDistance = 4.0f;
    PositionSource home; // the player's position
    bool m_WaitToArrive = true;
    float m_StopDistance = 0.0f;
    bool m_MovementComplete = false;

    InstructionWander();
    InstructionWander(const InstructionWander& other);
    InstructionWander& operator=(const InstructionWander&) = delete;
    VIGIL_NODE_INFO("Wander", "Characters/Navigation/Wander",
                    "The character needs a navigation agent: sets the agent's destination and moves the character there")
    void Describe(FieldVisitor& v) override
    {
        v("m_Character", m_Character);
        v("layerMask", layerMask);
        v("minTravelDistance", minTravelDistance);
        v("maxTravelDistance", maxTravelDistance);
        v("home", home);
        v("m_WaitToArrive", m_WaitToArrive);
        v("m_StopDistance", m_StopDistance);
    }
    std::string Title() const override { return m_Character.ToString() + " Wander"; }
    Task Run(ScriptArgs args) override;

private:
    // What the move's callback sets; shared with it, so a callback after the node is gone is harmless,
    // and shared by this node's runs, as m_MovementComplete is.
    std::shared_ptr<bool> m_Completion = std::make_shared<bool>(false);
};

// The same wander under a title of its own.
class InstructionWander_V2 : public Cloneable<InstructionWander_V2, InstructionWander>
{
public:
    VIGIL_NODE_INFO("Wander_2", "Characters/Navigation/Wander",
                    "The character needs a navigation agent: sets the agent's destination and moves the character there")
};

} // namespace vigil::game
