#include "platform/scripting/SettingsAsset.h"

namespace vigil
{

void ReleaseSettings(std::shared_ptr<const SettingsAsset> asset) noexcept
{
    // The assets whose last reference went while another asset was being freed, freed after it.
    thread_local std::vector<std::shared_ptr<const SettingsAsset>> waiting;
    thread_local bool releasing = false;
    if (asset == nullptr) return;
    if (releasing)
    {
        waiting.push_back(std::move(asset));
        return;
    }
    releasing = true;
    asset.reset();
    while (!waiting.empty())
    {
        std::shared_ptr<const SettingsAsset> next = std::move(waiting.back());
        waiting.pop_back();
        next.reset();
    }
    releasing = false;
}

} // namespace vigil
