#include "platform/app/Application.h"

#include "platform/app/Log.h"

#include <cstdlib>
#include <system_error>

namespace vigil
{

Application::Application() : m_DataFolder(DefaultDataFolder()) {}

std::filesystem::path Application::DefaultDataFolder()
{
    return DefaultDataFolder([](const char* name) -> const char* { return std::getenv(name); });
}

std::filesystem::path Application::DefaultDataFolder(const EnvLookup& getEnv)
{
    auto value = [&getEnv](const char* name) -> std::string
    {
        const char* v = getEnv ? getEnv(name) : nullptr;
        return v != nullptr ? std::string(v) : std::string();
    };
    if (std::string dir = value("VIGIL_DATA_DIR"); !dir.empty())
        return std::filesystem::path(dir);
    if (std::string xdg = value("XDG_DATA_HOME"); !xdg.empty() && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "vigil";
    if (std::string home = value("HOME"); !home.empty())
        return std::filesystem::path(home) / ".local" / "share" / "vigil";
    return std::filesystem::path(".") / "vigil-data";
}

bool Application::EnsureDataFolder(Log& log) const
{
    if (m_DataFolder.empty())
    {
        log.Error("[Application] no data folder is set");
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(m_DataFolder, ec);
    if (!ec && std::filesystem::is_directory(m_DataFolder, ec))
        return true;
    std::string line = "[Application] could not create the data folder " + m_DataFolder.string() + ": ";
    line += ec ? ec.message() : std::string("a file of that name is in the way");
    log.Error(line);
    return false;
}

} // namespace vigil
