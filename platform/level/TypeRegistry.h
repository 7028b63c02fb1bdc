#pragma once
// The types a level file can name, found by their names: components, the kinds of each polymorphic
// node base (value sources and targets, instructions, conditions, events, and later modules' own
// bases), enums, plain records and readers for any other field type. A registry is an ordinary
// object handed to the loader; every module adds its own types through the templates below.
//
// Settings are read through Describe(FieldVisitor&): a field named in the file is looked up among
// the fields its owner lists and read by the reader registered for its FieldType. The templates
// here only record types; the readers that understand JSON live in the level module's sources
// (and in ReadContext.h, for registration code that writes readers of its own).
#include "platform/level/TimelineActions.h"
#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"
#include "platform/scripting/SceneCallback.h"
#include "platform/scripting/ScriptNode.h"
#include "platform/scripting/SettingsAsset.h"
#include "platform/scripting/ValueSource.h"
#include "platform/scripting/Variables.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vigil
{

class ReadContext;
class Runtime;

// Reads the value at `context` into `field`, an object of the type the reader was registered for.
// On failure it reports through the context and returns false.
using ReadFn = std::function<bool(ReadContext& context, void* field)>;
// Reads a value of a short form (a bare number, string or array rather than {"type": ...}) as a
// node of one base: `node` must be a kind derived from that base, or empty for "no kind".
using CompactFn = std::function<bool(ReadContext& context, std::unique_ptr<Describable>& node)>;

// Which members a record was given in the file.
class GivenFields
{
public:
    virtual bool Has(std::string_view key) const = 0;

protected:
    ~GivenFields() = default;
};

// The kinds of value an operation's arguments take, checked when a level is read.
enum class OperationArg
{
    Number,
    Bool,
    Text,
};

enum class ComponentRule
{
    Many,         // an object may carry several
    OnePerObject, // a second one on the same object is an error in the file
};

class TypeRegistry
{
public:
    struct ComponentType
    {
        std::string name;
        FieldType type;
        ComponentRule rule;
        ::vigil::Component& (*add)(SceneObject& object);
    };
    // A named operation of a component type, which a level's timeline can call ("call").
    struct OperationType
    {
        std::string name;
        std::vector<OperationArg> args;
        Component* (*find)(SceneObject& object); // the first component of the type on the object
        std::function<void(::vigil::Component& component, const std::vector<VariableValue>& args)> run;
    };
    struct KindType
    {
        std::string name;
        std::unique_ptr<Describable> (*make)();
    };
    // A kind of settings asset a level file can declare under "settings".
    struct SettingsType
    {
        std::string name;
        std::shared_ptr<SettingsAsset> (*make)();
    };
    // One listener a level file wires into a scene callback: an operation of a component on an
    // object, with the arguments the file gives, or with the callback's own values (`takesValues`).
    struct WiredOperation
    {
        Ref<SceneObject> object;
        std::string component;
        OperationType operation;
        std::vector<VariableValue> args;
        bool takesValues = false;
    };

    // Knows bool, int, float, double, std::string, Vec2, Vec3, Quat (Euler degrees), Rgba,
    // Ref<SceneObject>, vectors of int, float, double, strings, Vec3 and Ref<SceneObject>, and the
    // scene callbacks SceneCallback and SceneEvent<bool>.
    TypeRegistry();
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;
    ~TypeRegistry();

    // A component type; also makes Ref<T> fields readable (the name of an object carrying a T).
    // A later registration under the same name replaces the earlier one.
    template <typename T> void Component(std::string name, ComponentRule rule = ComponentRule::Many);
    // A named operation of component type T, called with arguments of the kinds listed (the timeline
    // checks them when the level loads). A later one of the same name replaces the earlier one.
    template <typename T>
    void Operation(std::string name, std::vector<OperationArg> args,
                   std::function<void(T& component, const std::vector<VariableValue>& args)> run);
    // Makes Ref<T> fields readable for a component base that is not added by name itself (a Graphic
    // is an Image or a Text): the name of an object carrying some T. `name` is how errors call it.
    template <typename T> void ComponentRef(std::string name);

    // A node kind of `Base` (ValueKind<V>, TargetKind<V>, InstructionNode, ConditionNode, EventNode
    // or a module's own base). Makes NodeBox<Base> and std::vector<NodeBox<Base>> readable, and
    // ValueSource<V> / ValueTarget<V> when Base is ValueKind<V> / TargetKind<V>.
    template <typename Base, typename T> void Kind(std::string name);

    // An enum read by the names given.
    template <typename E> void Enum(const std::vector<std::pair<std::string_view, E>>& values);

    // Makes SceneEvent<Args...> fields readable: an array of operations to call, each
    // {"object": ..., "component": ..., "operation": ..., "args": [...]}. An operation whose
    // arguments are of the kinds of Args, given no "args", receives the values the event is invoked
    // with. Args are bool, numbers or std::string.
    template <typename... Args> void Callback();

    // A kind of settings asset, declared in a level's "settings" as {"type": name, fields...}; also
    // makes SettingsRef<T> fields readable (the name of a settings asset of kind T, or null).
    template <typename T> void Settings(std::string name);

    // A plain record read as an object of the fields its Describe(FieldVisitor&) lists. `warning`,
    // when given, looks at a record read from a file: the text it returns (the file's place is put
    // in front) becomes a warning of the load. Records whose fields depend on another (a mode) use
    // it to tell a designer who gave some fields but not the one that decides.
    template <typename S> void Struct(std::string (*warning)(const S& record, const GivenFields& given) = nullptr);

    // std::vector<E>, read as an array, for an E that is already readable.
    template <typename E> void Vector();

    // Game-wide initialisation a module asks for: `run` is called once per play (Runtime::BeginPlay
    // starts a new one), right after the play's first level has loaded (its objects created and
    // enabled, none of them ticked yet), in registration order. Later levels of the play do not call
    // it again.
    void AtGameStart(std::function<void(Runtime& runtime)> run) { m_GameStart.push_back(std::move(run)); }
    const std::vector<std::function<void(Runtime& runtime)>>& GameStartHooks() const { return m_GameStart; }

    // A reader for any other field type; replaces one registered before.
    void Reader(FieldType type, ReadFn read);
    // The short forms of one node base (see CompactFn).
    void Compact(FieldType base, CompactFn read);

    // Lookups, for the loader and for readers.
    const ComponentType* FindComponent(std::string_view name) const;
    const std::vector<ComponentType>& Components() const { return m_Components; }
    // The operation of that name of a component type (ComponentType::type), or null.
    const OperationType* FindOperation(FieldType component, std::string_view name) const;
    std::vector<std::string> OperationNames(FieldType component) const;
    TimelineActions& Timeline() { return m_Timeline; }
    const TimelineActions& Timeline() const { return m_Timeline; }
    const SettingsType* FindSettings(std::string_view name) const;
    std::vector<std::string> SettingsNames() const;
    const KindType* FindKind(FieldType base, std::string_view name) const;
    // Every kind of a base in registration order; null when the base has none.
    const std::vector<KindType>* KindsOf(FieldType base) const;
    // Whether some base has a kind of this name.
    bool IsKindName(std::string_view name) const;
    const ReadFn* FindReader(FieldType type) const;
    const CompactFn* FindCompact(FieldType base) const;

private:
    using AssignNodeFn = void (*)(void* field, std::unique_ptr<Describable> node);
    using BindRefFn = bool (*)(void* field, SceneObject* object);

    template <typename B> struct NodeValue
    {
        static constexpr bool SOURCE = false;
        static constexpr bool TARGET = false;
    };
    template <typename V> struct NodeValue<ValueKind<V>>
    {
        static constexpr bool SOURCE = true;
        static constexpr bool TARGET = false;
        using Value = V;
    };
    template <typename V> struct NodeValue<TargetKind<V>>
    {
        static constexpr bool SOURCE = false;
        static constexpr bool TARGET = true;
        using Value = V;
    };

    template <typename Base> static std::unique_ptr<Base> Adopt(std::unique_ptr<Describable> node)
    {
        // Nodes stored under Base's key were all made as kinds derived from Base.
        return std::unique_ptr<Base>(static_cast<Base*>(node.release()));
    }

    template <typename T> static bool BindRef(void* field, SceneObject* object)
    {
        T* found = object != nullptr ? object->GetComponent<T>() : nullptr;
        *static_cast<Ref<T>*>(field) = Ref<T>(found);
        return found != nullptr || object == nullptr;
    }

    // Non-template halves of the templates; their readers are written in TypeRegistry.cpp.
    void AddComponent(ComponentType type, FieldType refType, BindRefFn bindRef);
    void AddRefReader(std::string name, FieldType refType, BindRefFn bindRef);
    void AddKind(FieldType base, KindType kind);
    void AddNodeReader(FieldType fieldType, FieldType base, AssignNodeFn assign);
    void AddEnum(FieldType type, std::vector<std::pair<std::string, long long>> values,
                 void (*assign)(void*, long long));
    using StructWarningFn = std::function<std::string(const void* record, const GivenFields& given)>;
    void AddStruct(FieldType type, void (*describe)(void* record, FieldVisitor& visitor), StructWarningFn warning);
    void AddVector(FieldType type, FieldType element, void (*clear)(void*), void* (*append)(void*));
    bool HasReader(FieldType type) const { return m_Readers.contains(type); }
    void AddCallbackReader(FieldType type, std::vector<OperationArg> values,
                           void (*assign)(void* field, std::vector<WiredOperation> wired));
    using BindSettingsFn = bool (*)(void* field, const std::shared_ptr<SettingsAsset>& asset);
    void AddSettings(SettingsType type, FieldType refType, BindSettingsFn bind);

    template <typename V> static constexpr OperationArg ArgKindOf()
    {
        if constexpr (std::is_same_v<V, bool>)
            return OperationArg::Bool;
        else if constexpr (std::is_arithmetic_v<V>)
            return OperationArg::Number;
        else
        {
            static_assert(std::is_same_v<V, std::string>, "a callback's values are bool, numbers or std::string");
            return OperationArg::Text;
        }
    }
    template <typename V> static VariableValue AsVariable(const V& value)
    {
        if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, std::string>)
            return VariableValue(value);
        else
            return VariableValue(static_cast<double>(value));
    }

    std::vector<ComponentType> m_Components;
    std::unordered_map<FieldType, std::vector<KindType>> m_Kinds; // by base
    std::unordered_map<FieldType, CompactFn> m_Compacts;          // by base
    std::unordered_map<FieldType, ReadFn> m_Readers;              // by field type
    std::unordered_map<FieldType, std::vector<OperationType>> m_Operations; // by component type
    std::vector<SettingsType> m_Settings;
    TimelineActions m_Timeline;
    std::vector<std::function<void(Runtime& runtime)>> m_GameStart;
};

