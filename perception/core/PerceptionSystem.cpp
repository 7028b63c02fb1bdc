#include "perception/core/PerceptionSystem.h"

#include "perception/core/Perception.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/WorkerPool.h"

#include <algorithm>
#include <utility>

namespace vigil
{

namespace
{
// Split runs handed to a worker at a time: a run is a handful of rays.
constexpr std::size_t SENSE_GRAIN = 32;
// Batch entries handed to a worker at a time: an entry is a few lights' rays.
constexpr std::size_t BATCH_GRAIN = 16;
} // namespace

void PerceptionSystem::Add(Perception& perception)
{
    const Time& time = m_Runtime.GetTime();
    if (time.IsInPhysicsStep())
    {
        m_Joining.emplace_back(&perception, time.GetTime());
        return;
    }
    List(perception);
}

void PerceptionSystem::List(Perception& perception)
{
    perception.m_SystemPlace = m_Perceptions.size();
    m_Perceptions.push_back(&perception);
    m_Sorted = false;
}

void PerceptionSystem::Remove(Perception& perception)
{
    // The place may be left from a system that play beginning again dropped.
    const std::size_t place = std::exchange(perception.m_SystemPlace, SIZE_MAX);
    if (place < m_Perceptions.size() && m_Perceptions[place] == &perception)
    {
        m_Perceptions[place] = nullptr;
        ++m_Holes;
    }
    else if (!m_Joining.empty())
    {
        std::erase_if(m_Joining, [&](const auto& joining) { return joining.first == &perception; });
    }
    if (m_Stepping)
        for (Job& job : m_Jobs)
            if (job.perception == &perception)
                job.perception = nullptr;
}

void PerceptionSystem::Tidy()
{
    if (m_Holes > 0)
    {
        std::erase(m_Perceptions, nullptr);
        m_Holes = 0;
    }
    else if (m_Sorted)
        return;
    if (!m_Sorted)
    {
        std::sort(m_Perceptions.begin(), m_Perceptions.end(),
                  [](const Perception* a, const Perception* b) { return a->GetTickSerial() < b->GetTickSerial(); });
        m_Sorted = true;
    }
    for (std::size_t i = 0; i < m_Perceptions.size(); ++i)
        m_Perceptions[i]->m_SystemPlace = i;
}

void PerceptionSystem::Join(SenseBatch& batch)
{
    if (std::find(m_Batches.begin(), m_Batches.end(), &batch) == m_Batches.end())
        m_Batches.push_back(&batch);
}

void PerceptionSystem::Step()
{
    const double now = m_Runtime.GetTime().GetTime();
    if (m_Stepping || now == m_SteppedAt)
        return;
    m_SteppedAt = now;
    // Those enabled during an earlier step join now; those of this one wait, as their ticks do.
    for (std::size_t i = 0; i < m_Joining.size();)
    {
        if (m_Joining[i].second != now)
        {
            List(*m_Joining[i].first);
            m_Joining.erase(m_Joining.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
    }
    Tidy();
    m_Stepping = true;

    // Plan, in order.
    m_Jobs.clear();
    m_Split.clear();
    for (Perception* perception : m_Perceptions)
    {
        if (perception == nullptr)
            continue; // disabled by a sense planned before it
        for (const NodeBox<TSensor>& box : perception->m_Sensors.m_Sensors)
        {
            TSensor* sensor = box.Get();
            if (sensor == nullptr || !sensor->Active || !sensor->IsEnabled)
                continue;
            const TSensor::Plan plan = sensor->PlanStep();
            if (plan == TSensor::Plan::Idle)
                continue;
            m_Jobs.push_back({perception, sensor, plan});
            if (plan == TSensor::Plan::Split)
                m_Split.push_back(sensor);
        }
    }

    // Sense: reads only. The physics backend says whether its queries may run at once (asking makes
    // it, before any other thread looks for it).
    if (!m_Split.empty())
    {
        WorkerPool& pool = m_Runtime.Service<WorkerPool>();
        const bool concurrent = pool.GetThreads() > 1 && Physics::Of(m_Runtime).PrepareConcurrentQueries();
        const auto sense = [this](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                m_Split[i]->Sense();
        };
        if (concurrent)
        {
            pool.ParallelFor(m_Split.size(), SENSE_GRAIN, sense);
            // What the runs share is measured once for all of them, on the worker threads too. On
            // one thread the apply pass measures it as it goes, with the same answers.
            for (TSensor* sensor : m_Split)
                sensor->Gather();
            for (SenseBatch* batch : m_Batches)
                pool.ParallelFor(batch->Size(), BATCH_GRAIN,
                                 [batch](std::size_t begin, std::size_t end) { batch->Measure(begin, end); });
        }
        else
            sense(0, m_Split.size());
    }

    // Apply, in order. A sense switched off or a perception disabled meanwhile does not run, as its
    // tick would not have.
    for (std::size_t i = 0; i < m_Jobs.size(); ++i)
    {
        const Job job = m_Jobs[i];
        if (job.perception == nullptr || !job.sensor->Active || !job.sensor->IsEnabled)
            continue;
        if (job.plan == TSensor::Plan::Split)
            job.sensor->ApplyStep();
        else
            job.sensor->PhysicsStep();
    }
    for (SenseBatch* batch : m_Batches)
        batch->Close();
    m_Batches.clear();
    m_Stepping = false;
}

} // namespace vigil
