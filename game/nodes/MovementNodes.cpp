/*
 * Gives an actor move orders to places picked at random: a marker from a list, a spot with ground
 * below it around a starting point, or a point on the navigation mesh near a home. The orders go
 * through Actor::Move, which reports the end by callback, while a waiting node looks at a shared
 * flag once per frame. Those flags are held by shared pointers, so a callback stays valid even
 * when the run that gave the order is over.
 */
#include "game/nodes/MovementNodes.h"

#include "platform/nav/NavMesh.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/Navigation.h"

#include <algorithm>

namespace vigil::game
{

namespace
{
// Shared by the three nodes, so their orders rank equally.
constexpr int PRIORITY = 1;
constexpr int DEFAULT_SEARCHES = 30;
} // namespace

InstructionMoveToRandomMarker::InstructionMoveToRandomMarker() : m_Character(SelfSource()) {}

Task InstructionMoveToRandomMarker::Run(ScriptArgs args)
{
    Actor* actor = ActorNavigationNode::ActorOf(m_Character.Get(args));
    Runtime* runtime = args.GetRuntime();
    if (actor == nullptr || runtime == nullptr)
        co_return;
    // The empty check keeps the random range below from having no values to pick.
    const std::vector<VariableValue>& items = m_MarkersList.Items(args);
    if (items.empty())
        co_return;
    // Relies on the integer range leaving out its upper bound: three items give index 0, 1 or 2.
    const VariableValue& picked = items[static_cast<std::size_t>(runtime->GetRandom().Range(0, static_cast<int>(items.size())))];
    // An element that is not an object, or one without a MoveMarker, ends the run without an
    // order; no second pick is made.
    const SceneObject* object = VariableAsObject(picked);
    const MoveMarker* marker = object != nullptr ? object->GetComponent<MoveMarker>() : nullptr;
    if (marker == nullptr)
        co_return;
    actor->Move(*marker, 4.0f, {}, PRIORITY);
    // Real seconds, so a slowed or paused game clock does not stretch the wait. Zero or less skips
    // it.
    if (waitTime > 0.0f)
        co_await Seconds(waitTime, ClockMode::UnscaledTime); // from the order, not from the arrival
}

void Patrol::NavigationResult::OnFinish(Actor& character, bool success)
{
    (void)character;
    m_Success = success;
    m_Complete = true;
}

Task Patrol::NavigationResult::Await(const NavigationOptions& options, bool& success) const
{
    // Without waiting the move's end is never looked at, not even a failure the actor reported while
    // the order was being given (a start off the mesh): the patrol carries on as if it succeeded.
    if (!options.WaitToArrive())
    {
        success = true;
        co_return;
    }
    // Tested before the first wait, so a move that ended while it was being ordered costs no
    // frame.
    while (!m_Complete)
        co_await NextFrame();
    success = m_Success;
}

Patrol::Patrol()
    : m_Character(PlayerSource()), m_StartingPoint(PositionOf(PlayerSource())),
      m_MaxSearchesBeforeFail(IntegerSource::Make<GetIntegerConstant>(DEFAULT_SEARCHES)), m_WalkRange(ConstantNumber(10.0)),
      m_StopDistance(ConstantNumber(0.0))
{
}

// m_Result is left out, so a copy does not share the record of the original's run. The settings
// are listed by hand: a new one must be added here too or copies lose it.
Patrol::Patrol(const Patrol& other)
    : Cloneable(other), m_Character(other.m_Character), m_StartingPoint(other.m_StartingPoint),
      m_MaxSearchesBeforeFail(other.m_MaxSearchesBeforeFail), m_WalkRange(other.m_WalkRange),
      m_StopDistance(other.m_StopDistance), m_GroundMask(other.m_GroundMask), m_Options(other.m_Options)
{
}

Task Patrol::Run(ScriptArgs args)
{
    // Stands in for a sequence, so a stop on failure has a step to act on and affects nothing
    // else. It lives in this coroutine until the awaited run is done.
    SequenceStep alone(0);
    co_await RunInSequence(std::move(args), alone);
}

Task Patrol::RunInSequence(ScriptArgs args, SequenceStep& step)
{
    // This run's own record: a later run of the node makes another and does not disturb this wait.
    auto result = std::make_shared<NavigationResult>();
    m_Result = result;
    Actor* actor = ActorNavigationNode::ActorOf(m_Character.Get(args));
    Runtime* runtime = args.GetRuntime();
    if (actor == nullptr || runtime == nullptr)
        co_return;

    // The search is bounded: a place with no ground under it fails the patrol instead of searching
    // forever.
    const int searches = std::max(m_MaxSearchesBeforeFail.Get(args), 1);
    const Vec3 start = m_StartingPoint.Get(args);
    Random& random = runtime->GetRandom();
    bool found = false;
    Vec3 destination;
    for (int i = 0; i < searches && !found; ++i)
    {
        // Evaluated anew for each bound. A source that varies can give -4 for the low end and 9
        // for the high one.
        const auto range = [&] { return static_cast<float>(m_WalkRange.Get(args)); };
        const float lowX = -range(), highX = range();
        const float dx = random.Range(lowX, highX);
        const float lowZ = -range(), highZ = range();
        const float dz = random.Range(lowZ, highZ);
        const SceneObject& body = actor->GetObject();
        // Offsets apply to x and z, while the height is the actor's: start (10, 0, 5) with offsets
        // 3 and -2 and an actor at height 1 gives (13, 1, 3).
        const Vec3 candidate{start.x + dx, body.GetPosition().y, start.z + dz};
        const Vec3 down = -(body.GetRotation() * Vec3::Up());
        // Asks just whether there is ground below; the destination is the candidate itself, not
        // the point hit.
        if (Physics::Of(*runtime).Raycast(candidate, down, GROUND_PROBE, nullptr, static_cast<std::uint32_t>(m_GroundMask)))
        {
            found = true;
            destination = candidate;
        }
    }
    // Stays false when no spot was found, so that case takes the same failure path as a failed
    // move.
    bool success = false;
    if (found)
    {
        actor->Move(destination, static_cast<float>(m_StopDistance.Get(args)),
                    [result](Actor& character, bool ok) { result->OnFinish(character, ok); }, PRIORITY);
        co_await result->Await(m_Options, success);
    }
    if (success)
        co_return;
    // The failure instructions finish before the sequence is stopped.
    co_await m_Options.m_OnFail.Run(args);
    if (m_Options.m_CancelOnFail)
        step.Stop();
}

InstructionWander::InstructionWander() : m_Character(PlayerSource()), home(PositionOf(PlayerSource())) {}

// The completion flag is not taken over; sharing it would let one node's move end the other's
// wait.
InstructionWander::InstructionWander(const InstructionWander& other)
    : Cloneable(other), m_Character(other.m_Character), layerMask(other.layerMask),
      minTravelDistance(other.minTravelDistance), maxTravelDistance(other.maxTravelDistance), home(other.home),
      m_WaitToArrive(other.m_WaitToArrive), m_StopDistance(other.m_StopDistance)
{
}

Task InstructionWander::Run(ScriptArgs args)
{
    m_MovementComplete = false;
    // The callback holds this pointer and not the node. The reset matters: a true left by the
    // previous run would end the wait at once.
    const std::shared_ptr<bool> completion = m_Completion;
    *completion = false;
    Actor* actor = ActorOf(m_Character.Get(args));
    Runtime* runtime = args.GetRuntime();
    if (actor == nullptr || runtime == nullptr)
        co_return;
    Random& random = runtime->GetRandom();
    // A limit, not the length walked: with 5 drawn and a random vector of length 0.2, the point
    // lies 1 unit from home.
    const float distance = random.Range(minTravelDistance, maxTravelDistance);
    const Vec3 origin = home.Get(args);
    const Vec3 p = origin + random.InsideUnitSphere() * distance;
    const Navigation* navigation = runtime->GetServices().Find<Navigation>();
    const NavSample sample = SampleNavMesh(navigation != nullptr ? navigation->GetMesh() : nullptr, p, distance,
                                           static_cast<unsigned>(layerMask));
    // A sample that found nothing has no point to walk to: the wander ends as a failed move would,
    // rather than sending the actor to a made-up place.
    if (!sample.found)
    {
        m_MovementComplete = true;
        co_return;
    }
    // The callback ignores success, so a failed move ends the wait too.
    actor->Move(sample.point, m_StopDistance, [completion](Actor&, bool) { *completion = true; }, PRIORITY);
    if (m_WaitToArrive)
        while (!*completion)
            co_await NextFrame();
    // Without waiting, this is true just when the move had already ended inside the call to Move.
    m_MovementComplete = *completion;
}

} // namespace vigil::game