template <typename T> void TypeRegistry::Component(std::string name, ComponentRule rule)
{
    static_assert(std::is_base_of_v<::vigil::Component, T> && std::is_default_constructible_v<T>);
    ComponentType type{std::move(name), FieldTypeOf<T>(), rule,
                       [](SceneObject& object) -> ::vigil::Component& { return object.AddComponent<T>(); }};
    AddComponent(std::move(type), FieldTypeOf<Ref<T>>(), &BindRef<T>);
}

template <typename T>
void TypeRegistry::Operation(std::string name, std::vector<OperationArg> args,
                             std::function<void(T& component, const std::vector<VariableValue>& args)> run)
{
    static_assert(std::is_base_of_v<::vigil::Component, T>);
    std::vector<OperationType>& list = m_Operations[FieldTypeOf<T>()];
    std::erase_if(list, [&name](const OperationType& o) { return o.name == name; });
    list.push_back({std::move(name), std::move(args),
                    [](SceneObject& object) -> ::vigil::Component* { return object.GetComponent<T>(); },
                    [run = std::move(run)](::vigil::Component& component, const std::vector<VariableValue>& given)
                    { run(static_cast<T&>(component), given); }});
}

template <typename T> void TypeRegistry::ComponentRef(std::string name)
{
    static_assert(std::is_base_of_v<::vigil::Component, T>);
    AddRefReader(std::move(name), FieldTypeOf<Ref<T>>(), &BindRef<T>);
}

