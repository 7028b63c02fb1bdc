#pragma once
// The physics step of every perception, in three passes (runtime.Service<PerceptionSystem>()). The
// first perception to tick in a step runs it for all of them, in their tick order:
// 1. plan, in order: each enabled sense plans its run: none, a split run that reads its settings
//    and its snapshot of the trackers now, or a whole run left for the apply pass;
// 2. sense, on the worker threads (WorkerPool): the split runs score and cast their rays, reading
//    only, while nothing writes the world;
// 3. apply, in order: each sense in its place applies what it found (awareness, events) or runs
//    whole. A split run whose perception, cortex or scene changed after it planned (a listener of
//    an earlier event moved something, tracked or untracked) senses again there, so what it finds
//    is what a run in that place finds.
// The results, the events and their order are the same for any number of threads.
#include "perception/core/TSensor.h"

#include <cstdint>
#include <vector>

namespace vigil
{

class Perception;
class Runtime;

// Work that several split runs ask for, measured once between the sense and the apply pass (the
// light at each target sight found in view): Measure runs on the worker threads over the batch's
// entries and may only read; Close comes after the apply pass, when the answers are no longer good.
class SenseBatch
{
public:
    virtual std::size_t Size() const = 0;
    virtual void Measure(std::size_t begin, std::size_t end) = 0;
    virtual void Close() = 0;

protected:
    ~SenseBatch() = default;
};

class PerceptionSystem
{
public:
    explicit PerceptionSystem(Runtime& runtime) : m_Runtime(runtime) {}
    PerceptionSystem(const PerceptionSystem&) = delete;
    PerceptionSystem& operator=(const PerceptionSystem&) = delete;

    // While enabled. One enabled during a physics step joins from the next step on.
    void Add(Perception& perception);
    void Remove(Perception& perception);
    // From each perception's physics tick: the first in a step runs the step for all.
    void Step();

    std::size_t Count() const { return m_Perceptions.size() - m_Holes; }
    // From a sense's Gather: the batch is measured before this step's apply pass and closed after it.
    void Join(SenseBatch& batch);

private:
    void List(Perception& perception);
    // Takes the nulls out and sorts what is new, keeping each perception's place up to date.
    void Tidy();

    struct Job
    {
        Perception* perception; // null once it is disabled during the step
        TSensor* sensor;
        TSensor::Plan plan;
    };

    Runtime& m_Runtime;
    // Enabled, in tick order once sorted. One removed leaves a null (its place is kept on the
    // perception), taken out at the next step: a frame that disables many costs one pass.
    std::vector<Perception*> m_Perceptions;
    std::size_t m_Holes = 0; // nulls in m_Perceptions
    std::vector<std::pair<Perception*, double>> m_Joining; // enabled during the step at that time
    std::vector<Job> m_Jobs;
    std::vector<TSensor*> m_Split; // the split runs of the step, for the sense pass
    std::vector<SenseBatch*> m_Batches; // joined during this step's gathering
    double m_SteppedAt = -1.0;     // the fixed time of the last step run
    bool m_Sorted = true;
    bool m_Stepping = false;
};

} // namespace vigil
