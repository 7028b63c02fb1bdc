#pragma once
// An off-screen picture a camera renders into (Camera::SetTargetTexture, Camera::Render), for a
// screenshot or a thumbnail. Its size is fixed when it is made; the pixels are a ScreenImage.
//
// A runtime keeps one texture as the active one (SetActive / Active), the one a screenshot reads
// back with ReadPixels; a texture that is destroyed while active stops being so.
#include "platform/render/ScreenImage.h"

namespace vigil
{

class Runtime;

class RenderTexture
{
public:
    // Each side is kept within 1 to Screen::MAX_SIZE.
    RenderTexture(int width, int height, bool depth16 = true);
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;
    ~RenderTexture();

    int Width() const { return m_Image.GetWidth(); }
    int Height() const { return m_Image.GetHeight(); }
    // Whether a 16-bit depth buffer was asked for. A setting only: the ray-cast render keeps no depth.
    bool HasDepth16() const { return m_Depth16; }

    // The pixels, the sky's until a camera renders into the texture.
    const ScreenImage& Image() const { return m_Image; }
    ScreenImage& Image() { return m_Image; }

    // The runtime's active texture; null (the default) for none.
    static void SetActive(Runtime& runtime, RenderTexture* texture);
    static RenderTexture* Active(Runtime& runtime);

private:
    friend class ActiveRenderTexture;

    ScreenImage m_Image;
    bool m_Depth16;
    Runtime* m_ActiveIn = nullptr; // the runtime it is active in; null when none
};

// A copy of the texture's pixels.
ScreenImage ReadPixels(const RenderTexture& texture);

} // namespace vigil