template <typename Base, typename T> void TypeRegistry::Kind(std::string name)
{
    static_assert(std::is_base_of_v<Describable, Base> && std::is_base_of_v<Base, T> &&
                  !std::is_abstract_v<T>);
    const FieldType base = FieldTypeOf<Base>();
    AddKind(base, KindType{std::move(name),
                           []() -> std::unique_ptr<Describable> { return std::make_unique<T>(); }});
    if (HasReader(FieldTypeOf<NodeBox<Base>>())) return;
    AddNodeReader(FieldTypeOf<NodeBox<Base>>(), base,
                  [](void* field, std::unique_ptr<Describable> node)
                  { static_cast<NodeBox<Base>*>(field)->Reset(Adopt<Base>(std::move(node))); });
    Vector<NodeBox<Base>>();
    if constexpr (NodeValue<Base>::SOURCE)
    {
        using V = typename NodeValue<Base>::Value;
        AddNodeReader(FieldTypeOf<ValueSource<V>>(), base,
                      [](void* field, std::unique_ptr<Describable> node)
                      { static_cast<ValueSource<V>*>(field)->SetKind(Adopt<Base>(std::move(node))); });
    }
    if constexpr (NodeValue<Base>::TARGET)
    {
        using V = typename NodeValue<Base>::Value;
        AddNodeReader(FieldTypeOf<ValueTarget<V>>(), base,
                      [](void* field, std::unique_ptr<Describable> node)
                      { static_cast<ValueTarget<V>*>(field)->SetKind(Adopt<Base>(std::move(node))); });
    }
}

