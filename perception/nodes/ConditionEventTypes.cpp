/*
 * Makes the perception conditions and events known to the level reader under fixed names, and
 * reads the two enums their fields carry. Node types and the State names are plain table entries
 * in the registry. The direction mask has a reader of its own, ReadWhen, because one field may
 * combine several directions. That reader accepts three notations and brings them all down to the
 * same bits.
 */
#include "perception/nodes/ConditionEventTypes.h"

#include "perception/nodes/PerceptionConditions.h"
#include "perception/nodes/PerceptionEvents.h"
#include "platform/level/ReadContext.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace vigil
{

namespace
{
using When = EventPerceptionOnAwarenessStage::When;

constexpr std::array<std::pair<std::string_view, When>, 2> WHEN_NAMES = {{
    {"OnIncrease", When::OnIncrease},
    {"OnDecrease", When::OnDecrease},
}};
// Both direction bits together, 1 | 16 = 17. ReadWhen uses it as the upper limit for numbers and
// as the mask of permitted bits.
constexpr long long WHEN_ALL = static_cast<long long>(When::OnIncrease) | static_cast<long long>(When::OnDecrease);

// Looks the name up by exact, case-sensitive match. On failure `bit` keeps its value, and the
// message is built from all names in WHEN_NAMES, so a direction added to the table is accepted and
// listed without further changes here.
bool WhenBit(ReadContext& context, const std::string& name, std::int32_t& bit)
{
    for (const auto& [flagName, flag] : WHEN_NAMES)
        if (name == flagName)
        {
            bit = static_cast<std::int32_t>(flag);
            return true;
        }
    std::vector<std::string> names;
    for (const auto& entry : WHEN_NAMES)
        names.emplace_back(entry.first);
    return context.Fail(UnknownNameMessage("direction", name, names));
}

// Directions are a name ("OnIncrease"), a list of names (["OnIncrease", "OnDecrease"]) or the bits
// as a number (1, 16 or 17; 0 for neither).
bool ReadWhen(ReadContext& context, void* field)
{
    const LevelJson& value = context.Value();
    auto& when = *static_cast<When*>(field);
    if (value.is_number())
    {
        long long bits = 0;
        if (!ReadInteger(context, 0, WHEN_ALL, "direction bits 0, 1, 16 or 17", bits))
            return false;
        // The range alone is not enough, since numbers between 0 and 17 can carry other bits: 5 &
        // ~17 leaves 4 and is refused, while 16 & ~17 leaves 0 and passes.
        if ((bits & ~WHEN_ALL) != 0)
            return context.Expected("direction bits 0, 1, 16 or 17");
        when = static_cast<When>(bits);
        return true;
    }
    if (value.is_string())
    {
        std::int32_t bit = 0;
        if (!WhenBit(context, value.get<std::string>(), bit))
            return false;
        when = static_cast<When>(bit);
        return true;
    }
    if (!value.is_array())
        return context.Expected("a direction name, a list of direction names or a number");
    // Bits are gathered locally and stored after the last element, so a bad element leaves the
    // field as it was. An empty list gives 0, neither direction, and a repeated name changes
    // nothing because the bits are or-ed.
    std::int32_t bits = 0;
    for (std::size_t i = 0; i < value.size(); ++i)
    {
        if (!value[i].is_string())
            return context.Fail("element " + std::to_string(i) + ": expected a direction name, found " +
                                ReadContext::Describe(value[i]));
        std::int32_t bit = 0;
        if (!WhenBit(context, value[i].get<std::string>(), bit))
            return false;
        bits |= bit;
    }
    when = static_cast<When>(bits);
    return true;
}
} // namespace

void RegisterPerceptionConditionsAndEvents(TypeRegistry& registry)
{
    // The strings are what level files name, so renaming a class must leave its string alone or
    // existing levels no longer find the type.
    registry.Kind<ConditionNode, ConditionPerceptionAwareness>("ConditionPerceptionAwareness");
    registry.Kind<ConditionNode, ConditionPerceptionAwareStage>("ConditionPerceptionAwareStage");
    registry.Kind<ConditionNode, ConditionPerceptionIsEvidenceTampered>("ConditionPerceptionIsEvidenceTampered");
    registry.Kind<ConditionNode, ConditionCanHearNoise>("ConditionCanHearNoise");
    registry.Kind<ConditionNode, ConditionHearsNoiseTag>("ConditionHearsNoiseTag");
    registry.Kind<ConditionNode, ConditionPerceptionCanSee>("ConditionPerceptionCanSee");
    registry.Kind<ConditionNode, ConditionPerceptionLuminance>("ConditionPerceptionLuminance");
    registry.Kind<ConditionNode, ConditionCanSmellScent>("ConditionCanSmellScent");
    registry.Kind<ConditionNode, ConditionSmellsScentTag>("ConditionSmellsScentTag");

    registry.Kind<EventNode, EventPerceptionOnAwarenessLevel>("EventPerceptionOnAwarenessLevel");
    registry.Kind<EventNode, EventPerceptionOnAwarenessStage>("EventPerceptionOnAwarenessStage");
    registry.Kind<EventNode, EventPerceptionRelayedAwareness>("EventPerceptionRelayedAwareness");
    registry.Kind<EventNode, EventPerceptionEvidenceTamper>("EventPerceptionEvidenceTamper");
    registry.Kind<EventNode, EventPerceptionNoticeEvidence>("EventPerceptionNoticeEvidence");
    registry.Kind<EventNode, EventPerceptionRelayedEvidence>("EventPerceptionRelayedEvidence");
    registry.Kind<EventNode, EventPerceptionOnHear>("EventPerceptionOnHear");
    registry.Kind<EventNode, EventPerceptionOnSee>("EventPerceptionOnSee");
    registry.Kind<EventNode, EventPerceptionOnSmell>("EventPerceptionOnSmell");

    // Readers are chosen by field type, so this one serves every field declared as When, whichever
    // node holds it.
    registry.Reader(FieldTypeOf<When>(), ReadWhen);
    using State = EventPerceptionEvidenceTamper::State;
    registry.Enum<State>({{"Any", State::Any}, {"OnTamper", State::OnTamper}, {"OnRestore", State::OnRestore}});
}

} // namespace vigil
