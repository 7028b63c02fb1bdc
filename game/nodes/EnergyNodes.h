#pragma once
// Nodes that watch a number for a change between two checks: the player's energy, any variable, the
// difference of two numbers; and the cooldown that follows a loss of energy. Each watching class
// remembers the last value it saw of each watched number in its own map (RememberedValues), shared by
// all its nodes, so whichever node of a class checks first after a change sees it.
#include "platform/scripting/Nodes.h"
#include "platform/scripting/ValueSource.h"

#include <cstdint>

namespace vigil::game
{

// The comparison is strict in both directions, so an unchanged number counts as neither.
enum class ValueChangeType : std::int32_t
{
    Increased = 0,
    Decreased = 1,
};

// Watches the gap, first minus second, not either number alone. If the pair goes from 10 and 4 to
// 12 and 9, the gap falls from 6 to 3 and Decreased holds although both numbers rose. The pair is
// remembered under both keys in order, so the same two variables swapped are a separate entry.
class ConditionCompareVariableChange : public Cloneable<ConditionCompareVariableChange, ConditionNode>
{
public:
    enum class ChangeType : std::int32_t
    {
        Increased = 0,
        Decreased = 1,
    };
    // Picks the map the values are kept in. It must differ from the other classes' names, or one
    // class would use up a change that another still has to see.
    static constexpr const char* OWNER = "ConditionCompareVariableChange";

    NumberSource m_FirstVariable;
    NumberSource m_SecondVariable;
    ChangeType m_ChangeType = ChangeType::Decreased;

    ConditionCompareVariableChange();
    VIGIL_NODE_INFO("Compare Variable Change", "Variables/Compare Variable Change",
                    "Checks if the first variable has increased or decreased compared to the second variable since "
                    "the last check.")
    VIGIL_NODE_PARAMETERS({"FirstVariable", "The first variable to compare"},
                          {"SecondVariable", "The second variable to compare"},
                          {"ChangeType", "Detect increase or decrease"})
    void Describe(FieldVisitor& v) override
    {
        v("m_FirstVariable", m_FirstVariable);
        v("m_SecondVariable", m_SecondVariable);
        v("m_ChangeType", m_ChangeType);
    }
    // Const for the node, yet it writes to the shared map: a second call with unchanged numbers
    // returns false. The first call for a pair compares it with itself and returns false, as does
    // a call without a runtime.
    bool Check(const ScriptArgs& args) const override;
};

// Going from 50 to 40 makes a Decreased check true once, and the next one false. The entry belongs
// to the number, not to the direction: if an Increased node checks first, it stores 40 and a
// Decreased node then finds no change.
class ConditionEnergyChanged : public Cloneable<ConditionEnergyChanged, ConditionNode>
{
public:
    enum class ChangeType : std::int32_t
    {
        Increased = 0,
        Decreased = 1,
    };
    static constexpr const char* OWNER = "ConditionEnergyChanged";

    NumberSource m_EnergyVariable;
    ChangeType m_ChangeType = ChangeType::Decreased;

    ConditionEnergyChanged();
    VIGIL_NODE_INFO("Energy Changed", "Variables/Energy Changed",
                    "Detects if the energy variable has increased or decreased since the last check.")
    VIGIL_NODE_PARAMETERS({"EnergyVariable", "The variable to monitor (energy)"},
                          {"ChangeType", "Detect increase or decrease"})
    void Describe(FieldVisitor& v) override
    {
        v("m_EnergyVariable", m_EnergyVariable);
        v("m_ChangeType", m_ChangeType);
    }
    bool Check(const ScriptArgs& args) const override;

    // Forgets every remembered energy value: the game starts afresh. Run once per play, when its
    // first level has loaded (registered with the game's types).
    static void Initialize(Runtime& runtime);
};

// Has a map of its own, so a ConditionEnergyChanged on the same number does not use up its change,
// and that class's Initialize does not clear it.
class ConditionVariableValueChanged : public Cloneable<ConditionVariableValueChanged, ConditionNode>
{
public:
    static constexpr const char* OWNER = "ConditionVariableValueChanged";

    NumberSource m_Variable; // a global named number, none chosen
    ValueChangeType m_ChangeType = ValueChangeType::Increased;

