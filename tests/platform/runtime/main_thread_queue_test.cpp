// The main-thread queue: posts from any thread, callbacks run on the main thread inside the frame
// loop (before the components' frame tick), in posting order per thread, never before Advance, and
// those posted while it drains run on the next frame. Run under the tsan preset as well.
#include "platform/app/Log.h"
#include "platform/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vigil
{
namespace
{

// Notes each frame tick, so that a callback can tell where in the frame it runs.
class TickProbe : public Component
{
public:
    // Still 0 in a callback that runs in the first frame before the components are ticked, and 1
    // once they have been.
    int updates = 0;

protected:
    void OnUpdate() override { ++updates; }
};

// One record for each callback that ran. The producer and sequence are fixed when it is posted;
// the other fields are read when it runs.
struct Ran
{
    std::thread::id thread;
    bool draining = false;
    std::uint64_t frame = 0;
    int updatesBefore = 0;
    int producer = 0;
    int sequence = 0;
};

struct MainThreadQueueTest : testing::Test
{
    Runtime runtime{3};
    // Needs the runtime to be constructed first, so the two members must keep this order.
    TickProbe& probe = runtime.GetScene().CreateObject("probe").AddComponent<TickProbe>();
    std::vector<Ran> ran; // touched on the main thread only

    // A callback that notes where it ran.
    std::function<void()> Note(int producer, int sequence)
    {
        // The numbers are copied, but the thread, frame and tick count are read inside the lambda,
        // so they describe the place of the run and not of the post. It also holds the fixture's
        // address, so the fixture must outlive it.
        return [this, producer, sequence] {
            ran.push_back({std::this_thread::get_id(), runtime.GetMainThread().IsDraining(),
                           runtime.GetTime().GetFrameCount(), probe.updates, producer, sequence});
        };
    }
};

TEST_F(MainThreadQueueTest, APostFromAnotherThreadRunsOnTheMainThreadInsideAdvanceAndNeverBefore)
{
    const std::thread::id main = std::this_thread::get_id();
    std::thread worker([this] {
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(runtime.GetMainThread().Post(Note(1, i)));
    });
    // Joining first makes the pending count exact. It also shows that finished posts wait for a
    // frame instead of running on the worker.
    worker.join();
    EXPECT_EQ(runtime.GetMainThread().Pending(), 5u);
    EXPECT_TRUE(ran.empty()) << "nothing runs before the frame loop drains";

    runtime.Advance(1.0 / 60.0);
    ASSERT_EQ(ran.size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(ran[i].thread, main);
        EXPECT_TRUE(ran[i].draining) << "inside the frame loop's drain";
        // The frame counter has already been raised when the queue drains, so callbacks in the
        // first frame read 1 and not 0.
        EXPECT_EQ(ran[i].frame, 1u);
        EXPECT_EQ(ran[i].updatesBefore, 0) << "before the components' frame tick";
        EXPECT_EQ(ran[i].sequence, i) << "in posting order";
    }
    EXPECT_EQ(probe.updates, 1);
    EXPECT_EQ(runtime.GetMainThread().Pending(), 0u);
    EXPECT_EQ(runtime.GetMainThread().RunCount(), 5u);
    EXPECT_FALSE(runtime.GetMainThread().IsDraining());
}

TEST_F(MainThreadQueueTest, SeveralThreadsAtOnceKeepEachThreadsOrder)
{
    constexpr int THREADS = 6, EACH = 400;
    // A start gate: each worker adds one and then spins until all six have arrived.
    std::atomic<int> ready{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < THREADS; ++t)
        workers.emplace_back([this, t, &ready] {
            // Start together so that the posts interleave.
            ready.fetch_add(1);
            while (ready.load() < THREADS)
                std::this_thread::yield();
            // Each thread posts through a poster of its own, which is a separate handle on the
            // same queue.
            MainThreadPoster poster = runtime.GetMainThread().Poster();
            for (int i = 0; i < EACH; ++i)
                EXPECT_TRUE(poster.Post(Note(t, i)));
        });
    // Frames go on while they post.
    constexpr std::size_t TOTAL = THREADS * EACH;
    // The frame limit ends the loop if a post is lost, so that the test fails on the count instead
    // of hanging.
    for (int frames = 0; ran.size() < TOTAL && frames < 1000000; ++frames)
    {
        runtime.Advance(1.0 / 60.0);
        std::this_thread::yield();
    }
    for (std::thread& w : workers)
        w.join();
    // Runs whatever was still waiting once the workers ended. It would also bring out an extra
    // run, which the exact count below rejects.
    runtime.Advance(1.0 / 60.0);

    ASSERT_EQ(ran.size(), static_cast<std::size_t>(THREADS * EACH));
    // Holds the next sequence number expected from each thread, starting at 0 when the map creates
    // the entry. A lost, repeated or swapped callback breaks the count, while the order between
    // different threads is left open.
    std::map<int, int> next;
    for (const Ran& r : ran)
    {
        EXPECT_EQ(r.thread, std::this_thread::get_id());
        EXPECT_TRUE(r.draining);
        EXPECT_EQ(r.sequence, next[r.producer]++) << "thread " << r.producer << " out of order";
    }
    for (int t = 0; t < THREADS; ++t)
        EXPECT_EQ(next[t], EACH);
}

TEST_F(MainThreadQueueTest, ACallbackPostedWhileDrainingRunsOnTheNextFrame)
{
    MainThreadQueue& queue = runtime.GetMainThread();
    std::vector<std::uint64_t> frames;
    // Each level posts the next one while the queue drains, so the three run in frames 1, 2 and 3.
    // If a drain also took new posts, all would run in frame 1, and a callback that reposts itself
    // would never let the frame end.
    queue.Post([&] {
        frames.push_back(runtime.GetTime().GetFrameCount());
        queue.Post([&] {
            frames.push_back(runtime.GetTime().GetFrameCount());
            queue.Post([&] { frames.push_back(runtime.GetTime().GetFrameCount()); });
        });
    });
    // By now the first callback has posted another one, so the queue is not empty. The nested
    // drain must still return 0 and leave it for the next frame.
    queue.Post([&] { EXPECT_EQ(queue.Drain(), 0u) << "a drain inside a drain does nothing"; });
    runtime.Advance(0.01);
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{1}));
    runtime.Advance(0.01);
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{1, 2}));
    runtime.Advance(0.01);
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{1, 2, 3}));
    // Nothing is left to run, so the fourth frame adds no entry.
    runtime.Advance(0.01);
    EXPECT_EQ(frames.size(), 3u);
}

