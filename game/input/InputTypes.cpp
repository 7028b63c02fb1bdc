/*
 * Ties the C++ types of the input code to the text names under which a TypeRegistry knows them.
 * One function makes the whole pass: it registers components, enums with a name for each listed
 * value, and graph nodes under their event, condition or instruction family. It keeps no state of
 * its own; everything goes into the registry passed in. A name is a string literal separate from
 * the type, so renaming a class in C++ leaves the registered name as it was.
 */
#include "game/input/InputTypes.h"

#include "game/input/FreeCamera.h"
#include "game/input/InputEvents.h"
#include "game/input/Joysticks.h"
#include "game/input/RayNodes.h"
#include "platform/level/TypeRegistry.h"

namespace vigil::game
{

void RegisterInputTypes(TypeRegistry& r)
{
    r.Component<OrvaneJoystick>("OrvaneJoystick");
    r.Component<SimpleJoystick>("SimpleJoystick");
    r.Component<ScreenControlRightArea>("ScreenControlRightArea");
    r.Component<TriggerOnTouchOrClick>("TriggerOnTouchOrClick");
    // The one component here registered with a rule; the four above are registered by name alone.
    r.Component<CameraFreeControl>("CameraFreeControl", ComponentRule::OnePerObject);

    // The pairs are written by hand, so a new enumerator has no name in the registry until it gets
    // a row here.
    r.Enum<InputDeviceChange>({{"Added", InputDeviceChange::Added},
                               {"Removed", InputDeviceChange::Removed},
                               {"Disconnected", InputDeviceChange::Disconnected},
                               {"Reconnected", InputDeviceChange::Reconnected},
                               {"Enabled", InputDeviceChange::Enabled},
                               {"Disabled", InputDeviceChange::Disabled},
                               {"UsageChanged", InputDeviceChange::UsageChanged},
                               {"ConfigurationChanged", InputDeviceChange::ConfigurationChanged},
                               {"SoftReset", InputDeviceChange::SoftReset},
                               {"HardReset", InputDeviceChange::HardReset},
                               {"Destroyed", InputDeviceChange::Destroyed}});
    // The first template argument is the node family, the second the concrete type; a node belongs
    // under the base it derives from.
    r.Kind<EventNode, EventOnRaycastHitLayer>("EventOnRaycastHitLayer");
    r.Kind<EventNode, EventOnRaycastLayerChange>("EventOnRaycastLayerChange");
    r.Kind<EventNode, EventTriggerEnterLayer>("EventTriggerEnterLayer");
    r.Kind<EventNode, EventOnHotspotOnChange>("EventOnHotspotOnChange");
    r.Kind<EventNode, EventOnInputDeviceChange>("EventOnInputDeviceChange");
    r.Kind<ConditionNode, ConditionInputIsGamepadConnected>("ConditionInputIsGamepadConnected");
    r.Kind<ConditionNode, ConditionInputIsTouchscreenConnected>("ConditionInputIsTouchscreenConnected");

    r.Kind<InstructionNode, InstructionFreeCamera>("InstructionFreeCamera");
    r.Kind<InstructionNode, InstructionSetCameraViewDistanceByVariable>("InstructionSetCameraViewDistanceByVariable");

    r.Enum<InstructionRaycastCollision::LocalDirection>({{"Forward", InstructionRaycastCollision::LocalDirection::Forward},
                                                         {"Backward", InstructionRaycastCollision::LocalDirection::Backward},
                                                         {"Up", InstructionRaycastCollision::LocalDirection::Up},
                                                         {"Down", InstructionRaycastCollision::LocalDirection::Down}});
    r.Kind<ConditionNode, ConditionIsSeenByCamera>("ConditionIsSeenByCamera");
    // The lower-case first letter matches the class name. Changing the string would break data
    // that uses the old spelling.
    r.Kind<InstructionNode, instructionLayerRaycastCursor>("instructionLayerRaycastCursor");
    r.Kind<InstructionNode, instructionLayerRaycastScreenCenter>("instructionLayerRaycastScreenCenter");
    r.Kind<InstructionNode, InstructionRaycastCollision>("InstructionRaycastCollision");
    r.Kind<InstructionNode, InstructionSimpleFieldOfView>("InstructionSimpleFieldOfView");
    r.Kind<InstructionNode, InstructionStoreRaycastPosition>("InstructionStoreRaycastPosition");
}

} // namespace vigil::game
