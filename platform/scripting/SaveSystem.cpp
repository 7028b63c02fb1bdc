/*
 * Turns the tokens of a scene's Remember components into JSON text and puts them back. Saving
 * collects the Remembers, has each memory take a token, and lets TokenWriter copy its fields into
 * the document; the text is complete before the file is touched. Loading parses through
 * DocumentReader, which adds the place of an error, then fills new tokens with TokenReader and
 * holds them in a pending list. OnRemember runs only after the last token has been read, so a
 * refusal leaves the scene as it was. Both directions must agree on SaveKey, TypeTitle and field
 * names, which are the only link between file and scene.
 */
#include "platform/scripting/SaveSystem.h"

#include "platform/app/AtomicFile.h"
#include "platform/app/TextPlace.h"
#include "platform/math/MathUtil.h"
#include "platform/runtime/Runtime.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iterator>
#include <limits>

namespace vigil
{

namespace
{
// Written in order, so "version" comes first and objects follow the scene.
using Json = nlohmann::ordered_json;
// Read with keyed lookups, which stay fast for files of many objects.
using Document = nlohmann::json;

constexpr std::int64_t SAVE_VERSION = 1;
constexpr std::size_t ECHO_BYTES = 80; // of file text quoted in a log line

// Text from a file or the scene made fit for one log line: control bytes and bytes that are not
// UTF-8 become \xNN, and more than `maxBytes` is cut with "...".
std::string Printable(std::string_view text, std::size_t maxBytes = ECHO_BYTES)
{
    constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    std::size_t at = 0;
    // The limit is tested only between characters, so one that starts below it is kept whole: with
    // a limit of 80, a three-byte character at byte 79 is copied and the text stops after byte 81.
    while (at < text.size() && at < maxBytes)
    {
        const auto byte = static_cast<unsigned char>(text[at]);
        // Length 0 marks a byte to escape: a control byte, or one where Utf8Length finds no
        // character. A line feed, 0x0a, comes out as \x0a, and the walk moves on by that one byte.
        const std::size_t length = byte < 0x20 || byte == 0x7f ? 0 : Utf8Length(text, at);
        if (length == 0)
        {
            out += "\\x";
            out += HEX[byte >> 4];
            out += HEX[byte & 0xf];
            ++at;
        }
        else
        {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    if (at < text.size())
        out += "...";
    return out;
}

std::string Quoted(std::string_view text)
{
    return "\"" + Printable(text) + "\"";
}

// One step of a JSON pointer: "~" and "/" escaped as the pointer syntax wants.
std::string PointerStep(std::string_view key)
{
    std::string step = "/";
    // One pass over the key, so the "~" of an inserted escape is not escaped again: the key a/b~c
    // gives /a~1b~0c.
    for (const char c : key)
    {
        if (c == '~')
            step += "~0";
        else if (c == '/')
            step += "~1";
        else
            step += c;
    }
    return Printable(step);
}

// The shortest text that reads back as the same double.
std::string NumberText(double value)
{
    // The shortest form of a double needs at most 24 characters, as in -1.7976931348623157e+308,
    // so the buffer has room to spare.
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

std::string NonFiniteText(double value)
{
    if (std::isnan(value))
        return "NaN";
    return value > 0 ? "infinity" : "-infinity";
}

// What a value in the file is, for "expected ..., found ..." lines; never the whole of a big value.
std::string Found(const Document& j)
{
    if (j.is_number())
        return "the number " + NumberText(j.get<double>());
    if (j.is_string())
        return "the text " + Quoted(j.get_ref<const std::string&>());
    if (j.is_boolean())
        return j.get<bool>() ? "true" : "false";
    if (j.is_null())
        return "null";
    return j.is_array() ? "a list" : "an object";
}

// Builds the document as the parser reads it, keeping the path to the value being read, so an error
// can say where it is. Any error ends the parse and is kept in `error`.
class DocumentReader
{
public:
    explicit DocumentReader(std::string_view text) : m_Text(text) {}

    Document root;
    std::string error;
    // Whether the error is text that is not JSON at all, rather than the text ending early or a
    // value that cannot be kept.
    bool notJson = false;

    // The parser calls these lower-case methods by name as its SAX handler; a false return stops
    // the parse.
    bool null() { return Add(nullptr); }
    bool boolean(bool value) { return Add(value); }
    bool number_integer(Document::number_integer_t value) { return Add(value); }
    bool number_unsigned(Document::number_unsigned_t value) { return Add(value); }
    bool number_float(Document::number_float_t value, const Document::string_t&) { return Add(value); }
    bool string(Document::string_t& value) { return Add(std::move(value)); }
    bool binary(Document::binary_t&) { return false; } // JSON text has no binary values
    bool start_object(std::size_t) { return Open(Document::object()); }
    bool start_array(std::size_t) { return Open(Document::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(Document::string_t& key)
    {
        // A repeated key is caught here because Place would overwrite the earlier value silently.
        // The path stops one frame short since top.key still holds the previous key; the repeated
        // one is appended instead.
        Frame& top = m_Frames.back();
        if (top.node->contains(key))
        {
            error = Pointer(m_Frames.size() - 1) + PointerStep(key) + ": this key appears twice";
            return false;
        }
        top.key = std::move(key);
        return true;
    }

    // Sorts the failure three ways: error 406, the library's number overflow; a position past the
    // end, for text cut short; and the rest, which alone sets notJson, so that LoadText reports
    // the text as not being a save file.
    bool parse_error(std::size_t position, const std::string& lastToken, const Document::exception& e)
    {
        // `position` counts the bytes read, and one more once the parser has met the end of the text.
        if (e.id == 406)
        {
            // Steps back from the end of the number to its start: with 12 bytes read and a token
            // of 5, such as 1e999, the place given is byte 7.
            const std::size_t start = position >= lastToken.size() ? position - lastToken.size() : 0;
            error = Pointer(m_Frames.size()) + " at " + TextPlace(m_Text, start) + ": the number " +
                    Printable(lastToken, 40) +
                    " is too large for a save file (beyond ±1.7976931348623157e308)";
        }
        else if (position > m_Text.size())
        {
            error = "the file ends early at " + TextPlace(m_Text, m_Text.size()) + " (after " +
                    std::to_string(m_Text.size()) + " bytes), in the middle of the JSON";
        }
        else
        {
            // The library's message starts with its own place, counted in bytes; ours counts characters.
            std::string_view what = e.what();
            const std::size_t column = what.find("column ");
            const std::size_t colon = column == std::string_view::npos ? column : what.find(": ", column);
            if (colon != std::string_view::npos)
                what.remove_prefix(colon + 2);
            // The offending byte is already counted in position, so its offset from zero is one
            // less; 0 stays 0 rather than wrapping around.
            const std::size_t offset = position > 0 ? position - 1 : 0;
            notJson = true;
            error = "invalid JSON at " + TextPlace(m_Text, offset) + " (byte offset " +
                    std::to_string(offset) + "): " + Printable(what, 200);
        }
        return false;
    }

private:
    struct Frame
    {
        // Points into root. It stays good because a container gets no new element while a child of
        // it is open, so the child's storage does not move; the frame is popped before the parent
        // grows again.
        Document* node;
        std::string key; // in an object: the key of the value being read
    };

    // Where the value being read sits, through the first `depth` open containers.
    std::string Pointer(std::size_t depth) const
    {
        std::string pointer;
        for (std::size_t k = 0; k < depth; ++k)
        {
            const Frame& frame = m_Frames[k];
            if (frame.node->is_object())
                pointer += PointerStep(frame.key);
            else
            {
                // An open child was already added; the value being read is not yet.
                const std::size_t size = frame.node->size();
                // For the text [1, [2, the outer list already holds its open child, so size 2
                // gives index 1; the inner list holds one number, so the next value is index 1 as
                // well: /1/1.
                pointer += "/" + std::to_string(k + 1 < m_Frames.size() ? size - 1 : size);
            }
        }
        return pointer.empty() ? "the top level" : pointer;
    }

    // Stores a value where the parser stands and returns its address inside the document, which
    // Open needs for the new frame. The key is left in top.key, because Pointer still reads it
    // while the value is open.
    Document* Place(Document&& value)
    {
        if (m_Frames.empty())
        {
            root = std::move(value);
            return &root;
        }
        Frame& top = m_Frames.back();
        if (top.node->is_array())
        {
            top.node->push_back(std::move(value));
            return &top.node->back();
        }
        Document& slot = (*top.node)[top.key];
        slot = std::move(value);
        return &slot;
    }
    bool Add(Document value)
    {
        Place(std::move(value));
        return true;
    }
    bool Open(Document value)
    {
        m_Frames.push_back({Place(std::move(value)), {}});
        return true;
    }
    bool Close()
    {
        m_Frames.pop_back();
        return true;
    }

    std::string_view m_Text;
    std::vector<Frame> m_Frames;
};

// Writes a token's fields into a JSON object. A number the file cannot hold (NaN, infinity) stops
// it with `error` naming the field.
class TokenWriter final : public FieldVisitor
{
public:
    explicit TokenWriter(Json& out) : m_Out(out) {}
    std::string error;

protected:
    void Visit(std::string_view name, FieldType type, void* value) override
    {
        // After the first failure the remaining fields are skipped, so the error names the first
        // bad field; SaveText then drops the half-filled object.
        if (!error.empty())
            return;
        const std::string key(name);
        if (type == FieldTypeOf<bool>())
            m_Out[key] = *static_cast<bool*>(value);
        else if (type == FieldTypeOf<int>())
            m_Out[key] = *static_cast<int*>(value);
        else if (type == FieldTypeOf<float>())
        {
            const float number = *static_cast<float*>(value);
            // Tested before the assignment because the library writes NaN and infinity as null,
            // which TokenReader refuses for a number. The float is widened to double, so 0.1f
            // appears as 0.10000000149011612 and narrows back to the same float.
            if (Finite(key, "", number))
                m_Out[key] = number;
        }
        else if (type == FieldTypeOf<double>())
        {
            const double number = *static_cast<double*>(value);
            if (Finite(key, "", number))
                m_Out[key] = number;
        }
        else if (type == FieldTypeOf<std::string>())
            m_Out[key] = *static_cast<std::string*>(value);
        else if (type == FieldTypeOf<Vec3>())
        {
            const Vec3& v = *static_cast<Vec3*>(value);
            if (Finite(key, "x", v.x) && Finite(key, "y", v.y) && Finite(key, "z", v.z))
                m_Out[key] = Json::array({v.x, v.y, v.z});
        }
        else if (type == FieldTypeOf<std::vector<std::string>>())
            m_Out[key] = *static_cast<std::vector<std::string>*>(value);
        else if (type == FieldTypeOf<std::vector<double>>())
        {
            const auto& list = *static_cast<std::vector<double>*>(value);
            for (std::size_t k = 0; k < list.size(); ++k)
                if (!Finite(key, "element " + std::to_string(k), list[k]))
                    return;
            m_Out[key] = list;
        }
    }

private:
    bool Finite(const std::string& field, const std::string& element, double number)
    {
        if (std::isfinite(number))
            return true;
        error = "field " + Printable(field) + (element.empty() ? "" : " (" + element + ")") + " is " +
                NonFiniteText(number) + ", which a save file cannot hold";
        return false;
    }

    Json& m_Out;
};

// Reads a token's fields back; a field of the wrong kind, or a number beyond the field's range, is an
// error naming it.
class TokenReader final : public FieldVisitor
{
public:
    explicit TokenReader(const Document& in) : m_In(in) {}
    std::string error;

protected:
    void Visit(std::string_view name, FieldType type, void* value) override
    {
        if (!error.empty())
            return;
        const auto found = m_In.find(std::string(name));
        // A field missing from the file is no error and keeps the value NewToken gave it, so a
        // token class can gain fields without older files being refused. A null is not the same as
        // missing: it is a wrong kind.
        if (found == m_In.end())
            return;
        const Document& j = *found;
        m_Field = Printable(name);
        if (type == FieldTypeOf<bool>())
            j.is_boolean() ? void(*static_cast<bool*>(value) = j.get<bool>()) : Fail("true or false", j);
        else if (type == FieldTypeOf<int>())
            ReadInt(j, *static_cast<int*>(value));
        else if (type == FieldTypeOf<float>())
            j.is_number() ? void(ReadFloat(j, "", *static_cast<float*>(value))) : Fail("a number", j);
        else if (type == FieldTypeOf<double>())
            j.is_number() ? void(*static_cast<double*>(value) = j.get<double>()) : Fail("a number", j);
        else if (type == FieldTypeOf<std::string>())
            j.is_string() ? void(*static_cast<std::string*>(value) = j.get<std::string>())
                          : Fail("a text", j);
        else if (type == FieldTypeOf<Vec3>())
        {
            if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
                return Fail("[x, y, z]", j);
            // Read into a local first, so a bad component leaves the token's vector untouched: [1,
            // 2, 1e39] fails at z and x and y are not stored.
            Vec3 v;
            if (ReadFloat(j[0], "x", v.x) && ReadFloat(j[1], "y", v.y) && ReadFloat(j[2], "z", v.z))
                *static_cast<Vec3*>(value) = v;
        }
        else if (type == FieldTypeOf<std::vector<std::string>>())
        {
            if (!j.is_array())
                return Fail("a list of texts", j);
            std::vector<std::string> list;
            for (const Document& item : j)
            {
                // The size of the list so far is the index of the item being looked at: in ["a",
                // 5] it is 1 when the 5 is refused.
                if (!item.is_string())
                    return FailAt("a list of texts", list.size(), item);
                list.push_back(item.get<std::string>());
            }
            *static_cast<std::vector<std::string>*>(value) = std::move(list);
        }
        else if (type == FieldTypeOf<std::vector<double>>())
        {
            if (!j.is_array())
                return Fail("a list of numbers", j);
            std::vector<double> list;
            for (const Document& item : j)
            {
                if (!item.is_number())
                    return FailAt("a list of numbers", list.size(), item);
                list.push_back(item.get<double>());
            }
            *static_cast<std::vector<double>*>(value) = std::move(list);
        }
    }

private:
    void Fail(const char* expected, const Document& found)
    {
        error = "field " + m_Field + ": expected " + expected + ", found " + Found(found);
    }
    void FailAt(const char* expected, std::size_t index, const Document& found)
    {
        error = "field " + m_Field + ": expected " + expected + ", but element " + std::to_string(index) +
                " is " + Found(found);
    }

    bool ReadFloat(const Document& j, const char* element, float& out)
    {
        const double number = j.get<double>();
        if (const auto f = NarrowToFloat(number))
        {
            out = *f;
            return true;
        }
        error = "field " + m_Field + (*element != '\0' ? std::string(" (") + element + ")" : "") + ": " +
                NumberText(number) + " is beyond the range of a 32-bit float (±3.4028235e38)";
        return false;
    }

    void ReadInt(const Document& j, int& out)
    {
        using Limits = std::numeric_limits<int>;
        // Judged by how the number is written: 5 passes, while 5.0 is kept as a floating-point
        // number by the parser and refused, as is an integer too long for 64 bits.
        if (!j.is_number_integer())
            return Fail("a whole number", j);
        bool fits = false;
        std::string text;
        // The parser keeps non-negative integers as unsigned. They are compared as such because
        // 18446744073709551615 read as signed would turn into -1 and seem to fit.
        if (j.is_number_unsigned())
        {
            const auto number = j.get<std::uint64_t>();
            fits = number <= static_cast<std::uint64_t>(Limits::max());
            text = std::to_string(number);
        }
        else
        {
            const auto number = j.get<std::int64_t>();
            fits = number >= Limits::min() && number <= Limits::max();
            text = std::to_string(number);
        }
        if (fits)
            out = j.get<int>();
        else
            error = "field " + m_Field + ": " + text + " is beyond the range of a 32-bit integer (" +
                    std::to_string(Limits::min()) + " to " + std::to_string(Limits::max()) + ")";
    }

    const Document& m_In;
    std::string m_Field;
};
} // namespace

std::unique_ptr<SaveToken> MemoryTransform::GetToken(SceneObject& target) const
{
    auto token = std::make_unique<TokenTransform>();
    token->m_Position = target.GetPosition();
    token->m_Rotation = target.GetEulerAngles();
    return token;
}

void MemoryTransform::OnRemember(SceneObject& target, const SaveToken& token) const
{
    // The cast is unchecked: the token must come from this class's own GetToken or NewToken.
    // LoadText keeps to that by pairing each memory with the token it made itself.
    const auto& t = static_cast<const TokenTransform&>(token);
    target.SetPositionAndRotation(t.m_Position, Quat::Euler(t.m_Rotation));
}

// Worked out afresh on saving and on loading, so with an empty m_SaveId an object renamed in
// between no longer finds its entry.
std::string Remember::SaveKey() const { return m_SaveId.empty() ? GetObject().GetName() : m_SaveId; }

// Goes root by root, which also sets the order of entries in the file. The pointers are borrowed
// and last only as long as the components do.
void SaveSystem::CollectRemembers(std::vector<Remember*>& out) const
{
    out.clear();
    for (SceneObject* root : m_Runtime.GetScene().GetRoots())
    {
        std::vector<Remember*> found;
        root->GetComponentsInChildren(found, true);
        out.insert(out.end(), found.begin(), found.end());
    }
}

std::optional<std::string> SaveSystem::SaveText(std::string_view fileLabel)
{
    const auto fail = [&](const std::string& what)
    {
        m_Runtime.GetLog().Error("[SaveSystem] cannot save " + std::string(fileLabel) + ": " + what +
                                 "; nothing was written");
        return std::nullopt;
    };
    try
    {
        Json root;
        root["version"] = SAVE_VERSION;
        // The ordered document keeps its members in a vector, so adding another key to root could
        // move them and leave this reference dangling. "version" therefore goes in first, and
        // nothing is added after "objects".
        Json& objects = root["objects"];
        // Without this, a scene with no Remember would write null here, which LoadText refuses.
        objects = Json::object();
        std::vector<Remember*> remembers;
        CollectRemembers(remembers);
        for (Remember* remember : remembers)
        {
            const std::string key = remember->SaveKey();
            Json& entry = objects[key];
            // Set even when no memory yields a token, since LoadText expects an object for each
            // key. If two objects share a key, the one collected later replaces the earlier entry.
            entry = Json::object();
            for (const auto& memory : remember->m_Memories)
            {
                if (!memory)
                    continue;
                const std::unique_ptr<SaveToken> token = memory->GetToken(remember->GetObject());
                if (!token)
                    continue;
                Json fields = Json::object();
                TokenWriter writer(fields);
                token->Describe(writer);
                if (!writer.error.empty())
                    return fail("the object " + Quoted(remember->GetObject().GetName()) + " (save id " +
                                Quoted(key) + "), memory " + Printable(memory->TypeTitle()) + ", " +
                                writer.error);
                entry[std::string(memory->TypeTitle())] = std::move(fields);
            }
        }
        // Indents by two and leaves non-ASCII text as it is. Bytes that are not UTF-8 become
        // U+FFFD, where the library's default handler would throw.
        return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    }
    catch (const std::exception& e)
    {
        return fail(e.what());
    }
}

bool SaveSystem::Save(const std::filesystem::path& file)
{
    // The whole text is made before the file is opened, so a token that cannot be saved leaves the
    // disk alone. SaveText has already logged the reason.
    const std::optional<std::string> text = SaveText(file.string());
    if (!text)
        return false;
    std::string error;
    if (!WriteFileAtomically(file, *text, &error))
    {
        m_Runtime.GetLog().Error("[SaveSystem] cannot write the save file " + file.string() + ": " + error);
        return false;
    }
    return true;
}

bool SaveSystem::Load(const std::filesystem::path& file)
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    // Tested before ec, which may be set for a missing file too and would then lead to the "cannot
    // be read" refusal.
    if (status.type() == std::filesystem::file_type::not_found)
    {
        m_Runtime.GetLog().Warning("[SaveSystem] no save file at " + file.string());
        return false;
    }
    const auto refuse = [&](const std::string& what)
    {
        m_Runtime.GetLog().Warning("[SaveSystem] the save file " + file.string() + " " + what +
                                   "; nothing was loaded");
        return false;
    };
    if (ec)
        return refuse("cannot be read (" + ec.message() + ")");
    if (!std::filesystem::is_regular_file(status))
        return refuse("is not a regular file");
    // Binary mode keeps line ends as they are, so the byte offsets in error messages match the
    // file.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return refuse("cannot be opened");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return LoadText(text, file.string());
}

bool SaveSystem::LoadText(std::string_view text, std::string_view fileLabel)
{
    const std::string label(fileLabel);
    const auto refuse = [&](const std::string& what)
    {
        m_Runtime.GetLog().Warning("[SaveSystem] " + label + ": " + what + "; nothing was loaded");
        return false;
    };
    const auto notASave = [&](const std::string& what)
    {
        m_Runtime.GetLog().Warning("[SaveSystem] " + label + " is not a save file: " + what +
                                   "; nothing was loaded");
        return false;
    };

    // Read every token first, so a bad entry applies nothing at all.
    struct Pending
    {
        // Borrowed from the scene, like the memory below, and used again in the last loop, so an
        // OnRemember must not destroy a Remember or change its memories.
        Remember* remember;
        const SaveMemory* memory;
        std::unique_ptr<SaveToken> token;
    };
    std::vector<Pending> pending;
    try
    {
        if (text.empty())
            return refuse("the file is empty");
        DocumentReader reader(text);
        // The parse is strict by default, so anything but white space after the top value is an
        // error too. A false result from parse_error or key comes with reader.error filled; one
        // from binary does not.
        if (!Document::sax_parse(text.begin(), text.end(), &reader))
        {
            if (reader.error.empty())
                return notASave("it cannot be read as JSON");
            return reader.notJson ? notASave(reader.error) : refuse(reader.error);
        }
        const Document& root = reader.root;
        if (!root.is_object())
            return notASave("expected an object at the top, found " + Found(root));
        // A file without a version is let through. One that is present must be an integer equal to
        // 1, so 2, 1.0 and "1" are all refused.
        if (const auto version = root.find("version"); version != root.end())
        {
            if (!version->is_number_integer() || version->get<std::int64_t>() != SAVE_VERSION)
                return refuse("/version: expected version " + std::to_string(SAVE_VERSION) + ", found " +
                              Found(*version));
        }
        const auto objects = root.find("objects");
        if (objects == root.end() || !objects->is_object())
            return notASave("expected an object of saved objects at /objects");
        // Checks the shape of every entry, including those no object in the scene asks for. The
        // lookups further down rely on it and do not test again that an entry or its fields are
        // objects.
        for (const auto& [key, entry] : objects->items())
        {
            const std::string where = "/objects" + PointerStep(key);
            if (!entry.is_object())
                return refuse(where + ": expected an object of memories, found " + Found(entry));
            for (const auto& [title, fields] : entry.items())
                if (!fields.is_object())
                    return refuse(where + PointerStep(title) + ": expected an object of fields, found " +
                                  Found(fields));
        }

        // The scene drives the reading, not the file: entries whose key matches no Remember are
        // ignored, and so are titles that match none of its memories.
        std::vector<Remember*> remembers;
        CollectRemembers(remembers);
        for (Remember* remember : remembers)
        {
            const std::string key = remember->SaveKey();
            const auto entry = objects->find(key);
            if (entry == objects->end())
                continue;
            for (const auto& memory : remember->m_Memories)
            {
                if (!memory)
                    continue;
                const std::string title(memory->TypeTitle());
                const auto fields = entry->find(title);
                if (fields == entry->end())
                    continue;
                std::unique_ptr<SaveToken> token = memory->NewToken();
                if (!token)
                    continue;
                TokenReader reader(*fields);
                token->Describe(reader);
                if (!reader.error.empty())
                    return refuse("/objects" + PointerStep(key) + PointerStep(title) + ": " + reader.error);
                pending.push_back({remember, memory.Get(), std::move(token)});
            }
        }
    }
    catch (const std::exception& e)
    {
        return refuse(std::string("cannot be read (") + e.what() + ")");
    }
    // Stands after the try because the refusal there says nothing was loaded, which stops being
    // true with the first OnRemember. Tokens are applied in the order the Remembers were
    // collected, and within one in the order of its memories.
    for (Pending& p : pending)
        p.memory->OnRemember(p.remember->GetObject(), *p.token);
    return true;
}

} // namespace vigil