    ConditionVariableValueChanged();
    VIGIL_NODE_INFO("Variable Value Changed", "Variables/Conditions/Variable Value Changed",
                    "Checks if a selected variable has increased or decreased since the last check. Triggers only "
                    "once per change event.")
    VIGIL_NODE_PARAMETERS({"Variable", "The variable to monitor for changes"},
                          {"ChangeType", "Detect increase or decrease in value"})
    void Describe(FieldVisitor& v) override
    {
        v("m_Variable", m_Variable);
        v("m_ChangeType", m_ChangeType);
    }
    // The result is worked out before the new value is stored, since storing overwrites the entry
    // being compared. A number not seen before gives false.
    bool Check(const ScriptArgs& args) const override;
};

class InstructionEnergyChangeActions : public Cloneable<InstructionEnergyChangeActions, InstructionNode>
{
public:
    enum class ChangeType : std::int32_t
    {
        Increased = 0,
        Decreased = 1,
    };
    static constexpr const char* OWNER = "InstructionEnergyChangeActions";

    // Selects the one box that may run; the other is ignored even when the number moves its way.
    ChangeType m_ChangeType = ChangeType::Increased;
    NumberSource m_EnergyVariable;
    NodeBox<InstructionNode> m_OnIncreased; // "Enerji arttığında çalışacak instruction"
    NodeBox<InstructionNode> m_OnDecreased; // "Enerji azaldığında çalışacak instruction"

    InstructionEnergyChangeActions();
    VIGIL_NODE_INFO("Energy Change Actions", "Variables/Energy Change Actions",
                    "Runs one instruction if the variable increased, another if it decreased, since the last check.")
    VIGIL_NODE_PARAMETERS({"EnergyVariable", "The variable to monitor (energy)"},
                          {"ChangeType", "Detect increase or decrease"},
                          {"OnIncreased", "Instruction to run if increased"},
                          {"OnDecreased", "Instruction to run if decreased"})
    void Describe(FieldVisitor& v) override
    {
        v("m_ChangeType", m_ChangeType);
        v("m_EnergyVariable", m_EnergyVariable);
        v("m_OnIncreased", m_OnIncreased);
        v("m_OnDecreased", m_OnDecreased);
    }
    // Stores the value read before the nested instruction ran. If the number rose from 10 to 15
    // and that instruction sets it to 12, 15 is stored and the next run sees a decrease.
    Task Run(ScriptArgs args) override;
};

// With an amount of 30 and no maximum, a cooldown of 0 becomes 30 and starts the timer; a further
// call makes it 60 and does not.
class InstructionEnergyDecreaseCooldown : public Cloneable<InstructionEnergyDecreaseCooldown, InstructionNode>
{
public:
    NumberTarget m_CooldownVariable;             // read and written
    // May be empty: the cooldown is still raised, and no timer is started.
    NodeBox<InstructionNode> m_StartTimerInstruction;
    double m_Amount = 30.0;                      // "Her çağrıldığında eklenecek miktar"
    // A negative value also means no limit. A maximum below the present cooldown lowers it: 50
    // plus 30 with a maximum of 40 gives 40.
    double m_MaxAmount = 0.0;                    // "Cooldown'un ulaşabileceği maksimum değer (0: limitsiz)"

    InstructionEnergyDecreaseCooldown();
    VIGIL_NODE_INFO("Energy Decrease Cooldown", "Variables/Energy Decrease Cooldown",
                    "If cooldown > 0, adds 30 to cooldown. If cooldown == 0, sets cooldown to 30 and (optionally) "
                    "starts timer.")
    VIGIL_NODE_PARAMETERS({"CooldownVariable", "The cooldown variable to update"},
                          {"StartTimerInstruction", "Optional: Timer instruction to run if cooldown was 0"})
    void Describe(FieldVisitor& v) override
    {
        v("m_CooldownVariable", m_CooldownVariable);
        v("m_StartTimerInstruction", m_StartTimerInstruction);
        v("m_Amount", m_Amount);
        v("m_MaxAmount", m_MaxAmount);
    }
    // Writes the cooldown before awaiting the timer instruction, so that instruction finds the new
    // value. A cooldown below zero counts as idle: -10 plus 30 gives 20 and starts the timer.
    Task Run(ScriptArgs args) override;
};

} // namespace vigil::game
