/*
 * Turns the JSON values of a level file into typed C++ fields. The registering functions store
 * readers in a map keyed by FieldType; the header's templates supply small functions that know the
 * real type, so the code here works on void* and the caller must pass a field of exactly the type
 * the reader was stored under. Readers for arrays, records and nodes hand their parts back to the
 * ReadContext, and a failure below returns false straight up through them. Register types before
 * reading: several lookups return pointers into vectors that a later registration may move.
 */
#include "platform/level/TypeRegistry.h"

#include "platform/level/ReadContext.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quat.h"
#include "platform/math/Rgba.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/scripting/Variables.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace vigil
{

namespace
{

// Nothing is converted: 1 and "true" are refused like any other value that is not a JSON boolean.
bool ReadBool(ReadContext& context, void* field)
{
    if (!context.Value().is_boolean()) return context.Expected("true or false");
    *static_cast<bool*>(field) = context.Value().get<bool>();
    return true;
}

bool ReadInt(ReadContext& context, void* field)
{
    long long value = 0;
    // The limits passed here are what make the cast to int below lossless: 2147483647 is stored,
    // 2147483648 is reported and the field keeps its old value.
    if (!ReadInteger(context, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), "an integer",
                     value))
        return false;
    *static_cast<int*>(field) = static_cast<int>(value);
    return true;
}

bool ReadDouble(ReadContext& context, void* field)
{
    if (!context.Value().is_number()) return context.Expected("a number");
    // Finite: the level parser refuses a number beyond the range of a double where it stands.
    *static_cast<double*>(field) = context.Value().get<double>();
    return true;
}

bool ReadFloat(ReadContext& context, void* field)
{
    if (!context.Value().is_number()) return context.Expected("a number");
    const double value = context.Value().get<double>();
    const std::optional<float> narrowed = NarrowToFloat(value);
    // A value such as 1e39 is a valid double but has no finite float, so it is reported as the
    // file gave it instead of being stored as infinity.
    if (!narrowed)
        return context.Fail("expected a number within the range of a 32-bit float (about -3.4e38 to 3.4e38), found " +
                            ShortestNumber(value));
    *static_cast<float*>(field) = *narrowed;
    return true;
}

bool ReadString(ReadContext& context, void* field)
{
    if (!context.Value().is_string()) return context.Expected("a string");
    *static_cast<std::string*>(field) = context.Value().get<std::string>();
    return true;
}

bool ReadVec2(ReadContext& context, void* field)
{
    float v[2];
    if (!ReadNumbers(context, 2, 2, "[x, y]", v)) return false;
    *static_cast<Vec2*>(field) = Vec2{v[0], v[1]};
    return true;
}

bool ReadVec3(ReadContext& context, void* field)
{
    float v[3];
    if (!ReadNumbers(context, 3, 3, "[x, y, z]", v)) return false;
    *static_cast<Vec3*>(field) = Vec3{v[0], v[1], v[2]};
    return true;
}

bool ReadEuler(ReadContext& context, void* field)
{
    float v[3];
    if (!ReadNumbers(context, 3, 3, "[x, y, z] (Euler angles in degrees)", v)) return false;
    *static_cast<Quat*>(field) = Quat::Euler(v[0], v[1], v[2]);
    return true;
}

bool ReadRgba(ReadContext& context, void* field)
{
    // Alpha is preset because ReadNumbers writes only the elements present: [0.2, 0.4, 0.6] leaves
    // v[3] at 1, so a color without alpha is opaque.
    float v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (!ReadNumbers(context, 3, 4, "[r, g, b] or [r, g, b, a]", v)) return false;
    *static_cast<Rgba*>(field) = Rgba{v[0], v[1], v[2], v[3]};
    return true;
}

bool ReadObjectRef(ReadContext& context, void* field)
{
    auto& ref = *static_cast<Ref<SceneObject>*>(field);
    const LevelJson& value = context.Value();
    // An explicit null empties the reference and succeeds, while a name that finds no object is an
    // error and leaves the reference as it was.
    if (value.is_null())
    {
        ref.Reset();
        return true;
    }
    if (!value.is_string()) return context.Expected("an object name");
    const std::string& name = value.get_ref<const std::string&>();
    SceneObject* object = context.FindObject(name);
    if (object == nullptr) return context.FailMissingObject(name);
    ref = Ref<SceneObject>(object);
    return true;
}

} // namespace

