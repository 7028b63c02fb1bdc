/*
 * Runs coroutines cooperatively on the caller's thread. Start runs a task at once up to its first
 * wait; an await parks the coroutine and its wake condition in the RoutineState, and ResumeDue
 * later resumes those that are due. A routine ends by having its root emptied, and Compact then
 * moves its state to m_Retired for reuse. While m_InPass is set compaction is held back, because a
 * pass walks m_Routines by index.
 */
#include "platform/runtime/Routine.h"

#include "platform/app/Log.h"
#include "platform/runtime/Time.h"

#include <algorithm>

namespace vigil
{

namespace
{
// A task run outside any scheduler cannot wait; it carries on at once.
bool Park(Task::Handle h, RoutineState::Wait wait, RoutineState*& out)
{
    RoutineState* state = h.promise().routine;
    if (state == nullptr || state->scheduler == nullptr)
        return false;
    state->wait = wait;
    // Resume continues from the handle that awaited, not from the root.
    state->resumeAt = h;
    out = state;
    return true;
}
} // namespace

bool NextFrame::await_suspend(Task::Handle h)
{
    RoutineState* state = nullptr;
    if (!Park(h, RoutineState::Wait::NextFrame, state))
        return false;
    // IsDue needs a later frame than this one: a routine parked in frame 10 is first due in frame
    // 11.
    state->waitFrame = state->scheduler->m_Time.GetFrameCount();
    return true;
}

bool Seconds::await_suspend(Task::Handle h)
{
    RoutineState* state = nullptr;
    if (!Park(h, RoutineState::Wait::Seconds, state))
        return false;
    const Time& time = state->scheduler->m_Time;
    state->waitFrame = time.GetFrameCount();
    state->clock = clock;
    // With the clock at 4.0, a wait of 1.5 is due from 5.5 on. Even a wait of 0 lasts until a
    // later frame, because of waitFrame.
    state->wakeTime = time.Now(clock) + seconds;
    return true;
}

bool Until::await_suspend(Task::Handle h)
{
    RoutineState* state = nullptr;
    if (!Park(h, RoutineState::Wait::Until, state))
        return false;
    state->waitFrame = state->scheduler->m_Time.GetFrameCount();
    state->condition = std::move(condition);
    return true;
}

RoutineScheduler::~RoutineScheduler()
{
    // Ends the routines while the scheduler's members still exist, before their own destruction
    // begins.
    for (auto& state : m_Routines)
        state->root = Task();
}

RoutineId RoutineScheduler::Start(Task task, SceneObject* owner, std::function<void()> onFinished)
{
    // Such a task is never registered, and onFinished is not called for it.
    if (!task.IsValid() || task.IsDone())
        return 0;
    std::unique_ptr<RoutineState> state;
    if (!m_Retired.empty())
    {
        state = std::move(m_Retired.back());
        m_Retired.pop_back();
        *state = RoutineState{};
    }
    else
    {
        state = std::make_unique<RoutineState>();
    }
    state->id = m_NextId++;
    state->scheduler = this;
    state->root = std::move(task);
    // Must be set before the first Resume, since Park finds the scheduler through it and would
    // otherwise refuse to wait.
    state->root.GetHandle().promise().routine = state.get();
    state->resumeAt = state->root.GetHandle();
    // Kept apart from the reference so that OwnerGone can tell a routine without an owner from one
    // whose owner was destroyed.
    state->hasOwner = owner != nullptr;
    state->owner = owner;
    state->onFinished = std::move(onFinished);
    // The list holds pointers, so this reference stays good when the routine starts others and the
    // vector grows.
    RoutineState& ref = *state;
    const RoutineId id = ref.id;
    m_Routines.push_back(std::move(state));
    Resume(ref);
    // The state may already serve another routine if this one finished and its end started one.
    const bool running = ref.id == id && ref.root.IsValid() && !ref.root.IsDone();
    if (!running && !m_InPass)
        Compact();
    return running ? id : 0;
}

void RoutineScheduler::Stop(RoutineId id)
{
    for (auto& state : m_Routines)
    {
        if (state->id != id || !state->root.IsValid())
            continue;
        // The frame of a coroutine that is executing must not be destroyed, so Resume ends it once
        // control returns. Either way a stopped routine does not call onFinished.
        if (state->running)
            state->stopRequested = true; // it stops itself: end it once it suspends
        else
            state->root = Task();
        break;
    }
    if (!m_InPass)
        Compact();
}

void RoutineScheduler::StopAll()
{
    // Keeps each Stop from compacting, which would shift the entries under the index. The old
    // value is restored, so a call from inside a pass leaves compaction to ResumeDue.
    const bool wasInPass = std::exchange(m_InPass, true);
    for (std::size_t i = 0; i < m_Routines.size(); ++i)
        Stop(m_Routines[i]->id);
    m_InPass = wasInPass;
    if (!m_InPass)
        Compact();
}

bool RoutineScheduler::IsRunning(RoutineId id) const
{
    for (const auto& state : m_Routines)
        if (state->id == id)
            return state->root.IsValid() && !state->root.IsDone() && !state->stopRequested;
    return false;
}

bool RoutineScheduler::OwnerGone(const RoutineState& state) const
{
    if (!state.hasOwner)
        return false;
    const SceneObject* owner = state.owner.Get();
    // An inactive owner counts as gone: its routines end rather than pause, and do not come back
    // when it is activated again.
    return owner == nullptr || !owner->IsActiveInHierarchy();
}

bool RoutineScheduler::IsDue(const RoutineState& state) const
{
    const std::uint64_t frame = m_Time.GetFrameCount();
    if (frame <= state.waitFrame)
        return false;
    switch (state.wait)
    {
    case RoutineState::Wait::None:
        return false;
    case RoutineState::Wait::NextFrame:
        return true;
    case RoutineState::Wait::Seconds:
        return m_Time.Now(state.clock) >= state.wakeTime;
    case RoutineState::Wait::Until:
        // An empty condition counts as met. Otherwise it is polled once per pass, starting in a
        // frame after the await.
        return !state.condition || state.condition();
    }
    return false;
}

void RoutineScheduler::Resume(RoutineState& state)
{
    // The old wait is cleared before resuming, because the coroutine's next await writes a new one
    // into the same fields during h.resume().
    std::coroutine_handle<> h = std::exchange(state.resumeAt, {});
    state.wait = RoutineState::Wait::None;
    state.condition = nullptr;
    state.running = true;
    h.resume();
    state.running = false;
    // Comes before the completion checks, so a routine that was stopped while running neither
    // reports an error nor calls onFinished, even if it also reached its end.
    if (state.stopRequested)
    {
        state.root = Task();
        return;
    }
    if (!state.root.IsDone())
        return;
    auto& promise = state.root.GetHandle().promise();
    // Copied out now, as the promise must not be read after the root is emptied below.
    const bool failed = static_cast<bool>(promise.error);
    if (failed)
    {
        try
        {
            std::rethrow_exception(promise.error);
        }
        catch (const std::exception& e)
        {
            Report(state, e.what());
        }
        catch (...)
        {
            Report(state, "unknown error");
        }
    }
    // Emptied before the callback, so IsRunning already says false for this routine inside
    // onFinished.
    state.root = Task();
    if (!failed && state.onFinished)
    {
        // Moved to a local because the callback may start or stop routines, and the Compact that
        // follows can clear or recycle this state while the callback is still running.
        auto finished = std::move(state.onFinished);
        finished();
    }
}

void RoutineScheduler::Report(const RoutineState& state, const std::string& what)
{
    if (m_Log == nullptr)
        return;
    std::string line = "[Routine] a routine";
    if (const SceneObject* owner = state.owner.Get())
        line += " of '" + owner->GetName() + "'";
    line += " stopped with an error: " + what;
    m_Log->Error(line);
}

void RoutineScheduler::ResumeDue()
{
    if (m_InPass)
        return;
    m_InPass = true;
    // Routines started during the pass are appended and wait for the next pass.
    const std::size_t count = m_Routines.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        RoutineState& state = *m_Routines[i];
        // Entries ended earlier in this pass stay in the list with an empty root. A running one is
        // met when a routine's own code calls ResumeDue, and resuming it again would be undefined.
        if (!state.root.IsValid() || state.running)
            continue;
        // Tested before IsDue, so the condition of a routine whose owner is gone is not called.
        if (OwnerGone(state))
        {
            state.root = Task();
            continue;
        }
        if (IsDue(state))
            Resume(state);
    }
    m_InPass = false;
    Compact();
}

void RoutineScheduler::Compact()
{
    for (auto& state : m_Routines)
    {
        if (state->root.IsValid() && !state->root.IsDone())
            continue;
        state->root = Task();
        state->condition = nullptr;
        state->onFinished = nullptr;
        // Leaves a null entry behind; these are erased together after the loop, which keeps the
        // remaining routines in starting order.
        m_Retired.push_back(std::move(state));
    }
    std::erase(m_Routines, nullptr);
}

} // namespace vigil
