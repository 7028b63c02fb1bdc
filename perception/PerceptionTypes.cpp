/*
 * Gives the level reader its knowledge of perception: RegisterPerceptionTypes enters components,
 * senses, enums and instructions by name, then calls further functions for sources, conditions,
 * events and the HUD. Two kinds of field have a written form of their own and get custom readers
 * here, the stage mask and the sensor list. Both readers build their result in a local and store
 * it only when the whole value was read, so a failed read leaves the field as it was. A list is
 * read element by element through a third reader, which fills one SensorSlot at a time.
 */
#include "perception/PerceptionTypes.h"

#include "perception/core/Perception.h"
#include "perception/nodes/ConditionEventTypes.h"
#include "perception/nodes/EvidenceInstructions.h"
#include "perception/nodes/GlobalValueInstructions.h"
#include "perception/nodes/PerceptionInstructions.h"
#include "perception/nodes/SourceTypes.h"
#include "perception/nodes/StimulusInstructions.h"
#include "perception/senses/Camouflage.h"
#include "perception/senses/Din.h"
#include "perception/senses/Evidence.h"
#include "perception/senses/Luminance.h"
#include "perception/senses/Obstruction.h"
#include "perception/senses/SensorFeel.h"
#include "perception/senses/SensorHear.h"
#include "perception/senses/SensorSee.h"
#include "perception/senses/SensorSmell.h"
#include "perception/ui/IndicatorAwarenessItemUI.h"
#include "perception/ui/IndicatorAwarenessUI.h"
#include "perception/ui/LuminanceUI.h"
#include "perception/ui/NoiseUI.h"
#include "perception/ui/SmellUI.h"
#include "platform/level/ReadContext.h"

