#pragma once
// Work handed to the main thread: any thread posts a callback, and the runtime runs it on the main
// thread inside its frame loop (Runtime::Advance drains the queue once per frame, right before the
// components' frame tick). An SDK that calls back on threads of its own posts through it, so that
// game code handling the call may touch the scene.
//
//   MainThreadPoster poster = runtime.GetMainThread().Poster(); // copy it to any thread
//   std::thread([poster] { poster.Post([] { /* runs on the main thread, next frame */ }); }).detach();
//
// Callbacks run in the order they were posted (across threads, in the order the posts took the
// queue's lock; so in posting order for each thread). A callback posted while the queue drains (by a
// callback, or by another thread meanwhile) runs at the next frame's drain, never in the same one.
// A callback that throws is reported in the log and the rest still run.
//
// A poster outlives the runtime safely: once the runtime is torn down (or the queue closed) a post is
// dropped, and Post says so. Callbacks still waiting when the runtime begins a new play (BeginPlay)
// or is destroyed are dropped without running.
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vigil
{

class Log;

namespace detail
{
// What the queue and its posters share.
struct MainThreadInbox
{
    std::mutex mutex;
    std::vector<std::function<void()>> pending; // guarded by mutex
    bool closed = false;                          // guarded by mutex
};
} // namespace detail

// A handle for posting to one runtime's main thread from any thread. Copyable and cheap; a default
// one posts nowhere.
class MainThreadPoster
{
public:
    MainThreadPoster() = default;
    // Thread-safe. False (and the callback dropped) when the queue is closed or there is none.
    bool Post(std::function<void()> callback) const;
    // Thread-safe. Whether posts are still taken.
    bool IsOpen() const;

private:
    friend class MainThreadQueue;
    explicit MainThreadPoster(std::shared_ptr<detail::MainThreadInbox> inbox) : m_Inbox(std::move(inbox)) {}
    std::shared_ptr<detail::MainThreadInbox> m_Inbox;
};

class MainThreadQueue
{
public:
    // The thread that makes the queue is its main thread. `log` (optional) hears of callbacks that throw.
    explicit MainThreadQueue(Log* log = nullptr);
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;
    // Closes the queue and drops what waits.
    ~MainThreadQueue();

    // Thread-safe: queues the callback for the main thread's next drain. False (and the callback
    // dropped) once the queue is closed.
    bool Post(std::function<void()> callback) const;
    // A handle to post with from other threads, valid for as long as anyone holds it.
    MainThreadPoster Poster() const { return MainThreadPoster(m_Inbox); }

    // Main thread only (the runtime calls it once per frame): runs every callback posted before the
    // drain began, in posting order, and returns how many ran. A drain inside a drain does nothing.
    std::size_t Drain();
    // Thread-safe: callbacks waiting for the next drain.
    std::size_t Pending() const;
    // Drops the waiting callbacks without running them (the queue stays open).
    void Discard();
    // Drops the waiting callbacks and refuses every later post. Thread-safe; cannot be undone.
    void Close();
    bool IsClosed() const;

    // Whether the calling thread is the queue's main thread.
    bool IsMainThread() const { return std::this_thread::get_id() == m_MainThread; }
    std::thread::id MainThreadId() const { return m_MainThread; }
    // True while callbacks of a drain run (main thread only).
    bool IsDraining() const { return m_Draining; }
    // Callbacks run by every drain so far (main thread only).
    std::size_t RunCount() const { return m_RunCount; }

private:
    std::shared_ptr<detail::MainThreadInbox> m_Inbox;
    std::thread::id m_MainThread;
    Log* m_Log;
    std::vector<std::function<void()>> m_Running; // the batch of the drain under way, kept warm
    bool m_Draining = false;
    std::size_t m_RunCount = 0;
};

} // namespace vigil
