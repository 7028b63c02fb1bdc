#pragma once
// The UI over the 3D view: every Canvas tree painted with cairo into a screen image.
//
// The scene is walked in hierarchy order (roots in order, each depth first, children in order), so
// parents are painted before their children and later siblings over earlier ones. An object that is
// not active in the hierarchy hides its whole subtree. An element is painted when it has a
// RectTransform, an active and enabled Image or Text, and its canvas (the nearest Canvas at or above
// it) is enabled; an element without a Graphic paints nothing but its children still may. Both render
// modes paint alike, as both map the screen onto the canvas alike.
//
//   Image  the quad of its world corners (screen pixels from the bottom left, through every rotation
//          and scale) in its shown colour (canvas-group alpha applied). A fill amount below 1 keeps the
//          part from the left edge to that fraction across; 0 paints nothing.
//   Text   one line in the shown colour, centred on the quad and turned with it; its size is the font
//          size in canvas units times the canvas's scale factor and the element's own scale. Bytes that
//          are not UTF-8 show as U+FFFD.
#include "platform/render/ScreenImage.h"

namespace vigil
{

class Runtime;

struct UiPaintStats
{
    int images = 0;
    int texts = 0;
};

// `image` is expected at the Screen's size (as RenderSceneView leaves it).
UiPaintStats PaintUi(Runtime& runtime, ScreenImage& image);

} // namespace vigil
