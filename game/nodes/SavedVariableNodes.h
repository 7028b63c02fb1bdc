#pragma once
// Player choices kept across launches (the display language, a timer's state) in the prefs store:
// a text saved under a key as Base64 and read back, a plain integer or text read into a local
// variable, and a list of typed records designed on a node written out as JSON text.
#include "platform/math/Rgba.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Ref.h"
#include "platform/scripting/Nodes.h"
#include "platform/scripting/ValueSource.h"
#include "platform/scripting/Variables.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vigil::game
{

class InstructionSaveVarToJSON : public Cloneable<InstructionSaveVarToJSON, InstructionNode>
{
public:
    TextSource variableName; // the key; "language"
    TextSource valueToSave;  // "en"

    InstructionSaveVarToJSON();
    VIGIL_NODE_INFO("Save Global Variable To PrefsStore", "Variables/Save Global Variable To PrefsStore",
                    "Saves the value of a global text variable to the PrefsStore")
    void Describe(FieldVisitor& v) override
    {
        v("variableName", variableName);
        v("valueToSave", valueToSave);
    }
    Task Run(ScriptArgs args) override;

    static std::string Base64Encode(std::string_view plainText);
};

class InstructionLoadVarFromJSON : public Cloneable<InstructionLoadVarFromJSON, InstructionNode>
{
public:
    TextSource variableName; // the key; "language"
    TextTarget storeResult;

    InstructionLoadVarFromJSON();
    VIGIL_NODE_INFO("Load PrefsStore Into Global Variable", "Variables/Load PrefsStore Into Global Variable",
                    "Loads a value from the PrefsStore into a global variable")
    void Describe(FieldVisitor& v) override
    {
        v("variableName", variableName);
        v("storeResult", storeResult);
    }
    Task Run(ScriptArgs args) override;

    // The text of the decoded bytes; ends the running instruction with an error for a text that is
    // not strict Base64.
    static std::string Base64Decode(std::string_view base64EncodedData);
};

class InstructionLoadPrefs : public Cloneable<InstructionLoadPrefs, InstructionNode>
{
public:
    Ref<LocalNameVariables> myLocalNameVariable;
    std::string prefsName; // the store key
    std::string variable;  // the variable's name in myLocalNameVariable
    bool isInteger = false;

    VIGIL_NODE_INFO("Load Data From PrefsStore", "Settings/Load Data From PrefsStore", "Loads data from the PrefsStore")
    void Describe(FieldVisitor& v) override
    {
        v("myLocalNameVariable", myLocalNameVariable);
        v("prefsName", prefsName);
        v("variable", variable);
        v("isInteger", isInteger);
    }
    std::string Title() const override { return "Load Data From PrefsStore"; }
    Task Run(ScriptArgs args) override;
};

class InstructionJSONCreateJSONList : public Cloneable<InstructionJSONCreateJSONList, InstructionNode>
{
public:
    struct JSONListElement : Describable
    {
        std::string _name;
        std::string _description;
        std::string _string;
        bool _bool = false;
        std::int32_t _integer = 0;
        double _decimal = 0.0; // a decimal number, kept on the node; the JSON text leaves it out
        Vec2 _vector2{};
        Vec3 _vector3{};
        Rgba _color{0, 0, 0, 0};

        void Describe(FieldVisitor& v) override
        {
            v("_name", _name);
            v("_description", _description);
            v("_string", _string);
            v("_bool", _bool);
            v("_integer", _integer);
            v("_decimal", _decimal);
            v("_vector2", _vector2);
            v("_vector3", _vector3);
            v("_color", _color);
        }
    };
    struct JSONList : Describable
    {
        std::int32_t _currentIndex = 0;
        std::int32_t _count = 0;
        std::vector<JSONListElement> _jsonlist;

        void Describe(FieldVisitor& v) override
        {
            v("_currentIndex", _currentIndex);
            v("_count", _count);
            v("_jsonlist", _jsonlist);
        }
    };

    // "Create your JSON 'List' here to then be converted to string below."
    JSONList jsonList;
    // "Select the Local or Global String variable to turn into a JSON 'List'."
    TextTarget stringToConvertToJSONList;

    InstructionJSONCreateJSONList();
    VIGIL_NODE_INFO("Create JSON List", "Variables/JSON/Create JSON List", "Create JSON 'List' in a selected String")
    VIGIL_NODE_PARAMETERS({"JSON List", "JSON List to create and then be converted in to String set below."},
                          {"String To Convert To JSON List", "Select the Local or Global String variable to turn into a JSON 'List'."})
    void Describe(FieldVisitor& v) override
    {
        v("jsonList", jsonList);
        v("stringToConvertToJSONList", stringToConvertToJSONList);
    }
    Task Run(ScriptArgs args) override;

    // The list as compact JSON; nullopt with `error` for a value JSON cannot hold (a non-finite number).
    static std::optional<std::string> ToJson(JSONList& list, std::string* error);
};

} // namespace vigil::game
