#pragma once
// Instructions that touch the device and the display: a short device report into a UI text, a PNG
// of what a camera sees, the frame-rate limit and the quality preset. Each completes in the frame
// it runs in.
#include "platform/camera/Camera.h"
#include "platform/scene/Ref.h"
#include "platform/scripting/Nodes.h"
#include "platform/scripting/ValueSource.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <string>

namespace vigil::game
{

class GetMobileInfo final : public Cloneable<GetMobileInfo, InstructionNode>
{
public:
    Ref<Text> targetText;

    // The node has no display texts of its own; the picker shows its type name.
    VIGIL_NODE_INFO("GetMobileInfo", "", "")
    void Describe(FieldVisitor& v) override { v("targetText", targetText); }
    Task Run(ScriptArgs args) override;
};

class StandardScreenshot final : public Cloneable<StandardScreenshot, InstructionNode>
{
public:
    // Sizes in pixels: 64, 256, 512, 720, 1080, 1920.
    enum class resolutionsWidth : std::int32_t { _64 = 0, _256 = 1, _512 = 2, _720 = 3, _1080 = 4, _1920 = 5 };
    enum class resolutionsHeight : std::int32_t { _64 = 0, _256 = 1, _512 = 2, _720 = 3, _1080 = 4, _1920 = 5 };

    Ref<Camera> camera;
    std::string saveFolder = "screenshots"; // under the application's data folder
    std::int32_t resolutionWidth = 0;
    std::int32_t resolutionHeight = 0;
    resolutionsWidth m_resolutionWidth = resolutionsWidth::_64;
    resolutionsHeight m_resolutionHeight = resolutionsHeight::_64;
    std::string fileName; // "": a fresh random name for each shot

    VIGIL_NODE_INFO("Take a Standard Screenshot", "Cameras/Take a Standard Screenshot",
                    "Takes a screenshot of what the set Camera sees.")
    VIGIL_NODE_KEYWORDS("Camera", "Screenshot", "Picture", "Take")
    void Describe(FieldVisitor& v) override
    {
        v("camera", camera);
        v("saveFolder", saveFolder);
        v("resolutionWidth", resolutionWidth);
        v("resolutionHeight", resolutionHeight);
        v("m_resolutionWidth", m_resolutionWidth);
        v("m_resolutionHeight", m_resolutionHeight);
        v("fileName", fileName);
    }
    Task Run(ScriptArgs args) override;
};

class InstructionSetFrameRate final : public Cloneable<InstructionSetFrameRate, InstructionNode>
{
public:
    IntegerSource m_Framerate;

    InstructionSetFrameRate();
    VIGIL_NODE_INFO("Set Framerate Limit", "Orvane/Settings/Set Framerate Limit",
                    "Sets your FPS Limit to an Specific Number, or read from Variable.")
    VIGIL_NODE_PARAMETERS({"Limit Framerate", "10,30,60,90,120,300 max"})
    VIGIL_NODE_EXAMPLE("Useful Usage with, on Start Trigger")
    VIGIL_NODE_KEYWORDS("Frame", "Rate", "FPS", "Set", "Orvane")
    std::string Title() const override { return "Set FPS Limit to " + m_Framerate.ToString(); }
    void Describe(FieldVisitor& v) override { v("m_Framerate", m_Framerate); }
    Task Run(ScriptArgs args) override;
};

class InstructionApplyQualityLevel final : public Cloneable<InstructionApplyQualityLevel, InstructionNode>
{
public:
    IntegerSource m_Value;

    InstructionApplyQualityLevel();
    VIGIL_NODE_INFO("Set Quality Level Preset in-game", "Settings/Set Quality Level", "Sets a Quality Level\nby Orvane")
    VIGIL_NODE_PARAMETERS({"Value", "Set Quality Level"})
    VIGIL_NODE_KEYWORDS("Screen", "Settings", "QualityLevel")
    // Shows the index of the preset in force in the engine, whoever set it.
    std::string TitleIn(Runtime& runtime) const override;
    // With no game at hand, the preset a game starts with: the last of the default names.
    std::string Title() const override;
    void Describe(FieldVisitor& v) override { v("m_Value", m_Value); }
    Task Run(ScriptArgs args) override;

private:
    std::string TitleAt(int qualityLevel) const;
};

} // namespace vigil::game