// Accepts a JSON number of any storage form if it is whole and lies from min to max, both
// included. Use out only after true is returned: on failure it may be untouched, zero or the
// number that was out of range.
bool ReadInteger(ReadContext& context, long long min, long long max, std::string_view expected,
                 long long& out)
{
    const LevelJson& value = context.Value();
    bool whole = false;
    bool inRange = false;
    // The number for the messages, kept as a double so the three branches share them. An integer
    // beyond 2^53 may be rounded in the text; out does not pass through it in the integer
    // branches.
    double shown = 0.0;
    // Has to be tested first, because is_number_integer also answers true for unsigned values, and
    // the signed branch would wrap the large ones.
    if (value.is_number_unsigned())
    {
        const auto u = value.get<std::uint64_t>();
        whole = true;
        // The comparison in unsigned form must precede the casts: 18446744073709551615 cast to
        // long long is -1, which would pass as an int within range.
        inRange = u <= static_cast<std::uint64_t>(std::numeric_limits<long long>::max()) &&
                  static_cast<long long>(u) >= min && static_cast<long long>(u) <= max;
        out = inRange ? static_cast<long long>(u) : 0;
        shown = static_cast<double>(u);
    }
    else if (value.is_number_integer())
    {
        const auto i = value.get<long long>();
        whole = true;
        inRange = i >= min && i <= max;
        out = i;
        shown = static_cast<double>(i);
    }
    else if (value.is_number_float())
    {
        // 3.0 is as good as 3; 2.5 is not an integer.
        const double d = value.get<double>();
        // The finiteness test is needed because infinity equals its own floor and would otherwise
        // count as whole.
        whole = std::isfinite(d) && d == std::floor(d);
        inRange = whole && d >= static_cast<double>(min) && d <= static_cast<double>(max);
        out = inRange ? static_cast<long long>(d) : 0;
        shown = d;
    }
    else
    {
        return context.Expected(expected);
    }
    if (!whole) return context.Fail("expected " + std::string(expected) + ", found " + FormatNumber(shown));
    if (!inRange)
        return context.Fail("expected " + std::string(expected) + " from " + std::to_string(min) + " to " +
                            std::to_string(max) + ", found " + FormatNumber(shown));
    return true;
}

// The caller's out must have room for maxCount floats; elements the file omits are not written. A
// bad element can leave out partly filled, which is why the readers above pass a local array and
// set their field only after success.
bool ReadNumbers(ReadContext& context, std::size_t minCount, std::size_t maxCount, std::string_view expected,
                 float* out)
{
    const LevelJson& value = context.Value();
    if (!value.is_array() || value.size() < minCount || value.size() > maxCount)
        return context.Expected(expected);
    for (std::size_t i = 0; i < value.size(); ++i)
        if (!context.ReadElement(i, out[i])) return false;
    return true;
}

// The JSON type decides which type the variable holds. Integers are stored as double, so 3 becomes
// 3.0, and null is refused.
bool ReadVariableValue(ReadContext& context, VariableValue& out)
{
    const LevelJson& value = context.Value();
    if (value.is_number())
        out = value.get<double>();
    else if (value.is_boolean())
        out = value.get<bool>();
    else if (value.is_string())
        out = value.get<std::string>();
    else if (value.is_array() && value.size() == 3)
    {
        Vec3 v;
        // Read into a local first, so that out keeps its old value when one of the three elements
        // is not a number.
        if (!context.Read(v)) return false;
        out = v;
    }
    else
        return context.Expected("a number, true or false, a string or [x, y, z]");
    return true;
}

