/*
 * Gives node tests a live scene and shortcuts to the global variables, so that a test can set
 * inputs by name, run an instruction and read the results back. The sources and targets made here
 * refer to the same global names that SetGlobal, Number and Text use. An instruction runs as a
 * routine, and time passes when the runtime is advanced.
 */
#pragma once
// A runtime for the game's nodes: global and local number variables, and instructions run to their
// end frame by frame.
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/Nodes.h"
#include "platform/scripting/Variables.h"

#include <gtest/gtest.h>

#include <string>

namespace vigil::game::testing_support
{

// Counts its runs.
class CountRuns : public Cloneable<CountRuns, InstructionNode>
{
public:
    // Borrowed, so the counter must outlive the node. Null switches the counting off.
    int* runs = nullptr;
    explicit CountRuns(int* counter = nullptr) : runs(counter) {}
    VIGIL_NODE_INFO("Count Runs", "Test/Count Runs", "")
    Task Run(ScriptArgs) override
    {
        if (runs != nullptr)
            ++*runs;
        co_return;
    }
};

struct GameWorld : ::testing::Test
{
    // The order matters: members are built from top to bottom, and self and args both need the
    // runtime.
    Runtime runtime{1};
    SceneObject& self = runtime.GetScene().CreateObject("Self");
    ScriptArgs args{runtime, &self, &self};

    GlobalVariables& Globals() { return runtime.Service<GlobalVariables>(); }
    void SetGlobal(const std::string& name, VariableValue value) { Globals().Names().Set(name, std::move(value)); }
    double Number(const std::string& name) { return VariableAsNumber(Globals().Names().Get(name)); }
    std::string Text(const std::string& name) { return VariableAsText(Globals().Names().Get(name)); }
    static NumberSource GlobalNumber(const std::string& name) { return NumberSource::Make<GetDecimalGlobalName>(name); }
    static NumberTarget GlobalNumberTarget(const std::string& name) { return NumberTarget::Make<SetNumberGlobalName>(name); }
    static TextTarget GlobalTextTarget(const std::string& name) { return TextTarget::Make<SetStringGlobalName>(name); }

    // Runs an instruction until it ends (or `frames` frames pass); whether it ended.
    bool RunToEnd(InstructionNode& node, int frames = 1000, double frame = 1.0 / 60.0)
    {
        // Time advances only while the routine is still running, so one that ends inside Start
        // costs no frame. The defaults allow 1000 frames of 1/60 second, about 16.7 seconds of
        // game time.
        const RoutineId id = runtime.GetRoutines().Start(node.Run(args), &self);
        for (int i = 0; i < frames && runtime.GetRoutines().IsRunning(id); ++i)
            runtime.Advance(frame);
        return !runtime.GetRoutines().IsRunning(id);
    }
};

} // namespace vigil::game::testing_support
