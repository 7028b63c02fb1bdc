#pragma once
// Tells the player when a newer build is published: once per scene start it downloads a small text
// file holding the latest version number, compares it with the running application's version and,
// when the published one is newer, shows an update panel whose button opens the store page.
#include "platform/runtime/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vigil::game
{

// major.minor[.build[.revision]], each a non-negative 32-bit number. An absent build or revision is
// lower than any present one, so 1.2 < 1.2.0.
struct AppVersion
{
    std::array<std::int64_t, 4> parts{-1, -1, -1, -1};

    // The number, or nothing with `error` telling why. `malformed` tells the two kinds apart: a wrong
    // number of parts or a negative one (true), or a part that is not a number or too large (false).
    static std::optional<AppVersion> Parse(std::string_view text, std::string* error, bool* malformed);
    auto operator<=>(const AppVersion&) const = default;
};

class VersionChecker final : public Component
{
public:
    std::string versionInfoURL = "https://www.example.com/game/version.txt";
    std::string androidStoreURL = "market://details?id=com.example.game";
    std::string iosStoreURL = "itms-apps://apps.apple.com/app/id0000000000"; // kept, not read
    Ref<SceneObject> updatePromptPanel;

    void Describe(FieldVisitor& v) override
    {
        v("versionInfoURL", versionInfoURL);
        v("androidStoreURL", androidStoreURL);
        v("iosStoreURL", iosStoreURL);
        v("updatePromptPanel", updatePromptPanel);
    }

    // For the update panel's button.
    void OpenAppStore();

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    Task CheckForUpdate();
    void ShowUpdatePrompt(const std::string& latest);

    RoutineId m_Check = 0;
};

} // namespace vigil::game
