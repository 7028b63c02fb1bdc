#include "game/services/ServiceTypes.h"

#include "game/services/ConnectivityNodes.h"
#include "game/services/DeviceNodes.h"
#include "platform/level/TypeRegistry.h"

namespace vigil::game
{

namespace
{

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

} // namespace

void RegisterServiceTypes(TypeRegistry& registry)
{
    RegisterConnectivity(registry);
    RegisterDevice(registry);
}

} // namespace vigil::game
