/*
 * Stores the picture as packed 32-bit words, reads single pixels back and encodes the whole as a
 * PNG through cairo. Colours enter through PackOpaque, which clamps and rounds each channel, and
 * At takes the same bit positions apart again.
 */
#include "platform/render/ScreenImage.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace vigil
{

namespace
{

std::uint32_t Channel(float v)
{
    // NaN ends up 0: no comparison with it holds.
    const float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
    // The cast cuts off the fraction, so adding 0.5 rounds: 0.5 gives 128. The clamp keeps the
    // result at 255 or below, so it can't spill into the neighbouring channel when shifted.
    return static_cast<std::uint32_t>(c * 255.0f + 0.5f);
}

// Cairo hands over the PNG in pieces, so each call appends to the vector passed as closure.
cairo_status_t AppendToVector(void* closure, const unsigned char* data, unsigned int length)
{
    auto& out = *static_cast<std::vector<unsigned char>*>(closure);
    out.insert(out.end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

void ScreenImage::Resize(int width, int height)
{
    m_Width = std::max(width, 0);
    m_Height = std::max(height, 0);
    m_Pixels.resize(static_cast<std::size_t>(m_Width) * static_cast<std::size_t>(m_Height));
}

void ScreenImage::Fill(std::uint32_t pixel) { std::fill(m_Pixels.begin(), m_Pixels.end(), pixel); }

Pixel8 ScreenImage::At(int x, int row) const
{
    if (x < 0 || row < 0 || x >= m_Width || row >= m_Height)
        return {};
    const std::uint32_t p = Row(row)[x];
    return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p),
            static_cast<std::uint8_t>(p >> 24)};
}

Pixel8 ScreenImage::AtScreenPoint(float x, float y) const
{
    // floor, not a plain cast, keeps points just outside out: x = -0.3 becomes -1 and reads as
    // clear, where a cast would give column 0.
    return At(static_cast<int>(std::floor(x)), m_Height - 1 - static_cast<int>(std::floor(y)));
}

std::uint32_t PackOpaque(float r, float g, float b)
{
    return 0xFF000000u | (Channel(r) << 16) | (Channel(g) << 8) | Channel(b);
}

std::string EncodePng(ScreenImage& image, std::vector<unsigned char>& png)
{
    png.clear();
    if (image.GetWidth() == 0 || image.GetHeight() == 0)
        return "the screen image is empty";
    cairo_surface_t* surface = cairo_image_surface_create_for_data(image.Bytes(), CAIRO_FORMAT_ARGB32, image.GetWidth(),
                                                                   image.GetHeight(), image.GetStride());
    // Cairo reports a failed creation through the surface's status, not a null pointer, so the
    // surface is destroyed on either outcome.
    cairo_status_t status = cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_write_to_png_stream(surface, AppendToVector, &png);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        return std::string("encoding the screen failed: ") + cairo_status_to_string(status);
    return {};
}

} // namespace vigil
