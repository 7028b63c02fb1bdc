#pragma once
// Filling a UI image over time: over a duration, or in steps of a given size.
#include "platform/scene/Ref.h"
#include "platform/scripting/Nodes.h"
#include "platform/scripting/ValueSource.h"
#include "platform/ui/Image.h"

#include <string>

namespace vigil::game
{

class InstructionUIImageFillOverTime : public Cloneable<InstructionUIImageFillOverTime, InstructionNode>
{
public:
    ObjectSource m_Image;                // the object carrying the Image
    NumberSource m_IncrementAmount;      // fill added per step (step mode)
    NumberSource m_TimeBetweenFillUpdate; // seconds between steps (step mode)
    BoolSource m_FillInSeconds;          // true: over a duration; false: in steps
    NumberSource m_TimeToFill;           // seconds (duration mode)

    // What the last run read and reached; a new run starts them afresh.
    bool m_FillComplete = false;
    float m_Increment = 0.0f;
    float m_TimeToWait = 0.0f;
    float m_fillTime = 0.0f;
    bool m_fillInSeconds = false;
    Ref<Image> m_image;
    float m_timePassed = 0.0f;

    InstructionUIImageFillOverTime();
    VIGIL_NODE_INFO("Fill Over Time", "UI/Fill Over Time", "Fills an image over time by a value")
    VIGIL_NODE_EXAMPLE("Use this instruction to fill an image over time by a specified value")
    void Describe(FieldVisitor& v) override
    {
        v("m_Image", m_Image);
        v("m_IncrementAmount", m_IncrementAmount);
        v("m_TimeBetweenFillUpdate", m_TimeBetweenFillUpdate);
        v("m_FillInSeconds", m_FillInSeconds);
        v("m_TimeToFill", m_TimeToFill);
    }
    std::string Title() const override { return "Fill " + m_Image.ToString(); }
    Task Run(ScriptArgs args) override;
};

} // namespace vigil::game
