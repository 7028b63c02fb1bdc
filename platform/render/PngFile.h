#pragma once
// A picture saved as a PNG file, replaced whole or not at all (platform/app/AtomicFile.h): a
// screenshot interrupted halfway never leaves half a file.
#include "platform/render/ScreenImage.h"

#include <filesystem>
#include <string>

namespace vigil
{

// "" on success, else what went wrong. The folder is made when missing.
std::string WritePngFile(ScreenImage& image, const std::filesystem::path& path);

} // namespace vigil
