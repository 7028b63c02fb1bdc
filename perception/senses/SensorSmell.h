#pragma once
// The smell sense. Each run finds the scent markers within m_Radius of the perception, scores each
// by its age and the distance to it, and keeps per tag a trace of the best-scoring marker. A marker
// spreads from nothing when dropped to the whole radius when it expires, and weakens as it ages:
//   reach = ratio * radius,  score = (1 - d / reach) * (1 - ratio)   (0 beyond the reach),
// less what obstructions on the way take when m_UseObstruction is on. Traces describe the latest
// run only and stay as they are between runs. Smelling changes no awareness by itself.
//
// CanSmell answers separately whether one scent stimulus would be smelled here.
#include "perception/core/TSensor.h"
#include "platform/scripting/BuiltinSources.h"
#include "perception/senses/StimulusScent.h"
#include "platform/physics/PhysicsQuery.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vigil
{

class Scent;

// What the designer sets on the sense of smell; a copy of the sense copies all of it.
struct SmellSettings
{
    NumberSource m_Radius = ConstantNumber(5.0); // world units: search radius and the widest spread of a marker
    LayerMaskOption m_UseObstruction;
    NumberSource m_MinIntensity = ConstantNumber(0.0);
};

class SensorSmell : public TTimedSensor, public SmellSettings
{
public:
    // The best-scoring marker of one tag in the latest run.
    struct Trace
    {
        std::int32_t ScentId = 0;
        float Score = 0.0f;
        std::string Tag;

        Trace() = default;
        Trace(std::int32_t scentId, float score, std::string tag) : ScentId(scentId), Score(score), Tag(std::move(tag)) {}
    };

    SensorSmell();
    // A copy takes the settings, with no traces and the timing reset.
    SensorSmell(const SensorSmell& other);

    std::string Title() const override { return "Smell"; }
    std::string_view Category() const override { return "Smell"; }
    std::string_view Description() const override
    {
        return "Allows characters to use their olfactory sense to detect changes in the scene";
    }
    std::unique_ptr<TSensor> Clone() const override { return std::make_unique<SensorSmell>(*this); }
    void Describe(FieldVisitor& v) override
    {
        TTimedSensor::Describe(v);
        v("m_Radius", m_Radius);
        v("m_UseObstruction", m_UseObstruction);
        v("m_MinIntensity", m_MinIntensity);
    }

    float MinIntensity() const;
    float Radius() const;
    // The traces of the latest run, one per tag in the order the tags were first found in it.
    // The view is valid until the next run.
    std::span<const Trace> Traces() const { return {m_Traces.data(), m_TraceCount}; }
    // The largest trace score; 0 without traces.
    float GetIntensity() const;
    // The score of the tag's trace; 0 without one.
    float GetIntensity(std::string_view scentTag) const;
    // The marker id of the tag's trace; Scent::SCENT_ID_NONE without one.
    std::int32_t GetScentId(std::string_view scentTag) const;
    // The tag of the highest-scoring trace (the first one among equals); empty without traces.
    std::string GetMostIntenseScent() const;

    // Whether the stimulus would be smelled here now; changes nothing. False without a perception.
    bool CanSmell(const StimulusScent& stimulus) const;
    // A marker's score for this nose with the given search radius; 0 without a perception.
    float CalculateScore(float radius, const Scent& marker) const;

    // Runs once, only in Manual mode.
    void Run() { TTimedSensor::Run(0.0f); }

protected:
    void OnUpdate() override { TickTiming(); }
    void OnPhysicsStep() override {}
    // Smelling runs in the frame tick: the physics step has no run.
    Plan PlanStep() override { return Plan::Idle; }
    void OnRun(float step) override;

private:
    void ReserveLists();
    const ScriptArgs& Args() const;
    const Trace* Find(std::string_view tag) const;
    Trace* Find(std::string_view tag);
    void RecordChanges(Perception& perception);

    std::vector<Scent*> m_ScentsNearby; // reused search results
    // The latest traces; slots beyond the count keep their strings' storage for the next runs.
    std::vector<Trace> m_Traces;
    std::size_t m_TraceCount = 0;
    // While tracing, the traces of the run before, to report what changed.
    std::vector<Trace> m_PreviousTraces;
    std::size_t m_PreviousCount = 0;
};

} // namespace vigil
