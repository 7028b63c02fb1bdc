#pragma once
// Routines: work that resumes on later frames, written as C++20 coroutines.
//
//   Task Patrol(Runtime& rt) {
//       co_await NextFrame();
//       co_await Seconds(2.0, ClockMode::GameTime);
//       co_await Until([&] { return door.IsOpen(); });
//       co_await OtherTask(); // nested tasks run inline and resume their caller when done
//   }
//   runtime.GetRoutines().Start(Patrol(runtime), &owner);
//
// A Task starts when it is awaited or handed to the scheduler. The scheduler resumes waiting routines
// once per frame, after the components' frame tick. A waiting routine keeps the innermost suspended
// coroutine; the outer ones continue when it finishes (symmetric transfer, no stack growth).
#include "platform/runtime/ClockMode.h"
#include "platform/runtime/FramePool.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vigil
{

class RoutineScheduler;
struct RoutineState;

class [[nodiscard]] Task
{
public:
    struct promise_type
    {
        std::coroutine_handle<> continuation;
        RoutineState* routine = nullptr;
        std::exception_ptr error;

        // Frames come from a pool: graphs start routines every frame.
        static void* operator new(std::size_t size) { return FramePool::Allocate(size); }
        static void operator delete(void* block, std::size_t size) noexcept { FramePool::Free(block, size); }

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter
        {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept
            {
                auto next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : m_Handle(h) {}
    Task(Task&& o) noexcept : m_Handle(std::exchange(o.m_Handle, {})) {}
    Task& operator=(Task&& o) noexcept
    {
        if (this != &o)
        {
            Reset();
            m_Handle = std::exchange(o.m_Handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool IsValid() const { return static_cast<bool>(m_Handle); }
    bool IsDone() const { return !m_Handle || m_Handle.done(); }
    Handle GetHandle() const { return m_Handle; }
    // Done by an exception that left its body (the error its awaiter rethrows).
    bool Failed() const { return m_Handle && m_Handle.done() && m_Handle.promise().error; }

    // Awaiting a task from another task runs it inside the same routine.
    bool await_ready() const noexcept { return IsDone(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept
    {
        m_Handle.promise().routine = parent.promise().routine;
        m_Handle.promise().continuation = parent;
        return m_Handle;
    }
    void await_resume()
    {
        if (m_Handle && m_Handle.promise().error)
            std::rethrow_exception(m_Handle.promise().error);
    }

private:
    void Reset()
    {
        if (m_Handle)
            m_Handle.destroy();
        m_Handle = {};
    }
    Handle m_Handle;
};

// What a suspended routine is waiting for.
struct RoutineState
{
    enum class Wait
    {
        None,
        NextFrame,
        Seconds,
        Until,
    };

    std::uint64_t id = 0;
    Task root;
    std::coroutine_handle<> resumeAt; // innermost suspended coroutine
    Wait wait = Wait::None;
    std::uint64_t waitFrame = 0; // frame in which the wait began
    double wakeTime = 0.0;
    ClockMode clock = ClockMode::GameTime;
    std::function<bool()> condition;
    Ref<SceneObject> owner;
    bool hasOwner = false;
    bool running = false;
    bool stopRequested = false;
    std::function<void()> onFinished;
    RoutineScheduler* scheduler = nullptr;
};

// Suspends until the next frame's routine pass.
struct NextFrame
{
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Task::Handle h);
    void await_resume() const noexcept {}
};

// Suspends until `seconds` have passed on the given clock (at least until the next frame).
struct Seconds
{
    double seconds;
    ClockMode clock = ClockMode::GameTime;
    Seconds(double s, ClockMode c = ClockMode::GameTime) : seconds(s), clock(c) {}
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Task::Handle h);
    void await_resume() const noexcept {}
};

// Suspends until the condition holds; checked now, then once per frame.
struct Until
{
    std::function<bool()> condition;
    explicit Until(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return !condition || condition(); }
    bool await_suspend(Task::Handle h);
    void await_resume() const noexcept {}
};

// Identifies a started routine; 0 is none.
using RoutineId = std::uint64_t;

class Time;
class Log;

class RoutineScheduler
{
public:
    RoutineScheduler(const Time& time, Log* log) : m_Time(time), m_Log(log) {}
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Runs the task at once until it first waits. With an owner, the routine ends silently when the
    // owner is destroyed or inactive in the hierarchy. `onFinished` runs when it completes normally.
    // Returns 0 when it already completed.
    RoutineId Start(Task task, SceneObject* owner = nullptr, std::function<void()> onFinished = {});
    // Ends a routine without resuming it (its coroutine frames are destroyed).
    void Stop(RoutineId id);
    // Ends every routine (used when the runtime shuts down).
    void StopAll();
    bool IsRunning(RoutineId id) const;
    std::size_t GetRunningCount() const { return m_Routines.size(); }

    // Resumes every routine whose wait is over; called once per frame by the runtime.
    void ResumeDue();

private:
    friend struct NextFrame;
    friend struct Seconds;
    friend struct Until;

    static RoutineState* StateOf(Task::Handle h) { return h.promise().routine; }
    void Resume(RoutineState& state);
    bool IsDue(const RoutineState& state) const;
    bool OwnerGone(const RoutineState& state) const;
    void Report(const RoutineState& state, const std::string& what);
    void Compact();

    const Time& m_Time;
    Log* m_Log;
    std::vector<std::unique_ptr<RoutineState>> m_Routines;
    std::vector<std::unique_ptr<RoutineState>> m_Retired; // reused for new routines
    RoutineId m_NextId = 1;
    bool m_InPass = false;
};

} // namespace vigil
