/*
 * Picks the folder where the application keeps its data and guards what is reached through it. The
 * constructor takes the folder from the environment, and the other methods work on whatever
 * m_DataFolder holds at the time of the call. ResolveInsideDataFolder checks a name first by its
 * text and then by what the file system resolves it to, and creates nothing; EnsureDataFolder is
 * the step that touches the disk, so it has to run before a write.
 */
#include "platform/app/Application.h"

#include "platform/app/Log.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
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
    // Folds unset, empty and a missing lookup function into one empty string, so each rule below
    // tests only for empty.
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

std::optional<std::filesystem::path> Application::ResolveInsideDataFolder(std::string_view relative) const
{
    if (m_DataFolder.empty() || relative.empty() || relative.front() == '/' ||
        relative.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (relative.back() == '/') relative.remove_suffix(1); // a folder
    std::filesystem::path joined = m_DataFolder;
    bool named = false;
    // The bound is <= so that an empty last component is still seen: "a//" loses one slash above,
    // leaving "a/", whose second part is empty and refused.
    for (std::size_t start = 0; start <= relative.size();)
    {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        const std::string_view part = relative.substr(start, end - start);
        if (part.empty() || part == "..") return std::nullopt;
        if (part != ".")
        {
            joined /= std::string(part);
            named = true;
        }
        start = end + 1;
    }
    // A name made only of "." components, such as "./", would mean the data folder itself.
    if (!named) return std::nullopt;
    // A link inside may point anywhere: what it resolves to must still be under the folder.
    std::error_code ec;
    // Weakly canonical accepts a tail that does not exist yet, so a file still to be created can
    // be checked too.
    const std::filesystem::path folder = std::filesystem::weakly_canonical(m_DataFolder, ec);
    if (ec) return std::nullopt;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(joined, ec);
    if (ec) return std::nullopt;
    auto f = folder.begin();
    auto r = resolved.begin();
    // Compared component by component, since a plain text prefix would let "/data/vigil2" pass for
    // "/data/vigil".
    for (; f != folder.end(); ++f, ++r)
    {
        if (f->empty() && std::next(f) == folder.end()) break; // the folder's own trailing "/"
        if (r == resolved.end() || *f != *r) return std::nullopt;
    }
    if (r == resolved.end()) return std::nullopt; // the folder itself
    return joined;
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
    // The error code alone does not settle it; the path must also turn out to be a directory.
    if (!ec && std::filesystem::is_directory(m_DataFolder, ec))
        return true;
    std::string line = "[Application] could not create the data folder " + m_DataFolder.string() + ": ";
    line += ec ? ec.message() : std::string("a file of that name is in the way");
    log.Error(line);
    return false;
}

} // namespace vigil
