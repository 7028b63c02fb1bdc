#pragma once
// Base of every sense. A sensor is a designer-editable list item owned by its perception's
// SensorList; it receives the frame and physics-step ticks while both its designer flag (IsEnabled)
// and its runtime switch (Active) are on.
#include "perception/core/UpdateMode.h"
#include "platform/scripting/ValueSource.h"
#include "platform/scripting/EditorList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vigil
{

class Perception;

// What a split run checks before it applies: nothing it read may have changed since it planned.
struct SenseStamp
{
    std::uint64_t transforms = 0;
    std::uint64_t structure = 0;
    std::uint64_t cortex = 0;

    static SenseStamp Of(const Perception& perception);
    friend bool operator==(const SenseStamp&, const SenseStamp&) = default;
};

class TSensor : public EditorListItem
{
public:
    bool Active = true; // runtime switch, readable and writable by scripts

    std::string Title() const override { return "Sensor"; }
    // What the designer's add menu shows: the sensor's category there (its title) and what it does.
    virtual std::string_view Category() const { return {}; }
    virtual std::string_view Description() const { return {}; }
    virtual std::unique_ptr<TSensor> Clone() const = 0;
    Perception* GetPerception() const { return m_Perception; }

    void Enable(Perception& perception) { m_Perception = &perception; }
    void Disable(Perception& perception) { m_Perception = &perception; }
    void Update()
    {
        if (Active && IsEnabled)
            OnUpdate();
    }
    void PhysicsStep()
    {
        if (Active && IsEnabled)
            OnPhysicsStep();
    }
    void DrawGizmos(Perception& perception)
    {
        if (Active && IsEnabled)
            OnDrawGizmos(perception);
    }

    // Sensing in phases (see PerceptionSystem). In the physics step every perception's senses first
    // plan their run (PlanStep, in order: decides, reads the settings and the snapshot), then sense
    // (Sense: reads only, maybe on another thread beside other senses), then apply (ApplyStep, in
    // order: awareness, events). A sense that cannot split its run this step plans Whole and runs as
    // a whole in the apply pass, in its place.
    enum class Plan
    {
        Idle,  // no run this step
        Split, // Sense and ApplyStep follow
        Whole, // PhysicsStep runs in the apply pass
    };
    virtual Plan PlanStep() { return Plan::Whole; }
    virtual void Sense() {}
    // After every split run has sensed on worker threads, in order: a run may hand shared work to
    // a SenseBatch (PerceptionSystem::Join), which the worker threads do before the apply pass.
    virtual void Gather() {}
    virtual void ApplyStep() {}

protected:
    virtual void OnUpdate() = 0;
    virtual void OnPhysicsStep() = 0;
    // Editor drawing only; the headless runtime has no editor.
    virtual void OnDrawGizmos(Perception& perception) { (void)perception; }

private:
    Perception* m_Perception = nullptr;
};

// A sensor whose work follows m_Update: every tick, at an interval on the perception's clock, or
// only when a script calls Run. Each run receives its step length: the clock's delta every tick,
// the interval value in Interval mode, the caller's value for Run.
class TTimedSensor : public TSensor
{
public:
    UpdateMode m_Update = UpdateMode::EveryFrame;
    NumberSource m_Interval;
    float m_LastUpdateTime = -999.0f; // seconds on the perception's clock

    TTimedSensor();
    void Describe(FieldVisitor& v) override;

    // Runs the work once with the given step, only in Manual mode.
    void Run(float deltaTime);

    // The timing rule for a split run: Split with the step length when a run is due now and the
    // sensor prepared it (PrepareRun), Idle when none is due, Whole when the rule reads a setting
    // that is not a constant (its reading belongs in the apply pass, in order).
    Plan PlanStep() override;
    // Applies the split run (ApplyRun), or runs it again whole in its place when the world it read
    // changed since it planned.
    void ApplyStep() override;

protected:
    // Applies the timing rule; the concrete sensor calls it from the tick it works in.
    void TickTiming();
    virtual void OnRun(float step) = 0;
    // A sensor that splits its runs reads what its run needs here and answers true; false runs it
    // whole. Then Sense (reads only) and ApplyRun.
    virtual bool PrepareRun(float step)
    {
        (void)step;
        return false;
    }
    virtual void ApplyRun() {}

    // The split run's step length, and what it planned on.
    float m_SplitStep = 0.0f;
    SenseStamp m_SplitStamp;

private:
    void RunWork(float step);
};

} // namespace vigil
