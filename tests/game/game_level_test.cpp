// Game nodes written in a level file: read with their settings and run by a graph.
#include "game/GameTypes.h"
#include "platform/level/LevelLoader.h"
#include "platform/level/PlatformTypes.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/Variables.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace vigil::game
{
namespace
{

struct GameLevel : ::testing::Test
{
    Runtime runtime{1};
    TypeRegistry registry;
    std::string error;

    void SetUp() override
    {
        RegisterPlatformTypes(registry);
        RegisterGameTypes(registry);
    }
    bool Load(const std::string& text) { return LoadLevelText(runtime, text, "game.json", registry, &error); }
    double Global(const std::string& name)
    {
        return VariableAsNumber(runtime.Service<GlobalVariables>().Names().Get(name));
    }
};

TEST_F(GameLevel, AGraphOfGameNodesRuns)
{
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

// The coin counter in whole numbers reads the total from a global number.
TEST_F(GameLevel, TheCoinCounterCountsAGlobalInWholeNumbers)
{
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
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetComponent<vigil::Text>()->m_Text, "12");
}

TEST_F(GameLevel, BadSettingsNameTheirPlace)
{
    EXPECT_FALSE(Load(R"({"objects": [{"name": "A", "components": [{"type": "ScriptTrigger", "m_Conditions": [
        {"type": "ConditionEnergyChanged", "m_ChangeType": "Sideways"}]}]}]})"));
    EXPECT_NE(error.find("/objects/0/components/0/m_Conditions/0/m_ChangeType"), std::string::npos) << error;
    EXPECT_FALSE(Load(R"({"objects": [{"name": "A", "components": [{"type": "ScriptTrigger", "m_Instructions": [
        {"type": "InstructionNumberSwitchFloat", "m_Cases": [{"Numbers": 5}]}]}]}]})"));
    EXPECT_NE(error.find("/m_Cases/0/Numbers"), std::string::npos) << error;
}

} // namespace
} // namespace vigil::game