template <typename... Args> void TypeRegistry::Callback()
{
    AddCallbackReader(FieldTypeOf<SceneEvent<Args...>>(), std::vector<OperationArg>{ArgKindOf<Args>()...},
                      [](void* field, std::vector<WiredOperation> wired)
                      {
                          std::vector<typename SceneEvent<Args...>::SceneListener> listeners;
                          for (WiredOperation& w : wired)
                          {
                              typename SceneEvent<Args...>::SceneListener listener;
                              listener.object = w.object;
                              listener.component = std::move(w.component);
                              listener.operation = w.operation.name;
                              listener.find = w.operation.find;
                              listener.run = [run = std::move(w.operation.run), args = std::move(w.args),
                                              takesValues = w.takesValues](::vigil::Component& c, const Args&... values)
                              {
                                  if (takesValues)
                                      run(c, std::vector<VariableValue>{AsVariable(values)...});
                                  else
                                      run(c, args);
                              };
                              listeners.push_back(std::move(listener));
                          }
                          static_cast<SceneEvent<Args...>*>(field)->SetSceneListeners(std::move(listeners));
                      });
}

template <typename T> void TypeRegistry::Settings(std::string name)
{
    static_assert(std::is_base_of_v<SettingsAsset, T> && std::is_default_constructible_v<T>);
    AddSettings(SettingsType{std::move(name), []() -> std::shared_ptr<SettingsAsset> { return std::make_shared<T>(); }},
                FieldTypeOf<SettingsRef<T>>(),
                [](void* field, const std::shared_ptr<SettingsAsset>& asset)
                {
                    std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(asset);
                    *static_cast<SettingsRef<T>*>(field) = SettingsRef<T>(typed);
                    return typed != nullptr || asset == nullptr;
                });
}

template <typename E> void TypeRegistry::Enum(const std::vector<std::pair<std::string_view, E>>& values)
{
    static_assert(std::is_enum_v<E>);
    std::vector<std::pair<std::string, long long>> named;
    named.reserve(values.size());
    for (const auto& [valueName, value] : values)
        named.emplace_back(std::string(valueName), static_cast<long long>(value));
    AddEnum(FieldTypeOf<E>(), std::move(named),
            [](void* field, long long value) { *static_cast<E*>(field) = static_cast<E>(value); });
}

template <typename S> void TypeRegistry::Struct(std::string (*warning)(const S& record, const GivenFields& given))
{
    StructWarningFn check;
    if (warning != nullptr)
        check = [warning](const void* record, const GivenFields& given) { return warning(*static_cast<const S*>(record), given); };
    AddStruct(
        FieldTypeOf<S>(), [](void* record, FieldVisitor& visitor) { static_cast<S*>(record)->Describe(visitor); },
        std::move(check));
}

template <typename E> void TypeRegistry::Vector()
{
    if (HasReader(FieldTypeOf<std::vector<E>>())) return;
    AddVector(
        FieldTypeOf<std::vector<E>>(), FieldTypeOf<E>(),
        [](void* field) { static_cast<std::vector<E>*>(field)->clear(); },
        [](void* field) -> void*
        {
            auto& items = *static_cast<std::vector<E>*>(field);
            items.emplace_back();
            return &items.back();
        });
}

} // namespace vigil
