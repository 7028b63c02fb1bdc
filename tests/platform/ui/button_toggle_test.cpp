/*
 * Loads small levels from JSON text and checks how Button and Toggle pass their events on: to
 * listeners wired in the level, to listeners added from code, and in answer to timeline entries.
 * The fixture gathers click and toggle entries from the Trace service into one list, so a test can
 * compare the order of events across objects. Runs() shows the other effect, the number that
 * Door's sequence adds to. A test must load its level before it uses On(), which dereferences what
 * it finds.
 */
#include "platform/level/level_fixture.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/Variables.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"

#include <string>
#include <vector>

namespace vigil::test
{
namespace
{

// Menu holds a Close button wired to switch its Check off; Check's changes are passed on to Mirror
// and run Door's sequence, which counts in the global "runs".
std::string MenuLevel(const std::string& timeline = "")
{
    // Close gives SetIsOn its value in "args", since a click carries none. Check's listener on
    // Mirror has no "args" and so receives Check's new state. The timeline text goes between the
    // brackets as it is, so an empty one makes an empty list.
    return R"({"navigation": {"enabled": false}, "objects": [
        {"name": "Menu"},
        {"name": "Close", "parent": "Menu", "components": [{"type": "Button", "onClick": [
            {"object": "Check", "component": "Toggle", "operation": "SetIsOn", "args": [false]}]}]},
        {"name": "Check", "parent": "Menu", "components": [{"type": "Toggle", "onValueChanged": [
            {"object": "Mirror", "component": "Toggle", "operation": "SetIsOn"},
            {"object": "Door", "component": "SequenceComponent", "operation": "Run"}]}]},
        {"name": "Mirror", "components": [{"type": "Toggle"}]},
        {"name": "Door", "components": [{"type": "SequenceComponent", "m_Sequence": [
            {"type": "InstructionAddNumber", "m_Set": {"type": "SetNumberGlobalName", "m_Name": "runs"}}]}]}],
        "timeline": [)" + timeline + "]}";
}

class ButtonToggleTest : public LevelTest
{
protected:
    ButtonToggleTest()
    {
        // Subscribed before a test loads anything. Entries of other events are dropped, and the
        // list keeps growing until a test clears it.
        runtime.Service<Trace>().EventRecord.Add([this](const TraceEntry& e) {
            if (e.event == "EventClick" || e.event == "EventToggle") traced.push_back(e.object + " " + e.event);
        });
    }
    // Both the object and its component must exist; neither pointer is checked.
    template <typename T> T& On(const std::string& name) { return *Find(name)->GetComponent<T>(); }
    double Runs() { return VariableAsNumber(runtime.Service<GlobalVariables>().Names().Get("runs")); }

    std::vector<std::string> traced;
};

TEST_F(ButtonToggleTest, AToggleTellsOnlyOfRealChanges)
{
    ASSERT_TRUE(Load(MenuLevel())) << error;
    Toggle& check = On<Toggle>("Check");
    std::vector<bool> heard;
    check.OnValueChanged().Add([&](bool on) { heard.push_back(on); });
    EXPECT_TRUE(check.IsOn()); // the default

    // None of these three calls tells anyone: on to on, a silent switch to off, then off to off.
    // Check ends off while Mirror is still on.
    check.SetIsOn(true);
    check.SetIsOnWithoutNotify(false);
    check.SetIsOn(false);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(On<Toggle>("Mirror").IsOn());
    EXPECT_EQ(Runs(), 0.0);

    // Check goes from off to on, which leaves Mirror as it was, then from on to off, which takes
    // Mirror along. Door runs both times, hence 2.
    check.SetIsOn(true);
    check.SetIsOn(false);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_FALSE(On<Toggle>("Mirror").IsOn()); // given the new state
    EXPECT_EQ(Runs(), 2.0);
    // Mirror only changed once: the first true found it on already.
    EXPECT_EQ(traced, (std::vector<std::string>{"Check EventToggle", "Check EventToggle", "Mirror EventToggle"}));
}

