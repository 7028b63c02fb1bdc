/*
 * Counts time down in number variables that other nodes can read, change or save, and turns
 * seconds into a time text. The variables hold the progress, so the two waiting instructions read
 * them again after each pause and can pick up a count left by an earlier run. The simple timer
 * also stores the wall-clock time of its latest tick to work out how long it was not running. The
 * event does its counting once per update instead and fires its trigger on reaching zero.
 */
#include "game/nodes/TimerNodes.h"

#include "game/nodes/TimeText.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/runtime/WallClock.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/ScriptError.h"
#include "platform/scripting/ScriptTrigger.h"

#include <algorithm>
#include <cmath>

namespace vigil::game
{

namespace
{
// For variables the timer cannot do without: falling back to 0 would look like a finished timer.
// FailInstruction must not return, since the value is dereferenced right after it.
double ReadOrFail(const NumberTarget& target, const ScriptArgs& args, const char* what)
{
    const std::optional<double> value = target.Read(args);
    if (!value)
        FailInstruction(std::string(what) + " " + target.ToString() + " cannot be read");
    return *value;
}

// Without a runtime this gives 0, which the catch-up in the simple timer treats as no time passed.
double WallSeconds(const ScriptArgs& args)
{
    Runtime* runtime = args.GetRuntime();
    return runtime != nullptr ? static_cast<double>(runtime->Service<WallClock>().NowSeconds()) : 0.0;
}
} // namespace

InstructionVariableTimerSimple::InstructionVariableTimerSimple()
    : m_TimerVariable(NumberTarget::Make<SetNumberNone>()), m_LastUpdateTime(NumberTarget::Make<SetNumberNone>())
{
}

Task InstructionVariableTimerSimple::Run(ScriptArgs args)
{
    // A tick that is not a positive number of seconds would never bring the timer down (or would
    // count it up): refused before anything changes.
    if (!(m_Tick > 0.0f) || !std::isfinite(m_Tick))
        FailInstruction("the tick must be a positive number of seconds, not " + FormatNumber(m_Tick));
    double t = ReadOrFail(m_TimerVariable, args, "the timer variable");
    // A timer already at zero, below it or NaN ends here without running the end instruction.
    if (!(t > 0.0))
        co_return;
    // Time that passed while the timer was not running (the game was closed) is taken off at once.
    const double now = WallSeconds(args);
    const double last = ReadOrFail(m_LastUpdateTime, args, "the last-update variable");
    // A stored time of 0 means there is none, and a clock that was set back gives a negative gap;
    // neither changes the timer.
    if (last > 0.0 && now - last > 0.0)
    {
        // With 100 left, last 1000 and now 1030, the timer resumes at 70. A longer absence stops
        // at 0, and the loop below then ends it after one tick.
        t = std::max(t - (now - last), 0.0);
        m_TimerVariable.Set(args, t);
    }
    // Must follow the subtraction with no wait in between, or a run stopped before its first tick
    // would have the same gap taken off again next time.
    m_LastUpdateTime.Set(args, now);
    while (true)
    {
        // Unscaled time keeps the countdown going when game time is slowed or stopped.
        co_await Seconds(m_Tick, ClockMode::UnscaledTime);
        t = ReadOrFail(m_TimerVariable, args, "the timer variable"); // others may have changed it
        // Zero is noticed one tick after it is written: 2 left with a tick of 1 goes to 1, then 0,
        // and ends on the third tick. Raising the variable during that last tick keeps the timer
        // alive.
        if (!(t > 0.0))
            break;
        m_TimerVariable.Set(args, std::max(t - static_cast<double>(m_Tick), 0.0));
        m_LastUpdateTime.Set(args, WallSeconds(args));
    }
    // Both variables are cleared before the end instruction, so a new time it writes is not
    // overwritten. The zero update time keeps the next run from subtracting a gap.
    m_TimerVariable.Set(args, 0.0);
    m_LastUpdateTime.Set(args, 0.0);
    if (m_OnTimerEndInstruction)
        co_await m_OnTimerEndInstruction->Run(args);
}

InstructionWaitVariableTimer::InstructionWaitVariableTimer()
    : m_WaitTime(NumberSource::Make<GetDecimalGlobalName>()), m_OnCompleteSet(NumberTarget::Make<SetNumberNone>()),
      m_RemainingVariable(NumberTarget::Make<SetNumberNone>())
{
}

Task InstructionWaitVariableTimer::Run(ScriptArgs args)
{
    const double wait = m_WaitTime.Get(args);
    double remaining = m_RemainingVariable.Read(args).value_or(wait);
    if (!(remaining > 0.0))
    {
        // A new wait; a positive remainder is an earlier count going on, and the wait time is not used.
        remaining = wait;
        m_RemainingVariable.Set(args, wait);
    }
    // A wait of zero or less skips the loop and completes at once. Ticks are whole seconds, so 2.5
    // goes 1.5, 0.5, 0 and takes three.
    while (remaining > 0.0)
    {
        co_await Seconds(1.0, ClockMode::UnscaledTime);
        // Outside changes to the remainder are taken over here; if it cannot be read, the local
        // count carries on.
        const double value = m_RemainingVariable.Read(args).value_or(remaining);
        remaining = std::max(value - 1.0, 0.0);
        m_RemainingVariable.Set(args, remaining);
        // The variable updated each tick; a destination that cannot be read counts from 0.
        const double shown = m_OnCompleteSet.Read(args).value_or(0.0);
        switch (m_TickUpdateMode)
        {
        case TickUpdateMode::Increase: m_OnCompleteSet.Set(args, shown + 1.0); break;
        case TickUpdateMode::Decrease: m_OnCompleteSet.Set(args, shown - 1.0); break;
        case TickUpdateMode::SetRemaining: m_OnCompleteSet.Set(args, remaining); break;
        }
    }
    m_RemainingVariable.Set(args, 0.0);
    switch (m_OnCompleteAction)
    {
    case OnCompleteAction::None: break;
    // Stores the full wait time, even when the count was resumed from a smaller remainder.
    case OnCompleteAction::SetVariable: m_OnCompleteSet.Set(args, wait); break;
    // Comes on top of the tick updates: in Increase mode a wait of 3 starting from 0 ends at 4.
    case OnCompleteAction::IncrementVariable: m_OnCompleteSet.Set(args, m_OnCompleteSet.Read(args).value_or(0.0) + 1.0); break;
    case OnCompleteAction::RunInstruction:
        if (m_OnCompleteInstruction)
            co_await m_OnCompleteInstruction->Run(args);
        break;
    }
}

EventSetupTimer::EventSetupTimer() : m_Set(NumberTarget::Make<SetNumberGlobalName>()) {}

void EventSetupTimer::OnUpdate(ScriptTrigger& trigger)
{
    const ScriptArgs args(trigger.GetObject());
    const std::optional<double> value = m_Set.Read(args);
    // At zero the event stays idle until something raises the variable, so each countdown fires
    // once.
    if (!value || !(*value > 0.0))
        return;
    Runtime& runtime = trigger.GetRuntime();
    double now = 0.0;
    {
        const EveryFrameWrites counting(runtime); // the count-down is per-frame work; the graph it fires is not
        m_Set.Set(args, *value - runtime.GetTime().GetDeltaTime());
        now = m_Set.Read(args).value_or(0.0);
        // A frame rarely lands on zero exactly: 0.01 left minus 0.016 gives -0.006. Raising that
        // to 0 makes the equality test below work.
        if (now < 0.0)
        {
            m_Set.Set(args, 0.0);
            now = m_Set.Read(args).value_or(0.0);
        }
    }
    if (now == 0.0)
        trigger.Execute(&trigger.GetObject());
}

InstructionTimeConvert::InstructionTimeConvert()
    : m_InputSeconds(ConstantNumber(0.0)), m_HHMMSSmm(TextTarget::Make<SetStringNone>())
{
}

Task InstructionTimeConvert::Run(ScriptArgs args)
{
    const double seconds = m_InputSeconds.Get(args);
    std::string text;
    // Checked before the target is set, so a failure leaves its old text. 3661.5 gives
    // "01:01:01:500", and 90000, which is 25 hours, gives "01:00:00:000".
    if (!FormatTimeText(seconds, text))
        FailInstruction("cannot show " + FormatNumber(seconds) + " seconds as a time");
    m_HHMMSSmm.Set(args, text);
    co_return;
}

} // namespace vigil::game
