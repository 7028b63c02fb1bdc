/*
 * Fills a TypeRegistry with the components, value sources, targets, nodes, enums, records and
 * containers that a level file may use, and with the readers that turn their JSON into C++ values.
 * RegisterPlatformTypes runs the helpers one after another on one registry, which is all that they
 * share. Many lines only tie a name to a C++ type; the logic sits in the container readers, the
 * short forms and the two functions that explain a half-written match. A reader gets a ReadContext
 * and returns the false of its failing calls, so a failure deep inside a value travels up through
 * the readers around it.
 */
#include "platform/level/PlatformTypes.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraRig.h"
#include "platform/camera/ShotFirstPerson.h"
#include "platform/camera/ShotFixed.h"
#include "platform/camera/ShotThirdPerson.h"
#include "platform/level/LevelAds.h"
#include "platform/level/LevelDevice.h"
#include "platform/level/LevelMicrophone.h"
#include "platform/level/LevelHttp.h"
#include "platform/level/LevelInput.h"
#include "platform/level/LevelAssets.h"
#include "platform/level/ReadContext.h"
#include "platform/level/TimelineActions.h"
#include "platform/light/LightSource.h"
#include "platform/math/EasingCurve.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsQuery.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/SurfaceColor.h"
#include "platform/runtime/ClockMode.h"
#include "platform/scripting/Actor.h"
#include "platform/scripting/Animator.h"
#include "platform/scripting/BuiltinEvents.h"
#include "platform/scripting/BuiltinNodes.h"
#include "platform/scripting/PrefsNodes.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/InstructionSequence.h"
#include "platform/scripting/InteractionSpot.h"
#include "platform/scripting/StickSteering.h"
#include "platform/scripting/ListVariableRef.h"
#include "platform/scripting/Matches.h"
#include "platform/scripting/SaveSystem.h"
#include "platform/scripting/ScriptTrigger.h"
#include "platform/scripting/SequenceComponent.h"
#include "platform/scripting/Variables.h"
#include "platform/tween/SmoothedFloat.h"
#include "platform/tween/TransitionOptions.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <array>
#include <limits>

