/*
 * Turns a described record into JSON text in one walk. JsonWriter::Write starts a JsonOut, whose
 * Record has the record describe itself to a RecordVisitor; the visitor writes each field's name,
 * then finds its type in the writer's table, or calls Record again for a nested record. A stack of
 * open objects and arrays in JsonOut gives the commas, the indentation and the path in an error. A
 * refusal does not stop the walk: the rest is still written, and Write drops the text at the end.
 */
#include "platform/level/JsonWriter.h"

#include "platform/math/Rgba.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace vigil
{

namespace
{
class RecordVisitor final : public FieldVisitor
{
public:
    explicit RecordVisitor(JsonOut& out) : m_Out(out) {}

protected:
    void Visit(std::string_view name, FieldType type, void* value) override
    {
        m_Out.Member(name);
        m_Out.Value(type, value);
    }
    void VisitRecord(std::string_view name, FieldType type, void* value, Describable& record) override
    {
        (void)type;
        (void)value;
        // A nested record goes straight back to JsonOut::Record, which makes a visitor of its own,
        // so it needs no entry in the writer's table.
        m_Out.Member(name);
        m_Out.Record(record);
    }

private:
    JsonOut& m_Out;
};

// Length of the valid UTF-8 sequence at `i`, or 0 when the byte there does not start one.
std::size_t Utf8Length(std::string_view text, std::size_t i)
{
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = at(i);
    std::size_t length = 0;
    unsigned char low = 0x80; // bounds of the second byte exclude overlong forms, surrogates and > U+10FFFF
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    else
        return 0;
    // The length test comes first so that at(i + 1) is not read past the end. E2 82 AC passes with
    // length 3; E2 82 at the end of the text needs 3 bytes, has 2 and gives 0.
    if (i + length > text.size() || at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF)
            return 0;
    return length;
}

template <typename T> void AppendShortest(std::string& text, T value)
{
    // The longest results fit: 20 characters for a long long, 24 for a double such as
    // -1.7976931348623157e+308. to_chars writes no terminating null, so the append stops at
    // result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

// Going through Member gives each part its own path step: a NaN in the y of a field m_Pos is
// reported at /m_Pos/y.
void Components(JsonOut& out, std::initializer_list<std::pair<const char*, float>> parts)
{
    out.BeginObject();
    for (const auto& [name, part] : parts)
    {
        out.Member(name);
        out.Float(part);
    }
    out.EndObject();
}
} // namespace

// Needs an open level, since back() on an empty stack is undefined. With two levels open, an
// indented item starts after a newline and 4 spaces.
void JsonOut::NextItem()
{
    Level& level = m_Levels.back();
    if (!level.empty)
        m_Text += ',';
    level.empty = false;
    if (m_Style == JsonStyle::Indented)
    {
        m_Text += '\n';
        m_Text.append(m_Levels.size() * 2, ' ');
    }
}

void JsonOut::BeginObject()
{
    m_Text += '{';
    m_Levels.emplace_back();
}

void JsonOut::Member(std::string_view name)
{
    NextItem();
    // Set before the value is written, so that a Fail inside the value names this member.
    m_Levels.back().step = name;
    String(name);
    m_Text += m_Style == JsonStyle::Indented ? ": " : ":";
}

void JsonOut::EndObject()
{
    // Copied out first, because pop_back destroys the level. Popping before indenting puts the
    // brace at the parent's depth: closing the outermost object leaves 0 levels, so 0 spaces.
    const bool empty = m_Levels.back().empty;
    m_Levels.pop_back();
    if (!empty && m_Style == JsonStyle::Indented)
    {
        m_Text += '\n';
        m_Text.append(m_Levels.size() * 2, ' ');
    }
    m_Text += '}';
}

void JsonOut::BeginArray()
{
    m_Text += '[';
    m_Levels.emplace_back();
}

void JsonOut::Element(std::size_t index)
{
    NextItem();
    m_Levels.back().step = std::to_string(index);
}

void JsonOut::EndArray()
{
    const bool empty = m_Levels.back().empty;
    m_Levels.pop_back();
    if (!empty && m_Style == JsonStyle::Indented)
    {
        m_Text += '\n';
        m_Text.append(m_Levels.size() * 2, ' ');
    }
    m_Text += ']';
}

void JsonOut::Bool(bool value) { m_Text += value ? "true" : "false"; }

void JsonOut::Integer(long long value) { AppendShortest(m_Text, value); }

void JsonOut::Float(float value)
{
    // A refused number leaves nothing after the colon, so the text is no longer valid JSON; Write
    // returns none of it.
    if (!std::isfinite(value))
        return Fail("a number that is not finite, which JSON cannot hold");
    AppendShortest(m_Text, value);
}

void JsonOut::Double(double value)
{
    if (!std::isfinite(value))
        return Fail("a number that is not finite, which JSON cannot hold");
    AppendShortest(m_Text, value);
}

void JsonOut::String(std::string_view text)
{
    static constexpr char HEX[] = "0123456789abcdef";
    m_Text += '"';
    for (std::size_t i = 0; i < text.size();)
    {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80)
        {
            const std::size_t length = Utf8Length(text, i);
            if (length == 0)
            {
                // The bytes of U+FFFD. Advancing by one byte examines the next on its own, so a
                // cut-off E2 82 becomes two replacements.
                m_Text += "\xEF\xBF\xBD";
                ++i;
            }
            else
            {
                m_Text.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        ++i;
        switch (byte)
        {
        case '"': m_Text += "\\\""; break;
        case '\\': m_Text += "\\\\"; break;
        case '\b': m_Text += "\\b"; break;
        case '\f': m_Text += "\\f"; break;
        case '\n': m_Text += "\\n"; break;
        case '\r': m_Text += "\\r"; break;
        case '\t': m_Text += "\\t"; break;
        default:
            if (byte < 0x20)
            {
                m_Text += "\\u00";
                m_Text += HEX[byte >> 4];
                m_Text += HEX[byte & 15];
            }
            else
                m_Text += static_cast<char>(byte);
        }
    }
    m_Text += '"';
}

void JsonOut::Record(Describable& record)
{
    BeginObject();
    RecordVisitor visitor(*this);
    record.Describe(visitor);
    EndObject();
}

void JsonOut::Value(FieldType type, void* value)
{
    if (const JsonWriter::WriteValue* write = m_Writer.Find(type))
        (*write)(*this, value);
    else
        Fail("a field of a type the JSON writer does not know");
}

void JsonOut::Fail(std::string_view what)
{
    if (Failed())
        return;
    m_Error = Pointer();
    // The colon keeps m_Error non-empty even when the path is empty, so Failed() holds from here
    // on.
    m_Error += ": ";
    m_Error += what;
}

std::string JsonOut::Pointer() const
{
    std::string pointer;
    for (const Level& level : m_Levels)
    {
        pointer += '/';
        pointer += level.step;
    }
    return pointer;
}

// Teaches T and std::vector<T> from one function. The pointer handed to an entry must point at
// exactly the type it is keyed by, as a static_cast from void* checks nothing. Callers spell out T
// because it cannot be deduced from a lambda.
template <typename T> void JsonWriter::ValueAndList(void (*write)(JsonOut&, const T&))
{
    Teach(FieldTypeOf<T>(), [write](JsonOut& out, void* value) { write(out, *static_cast<const T*>(value)); });
    Teach(FieldTypeOf<std::vector<T>>(), [write](JsonOut& out, void* value) {
        const auto& list = *static_cast<const std::vector<T>*>(value);
        out.BeginArray();
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            out.Element(i);
            write(out, list[i]); // a copy for std::vector<bool>, whose elements have no address
        }
        out.EndArray();
    });
}

JsonWriter::JsonWriter()
{
    ValueAndList<bool>([](JsonOut& out, const bool& v) { out.Bool(v); });
    ValueAndList<int>([](JsonOut& out, const int& v) { out.Integer(v); });
    ValueAndList<std::int64_t>([](JsonOut& out, const std::int64_t& v) { out.Integer(v); });
    ValueAndList<float>([](JsonOut& out, const float& v) { out.Float(v); });
    ValueAndList<double>([](JsonOut& out, const double& v) { out.Double(v); });
    ValueAndList<std::string>([](JsonOut& out, const std::string& v) { out.String(v); });
    ValueAndList<Vec2>([](JsonOut& out, const Vec2& v) { Components(out, {{"x", v.x}, {"y", v.y}}); });
    ValueAndList<Vec3>([](JsonOut& out, const Vec3& v) { Components(out, {{"x", v.x}, {"y", v.y}, {"z", v.z}}); });
    ValueAndList<Rgba>(
        [](JsonOut& out, const Rgba& v) { Components(out, {{"r", v.r}, {"g", v.g}, {"b", v.b}, {"a", v.a}}); });
}

const JsonWriter::WriteValue* JsonWriter::Find(FieldType type) const
{
    const auto found = m_Writers.find(type);
    return found != m_Writers.end() ? &found->second : nullptr;
}

std::optional<std::string> JsonWriter::Write(Describable& record, JsonStyle style, std::string* error) const
{
    JsonOut out(*this, style);
    out.Record(record);
    if (out.Failed())
    {
        if (error != nullptr)
            *error = out.Error();
        return std::nullopt;
    }
    return std::move(out.Text());
}

} // namespace vigil
