/*
 * Implements a texture that owns its pixels, and the link saying which texture is active in a
 * runtime. The link has two ends, the pointer in ActiveRenderTexture and the texture's m_ActiveIn,
 * and SetActive changes them together. Each destructor clears the other end, so either object may
 * go first.
 */
#include "platform/render/RenderTexture.h"

#include "platform/camera/Screen.h"
#include "platform/render/ActiveRenderTexture.h"
#include "platform/runtime/Runtime.h"

#include <algorithm>

namespace vigil
{

RenderTexture::RenderTexture(int width, int height, bool depth16) : m_Depth16(depth16)
{
    m_Image.Resize(std::clamp(width, 1, Screen::MAX_SIZE), std::clamp(height, 1, Screen::MAX_SIZE));
    m_Image.Fill(PackOpaque(0.0f, 0.0f, 0.0f));
}

namespace
{

// Where `texture` is active, it stops being so.
void Deactivate(RenderTexture& texture, Runtime* activeIn)
{
    if (activeIn == nullptr) return;
    // The comparison keeps another texture that is active there from being cleared by mistake.
    if (ActiveRenderTexture* active = activeIn->GetServices().Find<ActiveRenderTexture>();
        active != nullptr && active->Get() == &texture)
        active->Set(nullptr);
}

} // namespace

ActiveRenderTexture::~ActiveRenderTexture()
{
    if (m_Texture != nullptr) m_Texture->m_ActiveIn = nullptr;
}

RenderTexture::~RenderTexture() { Deactivate(*this, m_ActiveIn); }

void RenderTexture::SetActive(Runtime& runtime, RenderTexture* texture)
{
    ActiveRenderTexture& active = runtime.Service<ActiveRenderTexture>();
    if (active.Get() == texture) return;
    if (active.Get() != nullptr) active.Get()->m_ActiveIn = nullptr;
    // The old runtime has to let go before m_ActiveIn is overwritten, since that field is the sole
    // record of where to look.
    if (texture != nullptr)
    {
        // Active in one runtime at a time.
        Deactivate(*texture, texture->m_ActiveIn);
        texture->m_ActiveIn = &runtime;
    }
    active.Set(texture);
}

RenderTexture* RenderTexture::Active(Runtime& runtime)
{
    const ActiveRenderTexture* active = runtime.GetServices().Find<ActiveRenderTexture>();
    return active != nullptr ? active->Get() : nullptr;
}

ScreenImage ReadPixels(const RenderTexture& texture) { return texture.Image(); }

} // namespace vigil