TEST_F(ButtonToggleTest, AClickNeedsAnActiveEnabledInteractableButton)
{
    struct Case
    {
        const char* what;
        // The first three are set before the click; the last is what Click() should return.
        bool menuActive, enabled, interactable, clicks;
    };
    const Case cases[] = {
        {"all set", true, true, true, true},
        {"its parent inactive", false, true, true, false},
        {"disabled", true, false, true, false},
        {"not interactable", true, true, false, false},
    };
    ASSERT_TRUE(Load(MenuLevel())) << error;
    Button& close = On<Button>("Close");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        traced.clear();
        // A click that lands leaves both toggles off, so each case turns them on again. The silent
        // setter keeps this out of the trace list.
        On<Toggle>("Check").SetIsOnWithoutNotify(true);
        On<Toggle>("Mirror").SetIsOnWithoutNotify(true);
        Find("Menu")->SetActive(c.menuActive);
        close.SetEnabled(c.enabled);
        close.SetInteractable(c.interactable);
        EXPECT_EQ(close.Click(), c.clicks);
        // Check starts on and the wiring switches it off, so its state is the opposite of whether
        // the click landed.
        EXPECT_EQ(On<Toggle>("Check").IsOn(), !c.clicks);
        const std::vector<std::string> expected =
            c.clicks ? std::vector<std::string>{"Close EventClick", "Check EventToggle", "Mirror EventToggle"} : std::vector<std::string>{};
        EXPECT_EQ(traced, expected);
        // Restored here so that the next case resets its toggles while Menu is active.
        Find("Menu")->SetActive(true);
        close.SetEnabled(true);
        close.SetInteractable(true);
    }
}

TEST_F(ButtonToggleTest, SceneListenersRunFirstAndStayWhenCodeListenersAreRemoved)
{
    ASSERT_TRUE(Load(MenuLevel())) << error;
    Button& close = On<Button>("Close");
    std::vector<bool> checkSeenByCode;
    // Records Check's state at the moment this listener is called, which shows whether the wired
    // one came before it.
    close.OnClick().Add([&] { checkSeenByCode.push_back(On<Toggle>("Check").IsOn()); });
    close.Click();
    EXPECT_EQ(checkSeenByCode, std::vector<bool>{false}); // the scene's listener had run

    close.OnClick().RemoveAllListeners();
    // The listener wired in the level still counts after the removal.
    EXPECT_TRUE(close.OnClick().HasListeners());
    // The first click left Check off; it has to be on again for the second click to show an
    // effect.
    On<Toggle>("Check").SetIsOnWithoutNotify(true);
    close.Click();
    EXPECT_EQ(checkSeenByCode.size(), 1u);
    EXPECT_FALSE(On<Toggle>("Check").IsOn());
}

TEST_F(ButtonToggleTest, ACopyKeepsTheWiringPointedAtItsOwnParts)
{
    ASSERT_TRUE(Load(MenuLevel())) << error;
    int codeCalls = 0;
    On<Button>("Close").OnClick().Add([&] { ++codeCalls; });
    // Copies Menu with its children, so the copied Close and Check are looked up under the copy
    // and not by name in the whole scene.
    SceneObject& copy = runtime.GetScene().Instantiate(*Find("Menu"));
    SceneObject* copyClose = copy.FindChild("Close");
    SceneObject* copyCheck = copy.FindChild("Check");
    ASSERT_TRUE(copyClose != nullptr && copyCheck != nullptr);

    copyClose->GetComponent<Button>()->Click();
    EXPECT_FALSE(copyCheck->GetComponent<Toggle>()->IsOn());
    EXPECT_TRUE(On<Toggle>("Check").IsOn());
    // The listener added from code stays with the original Close; the copy has only the wiring
    // from the level.
    EXPECT_EQ(codeCalls, 0);
    EXPECT_FALSE(On<Toggle>("Mirror").IsOn()); // outside the copy: the same Mirror

    // A listener whose object is gone is passed over.
    copyCheck->GetComponent<Toggle>()->SetIsOnWithoutNotify(true);
    // Check's copy is on again at this point, so a listener that still reached it would add an
    // EventToggle entry after the click.
    runtime.GetScene().Destroy(*copyCheck);
    runtime.Advance(0.01);
    copyClose->GetComponent<Button>()->Click();
    EXPECT_EQ(traced.back(), copyClose->GetName() + " EventClick");
}

