/*
 * Paints the UI over a finished picture with cairo, drawing straight into the image's pixels.
 * PaintUi wraps the image in a cairo surface and sends a Painter down the scene tree. Walk carries
 * the governing Canvas along, PaintElement turns a rectangle into four corner points, and
 * PaintImage and PaintText draw within them. All of them share one cairo context, so each has to
 * leave it fit for the next element.
 */
#include "platform/render/UiPainter.h"

#include "platform/runtime/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cairo.h>

#include <array>
#include <cmath>
#include <string>
#include <string_view>

namespace vigil
{

namespace
{

struct Point
{
    double x = 0.0;
    double y = 0.0;
};

Point Lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
double Distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Appends `text` to `out` with every byte that does not start a well-formed UTF-8 sequence replaced:
// cairo refuses the whole string otherwise, and leaves its context broken for what follows.
void AppendValidUtf8(std::string_view text, std::string& out)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto continuation = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    std::size_t i = 0;
    while (i < text.size())
    {
        const unsigned char c = byte(i);
        std::size_t length = 0;
        if (c < 0x80)
            length = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4;
        bool ok = length > 0;
        for (std::size_t k = 1; ok && k < length; ++k)
            ok = continuation(i + k);
        if (ok && length == 3)
        {
            // Reading the second byte is within bounds here, since the loop above has already
            // found it to be a continuation byte.
            const unsigned char d = byte(i + 1);
            ok = !(c == 0xE0 && d < 0xA0) && !(c == 0xED && d > 0x9F); // overlong, surrogates
        }
        if (ok && length == 4)
        {
            const unsigned char d = byte(i + 1);
            ok = !(c == 0xF0 && d < 0x90) && !(c == 0xF4 && d > 0x8F); // overlong, past U+10FFFF
        }
        if (ok)
        {
            out.append(text.substr(i, length));
            i += length;
        }
        else
        {
            out.append("\xEF\xBF\xBD");
            // Moves on by one byte only, so that a valid character after a broken one survives: E2
            // 82 41 becomes two replacement characters and then "A".
            ++i;
        }
    }
}

class Painter
{
public:
    Painter(cairo_t* cr, double height) : m_Cairo(cr), m_Height(height) {}

    // Paints an object before its children and siblings in order, so later elements cover earlier
    // ones. The nearest Canvas governs, even a disabled one: its elements are then skipped, while
    // a nested object with an enabled Canvas of its own is still painted.
    void Walk(const SceneObject& object, const Canvas* canvas)
    {
        if (!object.IsActiveInHierarchy())
            return;
        if (const Canvas* own = object.GetComponent<Canvas>())
            canvas = own;
        if (canvas != nullptr && canvas->IsActiveAndEnabled())
            if (const RectTransform* rect = object.GetComponent<RectTransform>())
                PaintElement(object, *rect, *canvas);
        for (const SceneObject* child : object.GetChildren())
            Walk(*child, canvas);
    }

    UiPaintStats stats;

private:
    void PaintElement(const SceneObject& object, const RectTransform& rect, const Canvas& canvas)
    {
        const Image* image = object.GetComponent<Image>();
        const Text* text = object.GetComponent<Text>();
        const bool drawImage = image != nullptr && image->IsActiveAndEnabled();
        const bool drawText = text != nullptr && text->IsActiveAndEnabled() && !text->m_Text.empty();
        if (!drawImage && !drawText)
            return;
        // Bottom left, top left, top right, bottom right, in cairo's space (y down).
        std::array<Point, 4> quad;
        const std::array<Vec3, 4> corners = rect.GetWorldCorners();
        // World y counts up from the bottom and cairo's counts down from the top, so y = 0 lands
        // at m_Height.
        for (std::size_t i = 0; i < 4; ++i)
            quad[i] = {corners[i].x, m_Height - corners[i].y};
        for (const Point& p : quad)
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return;
        // Image before text, so that an object with both shows its text on top.
        if (drawImage)
            PaintImage(*image, quad);
        if (drawText)
            PaintText(*text, rect, canvas, quad);
    }

    void SetColor(Rgba c) { cairo_set_source_rgba(m_Cairo, c.r, c.g, c.b, c.a); }

