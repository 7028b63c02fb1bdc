#pragma once
// Writes a record with settings (a Describable) as a JSON object, its fields in the order Describe lists
// them. Known field types: bool, int, std::int64_t, float, double, std::string, Vec2 ({"x","y"}), Vec3
// ({"x","y","z"}), Rgba ({"r","g","b","a"}), nested records (they arrive through VisitRecord) and
// std::vector of any of these but records; a vector of records is taught once with RecordList<R>().
//
// Numbers are written in their shortest round-trip form for their own width: a float as a float (0.1f
// is 0.1), a double as a double. JSON has no infinities or NaN, so a non-finite number refuses the
// write, as does a field of a type the writer does not know; the error names the field as a JSON
// pointer ("/m_Path/2/m_Speed: ..."). Strings are UTF-8: quotes, backslashes and control characters are
// escaped, other characters written as they are, and each byte that is not part of valid UTF-8 is
// replaced with U+FFFD, so the output is always valid JSON.
//
// Compact output has no white space at all; indented output puts each member and element on its own
// line, two spaces deeper per level. Empty objects and arrays are "{}" and "[]" in both.
#include "platform/scene/Fields.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace vigil
{

enum class JsonStyle
{
    Compact,
    Indented,
};

class JsonWriter;

// The text being written; what a taught field type writes its value into.
class JsonOut
{
public:
    JsonOut(const JsonWriter& writer, JsonStyle style) : m_Writer(writer), m_Style(style) {}

    void BeginObject();
    void Member(std::string_view name);
    void EndObject();
    void BeginArray();
    void Element(std::size_t index);
    void EndArray();

    void Bool(bool value);
    void Integer(long long value);
    void Float(float value);
    void Double(double value);
    void String(std::string_view text);
    void Record(Describable& record);
    // Writes a field's value through the writer's table; refuses the write for an unknown type.
    void Value(FieldType type, void* value);

    // Refuses the write; the first refusal is kept, named by where it happened.
    void Fail(std::string_view what);
    bool Failed() const { return !m_Error.empty(); }
    const std::string& Error() const { return m_Error; }
    std::string& Text() { return m_Text; }

private:
    struct Level
    {
        bool empty = true;
        std::string step; // the member name or element index being written
    };
    void NextItem();
    std::string Pointer() const;

    const JsonWriter& m_Writer;
    JsonStyle m_Style;
    std::string m_Text;
    std::string m_Error;
    std::vector<Level> m_Levels;
};

class JsonWriter
{
public:
    using WriteValue = std::function<void(JsonOut& out, void* value)>;

    JsonWriter();

    // The record as JSON, or nullopt with `*error` (when given) naming the field that could not be written.
    std::optional<std::string> Write(Describable& record, JsonStyle style, std::string* error = nullptr) const;

    // Teaches std::vector<R> for a record type R.
    template <typename R> void RecordList();
    // Teaches a field type of one's own.
    void Teach(FieldType type, WriteValue write) { m_Writers[type] = std::move(write); }
    const WriteValue* Find(FieldType type) const;

private:
    template <typename T> void ValueAndList(void (*write)(JsonOut&, const T&));

    std::unordered_map<FieldType, WriteValue> m_Writers;
};

template <typename R> void JsonWriter::RecordList()
{
    static_assert(std::is_base_of_v<Describable, R>, "RecordList is for records with settings");
    Teach(FieldTypeOf<std::vector<R>>(), [](JsonOut& out, void* value) {
        auto& list = *static_cast<std::vector<R>*>(value);
        out.BeginArray();
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            out.Element(i);
            out.Record(list[i]);
        }
        out.EndArray();
    });
}

} // namespace vigil
