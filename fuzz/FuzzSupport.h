#pragma once
// What the fuzz targets share: a runtime whose log goes nowhere, and a scratch folder of the process
// for targets whose code under test reads and writes files.
#include "platform/app/Log.h"
#include "platform/runtime/Runtime.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace vigil::fuzz
{

class QuietSink final : public ILogSink
{
public:
    void Write(LogLevel, std::string_view) override {}
};

// A folder of its own under the system's temporary folder, removed when the process ends normally.
inline const std::filesystem::path& ScratchFolder()
{
    static const std::filesystem::path folder = [] {
        std::filesystem::path p = std::filesystem::temp_directory_path() / ("vigil-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(p);
        std::atexit([] { std::error_code ignored; std::filesystem::remove_all(ScratchFolder(), ignored); });
        return p;
    }();
    return folder;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace vigil::fuzz