TypeRegistry::TypeRegistry()
{
    Reader(FieldTypeOf<bool>(), ReadBool);
    Reader(FieldTypeOf<int>(), ReadInt);
    Reader(FieldTypeOf<float>(), ReadFloat);
    Reader(FieldTypeOf<double>(), ReadDouble);
    Reader(FieldTypeOf<std::string>(), ReadString);
    Reader(FieldTypeOf<Vec2>(), ReadVec2);
    Reader(FieldTypeOf<Vec3>(), ReadVec3);
    Reader(FieldTypeOf<Quat>(), ReadEuler);
    Reader(FieldTypeOf<Rgba>(), ReadRgba);
    Reader(FieldTypeOf<Ref<SceneObject>>(), ReadObjectRef);
    Reader(FieldTypeOf<VariableValue>(), [](ReadContext& context, void* field)
           { return ReadVariableValue(context, *static_cast<VariableValue*>(field)); });
    // Vector records just the element's type, whose reader is needed only when a level is read.
    // Vector<bool> cannot join these: the append function returns the address of the last item,
    // and std::vector<bool> has no bool to point to.
    Vector<int>();
    Vector<float>();
    Vector<double>();
    Vector<std::string>();
    Vector<Vec3>();
    Vector<Ref<SceneObject>>();
    Callback<>();
    Callback<bool>();
}

TypeRegistry::~TypeRegistry() = default;

void TypeRegistry::Reader(FieldType type, ReadFn read)
{
    m_Readers[type] = std::move(read);
}

// A base holds one such function, and a second call replaces the first, so a single function must
// handle all the short forms of its base.
void TypeRegistry::Compact(FieldType base, CompactFn read)
{
    m_Compacts[base] = std::move(read);
}

const TypeRegistry::OperationType* TypeRegistry::FindOperation(FieldType component, std::string_view name) const
{
    const auto found = m_Operations.find(component);
    if (found == m_Operations.end()) return nullptr;
    for (const OperationType& operation : found->second)
        if (operation.name == name) return &operation;
    return nullptr;
}

std::vector<std::string> TypeRegistry::OperationNames(FieldType component) const
{
    std::vector<std::string> names;
    if (const auto found = m_Operations.find(component); found != m_Operations.end())
        for (const OperationType& operation : found->second)
            names.push_back(operation.name);
    return names;
}

// The result points into m_Components; adding another component type can reallocate that vector
// and leave the pointer dangling.
const TypeRegistry::ComponentType* TypeRegistry::FindComponent(std::string_view name) const
{
    for (const ComponentType& c : m_Components)
        if (c.name == name) return &c;
    return nullptr;
}

// Names are kept apart by base, so two bases may each have a kind of the same name.
const TypeRegistry::KindType* TypeRegistry::FindKind(FieldType base, std::string_view name) const
{
    const auto it = m_Kinds.find(base);
    if (it == m_Kinds.end()) return nullptr;
    for (const KindType& k : it->second)
        if (k.name == name) return &k;
    return nullptr;
}

const std::vector<TypeRegistry::KindType>* TypeRegistry::KindsOf(FieldType base) const
{
    const auto it = m_Kinds.find(base);
    return it != m_Kinds.end() ? &it->second : nullptr;
}

bool TypeRegistry::IsKindName(std::string_view name) const
{
    for (const auto& [base, kinds] : m_Kinds)
        for (const KindType& k : kinds)
            if (k.name == name) return true;
    return false;
}

const ReadFn* TypeRegistry::FindReader(FieldType type) const
{
    const auto it = m_Readers.find(type);
    return it != m_Readers.end() ? &it->second : nullptr;
}

const CompactFn* TypeRegistry::FindCompact(FieldType base) const
{
    const auto it = m_Compacts.find(base);
    return it != m_Compacts.end() ? &it->second : nullptr;
}

void TypeRegistry::AddComponent(ComponentType type, FieldType refType, BindRefFn bindRef)
{
    // Copied now because type is moved from below, and the Ref reader still needs the name for its
    // messages.
    const std::string name = type.name;
    bool replaced = false;
    for (ComponentType& c : m_Components)
    {
        if (c.name == type.name)
        {
            // Replacing in place keeps the type's position in Components().
            c = std::move(type);
            replaced = true;
            break;
        }
    }
    if (!replaced) m_Components.push_back(std::move(type));
    AddRefReader(name, refType, bindRef);
}

