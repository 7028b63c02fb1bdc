/*
 * Turns dynamically typed values into the kind a reader asks for, and keeps the named sets and
 * lists that hold them. The conversions never fail: a kind that does not fit reads as zero, false,
 * empty text or null. Every store into a set or list goes the same way: the container is changed
 * first, then the change is recorded if a runtime is attached and tracing, and last EventChange is
 * raised, so listeners already see the new content.
 */
#include "platform/scripting/Variables.h"

#include "platform/runtime/Trace.h"
#include "platform/scene/Scene.h"

#include <cmath>
#include <cstdint>

#include "platform/scripting/ValueSource.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <limits>

namespace vigil
{

namespace
{
// Shared result for unknown names and out-of-range indices; the getters return references, so it
// has to outlive every call.
const VariableValue EMPTY{};
}

// Text is not parsed: "5" reads as 0, while true reads as 1.
double VariableAsNumber(const VariableValue& v)
{
    if (const double* d = std::get_if<double>(&v))
        return *d;
    if (const bool* b = std::get_if<bool>(&v))
        return *b ? 1.0 : 0.0;
    return 0.0;
}

int VariableAsInteger(const VariableValue& v)
{
    const double d = VariableAsNumber(v);
    if (std::isnan(d))
        return 0;
    // Clamping comes before the cast because converting a double outside int's range is undefined.
    // So 1e12 gives 2147483647, and -3.9 passes through to become -3.
    if (d <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (d >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(d); // truncates toward zero
}

// Any number but zero is true, NaN included; text is false whatever it says, even "true".
bool VariableAsBool(const VariableValue& v)
{
    if (const bool* b = std::get_if<bool>(&v))
        return *b;
    if (const double* d = std::get_if<double>(&v))
        return *d != 0.0;
    return false;
}

std::string VariableAsText(const VariableValue& v)
{
    if (const std::string* s = std::get_if<std::string>(&v))
        return *s;
    if (const double* d = std::get_if<double>(&v))
        return FormatNumber(*d);
    if (const bool* b = std::get_if<bool>(&v))
        return *b ? "true" : "false";
    // The reference is resolved at each reading, so the text follows the object's current name and
    // is empty once the reference yields null.
    if (const Ref<SceneObject>* r = std::get_if<Ref<SceneObject>>(&v))
        return r->Get() != nullptr ? r->Get()->GetName() : std::string();
    return std::string();
}

Vec3 VariableAsPosition(const VariableValue& v)
{
    if (const Vec3* p = std::get_if<Vec3>(&v))
        return *p;
    if (const Ref<SceneObject>* r = std::get_if<Ref<SceneObject>>(&v))
        return r->Get() != nullptr ? r->Get()->GetPosition() : Vec3::Zero();
    return Vec3::Zero();
}

SceneObject* VariableAsObject(const VariableValue& v)
{
    if (const Ref<SceneObject>* r = std::get_if<Ref<SceneObject>>(&v))
        return r->Get();
    return nullptr;
}

bool VariableEquals(const VariableValue& a, const VariableValue& b)
{
    // Kinds are never converted for comparison: the number 1 and true differ. The equal index also
    // makes the std::get below valid.
    if (a.index() != b.index())
        return false;
    // References are equal when they resolve to the same object, so two that both resolve to null
    // are equal as well.
    if (const Ref<SceneObject>* r = std::get_if<Ref<SceneObject>>(&a))
        return r->Get() == std::get<Ref<SceneObject>>(b).Get();
    return a == b;
}

const VariableValue& VariableSet::Get(const std::string& name) const
{
    const auto it = m_Index.find(name);
    return it != m_Index.end() ? it->second : EMPTY;
}

namespace
{
// A point, a rotation (as its Euler degrees) or a colour as "(x, y, z)", "(r, g, b, a)"; empty for
// any other kind.
std::string VectorText(const VariableValue& value)
{
    const auto numbers = [](std::initializer_list<float> parts) {
        std::string text = "(";
        for (const float part : parts)
        {
            const std::string number = FormatNumber(part);
            // What rounds to zero reads 0, whichever side it came from (a rotation's -0).
            text += (text.size() > 1 ? ", " : "") + (number == "-0" ? std::string("0") : number);
        }
        return text + ")";
    };
    if (const Vec3* p = std::get_if<Vec3>(&value))
        return numbers({p->x, p->y, p->z});
    if (const Quat* q = std::get_if<Quat>(&value))
    {
        const Vec3 euler = q->EulerAngles();
        return numbers({euler.x, euler.y, euler.z});
    }
    if (const Rgba* c = std::get_if<Rgba>(&value))
        return numbers({c->r, c->g, c->b, c->a});
    return {};
}

TraceValue AsTrace(const VariableValue& value)
{
    if (const double* d = std::get_if<double>(&value))
    {
        // Whole numbers (counts, clock seconds) print whole.
        if (std::trunc(*d) == *d && std::fabs(*d) < 9007199254740992.0)
            return static_cast<std::int64_t>(*d);
        return *d;
    }
    if (const bool* b = std::get_if<bool>(&value))
        return *b;
    if (const Ref<SceneObject>* object = std::get_if<Ref<SceneObject>>(&value))
        return TraceName(object->Get());
    // Must precede the text fallback, since VariableAsText gives an empty string for points,
    // rotations and colours.
    if (std::string vector = VectorText(value); !vector.empty())
        return vector;
    return VariableAsText(value);
}
} // namespace

// Copying a set or list drops its trace target, so each component attaches its own here; stores
// made earlier are not traced.
void LocalNameVariables::OnCreate() { m_Variables.TraceChanges(GetScene().GetRuntime(), &GetObject()); }

void LocalListVariables::OnCreate() { m_List.TraceChanges(GetScene().GetRuntime(), &GetObject()); }

std::string ListItemsText(const std::vector<VariableValue>& items)
{
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        if (i > 0)
            text += ", ";
        const VariableValue& item = items[i];
        if (const double* d = std::get_if<double>(&item))
        {
            char digits[32];
            // to_chars writes the shortest digits that read back as the same double, without a
            // terminator, hence the append up to its end pointer. Numbers inside vectors go
            // through FormatNumber instead and are rounded.
            text.append(digits, std::to_chars(digits, digits + sizeof digits, *d).ptr);
        }
        else if (std::string vector = VectorText(item); !vector.empty())
            text += vector;
        else
            text += VariableAsText(item);
    }
    return text + "]";
}

void VariableSet::Set(const std::string& name, VariableValue value)
{
    auto it = m_Index.find(name);
    bool changed = true;
    if (it == m_Index.end())
    {
        // Only a new name is appended, so storing again keeps its place in the order.
        m_Names.push_back(name);
        it = m_Index.emplace(name, std::move(value)).first;
    }
    else
    {
        // Compared before the move overwrites the old value; from there on the new value is read
        // through `it`, as `value` has been moved from.
        changed = !VariableEquals(it->second, value);
        it->second = std::move(value);
    }
    if (changed && m_TraceRuntime != nullptr)
        if (Trace* trace = Tracing(*m_TraceRuntime))
            trace->Record(
                m_TraceOwner, trace->InEveryFrameWrites() ? TraceEvents::VariableTick : TraceEvents::VariableChange,
                {{TraceEvents::VariableChange.variable, m_TraceOwner != nullptr ? name : "Global." + name},
                 {TraceEvents::VariableChange.value, AsTrace(it->second)}});
    // Raised even when the stored value equals the old one; only the trace depends on `changed`.
    EventChange.Raise(name);
}

bool VariableSet::Remove(const std::string& name)
{
    if (m_Index.erase(name) == 0)
        return false;
    // Names and index must list the same variables. Removal raises no event and leaves no trace,
    // and a name set again later goes to the end of the order.
    std::erase(m_Names, name);
    return true;
}

// Each mutator ends here, with no check for an actual difference: storing an equal item or
// clearing an empty list still notifies. The whole list is turned into text for each record, but
// only while tracing.
void VariableList::NotifyChanged()
{
    if (m_TraceRuntime != nullptr)
        if (Trace* trace = Tracing(*m_TraceRuntime))
            trace->Record(m_TraceOwner, TraceEvents::ListChange,
                          {{TraceEvents::ListChange.list,
                            m_TraceOwner != nullptr ? std::string("Local") : "Global." + m_TraceName},
                           {TraceEvents::ListChange.items, ListItemsText(m_Items)}});
    EventChange.Raise();
}

void VariableList::Replace(std::vector<VariableValue> items)
{
    m_Items = std::move(items);
    NotifyChanged();
}

const VariableValue& VariableList::Get(std::size_t index) const { return index < m_Items.size() ? m_Items[index] : EMPTY; }

void VariableList::Set(std::size_t index, VariableValue value)
{
    // An index past the end is ignored without a notification.
    if (index >= m_Items.size())
        return;
    m_Items[index] = std::move(value);
    NotifyChanged();
}

void VariableList::Push(VariableValue value)
{
    m_Items.push_back(std::move(value));
    NotifyChanged();
}

void VariableList::Insert(std::size_t index, VariableValue value)
{
    // Past the end means append: index 9 in a list of 3 inserts at 3.
    index = std::min(index, m_Items.size());
    m_Items.insert(m_Items.begin() + static_cast<std::ptrdiff_t>(index), std::move(value));
    NotifyChanged();
}

bool VariableList::RemoveAt(std::size_t index)
{
    if (index >= m_Items.size())
        return false;
    m_Items.erase(m_Items.begin() + static_cast<std::ptrdiff_t>(index));
    NotifyChanged();
    return true;
}

void VariableList::Clear()
{
    m_Items.clear();
    NotifyChanged();
}

long long VariableList::IndexOf(const VariableValue& value) const
{
    // Matches by VariableEquals, so a null reference finds the first item whose object reference
    // also resolves to null.
    for (std::size_t i = 0; i < m_Items.size(); ++i)
        if (VariableEquals(m_Items[i], value))
            return static_cast<long long>(i);
    return -1;
}

VariableList& GlobalVariables::List(const std::string& name)
{
    auto it = m_Lists.find(name);
    if (it == m_Lists.end())
    {
        m_ListOrder.push_back(name);
        it = m_Lists.emplace(name, VariableList{}).first;
        // Attached to the element inside the map, because copying a list into place would not
        // carry the trace target along.
        it->second.TraceChanges(m_Runtime, nullptr, name);
    }
    return it->second;
}

// Unlike List, a lookup here creates nothing and gives null for an unknown name.
const VariableList* GlobalVariables::FindList(const std::string& name) const
{
    const auto it = m_Lists.find(name);
    return it != m_Lists.end() ? &it->second : nullptr;
}

} // namespace vigil