namespace vigil
{

namespace
{
// Serves both the AwareStage enum and the mask reader, so the two accept the same spellings.
// AwareStageName keeps its own copy of these names for output; a renamed stage has to change in
// both places.
const std::vector<std::pair<std::string_view, AwareStage>> STAGES = {
    {"None", AwareStage::None}, {"Suspicious", AwareStage::Suspicious}, {"Alert", AwareStage::Alert}, {"Aware", AwareStage::Aware}};

// A mask is a stage name ("Aware"), a list of them (["Alert", "Aware"]) or the bits as a number.
bool ReadAwareMask(ReadContext& context, void* field)
{
    const LevelJson& value = context.Value();
    auto& mask = *static_cast<AwareMask*>(field);
    // Finds the bit for one stage name. For an unknown name it reports a failure that lists the
    // accepted names, and `bit` stays untouched.
    const auto bitOf = [&](const std::string& name, std::int32_t* bit) {
        for (const auto& [stageName, stage] : STAGES)
            if (name == stageName)
            {
                *bit = static_cast<std::int32_t>(stage);
                return true;
            }
        std::vector<std::string> names;
        for (const auto& s : STAGES)
            names.emplace_back(s.first);
        return context.Fail(UnknownNameMessage("stage", name, names));
    };
    if (value.is_number())
    {
        long long bits = 0;
        // 15 is all four stage bits together, 1 + 2 + 4 + 8. 0 is accepted too and gives a mask
        // that contains no stage.
        if (!ReadInteger(context, 0, 15, "stage bits from 0 to 15", bits))
            return false;
        mask = static_cast<AwareMask>(bits);
        return true;
    }
    if (value.is_string())
    {
        std::int32_t bit = 0;
        if (!bitOf(value.get<std::string>(), &bit))
            return false;
        // "None" is a stage with bit 1, so it gives a mask holding that stage and not an empty
        // mask.
        mask = static_cast<AwareMask>(bit);
        return true;
    }
    if (!value.is_array())
        return context.Expected("a stage name, a list of stage names or a number");
    std::int32_t bits = 0;
    // An empty list never enters the loop and gives the empty mask, the same as the number 0.
    for (std::size_t i = 0; i < value.size(); ++i)
    {
        if (!value[i].is_string())
            return context.Fail("element " + std::to_string(i) + ": expected a stage name, found " + ReadContext::Describe(value[i]));
        std::int32_t bit = 0;
        if (!bitOf(value[i].get<std::string>(), &bit))
            return false;
        // ["Alert", "Aware"] gives 4 | 8 = 12. A name listed twice changes nothing, as its bit is
        // already set.
        bits |= bit;
    }
    mask = static_cast<AwareMask>(bits);
    return true;
}
// One element of a sensor list while it is read.
struct SensorSlot
{
    // Typed as the general base because that is the pointer ReadNode fills; ReadSensorList turns
    // it back into a TSensor.
    std::unique_ptr<Describable> node;
};

bool ReadSensorSlot(ReadContext& context, void* field)
{
    // Asking for the TSensor family is what the downcast in ReadSensorList relies on: the node
    // read here has to be one of the registered sensor kinds.
    return context.ReadNode(FieldTypeOf<TSensor>(), static_cast<SensorSlot*>(field)->node);
}

// A sensor list is written as the array of its sensors: [{"type": "SensorSee", ...}, ...].
// The array replaces the default senses; [] leaves the perception without any.
bool ReadSensorList(ReadContext& context, void* field)
{
    const LevelJson& value = context.Value();
    if (!value.is_array())
        return context.Expected("an array of sensors");
    auto& list = static_cast<SensorList*>(field)->m_Sensors;
    // Collected apart from the field, so an error in the third element does not leave the
    // perception with two new senses and its defaults gone.
    std::vector<NodeBox<TSensor>> sensors;
    for (std::size_t i = 0; i < value.size(); ++i)
    {
        SensorSlot slot;
        // Goes through the reader registered for SensorSlot, which is ReadSensorSlot. A fresh slot
        // for each element keeps a sensor from carrying over to the next.
        if (!context.ReadElement(i, FieldTypeOf<SensorSlot>(), &slot))
            return false;
        // An element that yields no node is left out, so the list holds no empty boxes and can be
        // shorter than the array. release() gives up the slot's ownership just as the new
        // unique_ptr takes it, so the sensor has one owner throughout.
        if (slot.node)
            sensors.emplace_back(std::unique_ptr<TSensor>(static_cast<TSensor*>(slot.node.release())));
    }
    // Replaces the old senses as a whole, which destroys the default ones; nothing is merged.
    list = std::move(sensors);
    return true;
}
} // namespace

namespace
{
// The Progress structs are registered without a name, unlike the components, which a level file
// picks by theirs.
void RegisterHudTypes(TypeRegistry& registry)
{
    registry.Struct<ProgressAwareness>();
    registry.Struct<ProgressAmbient>();
    registry.Struct<ProgressLuminance>();
    registry.Struct<ProgressNoise>();
    registry.Struct<ProgressSmell>();
    registry.Component<IndicatorAwarenessItemUI>("IndicatorAwarenessItemUI", ComponentRule::OnePerObject);
    registry.Component<IndicatorAwarenessUI>("IndicatorAwarenessUI");
    registry.Component<LuminanceUI>("LuminanceUI");
    registry.Component<NoiseUI>("NoiseUI");
    registry.Component<SmellUI>("SmellUI");
    registry.Enum<SmellUI::ScentType>({{"All", SmellUI::ScentType::All}, {"Specific", SmellUI::ScentType::Specific}});
}
} // namespace

void RegisterPerceptionTypes(TypeRegistry& registry)
{
    registry.Component<Perception>("Perception", ComponentRule::OnePerObject);
    registry.Component<Obstruction>("Obstruction", ComponentRule::OnePerObject);
    registry.Component<Camouflage>("Camouflage", ComponentRule::OnePerObject);
    registry.Component<Luminance>("Luminance", ComponentRule::OnePerObject);
    // The one sense component here without the OnePerObject rule, so an object may carry several.
    registry.Component<Din>("Din");
    registry.Component<Evidence>("Evidence", ComponentRule::OnePerObject);
    // These names are the values for "type" in a sensor list. A new sense needs a line here before
    // a level can use it.
    registry.Kind<TSensor, SensorSee>("SensorSee");
    registry.Kind<TSensor, SensorFeel>("SensorFeel");
    registry.Kind<TSensor, SensorHear>("SensorHear");
    registry.Kind<TSensor, SensorSmell>("SensorSmell");
    // ReadSensorList depends on this entry for its elements, so the two readers belong together.
    registry.Reader(FieldTypeOf<SensorSlot>(), ReadSensorSlot);
    registry.Reader(FieldTypeOf<SensorList>(), ReadSensorList);
    registry.Enum<AwareStage>(STAGES);
    // The mask has a reader instead of an enum entry because a field can hold several stages at
    // once.
    registry.Reader(FieldTypeOf<AwareMask>(), ReadAwareMask);
    registry.Enum<UpdateMode>({{"EveryFrame", UpdateMode::EveryFrame}, {"Interval", UpdateMode::Interval}, {"Manual", UpdateMode::Manual}});
    registry.Enum<UpdateInterval>({{"EveryFrame", UpdateInterval::EveryFrame}, {"Interval", UpdateInterval::Interval}});

    registry.Kind<InstructionNode, InstructionPerceptionAwarenessAdd>("InstructionPerceptionAwarenessAdd");
    registry.Kind<InstructionNode, InstructionPerceptionAwarenessSubtract>("InstructionPerceptionAwarenessSubtract");
    registry.Kind<InstructionNode, InstructionPerceptionAwarenessRelay>("InstructionPerceptionAwarenessRelay");
    registry.Kind<InstructionNode, InstructionPerceptionTrack>("InstructionPerceptionTrack");
    registry.Kind<InstructionNode, InstructionPerceptionUntrack>("InstructionPerceptionUntrack");
    registry.Kind<InstructionNode, InstructionPerceptionEmitNoise>("InstructionPerceptionEmitNoise");
    registry.Kind<InstructionNode, InstructionPerceptionEmitScent>("InstructionPerceptionEmitScent");
    registry.Kind<InstructionNode, InstructionPerceptionGlobalDin>("InstructionPerceptionGlobalDin");
    registry.Kind<InstructionNode, InstructionPerceptionAmbientLuminance>("InstructionPerceptionAmbientLuminance");
    registry.Kind<InstructionNode, InstructionPerceptionDissipation>("InstructionPerceptionDissipation");
    registry.Kind<InstructionNode, InstructionPerceptionEvidenceTamper>("InstructionPerceptionEvidenceTamper");
    registry.Kind<InstructionNode, InstructionPerceptionEvidenceRestore>("InstructionPerceptionEvidenceRestore");
    registry.Kind<InstructionNode, InstructionPerceptionEvidenceRelay>("InstructionPerceptionEvidenceRelay");

    RegisterPerceptionSources(registry);
    RegisterPerceptionConditionsAndEvents(registry);
    RegisterHudTypes(registry);
}

} // namespace vigil
