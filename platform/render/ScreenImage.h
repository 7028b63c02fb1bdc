#pragma once
// The pixels of a rendered screen: width x height, rows from the top of the screen down (as a PNG
// stores them), each pixel 0xAARRGGBB in one 32-bit word, the layout cairo's ARGB32 surfaces use, so
// that the UI painter draws straight into it. A screen render is opaque, so alpha is always 255 and
// the colour channels need no un-premultiplying.
//
// Screen points (platform/camera) count y from the bottom; the row of pixel y is height - 1 - y.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vigil
{

struct Pixel8
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
};

class ScreenImage
{
public:
    ScreenImage() = default;
    ScreenImage(int width, int height) { Resize(width, height); }

    // Keeps the storage when the size is unchanged; the pixels are then left as they were.
    void Resize(int width, int height);
    void Fill(std::uint32_t pixel);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    // Bytes from one row to the next.
    int GetStride() const { return m_Width * 4; }
    std::uint32_t* Row(int row) { return m_Pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(m_Width); }
    const std::uint32_t* Row(int row) const
    {
        return m_Pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(m_Width);
    }
    unsigned char* Bytes() { return reinterpret_cast<unsigned char*>(m_Pixels.data()); }

    // `row` from the top; outside the image reads as a clear pixel.
    Pixel8 At(int x, int row) const;
    // The pixel under a screen point (pixels from the bottom left).
    Pixel8 AtScreenPoint(float x, float y) const;

private:
    int m_Width = 0;
    int m_Height = 0;
    std::vector<std::uint32_t> m_Pixels;
};

// Packs a colour of 0 to 1 channels (clamped) into an opaque pixel word.
std::uint32_t PackOpaque(float r, float g, float b);

// The image as a PNG file's bytes into `png` (replacing what it held); "" on success, else what went
// wrong.
std::string EncodePng(ScreenImage& image, std::vector<unsigned char>& png);

} // namespace vigil
