#include "apps/vigil/ScreenCapture.h"

#include "perception/senses/LuminanceManager.h"
#include "platform/camera/Camera.h"
#include "platform/render/ScreenRender.h"
#include "platform/runtime/Runtime.h"

#include <cstdio>

namespace vigil::cli
{

namespace
{
// Frame times are sums of floats: a moment a whole number of frames away may land a hair short.
constexpr double TIME_SLACK = 1e-9;
} // namespace

std::string ScreenCapture::CheckCamera(Runtime& runtime)
{
    if (Camera::Main(runtime) != nullptr)
        return {};
    return "--screen: the level has no main camera (an active, enabled Camera on an object tagged \"MainCamera\")";
}

bool ScreenCapture::Offer(Runtime& runtime)
{
    if (m_Taken || m_At < 0.0 || runtime.GetTime().GetTime() + TIME_SLACK < m_At)
        return true;
    m_Reached = true;
    return Take(runtime);
}

bool ScreenCapture::Finish(Runtime& runtime)
{
    if (m_Taken)
        return true;
    m_Reached = m_At < 0.0;
    return Take(runtime);
}

bool ScreenCapture::Take(Runtime& runtime)
{
    m_Taken = true;
    m_Time = runtime.GetTime().GetTime();
    const Camera* camera = Camera::Main(runtime);
    if (camera == nullptr)
    {
        char when[64];
        std::snprintf(when, sizeof when, " at %.2f s", m_Time);
        m_Error = CheckCamera(runtime) + when;
        return false;
    }
    ScreenRenderOptions options;
    // A level without perception lighting keeps the render's own ambient, so that it is not black.
    if (const LuminanceManager* light = runtime.GetServices().Find<LuminanceManager>())
        options.ambient = light->AmbientIntensity;
    ScreenImage image = RenderScreen(runtime, *camera, options);
    if (const std::string problem = EncodePng(image, m_Png); !problem.empty())
    {
        m_Error = problem;
        return false;
    }
    return true;
}

} // namespace vigil::cli
