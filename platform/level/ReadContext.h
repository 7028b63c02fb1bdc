#pragma once
// What a field reader sees while a level file is read: the JSON value at hand, its place in the file
// (a JSON pointer such as /objects/3/components/1/m_Radius), the registry and the objects of the level.
// The first failure is kept, complete with file and pointer ("demo.json: /objects/3 (Guard)/components/1/
// m_Radius: expected a number, found a string"); reading stops there.
//
// Only registration code that writes readers of its own includes this header; it brings in JSON.
#include "platform/level/TypeRegistry.h"
#include "platform/scripting/Variables.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vigil
{

// Object members keep the order of the file.
using LevelJson = nlohmann::ordered_json;

// Sources, instructions and conditions may hold one another; deeper than this, a file is refused
// rather than read by ever deeper recursion.
constexpr int MAX_NODE_DEPTH = 64;

struct LevelAssets;

// One reading of one file, shared by every context made while it runs.
struct ReadState
{
    ReadState(const TypeRegistry& registry_, std::string fileLabel_)
        : registry(registry_), fileLabel(std::move(fileLabel_))
    {
    }

    const TypeRegistry& registry;
    std::string fileLabel;
    std::vector<std::string> path; // pointer segments of the value being read, unescaped
    std::string error;             // the first failure, complete; empty while all is well
    std::vector<std::string> warnings; // complete, in the order met; the load still succeeds
    int nodeDepth = 0;                 // nodes being read inside one another now
    std::vector<SceneObject*> objects;                        // the level's objects, in file order
    std::unordered_map<std::string, std::size_t> objectIndex; // their places in `objects` by name
    const LevelAssets* assets = nullptr;                   // what the file declares; null outside a load
    const LevelJson* root = nullptr; // the file as read so far, for the names of its objects; may be null

    bool Failed() const { return !error.empty(); }
    // The pointer of the current value, escaped ("~0" for "~", "~1" for "/"). A step into
    // /objects/N is followed by that object's name when the file gives it one ("/objects/4
    // (CoinLabel)/components/0"), so that a message says which object without counting.
    std::string Pointer() const;
};

class ReadContext
{
public:
    ReadContext(ReadState& state, const LevelJson& value) : m_State(state), m_Value(value) {}

    const LevelJson& Value() const { return m_Value; }
    const TypeRegistry& Registry() const { return m_State.registry; }
    ReadState& State() { return m_State; }
    // The level's object of that name, or null.
    SceneObject* FindObject(const std::string& name) const;

    // Each of these records a failure at this value (or one of its members) and returns false.
    bool Fail(std::string_view message);
    bool FailAt(std::string_view key, std::string_view message);
    // Records a warning at this value; reading goes on.
    void Warn(std::string_view message);
    // "expected <what>, found <what Value() is>".
    bool Expected(std::string_view what);
    // "no object named "<name>" in this level", with the nearest name when one is close.
    bool FailMissingObject(const std::string& name);

    // Reads this value as a field of `type` into `field`.
    bool Read(FieldType type, void* field);
    template <typename T> bool Read(T& field) { return Read(FieldTypeOf<T>(), &field); }
    // Reads a member of this object or an element of this array; the pointer grows by its key or index.
    bool ReadMember(std::string_view key, FieldType type, void* field);
    template <typename T> bool ReadMember(std::string_view key, T& field)
    {
        return ReadMember(key, FieldTypeOf<T>(), &field);
    }
    bool ReadElement(std::size_t index, FieldType type, void* field);
    template <typename T> bool ReadElement(std::size_t index, T& field)
    {
        return ReadElement(index, FieldTypeOf<T>(), &field);
    }

    // Reads the members of this object onto the fields that `describe` lists for `record`; members
    // named in `reserved` are left to the caller. `owner` names the record in messages.
    bool ReadFields(void* record, void (*describe)(void* record, FieldVisitor& visitor),
                    std::string_view owner, std::initializer_list<std::string_view> reserved = {});
    bool ReadFields(Describable& record, std::string_view owner,
                    std::initializer_list<std::string_view> reserved = {});

    // Reads a node of `base`: null (no node), {"type": "<kind>", fields...} or a short form.
    bool ReadNode(FieldType base, std::unique_ptr<Describable>& node);

    // What a JSON value is, for messages: "a string", "a number", "an array of 2 values"...
    static std::string Describe(const LevelJson& value);

private:
    bool ReadChild(const LevelJson& child, std::string segment, FieldType type, void* field);

    ReadState& m_State;
    const LevelJson& m_Value;
};

// Building blocks for readers. Each fails through the context, naming `expected` where the value is
// of the wrong kind.
// A whole number in [min, max] (3.0 counts as 3).
bool ReadInteger(ReadContext& context, long long min, long long max, std::string_view expected,
                 long long& out);
// An array of minCount to maxCount numbers into out[0..size).
bool ReadNumbers(ReadContext& context, std::size_t minCount, std::size_t maxCount, std::string_view expected,
                 float* out);
// A variable's value: a number, true or false, a string or [x, y, z].
bool ReadVariableValue(ReadContext& context, VariableValue& out);

// The shortest text that reads back as `value`: "1e+39" rather than all of its digits.
std::string ShortestNumber(double value);

// The candidate a designer most likely meant by `name` (the same but for case, or a couple of
// letters off), or empty when none is close.
std::string ClosestName(std::string_view name, const std::vector<std::string>& candidates);
// ", did you mean "<closest>"?" or " (<listIntro>: a, b, c)" (at most eight names), or empty when
// there are no candidates.
std::string NameSuggestion(std::string_view name, const std::vector<std::string>& candidates,
                           std::string_view listIntro);
// "a, b, c", at most eight names, then ", ... (N in all)".
std::string ListNames(const std::vector<std::string>& names);
// "unknown <what> "<name>"", then a "did you mean" or a short list of the candidates.
std::string UnknownNameMessage(std::string_view what, std::string_view name,
                               const std::vector<std::string>& candidates,
                               std::string_view listIntro = "known");

// The place one more step down the pointer (a key or an array index), for as long as it lives: a
// reader of a section walks into its members with it so that a failure names the whole place.
class PathStep
{
public:
    PathStep(ReadState& state, std::string segment) : m_State(state) { m_State.path.push_back(std::move(segment)); }
    PathStep(const PathStep&) = delete;
    PathStep& operator=(const PathStep&) = delete;
    ~PathStep() { m_State.path.pop_back(); }

private:
    ReadState& m_State;
};

// Fails at the first key of the object at hand that is not among `keys`, listing them.
bool CheckKnownKeys(ReadContext& context, const std::vector<std::string>& keys);

// How messages name an operation's argument kind ("a number") and whether a value is of that kind.
const char* OperationArgName(OperationArg kind);
bool IsOperationArg(const VariableValue& value, OperationArg kind);

} // namespace vigil
