/*
 * Moves one of three global values from its current level to a target number. Each Run fetches the
 * manager, reads the start value, evaluates its number source and leaves the rest to Animate. The
 * tween then writes through a small lambda that looks the manager up again, so no step relies on
 * the reference Run obtained.
 */
#include "perception/nodes/GlobalValueInstructions.h"

#include "perception/senses/HearManager.h"
#include "perception/senses/LuminanceManager.h"
#include "perception/senses/SmellManager.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/tween/ValueTween.h"

#include <functional>

namespace vigil
{

namespace
{
// Animates one global value from `start` to `end`. `write` stores a value; it finds its manager
// again at every step, so a tween outliving its manager (play begun again) writes nothing.
Task Animate(Runtime& runtime, SceneObject& owner, const char* key, float start, float end,
             const TransitionOptions& transition, std::function<void(Runtime&, float)> write)
{
    // The callback keeps its own copy of `write` and refers to the runtime itself, not to this
    // coroutine's frame, which may be gone while the tween still runs. The runtime must therefore
    // outlive the tween. Values arrive as double and are narrowed to float for the managers.
    const TweenId id = ValueTween::Start(runtime, owner, key, start, end, transition,
                                         [&runtime, write](double value) { write(runtime, static_cast<float>(value)); });
    // Without this wait the instruction completes at once and the tween carries on by itself.
    if (transition.WaitsToComplete())
        co_await ValueTween::WaitFor(runtime, id);
}
} // namespace

InstructionPerceptionGlobalDin::InstructionPerceptionGlobalDin() : m_Din(ConstantNumber(0.75)) {}

Task InstructionPerceptionGlobalDin::Run(ScriptArgs args)
{
    Runtime* runtime = args.GetRuntime();
    if (runtime == nullptr)
        co_return;
    HearManager& manager = runtime->Service<HearManager>();
    // The start is the level at this moment, so a run that interrupts an earlier animation
    // continues from where that one had got to.
    const float start = manager.GlobalDin();
    const auto end = static_cast<float>(m_Din.Get(args));
    // Find can come back empty, and the step is then skipped.
    co_await Animate(*runtime, manager.GetOwnerObject(), KEY, start, end, m_Transition, [](Runtime& rt, float value) {
        if (auto* hearing = rt.GetServices().Find<HearManager>())
            hearing->SetGlobalDin(value);
    });
}

InstructionPerceptionAmbientLuminance::InstructionPerceptionAmbientLuminance() : m_Luminance(ConstantNumber(1.0)) {}

Task InstructionPerceptionAmbientLuminance::Run(ScriptArgs args)
{
    Runtime* runtime = args.GetRuntime();
    if (runtime == nullptr)
        co_return;
    LuminanceManager& manager = runtime->Service<LuminanceManager>();
    const float start = manager.AmbientIntensity;
    // Evaluated once, before the tween starts: a source whose number changes later does not move
    // the target of a running animation.
    const auto end = static_cast<float>(m_Luminance.Get(args));
    co_await Animate(*runtime, manager.GetOwnerObject(), KEY, start, end, m_Transition, [](Runtime& rt, float value) {
        // The ambient luminance is a public field and is assigned directly, while din and
        // dissipation go through setters.
        if (auto* lights = rt.GetServices().Find<LuminanceManager>())
            lights->AmbientIntensity = value;
    });
}

InstructionPerceptionDissipation::InstructionPerceptionDissipation() : m_Dissipation(ConstantNumber(0.75)) {}

Task InstructionPerceptionDissipation::Run(ScriptArgs args)
{
    Runtime* runtime = args.GetRuntime();
    if (runtime == nullptr)
        co_return;
    SmellManager& manager = runtime->Service<SmellManager>();
    const float start = manager.Dissipation();
    const auto end = static_cast<float>(m_Dissipation.Get(args));
    // The lambda captures nothing and gets the runtime as an argument, so it can be stored beyond
    // this Run.
    co_await Animate(*runtime, manager.GetOwnerObject(), KEY, start, end, m_Transition, [](Runtime& rt, float value) {
        if (auto* smell = rt.GetServices().Find<SmellManager>())
            smell->SetDissipation(value);
    });
}

} // namespace vigil
