/*
 * Runs two script instructions that evaluate their settings against the current arguments and hand
 * the result to the senses: a noise goes straight to the listeners in range, a scent goes to the
 * smell manager, which keeps the trail. Both read all their settings before they check for a
 * runtime, so those reads happen even when nothing can be emitted. Neither body waits on anything
 * between its first line and its end.
 */
#include "perception/nodes/StimulusInstructions.h"

#include "perception/senses/EmitNoise.h"
#include "perception/senses/SmellManager.h"
#include "perception/senses/Stimulus.h"
#include "platform/scripting/BuiltinSources.h"

namespace vigil
{

InstructionPerceptionEmitNoise::InstructionPerceptionEmitNoise()
    : m_Position(PositionOf(PlayerSource())), m_Radius(ConstantNumber(10.0)), m_Tag(IdText("my-noise-tag")),
      m_Intensity(ConstantNumber(0.5))
{
}

// m_ListPerceptions is left out on purpose and starts empty; it holds nothing worth copying, as
// each search empties it first.
InstructionPerceptionEmitNoise::InstructionPerceptionEmitNoise(const InstructionPerceptionEmitNoise& other)
    : Cloneable(other), m_Position(other.m_Position), m_Radius(other.m_Radius), m_Tag(other.m_Tag),
      m_Intensity(other.m_Intensity)
{
}

Task InstructionPerceptionEmitNoise::Run(ScriptArgs args)
{
    const Vec3 position = m_Position.Get(args);
    const auto radius = static_cast<float>(m_Radius.Get(args));
    std::string tag = m_Tag.Get(args);
    const auto intensity = static_cast<float>(m_Intensity.Get(args));
    // The tag is moved into the stimulus, so it must not be read after this call. Self serves only
    // to name the emitter in the trace.
    if (Runtime* runtime = args.GetRuntime())
        EmitNoise(*runtime, StimulusNoise(std::move(tag), position, radius, intensity), m_ListPerceptions, args.GetSelf());
    co_return;
}

InstructionPerceptionEmitScent::InstructionPerceptionEmitScent()
    : m_Source(PlayerSource()), m_Tag(IdText("my-scent-tag")), m_Duration(ConstantNumber(5.0)), m_Intensity(ConstantNumber(1.0))
{
}

Task InstructionPerceptionEmitScent::Run(ScriptArgs args)
{
    SceneObject* source = m_Source.Get(args);
    const auto duration = static_cast<float>(m_Duration.Get(args));
    const std::string tag = m_Tag.Get(args);
    const auto intensity = static_cast<float>(m_Intensity.Get(args));
    // Without a source nothing is dropped, but the tag's pool is made all the same.
    if (Runtime* runtime = args.GetRuntime())
        runtime->Service<SmellManager>().Emit(source, tag, duration, intensity);
    co_return;
}

} // namespace vigil
