/*
 * Reads JSON values into C++ fields, records and nodes, and builds the message when a value does
 * not fit. Read looks up the reader for a field's type in the registry; that reader can call
 * ReadMember, ReadElement, ReadFields or ReadNode, which go down into the child values, so reading
 * is recursive. The contexts made for children share one ReadState with the path to the current
 * value, the first error, the warnings and the node depth. Whatever is pushed or counted up on the
 * way in must be undone on the way out, on failure too. The remaining functions find near-miss
 * names for the messages.
 */
#include "platform/level/ReadContext.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

namespace vigil
{

namespace
{

// Lists the fields a record's Describe names, in its order.
class FieldCollector final : public FieldVisitor
{
public:
    // value points into the record being read, so the collected fields are usable only while that
    // record stays alive and in place. name is a view of the text that Describe passed in.
    struct Field
    {
        std::string_view name;
        FieldType type;
        void* value;
    };

    // Returns null for an unknown name. The pointer leads into m_Fields and may dangle once
    // another field is collected, so describe the record completely before looking anything up.
    const Field* Find(std::string_view name) const
    {
        for (const Field& f : m_Fields)
            if (f.name == name) return &f;
        return nullptr;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Field& f : m_Fields)
            names.emplace_back(f.name);
        return names;
    }

protected:
    void Visit(std::string_view name, FieldType type, void* value) override
    {
        m_Fields.push_back({name, type, value});
    }

private:
    std::vector<Field> m_Fields;
};

bool SameLetter(char a, char b)
{
    // tolower is undefined for negative values other than EOF, and a plain char outside ASCII can
    // be negative, hence the casts.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Case-insensitive edit distance, for "did you mean", when it is at most `cap`; cap + 1 otherwise.
// Only the cells within `cap` of the diagonal can lead to such a distance, and once a whole row of
// them is past `cap` the rest cannot come back under it, so a long name far from every candidate
// costs a walk along its length rather than a table of both lengths.
std::size_t EditDistanceUpTo(std::string_view a, std::string_view b, std::size_t cap)
{
    const std::size_t far = cap + 1;
    // The difference in length alone needs that many insertions or deletions, so a gap above the
    // cap settles the answer at once. The sizes are unsigned, so the smaller is taken from the
    // larger.
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > cap) return far;
    // row[j]: the distance between the first i letters of a and the first j of b, or `far` outside
    // the band or beyond the cap.
    std::vector<std::size_t> row(b.size() + 1, far);
    for (std::size_t j = 0; j <= b.size() && j <= cap; ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
    {
        // With a cap of 2 and i = 5, only columns 3 to 7 are worked out, or fewer if b ends
        // sooner.
        const std::size_t lo = i > cap ? i - cap : 1;
        const std::size_t hi = std::min(b.size(), i + cap);
        // The previous row's cell at lo - 1 must be saved before the next line overwrites it with
        // this row's left edge. That edge is i deletions while column 0 is still within the cap,
        // and far otherwise.
        std::size_t diagonal = row[lo - 1];
        row[lo - 1] = lo == 1 && i <= cap ? i : far;
        std::size_t rowBest = row[lo - 1];
        for (std::size_t j = lo; j <= hi; ++j)
        {
            const std::size_t above = row[j];
            const std::size_t d = std::min({above + 1, row[j - 1] + 1, diagonal + (SameLetter(a[i - 1], b[j - 1]) ? 0 : 1)});
            row[j] = std::min(d, far);
            rowBest = std::min(rowBest, row[j]);
            diagonal = above;
        }
        if (rowBest > cap) return far;
    }
    return row[b.size()];
}

// Escapes a key for a JSON Pointer: "a/b" becomes a~1b, so a slash inside a key is not mistaken
// for a separator.
void AppendEscaped(std::string& out, std::string_view segment)
{
    for (char c : segment)
    {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
}

// The name the file gives the object at /objects/<index>, or null when it gives none (yet).
const std::string* ObjectName(const LevelJson* root, std::string_view index)
{
    // The whole segment has to be a number: "12" is an index, while "12a" stops short of the end
    // and gives null. The name returned at the end points into the JSON tree and lasts only as
    // long as that tree is unchanged.
    std::size_t i = 0;
    const auto [end, failed] = std::from_chars(index.data(), index.data() + index.size(), i);
    if (failed != std::errc() || end != index.data() + index.size() || root == nullptr || !root->is_object())
        return nullptr;
    const auto objects = root->find("objects");
    if (objects == root->end() || !objects->is_array() || i >= objects->size()) return nullptr;
    const LevelJson& object = (*objects)[i];
    if (!object.is_object()) return nullptr;
    const auto name = object.find("name");
    if (name == object.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) return nullptr;
    return &name->get_ref<const std::string&>();
}

} // namespace

// Ten names give the first eight followed by ", ... (10 in all)".
std::string ListNames(const std::vector<std::string>& names)
{
    constexpr std::size_t SHOWN = 8; // a longer list stops helping
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < SHOWN; ++i)
        text += (i == 0 ? "" : ", ") + names[i];
    if (names.size() > SHOWN) text += ", ... (" + std::to_string(names.size()) + " in all)";
    return text;
}

// The path objects, 2, components, 0 becomes /objects/2 (Lamp)/components/0 when the file names
// that object "Lamp". The name is only an aid for the person reading the message.
std::string ReadState::Pointer() const
{
    std::string pointer;
    for (std::size_t i = 0; i < path.size(); ++i)
    {
        pointer += '/';
        AppendEscaped(pointer, path[i]);
        if (i == 1 && path[0] == "objects")
            if (const std::string* name = ObjectName(root, path[1])) pointer += " (" + *name + ")";
    }
    return pointer;
}

// The index maps a name to a position in objects, so the two must be kept in step when objects are
// added.
SceneObject* ReadContext::FindObject(const std::string& name) const
{
    const auto it = m_State.objectIndex.find(name);
    return it != m_State.objectIndex.end() ? m_State.objects[it->second] : nullptr;
}

// Only the first failure is kept, so a caller that fails again on the way out does not cover up
// the cause. The text is built at once, while the path still leads to the bad value. The result is
// false so that readers can return the call directly.
bool ReadContext::Fail(std::string_view message)
{
    if (!m_State.Failed())
    {
        m_State.error = m_State.fileLabel;
        if (!m_State.path.empty()) m_State.error += ": " + m_State.Pointer();
        m_State.error += ": ";
        m_State.error += message;
    }
    return false;
}

// Unlike an error, a warning does not stop the read, and each one is kept.
void ReadContext::Warn(std::string_view message)
{
    std::string line = m_State.fileLabel;
    if (!m_State.path.empty()) line += ": " + m_State.Pointer();
    line += ": ";
    line += message;
    m_State.warnings.push_back(std::move(line));
}

// The key is on the path only during the call, so the message points at the member and not just at
// the object around it.
bool ReadContext::FailAt(std::string_view key, std::string_view message)
{
    m_State.path.emplace_back(key);
    Fail(message);
    m_State.path.pop_back();
    return false;
}

bool ReadContext::Expected(std::string_view what)
{
    return Fail("expected " + std::string(what) + ", found " + Describe(m_Value));
}

bool ReadContext::FailMissingObject(const std::string& name)
{
    std::string message = "no object named \"" + name + "\" in this level";
    std::vector<std::string> names;
    names.reserve(m_State.objects.size());
    for (const SceneObject* object : m_State.objects)
        names.push_back(object->GetName());
    const std::string closest = ClosestName(name, names);
    if (!closest.empty()) message += ", did you mean \"" + closest + "\"?";
    return Fail(message);
}

bool ReadContext::Read(FieldType type, void* field)
{
    const ReadFn* read = m_State.registry.FindReader(type);
    if (read == nullptr) return Fail("this field's type cannot be set from a level file");
    return (*read)(*this, field);
}

// The segment is popped on failure as well, or later messages would show a wrong path. The error
// does not suffer, since Fail has already built its text inside Read.
bool ReadContext::ReadChild(const LevelJson& child, std::string segment, FieldType type, void* field)
{
    m_State.path.push_back(std::move(segment));
    ReadContext context(m_State, child);
    const bool ok = context.Read(type, field);
    m_State.path.pop_back();
    return ok;
}

bool ReadContext::ReadMember(std::string_view key, FieldType type, void* field)
{
    if (!m_Value.is_object()) return Expected("an object");
    const auto it = m_Value.find(std::string(key));
    // A missing member is reported at the object that lacks it, because the key is not on the path
    // yet.
    if (it == m_Value.end()) return Fail("missing \"" + std::string(key) + "\"");
    return ReadChild(*it, std::string(key), type, field);
}

bool ReadContext::ReadElement(std::size_t index, FieldType type, void* field)
{
    if (!m_Value.is_array()) return Expected("an array");
    if (index >= m_Value.size()) return Fail("missing element " + std::to_string(index));
    return ReadChild(m_Value[index], std::to_string(index), type, field);
}

// Goes by the members in the file, not by the record's fields: a field the file leaves out keeps
// its value, and an unknown member is an error. Reserved names, such as "type" for nodes, are
// skipped because the caller handles them.
bool ReadContext::ReadFields(void* record, void (*describe)(void*, FieldVisitor&), std::string_view owner,
                             std::initializer_list<std::string_view> reserved)
{
    if (!m_Value.is_object()) return Expected("an object");
    FieldCollector fields;
    describe(record, fields);
    for (auto it = m_Value.begin(); it != m_Value.end(); ++it)
    {
        const std::string& key = it.key();
        if (std::find(reserved.begin(), reserved.end(), key) != reserved.end()) continue;
        const FieldCollector::Field* field = fields.Find(key);
        if (field == nullptr)
        {
            const std::string subject = owner.empty() ? std::string("this record") : std::string(owner);
            std::string message = subject + " has no field \"" + key + "\"";
            const std::vector<std::string> names = fields.Names();
            if (names.empty())
                message += " (it has no fields)";
            else
                message += NameSuggestion(key, names, "its fields");
            return FailAt(key, message);
        }
        if (!ReadChild(it.value(), key, field->type, field->value)) return false;
    }
    return true;
}

bool ReadContext::ReadFields(Describable& record, std::string_view owner,
                             std::initializer_list<std::string_view> reserved)
{
    return ReadFields(
        &record, [](void* r, FieldVisitor& v) { static_cast<Describable*>(r)->Describe(v); }, owner,
        reserved);
}

// null empties the node and succeeds, a value that is not an object goes to the field type's short
// form, and an object is made from its "type". In that last case node is replaced only after all
// fields have been read.
bool ReadContext::ReadNode(FieldType base, std::unique_ptr<Describable>& node)
{
    const TypeRegistry& registry = m_State.registry;
    if (m_Value.is_null())
    {
        node.reset();
        return true;
    }
    if (!m_Value.is_object())
    {
        if (const CompactFn* compact = registry.FindCompact(base)) return (*compact)(*this, node);
        return Expected("an object with \"type\"");
    }
    const auto typeIt = m_Value.find("type");
    if (typeIt == m_Value.end()) return Fail("missing \"type\"");
    if (!typeIt->is_string()) return FailAt("type", "expected a type name, found " + Describe(*typeIt));
    const std::string& name = typeIt->get_ref<const std::string&>();
    const TypeRegistry::KindType* kind = registry.FindKind(base, name);
    if (kind == nullptr)
    {
        std::vector<std::string> names;
        if (const auto* kinds = registry.KindsOf(base))
            for (const auto& k : *kinds)
                names.push_back(k.name);
        // A name close to one that fits is treated as a typo and gets a hint. Only without such a
        // neighbour is a name registered for another base reported as not fitting here.
        if (ClosestName(name, names).empty() && registry.IsKindName(name))
            return FailAt("type",
                          "type \"" + name + "\" does not fit here (known here: " + ListNames(names) + ")");
        return FailAt("type", UnknownNameMessage("type", name, names, "known here"));
    }
    // Nodes can contain nodes, so this bounds the recursion by the number of enclosing nodes still
    // being read.
    if (m_State.nodeDepth >= MAX_NODE_DEPTH)
        return Fail("nodes are nested more than " + std::to_string(MAX_NODE_DEPTH) +
                    " deep here (sources, instructions and conditions inside one another)");
    std::unique_ptr<Describable> made = kind->make();
    ++m_State.nodeDepth;
    const bool read = ReadFields(*made, kind->name, {"type"});
    --m_State.nodeDepth;
    if (!read) return false;
    node = std::move(made);
    return true;
}

std::string ReadContext::Describe(const LevelJson& value)
{
    switch (value.type())
    {
    case LevelJson::value_t::null:
        return "null";
    case LevelJson::value_t::boolean:
        return "a boolean";
    case LevelJson::value_t::number_integer:
    case LevelJson::value_t::number_unsigned:
    case LevelJson::value_t::number_float:
        return "a number";
    case LevelJson::value_t::string:
        return "a string";
    case LevelJson::value_t::array:
        if (value.empty()) return "an empty array";
        return value.size() == 1 ? "an array of 1 value"
                                 : "an array of " + std::to_string(value.size()) + " values";
    case LevelJson::value_t::object:
        return "an object";
    default:
        return "an unreadable value";
    }
}

std::string ShortestNumber(double value)
{
    // The longest result, such as -2.2250738585072014e-308, takes 24 characters. to_chars writes
    // no terminator, so the length comes from result.ptr.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string ClosestName(std::string_view name, const std::vector<std::string>& candidates)
{
    // A couple of edits for longer names, one for short ones: further than that is a different name.
    const std::size_t limit = name.size() >= 6 ? 2 : (name.size() >= 3 ? 1 : 0);
    std::string best;
    // Starting one past the limit means that a candidate has to be within it to count. Swapped
    // letters cost two edits: "Lihgts", with six letters, still finds "Lights", but "Txet", with
    // four, does not find "Text". On a tie the earlier candidate stays.
    std::size_t bestDistance = limit + 1;
    for (const std::string& candidate : candidates)
    {
        // Only a candidate nearer than the best so far can change the answer.
        const std::size_t d = EditDistanceUpTo(name, candidate, bestDistance - 1);
        // Distance 0 ignores case. A candidate that differs only in case is the answer at once,
        // while one equal to the name is no suggestion and is passed over by d > 0 below.
        const bool caseOnly = d == 0 && candidate != name;
        if (caseOnly) return candidate;
        if (d < bestDistance && d > 0)
        {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

// Ends a message with the closest name, else with the list of candidates, else with nothing when
// there are none.
std::string NameSuggestion(std::string_view name, const std::vector<std::string>& candidates,
                           std::string_view listIntro)
{
    const std::string closest = ClosestName(name, candidates);
    if (!closest.empty()) return ", did you mean \"" + closest + "\"?";
    if (candidates.empty()) return {};
    return " (" + std::string(listIntro) + ": " + ListNames(candidates) + ")";
}

std::string UnknownNameMessage(std::string_view what, std::string_view name,
                               const std::vector<std::string>& candidates, std::string_view listIntro)
{
    return "unknown " + std::string(what) + " \"" + std::string(name) + "\"" +
           NameSuggestion(name, candidates, listIntro);
}

// The context's value must be an object, because key() is not available for the elements of an
// array. The first unknown key ends the check.
bool CheckKnownKeys(ReadContext& context, const std::vector<std::string>& keys)
{
    for (auto it = context.Value().begin(); it != context.Value().end(); ++it)
        if (std::find(keys.begin(), keys.end(), it.key()) == keys.end())
            return context.FailAt(it.key(), UnknownNameMessage("key", it.key(), keys, "known keys"));
    return true;
}

const char* OperationArgName(OperationArg kind)
{
    switch (kind)
    {
    case OperationArg::Number: return "a number";
    case OperationArg::Bool: return "true or false";
    case OperationArg::Text: return "a string";
    }
    return "a value";
}

// Nothing is converted here: the text "1" does not count as a number, and a number has to be held
// as a double.
bool IsOperationArg(const VariableValue& value, OperationArg kind)
{
    switch (kind)
    {
    case OperationArg::Number: return std::holds_alternative<double>(value);
    case OperationArg::Bool: return std::holds_alternative<bool>(value);
    case OperationArg::Text: return std::holds_alternative<std::string>(value);
    }
    return false;
}

} // namespace vigil
