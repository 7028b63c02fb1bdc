// Game nodes written in a level file: read with their settings and run by a graph.
#include "game/GameTypes.h"
#include "game/nodes/EnergyNodes.h"
#include "platform/level/LevelLoader.h"
#include "platform/level/PlatformTypes.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/Variables.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace vigil::game
{
namespace
{

// Each test gets a fresh runtime and registry, so globals and remembered values from one level
// text do not reach another test.
struct GameLevel : ::testing::Test
{
    Runtime runtime{1};
    TypeRegistry registry;
    std::string error;

    // Levels name their node and component types as strings, so both sets have to be registered
    // before the first Load.
    void SetUp() override
    {
        RegisterPlatformTypes(registry);
        RegisterGameTypes(registry);
    }
    // Returns false for a level it cannot read and leaves the reason in error, which the tests
    // print or search for the place of the mistake.
    bool Load(const std::string& text) { return LoadLevelText(runtime, text, "game.json", registry, &error); }
    double Global(const std::string& name)
    {
        return VariableAsNumber(runtime.Service<GlobalVariables>().Names().Get(name));
    }
};

TEST_F(GameLevel, AGraphOfGameNodesRuns)
{
    // Each branch of the switch writes its own reward, so the result shows which one ran: 9 coins
    // fall into "5-10" and give 2, while 0 would mean that none ran. The cooldown sets no
    // m_Amount, so the node's default is added and then cut to the maximum of 20.
    ASSERT_TRUE(Load(R"({"navigation": {"enabled": false}, "globals": {"coins": 9, "cooldown": 0, "reward": 0},
        "objects": [{"name": "Vault", "components": [{"type": "ScriptTrigger",
            "m_TriggerEvent": {"type": "EventOnStart"},
            "m_Instructions": [
                {"type": "InstructionEnergyDecreaseCooldown", "m_CooldownVariable": {"type": "SetNumberGlobalName", "m_Name": "cooldown"},
                 "m_MaxAmount": 20},
                {"type": "InstructionNumberSwitchFloat", "m_Number": {"type": "GetDecimalGlobalName", "m_Name": "coins"},
                 "m_Cases": [
                     {"Numbers": "0-4", "Actions": [{"type": "InstructionSetNumber", "m_Set": {"type": "SetNumberGlobalName", "m_Name": "reward"}, "m_From": 1}]},
                     {"Numbers": "5-10", "Actions": [{"type": "InstructionSetNumber", "m_Set": {"type": "SetNumberGlobalName", "m_Name": "reward"}, "m_From": 2}]}
                 ],
                 "m_DefaultCase": [{"type": "InstructionSetNumber", "m_Set": {"type": "SetNumberGlobalName", "m_Name": "reward"}, "m_From": 3}]}
            ]}]}]})"))
        << error;
    runtime.Simulate(0.1);
    EXPECT_DOUBLE_EQ(Global("cooldown"), 20);
    EXPECT_DOUBLE_EQ(Global("reward"), 2);
}

TEST_F(GameLevel, RememberedEnergyIsForgottenOnceWhenTheGameStarts)
{
    GlobalVariables& globals = runtime.Service<GlobalVariables>();
    // No objects are needed in the arguments, since both conditions read a global variable.
    const ScriptArgs args(runtime, nullptr, nullptr);
    ConditionEnergyChanged energyFell;
    // m_ChangeType is left at its default, which reports falls; the level below relies on the same
    // default.
    energyFell.m_EnergyVariable = NumberSource::Make<GetDecimalGlobalName>("energy");
    ConditionVariableValueChanged valueFell;
    valueFell.m_Variable = NumberSource::Make<GetDecimalGlobalName>("energy");
    valueFell.m_ChangeType = ValueChangeType::Decreased;
    globals.Names().Set("energy", 10.0);
    EXPECT_FALSE(energyFell.Check(args)); // both remember 10 before the game starts
    EXPECT_FALSE(valueFell.Check(args));

    // The level's first frame checks a fall from 10 to 5: not seen, the energy watch starts afresh.
    ASSERT_TRUE(Load(R"({"navigation": {"enabled": false}, "globals": {"energy": 5, "fell": 0},
        "objects": [{"name": "Meter", "components": [{"type": "ScriptTrigger",
            "m_TriggerEvent": {"type": "EventOnStart"},
            "m_Conditions": [{"type": "ConditionEnergyChanged", "m_EnergyVariable": {"type": "GetDecimalGlobalName", "m_Name": "energy"}}],
            "m_Instructions": [{"type": "InstructionSetNumber", "m_Set": {"type": "SetNumberGlobalName", "m_Name": "fell"}, "m_From": 1}]}]}]})"))
        << error;
    // The level's own check runs in this step. It finds no remembered energy and records 5, so the
    // instruction that would set "fell" to 1 is skipped.
    runtime.Simulate(0.1);
    EXPECT_DOUBLE_EQ(Global("fell"), 0);
    // This node last saw 10 and the global is now 5, so it reports a fall across the level load.
    EXPECT_TRUE(valueFell.Check(args)); // the other watches keep what they remembered

    globals.Names().Set("energy", 3.0);
    EXPECT_TRUE(energyFell.Check(args)); // from the 5 the level's check remembered
    // Loaded after play has begun, so the remembered 3 has to survive. If it were forgotten, the
    // check at 1 would be a first check and return false.
    ASSERT_TRUE(Load(R"({"objects": [{"name": "Annex"}]})")) << error;
    globals.Names().Set("energy", 1.0);
    EXPECT_TRUE(energyFell.Check(args)); // a later level of the same play forgets nothing
}

// The coin counter in whole numbers reads the total from a global number.
TEST_F(GameLevel, TheCoinCounterCountsAGlobalInWholeNumbers)
{
    // 12.9 separates cutting off from rounding: the label has to show 12, where rounding would
    // show 13. With m_Delay at 0 the count is finished within the single 0.1 s simulated.
    ASSERT_TRUE(Load(R"({"navigation": {"enabled": false}, "globals": {"coins": 12.9},
        "objects": [{"name": "CoinLabel", "components": [{"type": "Text"}]},
                    {"name": "Vault", "components": [{"type": "ScriptTrigger",
            "m_TriggerEvent": {"type": "EventOnStart"},
            "m_Instructions": [
                {"type": "InstructionAddCoinWithDeltaTime", "m_TextObject": "CoinLabel", "m_Delay": 0,
                 "m_IntVariable": {"type": "GetIntegerGlobalName", "m_Name": "coins"}}
            ]}]}]})"))
        << error;
    runtime.Simulate(0.1);
    const SceneObject* label = runtime.GetScene().Find("CoinLabel");
    // Stops the test here, because the next line reads through the pointer.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetComponent<vigil::Text>()->m_Text, "12");
}

TEST_F(GameLevel, BadSettingsNameTheirPlace)
{
    EXPECT_FALSE(Load(R"({"objects": [{"name": "A", "components": [{"type": "ScriptTrigger", "m_Conditions": [
        {"type": "ConditionEnergyChanged", "m_ChangeType": "Sideways"}]}]}]})"));
    // The message has to lead to the exact setting: the index path through the level, with the
    // object's name in brackets after its index, down to the field with the unknown value.
    EXPECT_NE(error.find("/objects/0 (A)/components/0/m_Conditions/0/m_ChangeType"), std::string::npos) << error;
    // Numbers takes text such as "0-4"; a bare 5 has to be refused and not converted.
    EXPECT_FALSE(Load(R"({"objects": [{"name": "A", "components": [{"type": "ScriptTrigger", "m_Instructions": [
        {"type": "InstructionNumberSwitchFloat", "m_Cases": [{"Numbers": 5}]}]}]}]})"));
    // Only the end of the path is compared, which is enough to show that errors inside a nested
    // case carry its index and field.
    EXPECT_NE(error.find("/m_Cases/0/Numbers"), std::string::npos) << error;
}

} // namespace
} // namespace vigil::game
