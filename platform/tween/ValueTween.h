#pragma once
// Numbers animated over time on a scene object: a fade, a door's angle, a light's intensity.
//
//   ValueTween::Start(runtime, door, "angle", 0.0, 90.0, options,
//                     [&](double a) { door.SetLocalEulerAngles({0, float(a), 0}); });
//
// A tween is known by (owner, key): starting another under the same identity cancels the running one,
// whose onEnd gets completed = false; other keys and other owners run side by side. Tweens step on
// Runtime::EventFrame, after the components' frame tick. Each step writes
// from + (to - from) * Ease(progress) with progress = elapsed / duration on the tween's clock, clamped to
// [0, 1]; the last step writes `to` exactly and then onEnd(true) runs. A tween whose owner was destroyed
// is dropped without calling anything. Callbacks may start and cancel tweens, their own included.
// Running tweens live in reused storage: stepping allocates nothing.
#include "platform/math/EasingCurve.h"
#include "platform/runtime/ClockMode.h"
#include "platform/runtime/Routine.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"
#include "platform/tween/TransitionOptions.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vigil
{

class Runtime;
class SceneObject;

// Identifies one started tween; 0 is none.
using TweenId = std::uint64_t;

using TweenStep = std::function<void(double value)>;
using TweenEnd = std::function<void(bool completed)>;

// The running tweens of one runtime: runtime.Service<TweenManager>().
class TweenManager
{
public:
    explicit TweenManager(Runtime& runtime);
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;
    ~TweenManager();

    // A duration of 0 or less (or NaN) writes `to` and completes before returning; the id is then no
    // longer running. An owner already marked for destruction gets no tween: returns 0, calls nothing.
    TweenId Start(SceneObject& owner, std::string key, double from, double to, double durationSeconds,
                  EasingCurve easing, ClockMode clock, TweenStep onStep, TweenEnd onEnd = {});
    TweenId Start(SceneObject& owner, std::string key, double from, double to,
                  const TransitionOptions& options, TweenStep onStep, TweenEnd onEnd = {});

    // False once it completed, was cancelled or its owner was destroyed.
    bool IsRunning(TweenId id) const;
    // Stops a running tween; its onEnd gets completed = false. False when it was not running.
    bool Cancel(TweenId id);
    bool Cancel(const SceneObject& owner, std::string_view key);
    std::size_t GetRunningCount() const;

private:
    struct Entry
    {
        TweenId id = 0; // 0 once ended; the slot is reclaimed when no callback is running
        Ref<SceneObject> owner;
        std::string key;
        double from = 0.0;
        double to = 0.0;
        double duration = 0.0;
        double startTime = 0.0;
        EasingCurve easing = EasingCurve::Linear;
        ClockMode clock = ClockMode::GameTime;
        TweenStep onStep;
        TweenEnd onEnd;
    };

    // Held while callbacks may run: storage neither moves nor shrinks until the outermost one ends.
    class Busy
    {
    public:
        explicit Busy(TweenManager& manager) : m_Manager(manager) { ++m_Manager.m_Depth; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
        ~Busy()
        {
            if (--m_Manager.m_Depth == 0) m_Manager.Settle();
        }

    private:
        TweenManager& m_Manager;
    };

    void Step();
    void Settle();
    // Ends the entry and calls its onEnd; the entry is not touched after the call.
    static void Finish(Entry& entry, bool completed);
    // Cancels the tweens of this identity started before `newer` (ids only grow).
    void EndIdentity(const SceneObject& owner, std::string_view key, TweenId newer);
    Entry* Find(TweenId id);
    const Entry* Find(TweenId id) const;

    Runtime& m_Runtime;
    EventConnection m_FrameListener = 0;
    std::vector<Entry> m_Tweens;
    // New tweens wait here until no callback runs, so one started during a step first steps next frame.
    std::vector<Entry> m_Pending;
    TweenId m_NextId = 1;
    int m_Depth = 0;
};

// The calls games make, on the runtime's TweenManager.
class ValueTween final
{
public:
    ValueTween() = delete;

    static TweenId Start(Runtime& runtime, SceneObject& owner, std::string key, double from, double to,
                         const TransitionOptions& options, TweenStep onStep, TweenEnd onEnd = {});
    static TweenId Start(Runtime& runtime, SceneObject& owner, std::string key, double from, double to,
                         double durationSeconds, EasingCurve easing, ClockMode clock, TweenStep onStep,
                         TweenEnd onEnd = {});
    static bool IsRunning(Runtime& runtime, TweenId id);
    static bool Cancel(Runtime& runtime, TweenId id);
    // Finishes in the routine pass of the frame in which the tween ends (completed, cancelled or dropped);
    // at once when it is not running. `runtime` must outlive the wait.
    static Task WaitFor(Runtime& runtime, TweenId id);
};

} // namespace vigil