// The name serves only the messages; bindRef alone knows the component type and looks it up on the
// object.
void TypeRegistry::AddRefReader(std::string name, FieldType refType, BindRefFn bindRef)
{
    Reader(refType,
           [name, bindRef](ReadContext& context, void* field)
           {
               const LevelJson& value = context.Value();
               if (value.is_null()) return bindRef(field, nullptr);
               if (!value.is_string()) return context.Expected("the name of an object with a " + name);
               const std::string& objectName = value.get_ref<const std::string&>();
               SceneObject* object = context.FindObject(objectName);
               if (object == nullptr) return context.FailMissingObject(objectName);
               // bindRef assigns before it answers, so an object without the component has already
               // left the reference empty when this error is reported.
               if (!bindRef(field, object))
                   return context.Fail("object \"" + objectName + "\" has no " + name);
               return true;
           });
}

void TypeRegistry::AddKind(FieldType base, KindType kind)
{
    std::vector<KindType>& kinds = m_Kinds[base];
    for (KindType& k : kinds)
    {
        if (k.name == kind.name)
        {
            k = std::move(kind);
            return;
        }
    }
    kinds.push_back(std::move(kind));
}

// The node is looked up by base when the level is read, so kinds added after this call are found
// too. The assign functions cast without a check: whatever ReadNode yields must derive from base
// or be empty.
void TypeRegistry::AddNodeReader(FieldType fieldType, FieldType base, AssignNodeFn assign)
{
    Reader(fieldType,
           [base, assign](ReadContext& context, void* field)
           {
               std::unique_ptr<Describable> node;
               if (!context.ReadNode(base, node)) return false;
               assign(field, std::move(node));
               return true;
           });
}

void TypeRegistry::AddEnum(FieldType type, std::vector<std::pair<std::string, long long>> values,
                           void (*assign)(void*, long long))
{
    std::vector<std::string> names;
    // The names are gathered before the lambda's captures move values away.
    for (const auto& v : values)
        names.push_back(v.first);
    Reader(type,
           [values = std::move(values), names = std::move(names), assign](ReadContext& context, void* field)
           {
               const LevelJson& value = context.Value();
               if (!value.is_string()) return context.Expected("one of " + ListNames(names));
               const std::string& name = value.get_ref<const std::string&>();
               // Names must match exactly, and the first match wins if one is listed twice. With
               // Open as 0 and Closed as 1, "Closed" assigns 1 and "closed" fails with the list of
               // names.
               for (const auto& [valueName, number] : values)
               {
                   if (valueName == name)
                   {
                       assign(field, number);
                       return true;
                   }
               }
               return context.Fail(UnknownNameMessage("value", name, names, "expected one of"));
           });
}

void TypeRegistry::AddStruct(FieldType type, void (*describe)(void*, FieldVisitor&), StructWarningFn warning)
{
    Reader(type,
           [describe, warning = std::move(warning)](ReadContext& context, void* field)
           {
               if (!context.Value().is_object()) return context.Expected("an object");
               if (!context.ReadFields(field, describe, {})) return false;
               // Runs after the fields are read, so the check sees the finished record. Its
               // message becomes a warning and the read still succeeds.
               if (warning)
               {
                   // Lets the check tell a field that was left out from one given its default
                   // value, which the record alone cannot show. It refers to the JSON and lives
                   // only for the call, so a check must not keep it.
                   struct Members final : GivenFields
                   {
                       const LevelJson& object;
                       explicit Members(const LevelJson& o) : object(o) {}
                       bool Has(std::string_view key) const override { return object.contains(std::string(key)); }
                   };
                   const std::string message = warning(field, Members(context.Value()));
                   if (!message.empty()) context.Warn(message);
               }
               return true;
           });
}

void TypeRegistry::AddVector(FieldType type, FieldType element, void (*clear)(void*), void* (*append)(void*))
{
    Reader(type,
           [element, clear, append](ReadContext& context, void* field)
           {
               const LevelJson& value = context.Value();
               if (!value.is_array()) return context.Expected("an array");
               // The file's array replaces the default items instead of extending them: a default
               // of {1, 2} with [5] in the file gives {5}, and [] gives an empty vector.
               clear(field);
               // Each element is read completely before the next append, which may reallocate the
               // vector and invalidate the earlier pointer. After a failure the items read so far,
               // and the one that failed, remain in the field.
               for (std::size_t i = 0; i < value.size(); ++i)
                   if (!context.ReadElement(i, element, append(field))) return false;
               return true;
           });
}

} // namespace vigil
