#pragma once
// Facts about the running application: where its data lives, which version it is and whether it has
// the focus (a phone app loses it to a call or the notification shade).
#include "platform/scene/Event.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vigil
{

class Log;

class Application
{
public:
    // Looks up an environment variable; nullptr when unset.
    using EnvLookup = std::function<const char*(const char*)>;

    static constexpr const char* DEFAULT_VERSION = "1.0.0";

    // The data folder comes from the process environment (see DefaultDataFolder).
    Application();

    const std::filesystem::path& DataFolder() const { return m_DataFolder; }
    void SetDataFolder(std::filesystem::path folder) { m_DataFolder = std::move(folder); }
    const std::string& Version() const { return m_Version; }
    void SetVersion(std::string version) { m_Version = std::move(version); }

    // True until told otherwise; a change raises EventFocusChange (the runtime traces it).
    bool HasFocus() const { return m_HasFocus; }
    void SetFocus(bool focus)
    {
        if (focus == m_HasFocus) return;
        m_HasFocus = focus;
        EventFocusChange(focus);
    }
    Event<bool> EventFocusChange;

    // Creates the data folder (and its parents) if missing. Whoever writes into the folder calls this
    // first; a failure is logged as one error line and returns false.
    bool EnsureDataFolder(Log& log) const;

    // The file or folder a designer names by `relative` ("shots/level1.png", "exports/") inside the
    // data folder: the folder joined with it, or none when it could lead anywhere else. Refused: an
    // empty or absolute path, a NUL byte, a ".." or an empty component (a single trailing "/" is
    // allowed; "." components are dropped), and a path that resolves outside the folder through a
    // symbolic link already there. Nothing is created.
    std::optional<std::filesystem::path> ResolveInsideDataFolder(std::string_view relative) const;

    // VIGIL_DATA_DIR if set, else $XDG_DATA_HOME/vigil, else $HOME/.local/share/vigil, else ./vigil-data.
    // Empty values count as unset, and a relative XDG_DATA_HOME is ignored (the XDG rule).
    static std::filesystem::path DefaultDataFolder();
    static std::filesystem::path DefaultDataFolder(const EnvLookup& getEnv);

private:
    std::filesystem::path m_DataFolder;
    std::string m_Version = DEFAULT_VERSION;
    bool m_HasFocus = true;
};

} // namespace vigil
