#pragma once
// Makes the ad settings, the ads controller, the pacing manager, the settings panels, the audio
// settings applier and the ad nodes readable from level files, with their operations and the
// "completeLevel" timeline action.
namespace vigil
{
class TypeRegistry;
}

namespace vigil::game
{

void RegisterAdsTypes(TypeRegistry& registry);

} // namespace vigil::game