TEST_F(MainThreadQueueTest, AThrowingCallbackIsLoggedAndTheRestStillRun)
{
    RecordingLogSink log;
    runtime.GetLog().SetSink(&log);
    int after = 0;
    // The drain has to catch this itself: an exception that escaped would leave Advance and skip
    // the callback posted next.
    runtime.GetMainThread().Post([] { throw std::runtime_error("boom"); });
    runtime.GetMainThread().Post([&] { ++after; });
    runtime.Advance(0.01);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(log.Contains("a posted callback stopped with an error: boom"));
    // The sink is a local that is destroyed before the fixture's runtime, so it is detached first.
    runtime.GetLog().SetSink(nullptr);
}

TEST_F(MainThreadQueueTest, BeginPlayDropsWhatWaitsAndAPosterOutlivesTheRuntime)
{
    int count = 0;
    runtime.GetMainThread().Post([&] { ++count; });
    runtime.BeginPlay();
    runtime.Advance(0.01);
    EXPECT_EQ(count, 0) << "nothing survives into a new play";
    // The queue stays usable after BeginPlay; only what was waiting at that moment is dropped.
    EXPECT_TRUE(runtime.GetMainThread().Post([&] { ++count; }));
    runtime.Advance(0.01);
    EXPECT_EQ(count, 1);

    MainThreadPoster poster;
    EXPECT_FALSE(poster.Post([] {})) << "a default poster posts nowhere";
    // Its use count shows whether a queued callback still exists: one owner here and one in the
    // closure make 2, and 1 means that the closure was destroyed.
    auto held = std::make_shared<int>(0);
    {
        Runtime other;
        poster = other.GetMainThread().Poster();
        EXPECT_TRUE(poster.IsOpen());
        EXPECT_TRUE(poster.Post([held] { ++*held; }));
        EXPECT_EQ(held.use_count(), 2);
    }
    EXPECT_EQ(held.use_count(), 1) << "dropped unrun, its captures released, when the runtime went";
    EXPECT_FALSE(poster.IsOpen());
    // From another thread, after the runtime is gone: refused, no crash.
    std::thread late([poster, held] { EXPECT_FALSE(poster.Post([held] { ++*held; })); });
    late.join();
    EXPECT_EQ(*held, 0);
}

TEST_F(MainThreadQueueTest, PostsRacingTheDrainAreNeitherLostNorRunTwice)
{
    constexpr int EACH = 2000;
    // Holds the workers back until the main thread is about to run frames, so that posting and
    // draining overlap.
    std::atomic<bool> go{false};
    std::atomic<int> executed{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t)
        workers.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            // Relaxed order is enough for the counter, since only its total matters and the main
            // thread reads it after the last drain.
            for (int i = 0; i < EACH; ++i)
                runtime.GetMainThread().Post([&] { executed.fetch_add(1, std::memory_order_relaxed); });
        });
    go = true;
    for (int frame = 0; frame < 200; ++frame)
        runtime.Advance(0.001);
    for (std::thread& w : workers)
        w.join();
    // After the joins no more posts can arrive, so one more frame must empty the queue. Both
    // totals are then 3 times 2000, or 6000.
    runtime.Advance(0.001);
    EXPECT_EQ(executed.load(), 3 * EACH);
    EXPECT_EQ(runtime.GetMainThread().RunCount(), static_cast<std::size_t>(3 * EACH));
}

} // namespace
} // namespace vigil
