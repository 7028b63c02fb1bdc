/*
 * Animates numbers on scene objects by calling back with an eased value on each frame event. Start
 * puts an entry in m_Pending, Settle moves it to m_Tweens, and Step computes its value until the
 * duration has passed. Callbacks can re-enter the manager, so code that runs them holds a Busy,
 * and Settle waits for the outermost one to end. Until then an ended entry keeps its slot with id
 * 0, which the searches skip. The static ValueTween calls forward to the runtime's manager.
 */
#include "platform/tween/ValueTween.h"

#include "platform/runtime/Runtime.h"
#include "platform/scene/SceneObject.h"

#include <utility>

namespace vigil
{

namespace
{
// Elapsed times are differences of clock readings; this keeps an exact multiple of the frame length
// from taking an extra frame to rounding.
constexpr double END_TOLERANCE = 1e-9;
} // namespace

TweenManager::TweenManager(Runtime& runtime) : m_Runtime(runtime)
{
    m_FrameListener = runtime.EventFrame.Add([this] { Step(); });
}

TweenManager::~TweenManager()
{
    // The listener captured this, so it must be gone before the manager is. The runtime therefore
    // has to outlive the manager.
    m_Runtime.EventFrame.Remove(m_FrameListener);
}

TweenId TweenManager::Start(SceneObject& owner, std::string key, double from, double to,
                            const TransitionOptions& options, TweenStep onStep, TweenEnd onEnd)
{
    return Start(owner, std::move(key), from, to, options.m_Duration, options.m_Easing, options.m_Time,
                 std::move(onStep), std::move(onEnd));
}

TweenId TweenManager::Start(SceneObject& owner, std::string key, double from, double to,
                            double durationSeconds, EasingCurve easing, ClockMode clock, TweenStep onStep,
                            TweenEnd onEnd)
{
    if (owner.IsDestroyed()) return 0;
    // Ids grow with each start, which lets EndIdentity tell older tweens from newer ones.
    const TweenId id = m_NextId++;
    // Outside a callback, this is the outermost guard, so the new entry has already moved to
    // m_Tweens when the caller gets the id.
    Busy busy(*this);
    // The negated test also catches NaN. No entry is stored on this path, so the id is not running
    // even inside these callbacks, and the old tween's onEnd(false) comes before the write of
    // `to`.
    if (!(durationSeconds > 0.0))
    {
        EndIdentity(owner, key, id);
        if (onStep) onStep(to);
        if (onEnd) onEnd(true);
        return id;
    }
    Entry entry;
    entry.id = id;
    entry.owner = &owner;
    // Copied rather than moved, because EndIdentity below still compares against key.
    entry.key = key;
    entry.from = from;
    entry.to = to;
    entry.duration = durationSeconds;
    entry.startTime = m_Runtime.GetTime().Now(clock);
    entry.easing = easing;
    entry.clock = clock;
    entry.onStep = std::move(onStep);
    entry.onEnd = std::move(onEnd);
    m_Pending.push_back(std::move(entry));
    // Listed before the old one is cancelled: if its onEnd starts the identity again, that newer start
    // cancels this one and survives ours, so the latest start always wins.
    EndIdentity(owner, key, id);
    return id;
}

// Callers must hold a Busy. Suppose tween 5 runs and 6 replaces it: if 5's onEnd starts 7 under
// the same identity, 7 cancels 6, and back in 6's own call the test e.id < 6 spares 7.
void TweenManager::EndIdentity(const SceneObject& owner, std::string_view key, TweenId newer)
{
    // By index, re-reading the sizes: an onEnd may start tweens (appended to m_Pending).
    for (std::size_t i = 0; i < m_Tweens.size(); ++i)
    {
        Entry& e = m_Tweens[i];
        if (e.id != 0 && e.id < newer && e.owner.Get() == &owner && e.key == key) Finish(e, false);
    }
    for (std::size_t i = 0; i < m_Pending.size(); ++i)
    {
        Entry& e = m_Pending[i];
        if (e.id != 0 && e.id < newer && e.owner.Get() == &owner && e.key == key) Finish(e, false);
    }
}

void TweenManager::Finish(Entry& entry, bool completed)
{
    // Cleared before the call, so an onEnd that cancels or queries its own tween finds it already
    // ended and cannot run twice.
    entry.id = 0;
    // Run from a local, because an onEnd that starts a tween can reallocate m_Pending and move the
    // entry away. onStep is left in place, since it may be the function now executing.
    TweenEnd onEnd = std::move(entry.onEnd);
    entry.onEnd = nullptr;
    if (onEnd) onEnd(completed);
}

TweenManager::Entry* TweenManager::Find(TweenId id)
{
    // Ended slots carry id 0, so searching for 0 would match one of them.
    if (id == 0) return nullptr;
    for (Entry& e : m_Tweens)
        if (e.id == id) return &e;
    for (Entry& e : m_Pending)
        if (e.id == id) return &e;
    return nullptr;
}

const TweenManager::Entry* TweenManager::Find(TweenId id) const
{
    return const_cast<TweenManager*>(this)->Find(id);
}

bool TweenManager::IsRunning(TweenId id) const
{
    const Entry* e = Find(id);
    // After its owner is destroyed, an entry keeps its id until the next Step drops it, so the id
    // alone does not prove that it runs.
    return e != nullptr && e->owner.IsAlive();
}

bool TweenManager::Cancel(TweenId id)
{
    Entry* e = Find(id);
    if (e == nullptr || !e->owner.IsAlive()) return false;
    // Keeps the entry in place while onEnd runs; during a step the slot stays until that step
    // ends.
    Busy busy(*this);
    Finish(*e, false);
    return true;
}

bool TweenManager::Cancel(const SceneObject& owner, std::string_view key)
{
    // Returns right after cancelling, because Settle may then have changed the lists and
    // invalidated these iterators.
    for (const std::vector<Entry>* list : {&m_Tweens, &m_Pending})
        for (const Entry& e : *list)
            if (e.id != 0 && e.owner.Get() == &owner && e.key == key) return Cancel(e.id);
    return false;
}

std::size_t TweenManager::GetRunningCount() const
{
    std::size_t count = 0;
    for (const std::vector<Entry>* list : {&m_Tweens, &m_Pending})
        for (const Entry& e : *list)
            if (e.id != 0 && e.owner.IsAlive()) ++count;
    return count;
}

void TweenManager::Step()
{
    Busy busy(*this);
    const Time& time = m_Runtime.GetTime();
    // Nothing is added to or removed from m_Tweens while busy, so `e` stays valid across callbacks.
    const std::size_t count = m_Tweens.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        Entry& e = m_Tweens[i];
        if (e.id == 0) continue;
        if (!e.owner.IsAlive())
        {
            e.id = 0;
            continue;
        }
        const double elapsed = time.Now(e.clock) - e.startTime;
        // With a duration of 0.5, an elapsed time short by 1e-10 already counts as done. The final
        // value is `to` itself, free of easing and rounding error. Halfway from 0 to 90 with
        // linear easing, the other branch gives 45.
        const bool done = elapsed + END_TOLERANCE >= e.duration;
        const double value =
            done ? e.to
                 : e.from + (e.to - e.from) *
                                static_cast<double>(Ease(e.easing, static_cast<float>(elapsed / e.duration)));
        // onStep may cancel this tween or restart its identity, which zeroes e.id and has already
        // called onEnd(false). The comparison then prevents a second onEnd.
        const TweenId id = e.id;
        if (e.onStep) e.onStep(value);
        if (done && e.id == id) Finish(e, true);
    }
}

