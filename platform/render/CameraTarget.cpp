// The parts of Camera (platform/camera/Camera.h) that need the render: its target texture and
// Render(). They live here so that the camera module does not depend on the render.
#include "platform/camera/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/SceneView.h"
#include "platform/render/ScreenRender.h"
#include "platform/runtime/Runtime.h"

namespace vigil
{

void Camera::SetTargetTexture(RenderTexture* texture)
{
    m_TargetTexture = texture;
    m_TargetSize = texture != nullptr ? Vec2{static_cast<float>(texture->Width()), static_cast<float>(texture->Height())}
                                      : Vec2{};
}

void Camera::Render()
{
    if (m_TargetTexture == nullptr)
    {
        GetRuntime().GetLog().Warning("camera of " + GetObject().GetName() + ": Render() without a target texture; nothing painted");
        return;
    }
    RenderSceneView(GetRuntime(), *this, ScreenRenderOptions{}.ambient, m_TargetTexture->Image());
}

} // namespace vigil
