#pragma once
// Callbacks repeated at a fixed interval on a clock, one runtime service:
// runtime.Service<IntervalScheduler>(). Entries fire on Runtime::EventFrame, at most once per frame each,
// when their due time has come on their clock. They keep their phase: the next due time is the previous one
// plus the interval, and due times missed during a long frame are skipped rather than fired in a burst.
// Callbacks may cancel themselves or others and schedule new entries; a new entry is first checked on the
// next frame.
#include "platform/runtime/ClockMode.h"
#include "platform/scene/Event.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vigil
{

class Runtime;

// Identifies one scheduled entry; 0 is none.
using IntervalId = std::uint64_t;

class IntervalScheduler
{
public:
    explicit IntervalScheduler(Runtime& runtime);
    IntervalScheduler(const IntervalScheduler&) = delete;
    IntervalScheduler& operator=(const IntervalScheduler&) = delete;
    ~IntervalScheduler();

    // First fires `intervalSeconds` after now on `clock`. The interval must be positive and finite and
    // the callback set; otherwise nothing is scheduled, a warning is logged and 0 returned.
    IntervalId Schedule(double intervalSeconds, ClockMode clock, std::function<void()> callback);
    // False when the entry was not scheduled.
    bool Cancel(IntervalId id);
    bool IsScheduled(IntervalId id) const;
    std::size_t GetCount() const;

private:
    struct Entry
    {
        IntervalId id = 0; // 0 once cancelled; reclaimed when no callback is running
        double interval = 0.0;
        double due = 0.0;
        ClockMode clock = ClockMode::GameTime;
        std::function<void()> callback;
    };

    void Step();
    void Settle();

    Runtime& m_Runtime;
    EventConnection m_FrameListener = 0;
    std::vector<Entry> m_Entries;
    std::vector<Entry> m_Pending; // scheduled during a step
    IntervalId m_NextId = 1;
    bool m_Stepping = false;
};

} // namespace vigil
