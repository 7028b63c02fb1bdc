/*
 * Raises a UI image's fill frame by frame or step by step until it is full. Run first copies its
 * sources into plain fields, so later changes to them do not affect a run under way, and then
 * follows one of two loops. The duration loop sets the fill from elapsed time; the step loop adds
 * to whatever fill the image has.
 */
#include "game/nodes/ImageFillNodes.h"

#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"

#include <cmath>

namespace vigil::game
{

InstructionUIImageFillOverTime::InstructionUIImageFillOverTime()
    : m_Image(ObjectSource::Make<GetSceneObjectNone>()), m_IncrementAmount(ConstantNumber(0.0)),
      m_TimeBetweenFillUpdate(ConstantNumber(0.0)), m_FillInSeconds(ConstantBool(false)), m_TimeToFill(ConstantNumber(0.0))
{
}

Task InstructionUIImageFillOverTime::Run(ScriptArgs args)
{
    Runtime* runtime = args.GetRuntime();
    if (!m_Image.GetKind() || runtime == nullptr)
        co_return;
    m_FillComplete = false;
    m_fillTime = static_cast<float>(m_TimeToFill.Get(args));
    m_fillInSeconds = m_FillInSeconds.Get(args);
    m_Increment = static_cast<float>(m_IncrementAmount.Get(args));
    m_TimeToWait = static_cast<float>(m_TimeBetweenFillUpdate.Get(args));
    SceneObject* object = m_Image.Get(args);
    m_image = object != nullptr ? object->GetComponent<Image>() : nullptr;
    const auto frameTime = [runtime] { return static_cast<float>(runtime->GetTime().GetDeltaTime()); };

    if (m_fillInSeconds)
    {
        // Starts one frame in: with a fill time of 1 and frames of 0.25 seconds the fill is 0.25,
        // 0.5, 0.75 and then 1. A fill time of zero skips the loop, so nothing is divided by it.
        m_timePassed = frameTime();
        while (m_timePassed < m_fillTime)
        {
            if (Image* image = m_image.Get())
                image->SetFillAmount(m_timePassed / m_fillTime);
            m_timePassed += frameTime();
            co_await NextFrame();
        }
        if (Image* image = m_image.Get(); image != nullptr && image->GetFillAmount() < 1.0f)
            image->SetFillAmount(1.0f);
        co_return;
    }
    // Each step waits at least a frame, so a step that never fills (0, negative or not a number)
    // goes on until the sequence is stopped without holding the frame up.
    const double wait = std::isfinite(m_TimeToWait) && m_TimeToWait > 0.0f ? m_TimeToWait : 0.0;
    while (!m_FillComplete)
    {
        Image* image = m_image.Get();
        if (image != nullptr)
            image->SetFillAmount(image->GetFillAmount() + m_Increment);
        co_await Seconds(wait);
        // Resolved again, as the image may be gone after the wait.
        image = m_image.Get();
        if (image != nullptr && image->GetFillAmount() >= 1.0f)
            m_FillComplete = true;
    }
}

} // namespace vigil::game
