#pragma once
// The screen the cameras render to and the UI lays out on: its size in whole pixels. A runtime
// service (runtime.Service<Screen>()); a level file may set it in its "screen" section.
#include "platform/math/Vec2.h"

namespace vigil
{

class Runtime;

class Screen
{
public:
    static constexpr int DEFAULT_WIDTH = 1280;
    static constexpr int DEFAULT_HEIGHT = 720;
    // Either side, in pixels; larger screens are refused as a likely typo.
    static constexpr int MAX_SIZE = 16384;

    explicit Screen(Runtime& runtime) : m_Runtime(runtime) {}

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    Vec2 GetSize() const { return {static_cast<float>(m_Width), static_cast<float>(m_Height)}; }
    // Refuses (logs, keeps the current size, returns false) a side outside 1 to MAX_SIZE.
    bool SetSize(int width, int height);

private:
    Runtime& m_Runtime;
    int m_Width = DEFAULT_WIDTH;
    int m_Height = DEFAULT_HEIGHT;
};

} // namespace vigil