// Runs when no Busy is left. Appending pending entries in order and erasing without reordering
// keeps m_Tweens in start order, which is also the order of stepping.
void TweenManager::Settle()
{
    if (!m_Pending.empty())
    {
        for (Entry& e : m_Pending)
            if (e.id != 0) m_Tweens.push_back(std::move(e));
        m_Pending.clear();
    }
    std::erase_if(m_Tweens, [](const Entry& e) { return e.id == 0; });
}

TweenId ValueTween::Start(Runtime& runtime, SceneObject& owner, std::string key, double from, double to,
                          const TransitionOptions& options, TweenStep onStep, TweenEnd onEnd)
{
    return runtime.Service<TweenManager>().Start(owner, std::move(key), from, to, options, std::move(onStep),
                                                 std::move(onEnd));
}

TweenId ValueTween::Start(Runtime& runtime, SceneObject& owner, std::string key, double from, double to,
                          double durationSeconds, EasingCurve easing, ClockMode clock, TweenStep onStep,
                          TweenEnd onEnd)
{
    return runtime.Service<TweenManager>().Start(owner, std::move(key), from, to, durationSeconds, easing,
                                                 clock, std::move(onStep), std::move(onEnd));
}

bool ValueTween::IsRunning(Runtime& runtime, TweenId id)
{
    // Without a manager there are no tweens, so null simply means not running.
    const TweenManager* manager = runtime.GetServices().Find<TweenManager>();
    return manager != nullptr && manager->IsRunning(id);
}

bool ValueTween::Cancel(Runtime& runtime, TweenId id)
{
    TweenManager* manager = runtime.GetServices().Find<TweenManager>();
    return manager != nullptr && manager->Cancel(id);
}

Task ValueTween::WaitFor(Runtime& runtime, TweenId id)
{
    // The predicate is evaluated again on later frames, so it holds a pointer and the id by value.
    // Id 0, which Start returns for a destroyed owner, is not running and ends the wait at once.
    Runtime* rt = &runtime;
    co_await Until([rt, id] { return !IsRunning(*rt, id); });
}

} // namespace vigil