namespace vigil
{

namespace
{

// Shared tail of the "expected ..." messages of the short forms. A field with a short form also
// takes the full object, because ReadNode sends objects to the lookup by "type" and hands other
// values, except null, to the short form.
constexpr std::string_view OR_TYPE = " or an object with \"type\"";

// Either("a number") gives: a number or an object with "type". A longer choice is passed as a
// comma list so that the tail completes it, as in: true, false or an object with "type".
std::string Either(std::string_view shortForm)
{
    return std::string(shortForm) + std::string(OR_TYPE);
}

// A match written in part keeps its node's default mode, which may make the fields given count for
// nothing: {"m_Text": "Bottle"} on a match whose default is any text still takes every text.
std::string PartialTextMatch(const TextMatch& match, const GivenFields& given)
{
    // Empty text means there is nothing to report. That is the case when the file decides m_Any
    // itself, when it gives no m_Text that could be ignored, or when m_Any is false by default and
    // the text counts anyway.
    if (given.Has("m_Any") || !given.Has("m_Text") || !match.m_Any)
        return {};
    // The match has to be filled in before this runs: m_Text is quoted as the file gave it, while
    // m_Any, which was not given, still holds the node's default.
    return "\"m_Any\" is not given and stays true here, so any text matches and \"m_Text\" is ignored; "
           "\"m_Any\" decides: write \"m_Any\": false to match only \"" + match.m_Text + "\"";
}

// Compares the mode the match ends up with to which of m_Object and m_Tag the file gave, and names
// the fields that have no effect under that mode. With both given under Object or Tag it stays
// silent, since one of them is the field that the mode uses.
std::string PartialObjectMatch(const ObjectMatch& match, const GivenFields& given)
{
    // A mode written in the file is accepted as it is, even if it leaves a given field unused.
    // Only a mode left at its default is worth explaining.
    if (given.Has("m_Mode"))
        return {};
    const bool object = given.Has("m_Object");
    const bool tag = given.Has("m_Tag");
    std::string ignored;
    std::string mode;
    // Under Any neither field counts, so a single given field is enough to report. With both given
    // the message names both, but it can advise only one mode, and Object is chosen over Tag.
    if (match.m_Mode == ObjectMatchMode::Any && (object || tag))
    {
        ignored = object && tag ? "\"m_Object\" and \"m_Tag\" are" : object ? "\"m_Object\" is" : "\"m_Tag\" is";
        mode = object ? "Object" : "Tag";
    }
    else if (match.m_Mode == ObjectMatchMode::Object && tag && !object)
    {
        // The default is Object and only a tag was given, so the tag has no effect and the advice
        // is the mode "Tag". The branch below is the mirror image.
        ignored = "\"m_Tag\" is";
        mode = "Tag";
    }
    else if (match.m_Mode == ObjectMatchMode::Tag && object && !tag)
    {
        ignored = "\"m_Object\" is";
        mode = "Object";
    }
    else
    {
        return {};
    }
    // For a default of Tag and a file that gives just m_Object, the text becomes: "m_Mode" is not
    // given and stays "Tag" here, so "m_Object" is ignored; "m_Mode" decides: write "m_Mode":
    // "Object" as well.
    const char* kept = match.m_Mode == ObjectMatchMode::Any ? "Any" : match.m_Mode == ObjectMatchMode::Object ? "Object" : "Tag";
    return std::string("\"m_Mode\" is not given and stays \"") + kept + "\" here, so " + ignored +
           " ignored; \"m_Mode\" decides: write \"m_Mode\": \"" + mode + "\" as well";
}

// The list in braces declares the kinds of the arguments, and the lambdas read args by position.
// The two must change together: an operation that uses args[1] needs two kinds in its list.
void RegisterAnimatorOperations(TypeRegistry& r)
{
    using Args = const std::vector<VariableValue>&;
    r.Operation<Animator>("SetTrigger", {OperationArg::Text}, [](Animator& a, Args args) { a.SetTrigger(VariableAsText(args[0])); });
    r.Operation<Animator>("ResetTrigger", {OperationArg::Text},
                          [](Animator& a, Args args) { a.ResetTrigger(VariableAsText(args[0])); });
    r.Operation<Animator>("SetFloat", {OperationArg::Text, OperationArg::Number}, [](Animator& a, Args args)
                          { a.SetFloat(VariableAsText(args[0]), static_cast<float>(VariableAsNumber(args[1]))); });
    // A Number argument is held as a double, so the cast to int drops the fraction: 2.9 sets 2 and
    // -2.9 sets -2.
    r.Operation<Animator>("SetInt", {OperationArg::Text, OperationArg::Number}, [](Animator& a, Args args)
                          { a.SetInt(VariableAsText(args[0]), static_cast<int>(VariableAsNumber(args[1]))); });
    r.Operation<Animator>("SetBool", {OperationArg::Text, OperationArg::Bool},
                          [](Animator& a, Args args) { a.SetBool(VariableAsText(args[0]), VariableAsBool(args[1])); });
    // {"speed": 1.5, "shots": 2, "crouch": true}: the JSON number's form decides int or float.
    r.Reader(FieldTypeOf<AnimatorParameters>(),
             [](ReadContext& context, void* field)
             {
                 const LevelJson& json = context.Value();
                 if (!json.is_object()) return context.Expected("an object of named parameters");
                 auto& parameters = *static_cast<AnimatorParameters*>(field);
                 // Starting from an empty list makes the file's parameters replace what the field
                 // held before instead of adding to it.
                 parameters.entries.clear();
                 for (auto it = json.begin(); it != json.end(); ++it)
                 {
                     const LevelJson& v = it.value();
                     AnimatorValue value;
                     // The JSON parser keeps the two number forms apart, so 2 becomes an int and
                     // 2.0 a float. A whole number such as 3000000000 does not fit an int and is
                     // not turned into a float either: it falls through to the error, as strings,
                     // null, arrays and objects do.
                     if (v.is_boolean())
                         value = v.get<bool>();
                     else if (v.is_number_integer() && v >= std::numeric_limits<int>::min() &&
                              v <= std::numeric_limits<int>::max())
                         value = v.get<int>();
                     else if (v.is_number_float())
                         value = v.get<float>();
                     else
                         return context.FailAt(it.key(), "expected a number, true or false (a whole number from "
                                                         "-2147483648 to 2147483647 is an int), found " +
                                                             ReadContext::Describe(v));
                     parameters.entries.push_back({it.key(), value});
                 }
                 return true;
             });
}

// OnePerObject marks the types limited to one per object; colliders, audio sources, triggers,
// buttons and sequences are among those registered without that limit. Where a type has
// operations, they are registered right after its component.
void RegisterComponents(TypeRegistry& r)
{
    r.Component<LocalNameVariables>("LocalNameVariables", ComponentRule::OnePerObject);
    r.Component<LocalListVariables>("LocalListVariables");
    r.Component<Actor>("Actor", ComponentRule::OnePerObject);
    r.Component<MoveMarker>("MoveMarker", ComponentRule::OnePerObject);
    r.Component<ScriptTrigger>("ScriptTrigger");
    r.Component<BoxCollider>("BoxCollider");
    r.Component<SphereCollider>("SphereCollider");
    r.Component<CapsuleCollider>("CapsuleCollider");
    r.Component<MeshCollider>("MeshCollider");
    r.Component<SurfaceColor>("SurfaceColor", ComponentRule::OnePerObject);
    r.Component<PhysicsBody>("PhysicsBody", ComponentRule::OnePerObject);
    r.Component<Remember>("Remember", ComponentRule::OnePerObject);
    r.Component<LightSource>("LightSource", ComponentRule::OnePerObject);
    r.Component<AudioSource>("AudioSource");
    r.Component<AudioListener>("AudioListener", ComponentRule::OnePerObject);
    r.Component<Camera>("Camera", ComponentRule::OnePerObject);
    r.Component<Canvas>("Canvas", ComponentRule::OnePerObject);
    r.Component<RectTransform>("RectTransform", ComponentRule::OnePerObject);
    r.Component<CanvasGroup>("CanvasGroup", ComponentRule::OnePerObject);
    r.Component<Image>("Image", ComponentRule::OnePerObject);
    r.Component<Text>("Text", ComponentRule::OnePerObject);
    // Graphic has no Component line of its own: it is registered as a type to refer to, and the
    // text tells the level's author which concrete components are meant. CameraShot below goes the
    // same way, followed by the Shot types.
    r.ComponentRef<Graphic>("Graphic (an Image or a Text)");
    r.Component<Button>("Button");
    r.Operation<Button>("Click", {}, [](Button& b, const std::vector<VariableValue>&) { b.Click(); });
    r.Component<Toggle>("Toggle");
    r.Operation<Toggle>("SetIsOn", {OperationArg::Bool}, [](Toggle& t, const std::vector<VariableValue>& args) { t.SetIsOn(VariableAsBool(args[0])); });
    r.Component<SequenceComponent>("SequenceComponent");
    // The operation's name and the method differ: "Run" in a file calls Start() on the component.
    // The string belongs to the file format, so changing it breaks levels that use it, while the
    // method can be renamed freely.
    r.Operation<SequenceComponent>("Run", {}, [](SequenceComponent& c, const std::vector<VariableValue>&) { c.Start(); });
    r.Component<Animator>("Animator", ComponentRule::OnePerObject);
    RegisterAnimatorOperations(r);
    r.Component<CameraRig>("CameraRig", ComponentRule::OnePerObject);
    r.ComponentRef<CameraShot>("CameraShot");
    r.Component<ShotFixed>("ShotFixed", ComponentRule::OnePerObject);
    r.Component<ShotThirdPerson>("ShotThirdPerson", ComponentRule::OnePerObject);
    r.Component<ShotFirstPerson>("ShotFirstPerson", ComponentRule::OnePerObject);
    r.Component<InteractionSpot>("InteractionSpot", ComponentRule::OnePerObject);
    r.Component<StickSteering>("StickSteering", ComponentRule::OnePerObject);
}

// The first template argument is the type of field a source fits, the second is the source itself.
// ReadNode looks a name up under the field's type, so GetDecimalConstant written in a
// ValueKind<int> field fails with "does not fit here", although the name is registered under
// ValueKind<double>.
void RegisterSources(TypeRegistry& r)
{
    r.Kind<ValueKind<double>, GetDecimalConstant>("GetDecimalConstant");
    r.Kind<ValueKind<double>, GetDecimalRandomRange>("GetDecimalRandomRange");
    r.Kind<ValueKind<double>, GetDecimalDistance>("GetDecimalDistance");
    r.Kind<ValueKind<double>, GetDecimalLocalName>("GetDecimalLocalName");
    r.Kind<ValueKind<double>, GetDecimalGlobalName>("GetDecimalGlobalName");

    r.Kind<ValueKind<int>, GetIntegerConstant>("GetIntegerConstant");
    r.Kind<ValueKind<int>, GetIntegerRandomRange>("GetIntegerRandomRange");
    r.Kind<ValueKind<int>, GetIntegerGlobalName>("GetIntegerGlobalName");

    r.Kind<ValueKind<bool>, GetBoolConstant>("GetBoolConstant");
    r.Kind<ValueKind<bool>, GetBoolLocalName>("GetBoolLocalName");
    r.Kind<ValueKind<bool>, GetBoolGlobalName>("GetBoolGlobalName");

    r.Kind<ValueKind<std::string>, GetStringConstant>("GetStringConstant");
    r.Kind<ValueKind<std::string>, GetStringId>("GetStringId");
    r.Kind<ValueKind<std::string>, GetStringLocalName>("GetStringLocalName");
    r.Kind<ValueKind<std::string>, GetStringGlobalName>("GetStringGlobalName");

    r.Kind<ValueKind<Rgba>, GetColorConstant>("GetColorConstant");

    // The None, Self, Target, Player and MainCamera kinds can also be written as "@" strings, and
    // Instance is what a plain object name turns into; RegisterShortForms sets that up. The last
    // trigger and variable kinds need the full object with "type".
    r.Kind<ValueKind<SceneObject*>, GetSceneObjectNone>("GetSceneObjectNone");
    r.Kind<ValueKind<SceneObject*>, GetSceneObjectSelf>("GetSceneObjectSelf");
    r.Kind<ValueKind<SceneObject*>, GetSceneObjectTarget>("GetSceneObjectTarget");
    r.Kind<ValueKind<SceneObject*>, GetSceneObjectPlayer>("GetSceneObjectPlayer");
    r.Kind<ValueKind<SceneObject*>, GetSceneObjectMainCamera>("GetSceneObjectMainCamera");
    r.Kind<ValueKind<SceneObject*>, GetSceneObjectLastTriggerEnter>("GetSceneObjectLastTriggerEnter");
    r.Kind<ValueKind<SceneObject*>, GetSceneObjectInstance>("GetSceneObjectInstance");
    r.Kind<ValueKind<SceneObject*>, GetSceneObjectLocalName>("GetSceneObjectLocalName");
    r.Kind<ValueKind<SceneObject*>, GetSceneObjectGlobalName>("GetSceneObjectGlobalName");

    r.Kind<ValueKind<Vec3>, GetPositionConstant>("GetPositionConstant");
    r.Kind<ValueKind<Vec3>, GetPositionSceneObject>("GetPositionSceneObject");
    r.Kind<ValueKind<Vec3>, GetPositionLocalName>("GetPositionLocalName");
    r.Kind<ValueKind<Vec3>, GetPositionGlobalName>("GetPositionGlobalName");

    r.Kind<ValueKind<Quat>, GetRotationConstant>("GetRotationConstant");
    r.Kind<ValueKind<Quat>, GetRotationSceneObject>("GetRotationSceneObject");
}

// Targets are keyed by the type of the value written to them, as sources are by the type they
// yield. Numbers are written as double only; there is no integer target. Each value type has a
// None kind here, which RegisterShortForms also ties to "@none", so a new value type needs an
// entry in both places to get both forms.
void RegisterTargets(TypeRegistry& r)
{
    r.Kind<TargetKind<double>, SetNumberNone>("SetNumberNone");
    r.Kind<TargetKind<double>, SetNumberLocalName>("SetNumberLocalName");
    r.Kind<TargetKind<double>, SetNumberGlobalName>("SetNumberGlobalName");
    r.Kind<TargetKind<bool>, SetBoolNone>("SetBoolNone");
    r.Kind<TargetKind<bool>, SetBoolLocalName>("SetBoolLocalName");
    r.Kind<TargetKind<bool>, SetBoolGlobalName>("SetBoolGlobalName");
    r.Kind<TargetKind<std::string>, SetStringNone>("SetStringNone");
    r.Kind<TargetKind<std::string>, SetStringLocalName>("SetStringLocalName");
    r.Kind<TargetKind<std::string>, SetStringGlobalName>("SetStringGlobalName");
    r.Kind<TargetKind<SceneObject*>, SetSceneObjectNone>("SetSceneObjectNone");
    r.Kind<TargetKind<SceneObject*>, SetSceneObjectLocalName>("SetSceneObjectLocalName");
    r.Kind<TargetKind<SceneObject*>, SetSceneObjectGlobalName>("SetSceneObjectGlobalName");
    r.Kind<TargetKind<Vec3>, SetPositionNone>("SetPositionNone");
    r.Kind<TargetKind<Vec3>, SetPositionLocalName>("SetPositionLocalName");
    r.Kind<TargetKind<Vec3>, SetPositionGlobalName>("SetPositionGlobalName");
    r.Kind<TargetKind<Vec3>, SetPositionSceneObject>("SetPositionSceneObject");
}

// The base class decides where a name may stand. An instruction's name inside a list of conditions
// is not found under ConditionNode, so ReadNode refuses it even though the name is registered.
void RegisterNodes(TypeRegistry& r)
{
    r.Kind<InstructionNode, InstructionWait>("InstructionWait");
    r.Kind<InstructionNode, InstructionSetNumber>("InstructionSetNumber");
    r.Kind<InstructionNode, InstructionAddNumber>("InstructionAddNumber");
    r.Kind<InstructionNode, InstructionSetText>("InstructionSetText");
    r.Kind<InstructionNode, InstructionSetActive>("InstructionSetActive");
    r.Kind<InstructionNode, InstructionDebugLog>("InstructionDebugLog");
    r.Kind<InstructionNode, InstructionActorMoveTo>("InstructionActorMoveTo");
    r.Kind<InstructionNode, InstructionActorMoveToMarker>("InstructionActorMoveToMarker");
    r.Kind<InstructionNode, InstructionPrefsSetNumber>("InstructionPrefsSetNumber");

    r.Kind<ConditionNode, ConditionCompareNumber>("ConditionCompareNumber");
    r.Kind<ConditionNode, ConditionBool>("ConditionBool");

    r.Kind<EventNode, EventOnStart>("EventOnStart");
    r.Kind<EventNode, EventOnUpdate>("EventOnUpdate");
    r.Kind<EventNode, EventOnInterval>("EventOnInterval");

    r.Kind<SaveMemory, MemoryTransform>("MemoryTransform");
}

// The strings are the spellings used in level files. Changing one breaks the files that contain
// it, whereas an enum constant can be renamed without touching any file.
void RegisterEnumsAndRecords(TypeRegistry& r)
{
    r.Enum<ConditionMode>({{"And", ConditionMode::And}, {"Or", ConditionMode::Or}});
    r.Enum<ClockMode>({{"GameTime", ClockMode::GameTime}, {"UnscaledTime", ClockMode::UnscaledTime}});
    // The curve names come from EasingCurveName, so a new curve needs no change in this function.
    // The loop casts each number from 0 to EASING_CURVE_COUNT - 1, which requires the enum's
    // values to run from 0 without gaps. The pairs hold string views, so the names must outlive
    // the call that returns them.
    std::vector<std::pair<std::string_view, EasingCurve>> curves;
    for (std::size_t i = 0; i < EASING_CURVE_COUNT; ++i)
    {
        const auto curve = static_cast<EasingCurve>(i);
        curves.emplace_back(EasingCurveName(curve), curve);
    }
    r.Enum<EasingCurve>(curves);
    r.Enum<Comparison>({{"Equal", Comparison::Equal},
                        {"Different", Comparison::Different},
                        {"Less", Comparison::Less},
                        {"LessOrEqual", Comparison::LessOrEqual},
                        {"Greater", Comparison::Greater},
                        {"GreaterOrEqual", Comparison::GreaterOrEqual}});
    r.Enum<ObjectMatchMode>(
        {{"Any", ObjectMatchMode::Any}, {"Object", ObjectMatchMode::Object}, {"Tag", ObjectMatchMode::Tag}});

    // These two records come with a function that looks at the filled-in match and at the fields
    // given, because their mode can leave a given field without effect. The structs after them are
    // registered without such a check.
    r.Struct<TextMatch>(&PartialTextMatch);
    r.Struct<ObjectMatch>(&PartialObjectMatch);
    r.Struct<NumberComparison>();
    r.Struct<LocalVariableRef>();
    r.Struct<TransitionOptions>();
    r.Struct<SmoothedFloat>();
    r.Struct<LayerMaskOption>();
    r.Enum<LightType>({{"Spot", LightType::Spot},
                       {"Directional", LightType::Directional},
                       {"Point", LightType::Point},
                       {"Area", LightType::Area},
                       {"Disc", LightType::Disc}});
    r.Enum<CanvasRenderMode>({{"ScreenSpaceOverlay", CanvasRenderMode::ScreenSpaceOverlay},
                              {"ScreenSpaceCamera", CanvasRenderMode::ScreenSpaceCamera}});
}

// Containers whose file form is simpler than their Describe.
void RegisterContainers(TypeRegistry& r)
{
    // {"name": value, ...}, in the file's order.
    r.Reader(FieldTypeOf<VariableSet>(),
             [](ReadContext& context, void* field)
             {
                 const LevelJson& value = context.Value();
                 if (!value.is_object()) return context.Expected("an object of named values");
                 auto& set = *static_cast<VariableSet*>(field);
                 // ReadMember keeps the key on the path while the value is read, so a bad value is
                 // reported under its own name. The set is not emptied first, unlike the list
                 // below: values go on top of what it already holds, and those read before a
                 // failure stay set.
                 for (auto it = value.begin(); it != value.end(); ++it)
                 {
                     VariableValue v;
                     if (!context.ReadMember(it.key(), v)) return false;
                     set.Set(it.key(), std::move(v));
                 }
                 return true;
             });
    r.Reader(FieldTypeOf<VariableList>(),
             [](ReadContext& context, void* field)
             {
                 const LevelJson& value = context.Value();
                 if (!value.is_array()) return context.Expected("an array of values");
                 auto& list = *static_cast<VariableList*>(field);
                 // Emptied first, so the file's array is the whole content and [] gives an empty
                 // list. If element 2 fails, elements 0 and 1 have already been pushed.
                 list.Clear();
                 for (std::size_t i = 0; i < value.size(); ++i)
                 {
                     VariableValue v;
                     if (!context.ReadElement(i, v)) return false;
                     list.Push(std::move(v));
                 }
                 return true;
             });
    // {"global": "loot"} or {"object": <object source>}.
    r.Reader(FieldTypeOf<ListVariableRef>(),
             [](ReadContext& context, void* field)
             {
                 const LevelJson& value = context.Value();
                 constexpr std::string_view WHAT = "{\"global\": \"<list name>\"} or {\"object\": <object>}";
                 if (!value.is_object()) return context.Expected(WHAT);
                 // Exactly one member makes value.begin() below valid and leaves no question of
                 // which scope wins. An empty object is refused here with "found 0", and one that
                 // gives both names with "found 2".
                 if (value.size() != 1)
                     return context.Fail("a list is named by one member, \"global\" or \"object\"; found " +
                                         std::to_string(value.size()));
                 auto& ref = *static_cast<ListVariableRef*>(field);
                 const std::string& key = value.begin().key();
                 if (key == "global")
                 {
                     // The scope tells which of m_Name and m_Object counts. Only the one that
                     // belongs to the key is read; the other keeps what it held.
                     ref.m_Scope = ListScope::Global;
                     return context.ReadMember("global", ref.m_Name);
                 }
                 if (key == "object")
                 {
                     ref.m_Scope = ListScope::Local;
                     return context.ReadMember("object", ref.m_Object);
                 }
                 // A misspelt key gets a hint: {"globl": "loot"} fails with: unknown kind of list
                 // "globl", did you mean "global"?
                 return context.FailAt(key, UnknownNameMessage("kind of list", key, {"global", "object"}));
             });
    // Instruction and condition lists are plain arrays of nodes.
    r.Reader(FieldTypeOf<InstructionSequence>(), [](ReadContext& context, void* field)
             { return context.Read(static_cast<InstructionSequence*>(field)->m_Instructions); });
    // A plain array checks in And mode; {"mode": "Or", "list": [...]} names the mode.
    r.Reader(FieldTypeOf<ConditionSet>(),
             [](ReadContext& context, void* field)
             {
                 auto& set = *static_cast<ConditionSet*>(field);
                 const LevelJson& value = context.Value();
                 // Read works on the same JSON value and adds no path segment, so a bad condition
                 // is reported by its index directly under the set's own field. m_Mode keeps its
                 // default in this form.
                 if (value.is_array()) return context.Read(set.m_Conditions);
                 if (!value.is_object()) return context.Expected("an array of conditions or {\"mode\", \"list\"}");
                 // The names are checked before anything is read, so a typo such as "modes" is an
                 // error and does not quietly leave the mode at its default.
                 for (auto it = value.begin(); it != value.end(); ++it)
                     if (it.key() != "mode" && it.key() != "list")
                         return context.FailAt(it.key(), UnknownNameMessage("member of a condition set", it.key(), {"mode", "list"}));
                 if (value.contains("mode") && !context.ReadMember("mode", set.m_Mode)) return false;
                 // Both members are optional. Without "list" the conditions are left untouched and
                 // the read still succeeds, so {} is accepted.
                 return !value.contains("list") || context.ReadMember("list", set.m_Conditions);
             });
}

// A short form that is one JSON kind read as one constant kind.
template <typename Base, typename K, typename V>
void CompactConstant(TypeRegistry& r, bool (*matches)(const LevelJson&), std::string expected, V K::*member)
{
    // The caller names Base, while K and V follow from the member pointer:
    // &GetDecimalConstant::m_Value settles both the class to make and the type to read. The
    // registry keeps the lambda after this function returns, so it owns its copy of the expected
    // text instead of referring to the parameter.
    r.Compact(FieldTypeOf<Base>(),
              [matches, expected = Either(expected), member](ReadContext& context,
                                                             std::unique_ptr<Describable>& node)
              {
                  // This tests only the JSON kind. For a position, [1, 2] passes here, and whether
                  // its length fits is left to the reader of the member's type.
                  if (!matches(context.Value())) return context.Expected(expected);
                  auto made = std::make_unique<K>();
                  // Reads the same JSON value once more, now as the constant's own field, so that
                  // type's checks and messages apply to the short form too. The node is assigned
                  // after this, so a failed read leaves it as it was.
                  if (!context.Read((*made).*member)) return false;
                  node = std::move(made);
                  return true;
              });
}

// Gives target fields of one value type a single short form. Any other string, such as "@self",
// fails with: expected "@none" or an object with "type", found a string.
template <typename V, typename None> void CompactNoneTarget(TypeRegistry& r)
{
    r.Compact(FieldTypeOf<TargetKind<V>>(),
              [](ReadContext& context, std::unique_ptr<Describable>& node)
              {
                  // The kind has to be tested first, because get_ref throws when the value is not
                  // a string.
                  if (!context.Value().is_string() ||
                      context.Value().get_ref<const std::string&>() != "@none")
                      return context.Expected(Either("\"@none\""));
                  node = std::make_unique<None>();
                  return true;
              });
}

// Registers one short form per field type. These functions do not have to deal with null or
// objects, since ReadNode handles both itself.
void RegisterShortForms(TypeRegistry& r)
{
    CompactConstant<ValueKind<double>>(
        r, [](const LevelJson& v) { return v.is_number(); }, "a number", &GetDecimalConstant::m_Value);
    // Integers do not go through CompactConstant, because ReadInteger takes the allowed range and
    // delivers a long long. The cast to int relies on it returning true only for values within the
    // int limits passed to it.
    r.Compact(FieldTypeOf<ValueKind<int>>(),
              [](ReadContext& context, std::unique_ptr<Describable>& node)
              {
                  long long value = 0;
                  if (!ReadInteger(context, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                   Either("an integer"), value))
                      return false;
                  node = std::make_unique<GetIntegerConstant>(static_cast<int>(value));
                  return true;
              });
    CompactConstant<ValueKind<bool>>(
        r, [](const LevelJson& v) { return v.is_boolean(); }, "true, false", &GetBoolConstant::m_Value);
    CompactConstant<ValueKind<std::string>>(
        r, [](const LevelJson& v) { return v.is_string(); }, "a string", &GetStringConstant::m_Value);
    CompactConstant<ValueKind<Vec3>>(
        r, [](const LevelJson& v) { return v.is_array(); }, "[x, y, z]", &GetPositionConstant::m_Position);
    // The array fills m_Euler, so it holds three angles and not the four parts of a Quat.
    CompactConstant<ValueKind<Quat>>(
        r, [](const LevelJson& v) { return v.is_array(); }, "[x, y, z] (Euler degrees)",
        &GetRotationConstant::m_Euler);
    CompactConstant<ValueKind<Rgba>>(
        r, [](const LevelJson& v) { return v.is_array(); }, "[r, g, b, a]", &GetColorConstant::m_Value);

    // "@self", "@target", "@player", "@camera", "@none", or the name of an object of the level.
    r.Compact(
        FieldTypeOf<ValueKind<SceneObject*>>(),
        [](ReadContext& context, std::unique_ptr<Describable>& node)
        {
            const LevelJson& value = context.Value();
            if (!value.is_string())
                return context.Expected(
                    Either("an object name, \"@self\", \"@target\", \"@player\", \"@camera\", \"@none\""));
            const std::string& text = value.get_ref<const std::string&>();
            // A leading "@" is reserved for shortcuts. Such text never reaches the lookup by name,
            // so an object called "@door" cannot be referred to through this short form.
            if (!text.empty() && text[0] == '@')
            {
                // The comparison is exact. "@Self" is not accepted, but as it differs only in case
                // it gets the hint "@self". "@slef" is two edits away from "@self", one more than
                // a five-letter name allows, so its message lists all the shortcuts instead.
                if (text == "@self")
                    node = std::make_unique<GetSceneObjectSelf>();
                else if (text == "@target")
                    node = std::make_unique<GetSceneObjectTarget>();
                else if (text == "@player")
                    node = std::make_unique<GetSceneObjectPlayer>();
                else if (text == "@camera")
                    node = std::make_unique<GetSceneObjectMainCamera>();
                else if (text == "@none")
                    node = std::make_unique<GetSceneObjectNone>();
                else
                    return context.Fail(UnknownNameMessage(
                        "shortcut", text, {"@self", "@target", "@player", "@camera", "@none"}, "known"));
                return true;
            }
            // The name is resolved to a pointer here, during reading. The object must therefore
            // already be in the state's index: one that has not been added yet is reported as
            // missing, just like a misspelt one.
            SceneObject* object = context.FindObject(text);
            if (object == nullptr) return context.FailMissingObject(text);
            node = std::make_unique<GetSceneObjectInstance>(object);
            return true;
        });

    CompactNoneTarget<double, SetNumberNone>(r);
    CompactNoneTarget<bool, SetBoolNone>(r);
    CompactNoneTarget<std::string, SetStringNone>(r);
    CompactNoneTarget<SceneObject*, SetSceneObjectNone>(r);
    CompactNoneTarget<Vec3, SetPositionNone>(r);
}

} // namespace

// Call this before reading a level with the registry. ReadContext::Read fails on a field whose
// type has no reader, and ReadNode on a kind it cannot find. The last calls add the timeline
// actions and asset types, whose registration functions come from other headers.
void RegisterPlatformTypes(TypeRegistry& registry)
{
    RegisterComponents(registry);
    RegisterSources(registry);
    RegisterTargets(registry);
    RegisterNodes(registry);
    RegisterEnumsAndRecords(registry);
    RegisterContainers(registry);
    RegisterShortForms(registry);
    RegisterPlatformTimelineActions(registry);
    RegisterAssetTypes(registry);
    RegisterAdsTimelineActions(registry);
    RegisterDeviceTimelineActions(registry);
    RegisterMicrophoneTimelineActions(registry);
    RegisterHttpTimelineActions(registry);
    RegisterInputTimelineActions(registry);
}

} // namespace vigil
