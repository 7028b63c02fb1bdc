/*
 * Composes the final screen: the 3D view first, then the UI. RenderSceneView sizes the image and
 * overwrites its pixels, so PaintUi has to come second; with paintUi off, the ui stats keep their
 * defaults.
 */
#include "platform/render/ScreenRender.h"

namespace vigil
{

void RenderScreen(Runtime& runtime, const Camera& camera, const ScreenRenderOptions& options, ScreenImage& image,
                  ScreenRenderStats* stats)
{
    ScreenRenderStats measured;
    measured.view = RenderSceneView(runtime, camera, options.ambient, image);
    if (options.paintUi)
        measured.ui = PaintUi(runtime, image);
    if (stats != nullptr)
        *stats = measured;
}

ScreenImage RenderScreen(Runtime& runtime, const Camera& camera, const ScreenRenderOptions& options,
                         ScreenRenderStats* stats)
{
    ScreenImage image;
    RenderScreen(runtime, camera, options, image, stats);
    return image;
}

} // namespace vigil