TEST_F(ButtonToggleTest, BadWiringNamesItsPlace)
{
    struct Case
    {
        const char* what;
        const char* onClick;
        std::string message;
    };
    // The path shared by all cases: the first object with its name, its first component, then the
    // field. A case adds the rest, such as "/0/arg" for key "arg" of the first listener.
    const std::string at = "level.json: /objects/0 (Self)/components/0/onClick";
    const Case cases[] = {
        {"not a list", R"({"object": "Flag"})", at + ": expected an array of operations to call, [{\"object\": ..., \"component\": ..., \"operation\": ...}], found an object"},
        {"unknown key", R"([{"object": "Flag", "component": "Toggle", "operation": "SetIsOn", "arg": [true]}])",
         at + "/0/arg: unknown key of a listener \"arg\", did you mean \"args\"?"},
        {"no operation", R"([{"object": "Flag", "component": "Toggle"}])", at + "/0: missing \"operation\""},
        {"unknown object", R"([{"object": "Flg", "component": "Toggle", "operation": "SetIsOn", "args": [true]}])",
         at + "/0/object: no object named \"Flg\" in this level, did you mean \"Flag\"?"},
        {"unknown component", R"([{"object": "Flag", "component": "Togle", "operation": "SetIsOn"}])",
         at + "/0/component: unknown component type \"Togle\", did you mean \"Toggle\"?"},
        {"unknown operation", R"([{"object": "Flag", "component": "Toggle", "operation": "Flip"}])",
         at + "/0/operation: unknown operation of Toggle \"Flip\" (known: SetIsOn)"},
        {"object without the component", R"([{"object": "Self", "component": "Toggle", "operation": "SetIsOn", "args": [true]}])",
         at + "/0/object: \"Self\" has no Toggle"},
        {"a value a click does not carry", R"([{"object": "Flag", "component": "Toggle", "operation": "SetIsOn"}])",
         at + "/0: Toggle.SetIsOn takes true or false; give them in \"args\""},
        {"too many args", R"([{"object": "Self", "component": "Button", "operation": "Click", "args": [1]}])",
         at + "/0/args: Button.Click takes 0 arguments, given 1"},
        {"an arg of the wrong kind", R"([{"object": "Flag", "component": "Toggle", "operation": "SetIsOn", "args": ["no"]}])",
         at + "/0/args/0: expected true or false for Toggle.SetIsOn"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Self comes first to match "/objects/0" in the messages. Flag is declared after the
        // button that names it, so a listener may point at a later object.
        EXPECT_FALSE(Load(std::string(R"({"navigation": {"enabled": false}, "objects": [
            {"name": "Self", "components": [{"type": "Button", "onClick": )") + c.onClick + R"(}]},
            {"name": "Flag", "components": [{"type": "Toggle"}]}]})"));
        EXPECT_EQ(error, c.message);
        // A refused level leaves none of its objects behind.
        EXPECT_EQ(Find("Self"), nullptr);
    }
}

TEST_F(ButtonToggleTest, TheTimelineClicksAndFlips)
{
    ASSERT_TRUE(Load(MenuLevel(R"({"t": 0.5, "do": "click", "object": "Close"},
                                 {"t": 1, "do": "setToggle", "object": "Check", "on": true},
                                 {"t": 1.5, "do": "setToggle", "object": "Mirror", "on": true})")))
        << error;
    // Runs past all three entries. At 0.5 the click turns Check and then Mirror off, at 1 Check
    // turns both on again, and at 1.5 Mirror is already on, so nothing is traced. Check changed
    // twice, which gives 2 runs.
    runtime.Simulate(2.0, 0.1);
    EXPECT_EQ(traced, (std::vector<std::string>{"Close EventClick", "Check EventToggle", "Mirror EventToggle",
                                                "Check EventToggle", "Mirror EventToggle"}));
    EXPECT_EQ(Runs(), 2.0);

    struct Case
    {
        const char* entry;
        std::string message;
    };
    const std::string at = "level.json: /timeline/0";
    // These entries are refused while loading; no time is simulated for them.
    const Case cases[] = {
        {R"({"t": 1, "do": "click", "object": "Check"})", at + "/object: object \"Check\" has no Button"},
        {R"({"t": 1, "do": "setToggle", "object": "Close", "on": true})", at + "/object: object \"Close\" has no Toggle"},
        {R"({"t": 1, "do": "setToggle", "object": "Check"})", at + ": missing \"on\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        runtime.BeginPlay();
        // The load above succeeded and left its objects in the scene, so they are cleared before
        // the next load.
        runtime.GetScene().Clear();
        EXPECT_FALSE(Load(MenuLevel(c.entry)));
        EXPECT_EQ(error, c.message);
    }
}

} // namespace
} // namespace vigil::test
