#pragma once
// The player's screen: the 3D view of a camera (SceneView.h) with the UI painted over it
// (UiPainter.h), at the Screen's size. What `vigil run --screen` writes and a screenshot takes.
#include "platform/render/ScreenImage.h"
#include "platform/render/SceneView.h"
#include "platform/render/UiPainter.h"

namespace vigil
{

class Camera;
class Runtime;

struct ScreenRenderOptions
{
    // The light every surface gets whatever the lamps do; the perception's ambient intensity when
    // the game has one.
    float ambient = 0.25f;
    bool paintUi = true;
};

struct ScreenRenderStats
{
    SceneViewStats view;
    UiPaintStats ui;
};

ScreenImage RenderScreen(Runtime& runtime, const Camera& camera, const ScreenRenderOptions& options = {},
                         ScreenRenderStats* stats = nullptr);
// The same into an image kept by the caller, reusing its pixels when the size is unchanged.
void RenderScreen(Runtime& runtime, const Camera& camera, const ScreenRenderOptions& options, ScreenImage& image,
                  ScreenRenderStats* stats = nullptr);

} // namespace vigil
