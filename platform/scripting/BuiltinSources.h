/*
 * Supplies the concrete kinds that a ValueSource or a storing target can hold, so a node can take
 * its input from a constant, a variable or an object without knowing which. A reading enters
 * through Get with the run's ScriptArgs and is answered from the kind's own settings, from those
 * args, or from nested sources that receive the same args. Targets work the other way: Set sends a
 * value to a variable or an object, and Read, where overridden, fetches the current one. No field
 * remembers an earlier reading. A missing object or variable set becomes a plain default in Get
 * but an empty optional in Read.
 */
#pragma once
// The framework's own kinds of value sources and targets: constants, random ranges, variables,
// the self/target/player/camera shortcuts, objects by reference and positions of objects.
#include "platform/scripting/ValueSource.h"
#include "platform/scripting/Variables.h"

#include <optional>
#include <string>

namespace vigil
{

// --- numbers ---------------------------------------------------------------------------------
class GetDecimalConstant : public Cloneable<GetDecimalConstant, ValueKind<double>>
{
public:
    double m_Value = 0.0;
    GetDecimalConstant() = default;
    explicit GetDecimalConstant(double value) : m_Value(value) {}
    VIGIL_NODE_INFO("Decimal", "Constants/Decimal", "A constant decimal number")
    void Describe(FieldVisitor& v) override { v("m_Value", m_Value); }
    double Get(const ScriptArgs&) const override { return m_Value; }
    // Gives the value without any ScriptArgs, which is possible because Get ignores its own. The
    // two must stay equal: a constant of 2.5 answers 2.5 from both, and a kind whose result
    // depends on args must not answer here in this way.
    std::optional<double> FixedValue() const override { return m_Value; }
    std::string DisplayText() const override { return FormatNumber(m_Value); }
};

// Drawn anew from the runtime's generator at every reading.
class GetDecimalRandomRange : public Cloneable<GetDecimalRandomRange, ValueKind<double>>
{
public:
    double m_MinValue = 0.0;
    double m_MaxValue = 1.0;
    GetDecimalRandomRange() = default;
    GetDecimalRandomRange(double min, double max) : m_MinValue(min), m_MaxValue(max) {}
    VIGIL_NODE_INFO("Random Range", "Math/Random Range", "A random decimal between two values, new at every reading")
    void Describe(FieldVisitor& v) override
    {
        // The string is the name a visitor knows the field by. Renaming it separates the field
        // from values stored under the old name, even when the C++ member keeps its name.
        v("m_MinValue", m_MinValue);
        v("m_MaxValue", m_MaxValue);
    }
    // Two readings with the same args can differ. A caller that needs one number in several places
    // must read once and keep the result.
    double Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override;
};

// The distance between two points, in world units.
class GetDecimalDistance : public Cloneable<GetDecimalDistance, ValueKind<double>>
{
public:
    ValueSource<Vec3> m_From;
    ValueSource<Vec3> m_To;
    GetDecimalDistance();
    VIGIL_NODE_INFO("Distance", "Math/Geometry/Distance", "The distance between two points")
    void Describe(FieldVisitor& v) override
    {
        v("m_From", m_From);
        v("m_To", m_To);
    }
    // Both ends are read with the same args, so Self and Target mean the same objects in each.
    // From (0, 0, 0) to (3, 0, 4) the result is 5. An end that is a GetPositionSceneObject without
    // an object reads as the zero vector, so the result is then the other end's distance from the
    // world origin, not an error.
    double Get(const ScriptArgs& args) const override { return Vec3::Distance(m_From.Get(args), m_To.Get(args)); }
    // Nests the texts of both ends, for example "Distance(Self, Target)" when each is the position
    // of such an object.
    std::string DisplayText() const override { return "Distance(" + m_From.ToString() + ", " + m_To.ToString() + ")"; }
};

// --- variables (shared by every value type) ---------------------------------------------------
// A named variable on a scene object (its LocalNameVariables), the object given by a source.
struct LocalVariableRef
{
    ValueSource<SceneObject*> m_Object; // self unless chosen
    // The key handed to the VariableSet that Resolve finds. Resolve takes no name, so the holder
    // of this reference passes it on itself.
    std::string m_Name;
    LocalVariableRef();
    void Describe(FieldVisitor& v)
    {
        // The reading and the storing kind both forward their Describe here, so the two fields
        // appear directly on the node, under the same names in both.
        v("m_Object", m_Object);
        v("m_Name", m_Name);
    }
    // Readers pass false for `create` and must leave the scene as it was; storing passes true so
    // that a missing set can be made. The result can be null, and callers check it in both cases.
    VariableSet* Resolve(const ScriptArgs& args, bool create) const;
    std::string DisplayText() const;
    // The display text and the identity of the object whose variable it is for `args`.
    std::string WatchKey(const ScriptArgs& args) const;
};

// Reads a local named variable as V.
template <typename V, V (*Convert)(const VariableValue&)>
class GetLocalName : public ValueKind<V>
{
public:
    // Holds the whole choice of object and name. Convert is a template argument, so each alias
    // below fixes its conversion at compile time and an instance carries no setting for it.
    LocalVariableRef m_Variable;
    VIGIL_NODE_INFO("Local Name Variable", "Variables/Local Name Variable", "The value of a named variable on a game object")
    void Describe(FieldVisitor& v) override { m_Variable.Describe(v); }
    V Get(const ScriptArgs& args) const override
    {
        // With false, reading a variable never adds a set to an object that has none.
        const VariableSet* set = m_Variable.Resolve(args, false);
        // Without a set, Convert is not called and the result is V{}: 0.0 for a number, false for
        // a bool, an empty text, a null object. A reader cannot tell this from a variable that
        // really holds such a value.
        return set != nullptr ? Convert(set->Get(m_Variable.m_Name)) : V{};
    }
    std::string DisplayText() const override { return m_Variable.DisplayText(); }
    // The same name on two objects is two variables.
    std::string WatchKey(const ScriptArgs& args) const override { return m_Variable.WatchKey(args); }
    // Written out because this template derives straight from ValueKind<V> and not through
    // Cloneable. It copies as GetLocalName, so a class derived from this one needs its own Clone
    // or its copies lose the derived part.
    std::unique_ptr<ValueKind<V>> Clone() const override { return std::make_unique<GetLocalName>(*this); }
};

// Can return null, and both the reading and the storing kind check for that before they ask for
// Names().
GlobalVariables* GlobalsOf(const ScriptArgs& args);

// Reads a global named variable as V. No object takes part, so the name alone tells two variables
// apart and there is no WatchKey override as in the local kind.
template <typename V, V (*Convert)(const VariableValue&)>
class GetGlobalName : public ValueKind<V>
{
public:
    std::string m_Name;
    GetGlobalName() = default;
    explicit GetGlobalName(std::string name) : m_Name(std::move(name)) {}
    VIGIL_NODE_INFO("Global Name Variable", "Variables/Global Name Variable", "The value of a global named variable")
    void Describe(FieldVisitor& v) override { v("m_Name", m_Name); }
    V Get(const ScriptArgs& args) const override
    {
        GlobalVariables* globals = GlobalsOf(args);
        // Without globals the result is V{}, the same fallback as for a local variable without a
        // set.
        return globals != nullptr ? Convert(globals->Names().Get(m_Name)) : V{};
    }
    // A name of "gold" shows as "Global.gold" and an unset name as "Global.(none)". The "(none)"
    // is for display only: Get still looks up the empty name as it stands.
    std::string DisplayText() const override { return "Global." + (m_Name.empty() ? std::string("(none)") : m_Name); }
    std::unique_ptr<ValueKind<V>> Clone() const override { return std::make_unique<GetGlobalName>(*this); }
};

using GetDecimalLocalName = GetLocalName<double, VariableAsNumber>;
using GetDecimalGlobalName = GetGlobalName<double, VariableAsNumber>;
using GetBoolLocalName = GetLocalName<bool, VariableAsBool>;
using GetBoolGlobalName = GetGlobalName<bool, VariableAsBool>;
using GetStringLocalName = GetLocalName<std::string, VariableAsText>;
using GetStringGlobalName = GetGlobalName<std::string, VariableAsText>;
using GetPositionLocalName = GetLocalName<Vec3, VariableAsPosition>;
using GetPositionGlobalName = GetGlobalName<Vec3, VariableAsPosition>;
using GetSceneObjectLocalName = GetLocalName<SceneObject*, VariableAsObject>;
using GetSceneObjectGlobalName = GetGlobalName<SceneObject*, VariableAsObject>;

// --- integers, bools, texts, colours -------------------------------------------------------------
class GetIntegerConstant : public Cloneable<GetIntegerConstant, ValueKind<int>>
{
public:
    int m_Value = 0;
    GetIntegerConstant() = default;
    explicit GetIntegerConstant(int value) : m_Value(value) {}
    VIGIL_NODE_INFO("Integer", "Constants/Integer", "A constant whole number")
    void Describe(FieldVisitor& v) override { v("m_Value", m_Value); }
    int Get(const ScriptArgs&) const override { return m_Value; }
    std::optional<int> FixedValue() const override { return m_Value; }
    std::string DisplayText() const override { return std::to_string(m_Value); }
};

// The whole-number counterpart of the decimal range. Because both ends count, the defaults 0 and
// 10 allow eleven different results, not ten.
class GetIntegerRandomRange : public Cloneable<GetIntegerRandomRange, ValueKind<int>>
{
public:
    int m_MinValue = 0;
    int m_MaxValue = 10; // inclusive
    VIGIL_NODE_INFO("Random Integer", "Math/Random Integer", "A random whole number between two values, both included")
    void Describe(FieldVisitor& v) override
    {
        v("m_MinValue", m_MinValue);
        v("m_MaxValue", m_MaxValue);
    }
    int Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override;
};

// A global number as a whole number, truncated toward zero (see VariableAsInteger).
using GetIntegerGlobalName = GetGlobalName<int, VariableAsInteger>;

class GetBoolConstant : public Cloneable<GetBoolConstant, ValueKind<bool>>
{
public:
    bool m_Value = false;
    GetBoolConstant() = default;
    explicit GetBoolConstant(bool value) : m_Value(value) {}
    VIGIL_NODE_INFO("Boolean", "Constants/Boolean", "A constant true or false")
    void Describe(FieldVisitor& v) override { v("m_Value", m_Value); }
    bool Get(const ScriptArgs&) const override { return m_Value; }
    // For false this is an optional that holds false, which is not the same as an empty one. Test
    // whether there is a value before looking at the value.
    std::optional<bool> FixedValue() const override { return m_Value; }
    std::string DisplayText() const override { return m_Value ? "true" : "false"; }
};

class GetStringConstant : public Cloneable<GetStringConstant, ValueKind<std::string>>
{
public:
    std::string m_Value;
    GetStringConstant() = default;
    explicit GetStringConstant(std::string value) : m_Value(std::move(value)) {}
    VIGIL_NODE_INFO("String", "Constants/String", "A constant text")
    void Describe(FieldVisitor& v) override { v("m_Value", m_Value); }
    std::string Get(const ScriptArgs&) const override { return m_Value; }
    std::string DisplayText() const override { return m_Value; }
};

// An identifier: a text meant to name something (a noise tag, a scent tag).
class GetStringId : public Cloneable<GetStringId, ValueKind<std::string>>
{
public:
    // Read and shown just like the text of GetStringConstant. The separate class gives identifiers
    // their own title and place among the kinds.
    std::string m_Value;
    GetStringId() = default;
    explicit GetStringId(std::string value) : m_Value(std::move(value)) {}
    VIGIL_NODE_INFO("Id", "Constants/Id", "An identifier text")
    void Describe(FieldVisitor& v) override { v("m_Value", m_Value); }
    std::string Get(const ScriptArgs&) const override { return m_Value; }
    std::string DisplayText() const override { return m_Value; }
};

class GetColorConstant : public Cloneable<GetColorConstant, ValueKind<Rgba>>
{
public:
    Rgba m_Value = Rgba::White();
    GetColorConstant() = default;
    explicit GetColorConstant(Rgba value) : m_Value(value) {}
    VIGIL_NODE_INFO("Color", "Constants/Color", "A constant colour")
    void Describe(FieldVisitor& v) override { v("m_Value", m_Value); }
    Rgba Get(const ScriptArgs&) const override { return m_Value; }
    std::optional<Rgba> FixedValue() const override { return m_Value; }
    std::string DisplayText() const override;
};

// --- scene objects -----------------------------------------------------------------------------
class GetSceneObjectNone : public Cloneable<GetSceneObjectNone, ValueKind<SceneObject*>>
{
public:
    // Makes "no object" an explicit choice. Whoever reads an object source must therefore be ready
    // for null.
    VIGIL_NODE_INFO("None", "None", "No game object")
    SceneObject* Get(const ScriptArgs&) const override { return nullptr; }
    std::string DisplayText() const override { return "(none)"; }
};

// Stores no object: the answer comes from the args of each reading, so one node shared by several
// runs gives each run its own object.
class GetSceneObjectSelf : public Cloneable<GetSceneObjectSelf, ValueKind<SceneObject*>>
{
public:
    VIGIL_NODE_INFO("Self", "Self", "The game object running the graph")
    SceneObject* Get(const ScriptArgs& args) const override { return args.GetSelf(); }
    std::string DisplayText() const override { return "Self"; }
};

// Taken from the args like Self, so it follows whatever target the current run was given.
class GetSceneObjectTarget : public Cloneable<GetSceneObjectTarget, ValueKind<SceneObject*>>
{
public:
    VIGIL_NODE_INFO("Target", "Target", "The game object the graph is about")
    SceneObject* Get(const ScriptArgs& args) const override { return args.GetTarget(); }
    std::string DisplayText() const override { return "Target"; }
};

class GetSceneObjectPlayer : public Cloneable<GetSceneObjectPlayer, ValueKind<SceneObject*>>
{
public:
    VIGIL_NODE_INFO("Player", "Characters/Player", "The player character")
    SceneObject* Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override { return "Player"; }
};

class GetSceneObjectMainCamera : public Cloneable<GetSceneObjectMainCamera, ValueKind<SceneObject*>>
{
public:
    VIGIL_NODE_INFO("Main Camera", "Cameras/Main Camera", "The game object of the main camera")
    SceneObject* Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override { return "Main Camera"; }
};

// The body object that last entered a trigger collider of the graph's own object (see
// ScriptTrigger::LastTriggerEnterObject); none when nothing has.
class GetSceneObjectLastTriggerEnter : public Cloneable<GetSceneObjectLastTriggerEnter, ValueKind<SceneObject*>>
{
public:
    VIGIL_NODE_INFO("Last Trigger Enter", "Physics/Last Trigger Enter",
                    "The game object that last entered a trigger of this game object")
    SceneObject* Get(const ScriptArgs& args) const override;
    std::string DisplayText() const override { return "Last Trigger Enter"; }
};

// A scene object chosen in the scene.
class GetSceneObjectInstance : public Cloneable<GetSceneObjectInstance, ValueKind<SceneObject*>>
{
public:
    // The one object kind here that keeps its object as a setting; the same object comes back
    // whatever the args are.
    Ref<SceneObject> m_Object;
    GetSceneObjectInstance() = default;
    explicit GetSceneObjectInstance(SceneObject* object) : m_Object(object) {}
    VIGIL_NODE_INFO("Game Object", "Game Object", "A game object of the scene")
    void Describe(FieldVisitor& v) override { v("m_Object", m_Object); }
    SceneObject* Get(const ScriptArgs&) const override { return m_Object.Get(); }
    // The reference is tested before its name is read, since an unset one has no object to ask.
    std::string DisplayText() const override { return m_Object ? m_Object->GetName() : std::string("(none)"); }
};

// --- positions and rotations -------------------------------------------------------------------
class GetPositionConstant : public Cloneable<GetPositionConstant, ValueKind<Vec3>>
{
public:
    Vec3 m_Position{};
    GetPositionConstant() = default;
    explicit GetPositionConstant(Vec3 p) : m_Position(p) {}
    VIGIL_NODE_INFO("Position", "Constants/Position", "A constant point in the world")
    void Describe(FieldVisitor& v) override { v("m_Position", m_Position); }
    Vec3 Get(const ScriptArgs&) const override { return m_Position; }
    // A fixed point needs no args, unlike GetPositionSceneObject, whose result moves with its
    // object and which therefore does not override this.
    std::optional<Vec3> FixedValue() const override { return m_Position; }
    std::string DisplayText() const override;
};

// Where an object is now; the zero vector when there is none.
class GetPositionSceneObject : public Cloneable<GetPositionSceneObject, ValueKind<Vec3>>
{
public:
    // Any object source fits here, including a variable that holds an object, so which object is
    // meant can change between readings.
    ValueSource<SceneObject*> m_Object;
    GetPositionSceneObject();
    explicit GetPositionSceneObject(ValueSource<SceneObject*> object) : m_Object(std::move(object)) {}
    VIGIL_NODE_INFO("Game Object Position", "Game Objects/Game Object Position", "The position of a game object")
    void Describe(FieldVisitor& v) override { v("m_Object", m_Object); }
    Vec3 Get(const ScriptArgs& args) const override
    {
        // The source is read once and the pointer kept. A second reading for the position could
        // give another object than the one checked for null.
        SceneObject* o = m_Object.Get(args);
        // The zero vector is also a valid place in the world, so a caller that must know whether
        // the object exists has to read the object source itself.
        return o != nullptr ? o->GetPosition() : Vec3::Zero();
    }
    // Shows only the object's text, so the position of Self reads "Self".
    std::string DisplayText() const override { return m_Object.ToString(); }
};

class GetRotationConstant : public Cloneable<GetRotationConstant, ValueKind<Quat>>
{
public:
    // The angles are the stored setting and the quaternion is derived from them at each reading.
    // Angles of (0, 90, 0) give a quarter turn about the second axis.
    Vec3 m_Euler{}; // degrees
    VIGIL_NODE_INFO("Rotation", "Constants/Rotation", "A constant rotation from Euler angles")
    void Describe(FieldVisitor& v) override { v("m_Euler", m_Euler); }
    Quat Get(const ScriptArgs&) const override { return Quat::Euler(m_Euler); }
    // Must use the same conversion as Get, or the fixed value and the read value would differ.
    std::optional<Quat> FixedValue() const override { return Quat::Euler(m_Euler); }
    std::string DisplayText() const override;
};

class GetRotationSceneObject : public Cloneable<GetRotationSceneObject, ValueKind<Quat>>
{
public:
    ValueSource<SceneObject*> m_Object;
    GetRotationSceneObject();
    VIGIL_NODE_INFO("Game Object Rotation", "Game Objects/Game Object Rotation", "The rotation of a game object")
    void Describe(FieldVisitor& v) override { v("m_Object", m_Object); }
    Quat Get(const ScriptArgs& args) const override
    {
        SceneObject* o = m_Object.Get(args);
        // No object means no rotation. The identity is used rather than an all-zero quaternion,
        // which would not be a rotation at all.
        return o != nullptr ? o->GetRotation() : Quat::Identity();
    }
    std::string DisplayText() const override { return m_Object.ToString(); }
};

// --- shortcuts used as defaults ------------------------------------------------------------------
ObjectSource SelfSource();
ObjectSource TargetSource();
ObjectSource PlayerSource();
ObjectSource ObjectReference(SceneObject* object);
NumberSource ConstantNumber(double value);
// Both arguments are plain doubles, so the compiler accepts them in the wrong order; the lower
// bound comes first.
NumberSource RandomNumber(double min, double max);
BoolSource ConstantBool(bool value);
TextSource ConstantText(std::string value);
// Has the same signature as ConstantText, so mixing the two up compiles; choose this one for names
// such as tags.
TextSource IdText(std::string value);
PositionSource PositionOf(ObjectSource object);
PositionSource ConstantPosition(Vec3 position);

// --- targets -------------------------------------------------------------------------------------
// Stores nowhere.
template <typename V>
class SetNone : public TargetKind<V>
{
public:
    // Set is empty, so a node can store its result unconditionally and needs no special case for a
    // result nobody wants. Read is not overridden, as there is nothing to read back.
    VIGIL_NODE_INFO("None", "None", "Does not store the value anywhere")
    void Set(const ScriptArgs&, const V&) const override {}
    std::string DisplayText() const override { return "(none)"; }
    std::unique_ptr<TargetKind<V>> Clone() const override { return std::make_unique<SetNone>(*this); }
};

// One overload for each value type the storing aliases use. They must be declared before the
// templates that call them: double and bool have no namespace to search, so a template finds only
// the overloads already declared above it. An int matches double and bool equally well and would
// be ambiguous.
VariableValue ToVariable(double v);
VariableValue ToVariable(bool v);
// Pass a real std::string. A bare string literal would choose the bool overload, because turning a
// pointer into a bool ranks ahead of building a string.
VariableValue ToVariable(const std::string& v);
VariableValue ToVariable(Vec3 v);
VariableValue ToVariable(SceneObject* v);

// Stores V in a variable of an object and reads it back. ToVariable converts on the way in and
// Convert on the way out, so Convert has to suit the type that ToVariable wrote for V.
template <typename V, V (*Convert)(const VariableValue&)>
class SetLocalName : public TargetKind<V>
{
public:
    LocalVariableRef m_Variable;
    VIGIL_NODE_INFO("Local Name Variable", "Variables/Local Name Variable", "Stores the value in a named variable of a game object")
    void Describe(FieldVisitor& v) override { m_Variable.Describe(v); }
    void Set(const ScriptArgs& args, const V& value) const override
    {
        // The true lets Resolve make a missing set, so the first store can create the variable's
        // home. If the result is still null the value is dropped, and Set reports nothing to its
        // caller.
        if (VariableSet* set = m_Variable.Resolve(args, true))
            set->Set(m_Variable.m_Name, ToVariable(value));
    }
    // Differs from GetLocalName::Get in how it reports absence: an empty optional where that gives
    // V{}. Emptiness speaks only of the set; once a set is found, the result is whatever Convert
    // makes of the named entry.
    std::optional<V> Read(const ScriptArgs& args) const override
    {
        // Asking for the present value must not create a set, so this passes false although Set
        // passes true.
        const VariableSet* set = m_Variable.Resolve(args, false);
        return set != nullptr ? std::optional<V>(Convert(set->Get(m_Variable.m_Name))) : std::nullopt;
    }
    std::string DisplayText() const override { return m_Variable.DisplayText(); }
    std::unique_ptr<TargetKind<V>> Clone() const override { return std::make_unique<SetLocalName>(*this); }
};

// The global counterpart of SetLocalName. The globals are either there or not, so no create flag
// is involved.
template <typename V, V (*Convert)(const VariableValue&)>
class SetGlobalName : public TargetKind<V>
{
public:
    std::string m_Name;
    SetGlobalName() = default;
    explicit SetGlobalName(std::string name) : m_Name(std::move(name)) {}
    VIGIL_NODE_INFO("Global Name Variable", "Variables/Global Name Variable", "Stores the value in a global named variable")
    void Describe(FieldVisitor& v) override { v("m_Name", m_Name); }
    void Set(const ScriptArgs& args, const V& value) const override
    {
        // Without globals nothing is stored and no error is raised.
        if (GlobalVariables* globals = GlobalsOf(args))
            globals->Names().Set(m_Name, ToVariable(value));
    }
    std::optional<V> Read(const ScriptArgs& args) const override
    {
        GlobalVariables* globals = GlobalsOf(args);
        // The empty optional keeps "no globals" apart from a stored 0, false or empty text.
        return globals != nullptr ? std::optional<V>(Convert(globals->Names().Get(m_Name))) : std::nullopt;
    }
    std::string DisplayText() const override { return "Global." + (m_Name.empty() ? std::string("(none)") : m_Name); }
    std::unique_ptr<TargetKind<V>> Clone() const override { return std::make_unique<SetGlobalName>(*this); }
};

using SetNumberNone = SetNone<double>;
using SetNumberLocalName = SetLocalName<double, VariableAsNumber>;
using SetNumberGlobalName = SetGlobalName<double, VariableAsNumber>;
using SetBoolNone = SetNone<bool>;
using SetBoolLocalName = SetLocalName<bool, VariableAsBool>;
using SetBoolGlobalName = SetGlobalName<bool, VariableAsBool>;
using SetStringNone = SetNone<std::string>;
using SetStringLocalName = SetLocalName<std::string, VariableAsText>;
using SetStringGlobalName = SetGlobalName<std::string, VariableAsText>;
using SetSceneObjectNone = SetNone<SceneObject*>;
using SetSceneObjectLocalName = SetLocalName<SceneObject*, VariableAsObject>;
using SetSceneObjectGlobalName = SetGlobalName<SceneObject*, VariableAsObject>;
using SetPositionNone = SetNone<Vec3>;
using SetPositionLocalName = SetLocalName<Vec3, VariableAsPosition>;
using SetPositionGlobalName = SetGlobalName<Vec3, VariableAsPosition>;

// Moves an object to the stored position.
class SetPositionSceneObject : public Cloneable<SetPositionSceneObject, TargetKind<Vec3>>
{
public:
    ValueSource<SceneObject*> m_Object;
    // Leaves m_Object at its default source; a different object is chosen by assigning the field,
    // as no constructor takes one.
    SetPositionSceneObject();
    VIGIL_NODE_INFO("Game Object Position", "Game Objects/Game Object Position", "Moves a game object to the position")
    void Describe(FieldVisitor& v) override { v("m_Object", m_Object); }
    void Set(const ScriptArgs& args, const Vec3& value) const override
    {
        // The object is looked up at the moment of storing, so a source such as Target moves the
        // current run's target. With no object, nothing moves.
        if (SceneObject* o = m_Object.Get(args))
            o->SetPosition(value);
    }
    std::optional<Vec3> Read(const ScriptArgs& args) const override
    {
        SceneObject* o = m_Object.Get(args);
        // Gives where the object is now, not the value last stored. After storing (1, 0, 2), if
        // something else moves the object to (4, 0, 2), this reads (4, 0, 2). A missing object
        // gives an empty optional, not the zero vector of GetPositionSceneObject.
        return o != nullptr ? std::optional<Vec3>(o->GetPosition()) : std::nullopt;
    }
    std::string DisplayText() const override { return m_Object.ToString(); }
};

} // namespace vigil
