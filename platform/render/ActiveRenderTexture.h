#pragma once
// The runtime's active render texture (RenderTexture::SetActive): a runtime service, so that each
// runtime has its own. It and the texture know of each other (RenderTexture::m_ActiveIn), so that
// whichever goes first, the other is not left pointing at it.
namespace vigil
{

class RenderTexture;

class ActiveRenderTexture
{
public:
    ActiveRenderTexture() = default;
    ActiveRenderTexture(const ActiveRenderTexture&) = delete;
    ActiveRenderTexture& operator=(const ActiveRenderTexture&) = delete;
    ~ActiveRenderTexture(); // RenderTexture.cpp

    RenderTexture* Get() const { return m_Texture; }
    // Through RenderTexture::SetActive, which keeps both sides in step.
    void Set(RenderTexture* texture) { m_Texture = texture; }

private:
    RenderTexture* m_Texture = nullptr;
};

} // namespace vigil
