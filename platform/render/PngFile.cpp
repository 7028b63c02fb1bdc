/*
 * Encodes the whole image in memory before writing, so a failed encoding returns its problem
 * without touching the path; a failed write returns the writer's error.
 */
#include "platform/render/PngFile.h"

#include "platform/app/AtomicFile.h"

#include <string_view>
#include <vector>

namespace vigil
{

std::string WritePngFile(ScreenImage& image, const std::filesystem::path& path)
{
    std::vector<unsigned char> png;
    if (std::string problem = EncodePng(image, png); !problem.empty()) return problem;
    std::string error;
    const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
    if (!WriteFileAtomically(path, bytes, &error)) return error;
    return {};
}

} // namespace vigil
