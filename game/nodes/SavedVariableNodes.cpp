/*
 * Moves values between script variables and the runtime's PrefsStore, and turns a list designed on
 * a node into JSON text. The save and load pair agree on Base64 as the stored form, while
 * InstructionLoadPrefs reads the stored value as it is. These three get the store through StoreOf
 * before anything else, so a missing store ends them before a variable is touched. The JSON
 * instruction needs no store and writes only to its text target.
 */
#include "game/nodes/SavedVariableNodes.h"

#include "platform/app/Base64.h"
#include "platform/app/Log.h"
#include "platform/app/PrefsStore.h"
#include "platform/level/JsonWriter.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/ScriptError.h"

#include <type_traits>

namespace vigil::game
{

namespace
{
// The store of the runtime; an instruction without one ends with an error, since what it was asked
// to keep (or read) would silently be lost.
PrefsStore& StoreOf(const ScriptArgs& args)
{
    Runtime* runtime = args.GetRuntime();
    PrefsStore* store = runtime != nullptr ? runtime->GetServices().Find<PrefsStore>() : nullptr;
    if (store == nullptr)
        FailInstruction("there is no PrefsStore to keep values in");
    return *store;
}
} // namespace

// The default key matches that of InstructionLoadVarFromJSON, so a fresh pair of nodes meets on
// the same entry.
InstructionSaveVarToJSON::InstructionSaveVarToJSON() : variableName(ConstantText("language")), valueToSave(ConstantText("en")) {}

// The ::vigil:: qualifier is needed: an unqualified call would find this member first and recurse
// without end.
std::string InstructionSaveVarToJSON::Base64Encode(std::string_view plainText) { return ::vigil::Base64Encode(plainText); }

Task InstructionSaveVarToJSON::Run(ScriptArgs args)
{
    PrefsStore& store = StoreOf(args);
    const std::string key = variableName.Get(args);
    const std::string encoded = Base64Encode(valueToSave.Get(args));
    // This comes before Save, so the new value can be read back in this run even when writing to
    // disk fails. The text "en" is stored as "ZW4=".
    store.SetString(key, encoded);
    // No null check is needed, because StoreOf has already ended the instruction if there is no
    // runtime.
    Log& log = args.GetRuntime()->GetLog();
    // A save that did not reach the disk says so, rather than reporting a success.
    if (!store.Save())
        log.Warning("[InstructionSaveVarToJSON] " + key + " = " + encoded +
                    " is kept for this run only: the PrefsStore could not be written to " + store.Path().string() +
                    " (the error above says why)");
    else
        log.Info("[InstructionSaveVarToJSON] Saved " + key + " = " + encoded + " (Base64, written to the PrefsStore)");
    co_return;
}

InstructionLoadVarFromJSON::InstructionLoadVarFromJSON()
    : variableName(ConstantText("language")), storeResult(TextTarget::Make<SetStringNone>())
{
}

std::string InstructionLoadVarFromJSON::Base64Decode(std::string_view base64EncodedData)
{
    std::string error;
    std::optional<std::string> bytes = ::vigil::Base64Decode(base64EncodedData, &error);
    if (!bytes)
        FailInstruction("the stored value is not Base64: " + error);
    // Moves the string out of the optional instead of copying it.
    return *std::move(bytes);
}

Task InstructionLoadVarFromJSON::Run(ScriptArgs args)
{
    PrefsStore& store = StoreOf(args);
    const std::string key = variableName.Get(args);
    Log& log = args.GetRuntime()->GetLog();
    // An absent key is an expected case, such as before the first save: it is logged as a warning
    // and the target keeps its value.
    if (!store.HasKey(key))
    {
        log.Warning("[InstructionLoadVarFromJSON] Key not found in PrefsStore: " + key);
        co_return;
    }
    const std::string text = Base64Decode(store.GetString(key)); // ends with an error, the target unchanged
    storeResult.Set(args, text);
    log.Info("[InstructionLoadVarFromJSON] Loaded " + key + " = " + text + " (decoded from Base64, read from the PrefsStore)");
}

Task InstructionLoadPrefs::Run(ScriptArgs args)
{
    PrefsStore& store = StoreOf(args);
    LocalNameVariables* variables = myLocalNameVariable.Get();
    if (variables == nullptr)
        co_return;
    // Nothing is decoded here, so a text saved by InstructionSaveVarToJSON would arrive in its
    // Base64 form. An integer is converted because the variable receives its number as a double.
    if (isInteger)
        variables->m_Variables.Set(variable, static_cast<double>(store.GetInt(prefsName)));
    else
        variables->m_Variables.Set(variable, store.GetString(prefsName));
    co_return;
}

InstructionJSONCreateJSONList::InstructionJSONCreateJSONList() : stringToConvertToJSONList(TextTarget::Make<SetStringNone>()) {}

std::optional<std::string> InstructionJSONCreateJSONList::ToJson(JSONList& list, std::string* error)
{
    JsonWriter writer;
    // Each element with its eight members in order; the decimal stays out of the text.
    writer.Teach(FieldTypeOf<std::vector<JSONListElement>>(), [](JsonOut& out, void* value) {
        // The cast is valid because this function is registered for exactly this vector type.
        auto& items = *static_cast<std::vector<JSONListElement>*>(value);
        out.BeginArray();
        for (std::size_t i = 0; i < items.size(); ++i)
        {
            JSONListElement& e = items[i];
            out.Element(i);
            out.BeginObject();
            // Writes a name and then its value, taking the field type from the argument; decay_t
            // strips the reference so that FieldTypeOf sees the plain type.
            const auto member = [&out](const char* name, auto& field) {
                out.Member(name);
                out.Value(FieldTypeOf<std::decay_t<decltype(field)>>(), &field);
            };
            // These calls fix the order of the members in the text. A field added to
            // JSONListElement stays out of the JSON until it gets a call here.
            member("_name", e._name);
            member("_description", e._description);
            member("_string", e._string);
            member("_bool", e._bool);
            member("_integer", e._integer);
            member("_vector2", e._vector2);
            member("_vector3", e._vector3);
            member("_color", e._color);
            out.EndObject();
        }
        out.EndArray();
    });
    return writer.Write(list, JsonStyle::Compact, error);
}

Task InstructionJSONCreateJSONList::Run(ScriptArgs args)
{
    // The node's own list keeps its index and count afterwards; an empty one writes a fresh list.
    JSONList empty;
    // A reference, so for a list with elements the two assignments below change the node itself.
    JSONList& list = jsonList._jsonlist.empty() ? empty : jsonList;
    // Index and count are set before writing so that the text carries them: three elements give
    // index 0 and count 3.
    list._currentIndex = 0;
    list._count = static_cast<std::int32_t>(list._jsonlist.size());
    std::string error;
    const std::optional<std::string> text = ToJson(list, &error);
    // Failing here, before Set, leaves the target with its earlier text.
    if (!text)
        FailInstruction("the list cannot be written as JSON: " + error);
    stringToConvertToJSONList.Set(args, *text);
    co_return;
}

} // namespace vigil::game
