#pragma once
// The runtime context: one per game (and one per test). It owns the scene, the clocks, the seeded
// generator, the routines, the log, application facts and every process-wide manager and index, and
// advances them frame by frame:
//
//   Advance(dt):  frame clocks move by dt (scaled by the time scale), then EventFrameStart (input steps)
//                 physics steps at the fixed delta while the fixed clock lags behind (capped per frame):
//                     EventPhysicsStep (physics sync), then components' OnPhysicsStep
//                 the main-thread queue drains: callbacks posted (from any thread) before this point run,
//                     in posting order; those posted while it drains wait for the next frame
//                 components' OnUpdate, EventFrame, due routines, then components' OnLateUpdate
//                 EventAfterFrame, then objects marked for destruction are destroyed
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/runtime/MainThreadQueue.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Routine.h"
#include "platform/runtime/Services.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Event.h"
#include "platform/scene/Scene.h"

#include <cstdint>
#include <memory>

namespace vigil
{

class Runtime
{
public:
    explicit Runtime(std::uint64_t seed = 0);
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    ~Runtime();

    Scene& GetScene() { return *m_Scene; }
    Time& GetTime() { return m_Time; }
    const Time& GetTime() const { return m_Time; }
    Random& GetRandom() { return m_Random; }
    RoutineScheduler& GetRoutines() { return m_Routines; }
    Log& GetLog() { return m_Log; }
    Application& GetApplication() { return m_Application; }
    Services& GetServices() { return m_Services; }
    // Work posted from any thread for the main thread; drained once per frame inside Advance (see
    // above). Closed when the runtime is torn down; what waits is dropped by BeginPlay.
    MainThreadQueue& GetMainThread() { return m_MainThread; }
    // Shorthand for GetServices().Get<T>().
    template <typename T>
    T& Service()
    {
        return m_Services.Get<T>();
    }

    // The most worker threads the runtime's parallel work (WorkerPool) runs on: 1 or more; 0 or less
    // means every core, the default. Kept across BeginPlay; what a level does never depends on it.
    void SetWorkerThreads(int threads) { m_WorkerThreads = threads; }
    int GetWorkerThreads() const;

    // Drops every process-wide manager and index, and the callbacks waiting in the main-thread queue,
    // so nothing survives into a new play.
    void BeginPlay();
    // Advances one frame of `deltaSeconds` of real time; negative or non-finite lengths count as 0.
    void Advance(double deltaSeconds);
    // Advances whole frames of `frameSeconds` until `seconds` of real time have passed.
    void Simulate(double seconds, double frameSeconds = 1.0 / 60.0);

    // Raised once per frame as soon as the clocks have moved, before any physics step or tick: the
    // input state advances here, so every tick of the frame reads the same input.
    Event<> EventFrameStart;
    // Raised at the start of each physics step, before the components' physics tick.
    Event<> EventPhysicsStep;
    // Raised after the components' frame tick, before routines resume (tweens and schedulers step here).
    Event<> EventFrame;
    // Raised after each frame's after-frame tick, before destruction.
    Event<> EventAfterFrame;

private:
    Log m_Log;
    Application m_Application;
    Time m_Time;
    Random m_Random;
    RoutineScheduler m_Routines;
    MainThreadQueue m_MainThread; // outlives the services, which may hold its posters
    int m_WorkerThreads = 0;
    Services m_Services;
    std::unique_ptr<Scene> m_Scene;
};

} // namespace vigil
