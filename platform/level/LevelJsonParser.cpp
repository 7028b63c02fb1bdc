#include "platform/level/LevelJsonParser.h"

#include "platform/app/TextPlace.h"

#include <unordered_set>
#include <utility>

namespace vigil
{

namespace
{

// Builds the document from the parser's events. It appends members straight to their object: the
// ordered object's own insert looks for the key first, which is quadratic in the member count, and
// this builder already knows whether a key is new.
class Builder
{
public:
    using number_integer_t = LevelJson::number_integer_t;
    using number_unsigned_t = LevelJson::number_unsigned_t;
    using number_float_t = LevelJson::number_float_t;
    using string_t = LevelJson::string_t;
    using binary_t = LevelJson::binary_t;

    Builder(std::string_view text, LevelJson& root, LevelJsonProblem& problem)
        : m_Text(text), m_Root(root), m_Problem(problem)
    {
    }

    bool null() { return Add(LevelJson(nullptr)); }
    bool boolean(bool value) { return Add(LevelJson(value)); }
    bool number_integer(number_integer_t value) { return Add(LevelJson(value)); }
    bool number_unsigned(number_unsigned_t value) { return Add(LevelJson(value)); }
    bool number_float(number_float_t value, const string_t&) { return Add(LevelJson(value)); }
    bool string(string_t& value) { return Add(LevelJson(std::move(value))); }
    bool binary(binary_t&) { return false; } // not in JSON text

    bool start_object(std::size_t)
    {
        Push(Add(LevelJson::object()), true);
        return true;
    }
    bool key(string_t& key)
    {
        Frame& frame = Top();
        if (frame.keys.size() < SMALL_OBJECT)
        {
            for (const std::string& seen : frame.keys)
                if (seen == key) return Duplicate(key);
            frame.keys.push_back(key);
            if (frame.keys.size() == SMALL_OBJECT) frame.many.insert(frame.keys.begin(), frame.keys.end());
        }
        else if (!frame.many.insert(key).second)
        {
            return Duplicate(key);
        }
        auto& members = static_cast<LevelJson::object_t::Container&>(frame.value->get_ref<LevelJson::object_t&>());
        members.emplace_back(key, nullptr);
        m_Member = &members.back().second;
        return true;
    }
    bool end_object() { return Pop(); }
    bool start_array(std::size_t)
    {
        Push(Add(LevelJson::array()), false);
        return true;
    }
    bool end_array() { return Pop(); }

    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error)
    {
        if (error.id == 406) // number overflow: the number is the last token read
        {
            const std::size_t start = position >= token.size() ? position - token.size() : 0;
            m_Problem.message = TextPlace(m_Text, start) + ": the number " + token +
                                " is too large to hold (beyond about 1.8e308)";
            return false;
        }
        // "[json.exception.parse_error.101] parse error at line 3, column 2: syntax error while ..."
        const std::string what = error.what();
        const std::string marker = "parse error at ";
        const std::size_t at = what.find(marker);
        m_Problem.message = at != std::string::npos ? what.substr(at + marker.size()) : what;
        return false;
    }

private:
    // Objects with more members than this look keys up in a set rather than a list.
    static constexpr std::size_t SMALL_OBJECT = 16;

    struct Frame
    {
        LevelJson* value = nullptr;
        bool object = false;
        std::size_t elements = 0; // arrays: elements so far
        std::vector<std::string> keys;
        std::unordered_set<std::string> many;
    };

    // Frames are kept for the next value at their depth, with their key lists' room: a file of a
    // million small objects would otherwise make and free each object's list.
    void Push(LevelJson* value, bool object)
    {
        if (m_Depth == m_Frames.size())
            m_Frames.emplace_back();
        Frame& frame = m_Frames[m_Depth++];
        frame.value = value;
        frame.object = object;
        frame.elements = 0;
        frame.keys.clear();
        if (!frame.many.empty())
            frame.many = {};
    }
    Frame& Top() { return m_Frames[m_Depth - 1]; }

    LevelJson* Add(LevelJson value)
    {
        if (m_Depth == 0)
        {
            m_Root = std::move(value);
            return &m_Root;
        }
        Frame& frame = Top();
        if (frame.object)
        {
            *m_Member = std::move(value);
            return m_Member;
        }
        ++frame.elements;
        auto& elements = frame.value->get_ref<LevelJson::array_t&>();
        elements.push_back(std::move(value));
        return &elements.back();
    }
    bool Pop()
    {
        --m_Depth;
        return true;
    }
    bool Duplicate(const std::string& key)
    {
        for (std::size_t i = 0; i + 1 < m_Depth; ++i)
        {
            const Frame& outer = m_Frames[i];
            m_Problem.path.push_back(outer.object ? LastKey(outer) : std::to_string(outer.elements - 1));
        }
        m_Problem.message = "the key \"" + key + "\" appears twice";
        return false;
    }
    static std::string LastKey(const Frame& frame)
    {
        const auto& members = frame.value->get_ref<const LevelJson::object_t&>();
        return members.empty() ? std::string() : members.back().first;
    }

    std::string_view m_Text;
    LevelJson& m_Root;
    LevelJsonProblem& m_Problem;
    std::vector<Frame> m_Frames; // the first m_Depth are open, outermost first
    std::size_t m_Depth = 0;
    LevelJson* m_Member = nullptr; // the member whose key was read last
};

} // namespace

bool ParseLevelJson(std::string_view text, LevelJson& root, LevelJsonProblem& problem)
{
    Builder builder(text, root, problem);
    // The builder takes pointers into arrays while they grow: an element's address is read only
    // before the next element is appended, and nested values are built in place.
    return LevelJson::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true, true) &&
           problem.message.empty();
}

} // namespace vigil
