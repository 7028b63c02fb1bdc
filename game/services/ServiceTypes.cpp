/*
 * Ties the names that level files use to the C++ types behind the connectivity, device, microphone
 * and version-check services. RegisterServiceTypes passes one registry through four helpers, one
 * for each group, and nothing is kept here between calls. The strings are what a level file has to
 * spell: changing one cuts off levels written with the old name, while the C++ class can be
 * renamed without touching them.
 */
#include "game/services/ServiceTypes.h"

#include "game/services/ConnectivityNodes.h"
#include "game/services/DeviceNodes.h"
#include "game/services/MicrophoneNodes.h"
#include "game/services/VersionChecker.h"
#include "platform/level/TypeRegistry.h"

namespace vigil::game
{

namespace
{

// E must have these six enumerators. The width and height enums are separate types, so each needs
// its own registration, and the leading underscore is part of the registered name.
template <typename E> void Sizes(TypeRegistry& r)
{
    r.Enum<E>({{"_64", E::_64}, {"_256", E::_256}, {"_512", E::_512}, {"_720", E::_720}, {"_1080", E::_1080}, {"_1920", E::_1920}});
}

void RegisterConnectivity(TypeRegistry& r)
{
    r.Kind<ConditionNode, ConditionIsInternetConnected>("ConditionIsInternetConnected");
    r.Kind<EventNode, EventOnInternetConnected>("EventOnInternetConnected");
    r.Kind<EventNode, EventOnInternetDisconnected>("EventOnInternetDisconnected");
    r.Kind<InstructionNode, InstructionStoreInternetStatus>("InstructionStoreInternetStatus");
    r.Kind<InstructionNode, InstructionLogAdConnectionType>("InstructionLogAdConnectionType");
}

void RegisterDevice(TypeRegistry& r)
{
    Sizes<StandardScreenshot::resolutionsWidth>(r);
    Sizes<StandardScreenshot::resolutionsHeight>(r);
    r.Kind<InstructionNode, GetMobileInfo>("GetMobileInfo");
    r.Kind<InstructionNode, StandardScreenshot>("StandardScreenshot");
    r.Kind<InstructionNode, InstructionSetFrameRate>("InstructionSetFrameRate");
    r.Kind<InstructionNode, InstructionApplyQualityLevel>("InstructionApplyQualityLevel");
}

void RegisterMicrophone(TypeRegistry& r)
{
    r.Component<MicrophoneNoiseHelper>("MicrophoneNoiseHelper");
    r.Kind<EventNode, Microphone_Noise_Control>("Microphone_Noise_Control");
    r.Kind<ConditionNode, ConditionMicrophoneTrigger>("ConditionMicrophoneTrigger");
}

void RegisterVersionChecker(TypeRegistry& r)
{
    r.Component<VersionChecker>("VersionChecker", ComponentRule::OnePerObject);
    // The empty list declares no arguments, and the lambda ignores the values it is handed.
    r.Operation<VersionChecker>("OpenAppStore", {}, [](VersionChecker& c, const std::vector<VariableValue>&) { c.OpenAppStore(); });
}

} // namespace

void RegisterServiceTypes(TypeRegistry& registry)
{
    RegisterConnectivity(registry);
    RegisterDevice(registry);
    RegisterMicrophone(registry);
    RegisterVersionChecker(registry);
}

} // namespace vigil::game