    // Paints the left part of the quad, as far as the fill amount. The cut is placed along the
    // quad's own bottom and top edges, so it follows a rotated element: a fill of 0.25 on a 200
    // wide image covers its first 50 units.
    void PaintImage(const Image& image, const std::array<Point, 4>& quad)
    {
        const double fill = image.GetFillAmount();
        const Rgba color = image.GetShownColor();
        // Written as a negated comparison so that a NaN alpha is skipped too.
        if (fill <= 0.0 || !(color.a > 0.0f))
            return;
        const Point bottomEnd = Lerp(quad[0], quad[3], fill);
        const Point topEnd = Lerp(quad[1], quad[2], fill);
        // cairo_restore does not bring back the path, so the point left by an earlier text must be
        // cleared here.
        cairo_new_path(m_Cairo);
        cairo_move_to(m_Cairo, quad[0].x, quad[0].y);
        cairo_line_to(m_Cairo, quad[1].x, quad[1].y);
        cairo_line_to(m_Cairo, topEnd.x, topEnd.y);
        cairo_line_to(m_Cairo, bottomEnd.x, bottomEnd.y);
        cairo_close_path(m_Cairo);
        SetColor(color);
        cairo_fill(m_Cairo);
        ++stats.images;
    }

    // Draws the text as one line, centred on the element and turned with it. The font size
    // combines the text's size, the canvas scale and the element's own scale.
    void PaintText(const Text& text, const RectTransform& rect, const Canvas& canvas, const std::array<Point, 4>& quad)
    {
        const Rgba color = text.GetShownColor();
        if (!(color.a > 0.0f) || text.m_FontSize <= 0)
            return;
        const double scaleFactor = canvas.GetScaleFactor();
        // The element's own scale, read off its quad against its unscaled rectangle.
        const Vec2 size = rect.GetRect().size;
        double elementScale = 1.0;
        // Height is measured first, width when the height is nearly zero, and with neither the
        // scale stays 1. For a rectangle 50 high, a canvas scale of 2 and a left edge of 150
        // pixels, the element's scale is 1.5, so font size 20 is drawn at 60 pixels.
        if (std::fabs(size.y) > 1e-6f)
            elementScale = Distance(quad[0], quad[1]) / (std::fabs(size.y) * scaleFactor);
        else if (std::fabs(size.x) > 1e-6f)
            elementScale = Distance(quad[0], quad[3]) / (std::fabs(size.x) * scaleFactor);
        const double pixels = text.m_FontSize * scaleFactor * elementScale;
        if (!(pixels > 0.0) || !std::isfinite(pixels))
            return;

        m_Line.clear();
        AppendValidUtf8(text.m_Text, m_Line);
        const Point centre = Lerp(Lerp(quad[0], quad[2], 0.5), Lerp(quad[1], quad[3], 0.5), 0.5);
        cairo_save(m_Cairo);
        // Moving to the centre comes before turning, so the text turns about the element's middle.
        // The angle is that of the bottom edge, already in cairo's y-down space.
        cairo_translate(m_Cairo, centre.x, centre.y);
        cairo_rotate(m_Cairo, std::atan2(quad[3].y - quad[0].y, quad[3].x - quad[0].x));
        cairo_select_font_face(m_Cairo, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(m_Cairo, pixels);
        cairo_text_extents_t extents;
        // Measured only after the font and size are set, since the extents depend on both.
        cairo_text_extents(m_Cairo, m_Line.c_str(), &extents);
        // Centres the ink itself, not the baseline. With a y_bearing of -30 and a height of 40,
        // the baseline goes 10 below the centre and the ink spans -20 to 20.
        cairo_move_to(m_Cairo, -extents.x_bearing - extents.width * 0.5, -extents.y_bearing - extents.height * 0.5);
        SetColor(color);
        cairo_show_text(m_Cairo, m_Line.c_str());
        // Undoes the move and the turn, which would otherwise add up from one text to the next.
        cairo_restore(m_Cairo);
        ++stats.texts;
    }

    cairo_t* m_Cairo;
    double m_Height;
    // Kept between texts so that its storage is reused.
    std::string m_Line;
};

} // namespace

UiPaintStats PaintUi(Runtime& runtime, ScreenImage& image)
{
    if (image.GetWidth() == 0 || image.GetHeight() == 0)
        return {};
    // The surface borrows the image's pixels without copying them, so the image must not be
    // resized until the surface is destroyed.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(image.Bytes(), CAIRO_FORMAT_ARGB32, image.GetWidth(),
                                                                   image.GetHeight(), image.GetStride());
    cairo_t* cr = cairo_create(surface);
    Painter painter(cr, image.GetHeight());
    for (const SceneObject* root : runtime.GetScene().GetRoots())
        painter.Walk(*root, nullptr);
    cairo_destroy(cr);
    // Flushing completes any pending drawing before the pixels are read directly again.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return painter.stats;
}

} // namespace vigil
