/*
 * Keeps typed values in a sorted map in memory, fills it from a line-based text file at
 * construction and writes the whole map back on Save(). Loading runs ReadWholeFile, then Parse,
 * which hands the entry lines to ParseEntry; the result goes into a separate map and reaches
 * m_Values only when the whole text was accepted. A bad regular file is passed to MoveAside and
 * reported in one warning. Serialize is the mirror of Parse: what AppendQuoted and AppendFloat
 * write, ReadQuoted and ReadNumber must read back, so a change to the format has to be made on
 * both sides.
 */
#include "platform/app/PrefsStore.h"

#include "platform/app/Application.h"
#include "platform/app/AtomicFile.h"
#include "platform/app/Log.h"
#include "platform/app/TextPlace.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vigil
{
namespace
{

constexpr std::string_view HEADER = "vigil-prefs 1";
// HEADER must start with this text. Parse uses it to tell a prefs file of another version from
// something else: "vigil-prefs 2" gives "unsupported version", "hello" gives "bad header".
constexpr std::string_view HEADER_NAME = "vigil-prefs ";
constexpr std::string_view END_TAG = "end";
// ".corrupt", then ".corrupt.1" up to this many before giving up on moving a bad file aside.
constexpr int MAX_CORRUPT_NAMES = 1000;

// Takes the errno value as an argument, so the caller can save it before another call overwrites
// it.
std::string ErrnoText(int error)
{
    return std::generic_category().message(error);
}

// ---- Text form of keys and texts -------------------------------------------------------------

constexpr char HEX_DIGITS[] = "0123456789abcdef";

// Writes exactly two digits even for small bytes (0x07 gives \x07), because ReadQuoted takes
// exactly two; a digit that follows in the text then cannot be mistaken for part of the escape.
void AppendHexEscape(std::string& out, unsigned char byte)
{
    out += "\\x";
    out += HEX_DIGITS[byte >> 4];
    out += HEX_DIGITS[byte & 0xf];
}

// The output never holds a raw line end. Parse cuts the file at '\n' before it looks at quotes, so
// an unescaped one inside a key or text would split the entry in two.
void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (std::size_t at = 0; at < text.size(); ++at)
    {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7f)
                AppendHexEscape(out, byte);
            else if (byte < 0x80)
                out += c;
            else if (const std::size_t length = Utf8Length(text, at); length > 0)
            {
                // Well-formed UTF-8 passes through, so it stays readable; other bytes are escaped,
                // so the file is always UTF-8.
                out.append(text.substr(at, length));
                // The loop's own ++at steps over the last byte: for a 3-byte character at 5, `at`
                // becomes 7 here and 8 on the next turn.
                at += length - 1;
            }
            else
                AppendHexEscape(out, byte);
        }
    }
    out += '"';
}

// File text echoed in a log line: escaped and cut short, so a binary file cannot garble the log.
std::string Excerpt(std::string_view text)
{
    // Counts bytes of the input, not of the result: 40 bytes that all need \xNN come out as 160
    // characters plus the quotes.
    constexpr std::size_t MAX_BYTES = 40;
    std::size_t cut = std::min(text.size(), MAX_BYTES);
    // Cut before a character rather than inside one (a UTF-8 character is at most 4 bytes).
    for (int back = 0; back < 3 && cut > 0 && cut < text.size(); ++back)
    {
        // Bytes of the form 10xxxxxx continue a character. With a 3-byte character at 39 to 41,
        // the cut moves from 40 to 39, where the lead byte ends the search, and the whole
        // character is left out.
        if ((static_cast<unsigned char>(text[cut]) & 0xc0) != 0x80)
            break;
        --cut;
    }
    std::string out;
    AppendQuoted(out, text.substr(0, cut));
    if (text.size() > cut)
        out += "...";
    return out;
}

// Gives -1 for anything that is not a hex digit. Capitals are accepted too, although
// AppendHexEscape writes lower case.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a quoted text starting at `pos`; on success `pos` is just past the closing quote.
// Returns the problem, or nullopt.
std::optional<std::string> ReadQuoted(std::string_view line, std::size_t& pos, std::string& out)
{
    // On a problem `out` may hold the part read so far and `pos` stands somewhere inside the text,
    // so a caller may use both only after success.
    out.clear();
    if (pos >= line.size() || line[pos] != '"')
        return "expected a quoted text";
    ++pos;
    while (pos < line.size())
    {
        const char c = line[pos++];
        if (c == '"')
            return std::nullopt;
        const auto byte = static_cast<unsigned char>(c);
        // AppendQuoted escapes all of these bytes, so a raw one shows that the line was not
        // written by it. Bytes from 0x80 up are taken as they are, without a check for well-formed
        // UTF-8.
        if (byte < 0x20 || byte == 0x7f)
            return "raw control character in a quoted text";
        if (c != '\\')
        {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape; leaving the loop reports the
        // text as unterminated.
        if (pos >= line.size())
            break;
        const char e = line[pos++];
        switch (e)
        {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x':
        {
            // Each index is checked before it is read, so an escape cut off by the end of the line
            // gives -1 and is refused.
            const int hi = pos < line.size() ? HexValue(line[pos]) : -1;
            const int lo = pos + 1 < line.size() ? HexValue(line[pos + 1]) : -1;
            if (hi < 0 || lo < 0)
                return "bad \\x escape";
            // For \x1f, hi is 1 and lo is 15, which gives 16 + 15 = 31.
            out += static_cast<char>((hi << 4) | lo);
            pos += 2;
            break;
        }
        default:
            // `pos` is already past the backslash and the letter, so the two characters to show
            // start at pos - 2.
            return "unknown escape " + Excerpt(line.substr(pos - 2, 2));
        }
    }
    return "unterminated quoted text";
}

enum class NumberRead
{
    Ok,
    Malformed,
    // Well-formed but beyond what the type holds.
    OutOfRange
};

// Accepts a text only if the number fills it completely. std::from_chars ignores the locale and
// takes no leading space or plus sign, so " 3" and "+3" are malformed. `out` keeps its old value
// when the number is malformed from the start or out of range.
template <typename T>
NumberRead ReadNumber(std::string_view text, T& out)
{
    if (text.empty())
        return NumberRead::Malformed;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, ec] = std::from_chars(first, last, out);
    // Checked before the range, since from_chars moves `end` past an out-of-range number as well:
    // "1e39x" is malformed, while "1e39" read as a float is out of range.
    if (end != last)
        return NumberRead::Malformed;
    if (ec == std::errc::result_out_of_range)
        return NumberRead::OutOfRange;
    return ec == std::errc() ? NumberRead::Ok : NumberRead::Malformed;
}

void AppendFloat(std::string& out, float value)
{
    // Shortest text that reads back to exactly the same float; locale-independent.
    char buffer[64];
    // The shortest form of a float fits easily in 64 characters. If the conversion did fail, the
    // range would be empty and nothing would be appended.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, ec == std::errc() ? end : buffer);
}

// ---- Parsing ---------------------------------------------------------------------------------

struct ParseError
{
    // Counted from 1, as Load shows it in the warning.
    std::size_t line;
    std::string what;
};

// A template because PrefsStore::Map is private and cannot be named here. Reads the tag, the
// quoted key, one space and the value up to the end of the line; `values` is changed only after
// the whole line has been accepted.
template <typename Map>
std::optional<ParseError> ParseEntry(std::string_view line, std::size_t lineNumber, Map& values)
{
    const std::size_t space = line.find(' ');
    // Without a space, substr takes the whole line; the next check refuses that case before the
    // tag is used.
    const std::string_view tag = line.substr(0, space);
    if (space == std::string_view::npos)
        return ParseError{lineNumber, "bad line (no type tag and key)"};
    if (tag != "i" && tag != "f" && tag != "s")
        return ParseError{lineNumber, "unknown type tag " + Excerpt(tag)};

    // In `i "level" 3` the space is at 1, so the key starts at 2 and ReadQuoted leaves `pos` at 9,
    // on the space before the value. `rest` is then "3".
    std::size_t pos = space + 1;
    std::string key;
    if (auto problem = ReadQuoted(line, pos, key))
        return ParseError{lineNumber, "bad key: " + *problem};
    if (pos >= line.size() || line[pos] != ' ')
        return ParseError{lineNumber, "bad line (no value after the key)"};
    ++pos;
    // Runs to the end of the line, so ReadNumber also refuses anything after a number, even a
    // trailing space.
    const std::string_view rest = line.substr(pos);

    typename Map::mapped_type value;
    if (tag == "i")
    {
        std::int32_t number = 0;
        const NumberRead read = ReadNumber(rest, number);
        if (read == NumberRead::OutOfRange)
            return ParseError{lineNumber,
                              "bad integer " + Excerpt(rest) +
                                  " (beyond the range of a 32-bit integer, -2147483648 to 2147483647)"};
        if (read != NumberRead::Ok)
            return ParseError{lineNumber, "bad integer " + Excerpt(rest)};
        value = number;
    }
    else if (tag == "f")
    {
        float number = 0.0f;
        const NumberRead read = ReadNumber(rest, number);
        // Too large, or so small that it would read as 0.
        if (read == NumberRead::OutOfRange)
            return ParseError{lineNumber, "bad float " + Excerpt(rest) +
                                              " (beyond the range of a 32-bit float: 0, or 1.4e-45 to "
                                              "3.4028235e38 in size)"};
        if (read != NumberRead::Ok)
            return ParseError{lineNumber, "bad float " + Excerpt(rest)};
        value = number;
    }
    else
    {
        std::string text;
        if (auto problem = ReadQuoted(line, pos, text))
            return ParseError{lineNumber, "bad text: " + *problem};
        // ReadQuoted stops at the closing quote, so the rest of the line has to be checked here.
        if (pos != line.size())
            return ParseError{lineNumber, "bad line (characters after the text)"};
        value = std::move(text);
    }
    // emplace would silently keep the first value and drop the second. Serialize writes from a
    // map, so it cannot produce a repeated key.
    if (values.find(key) != values.end())
        return ParseError{lineNumber, "duplicate key " + Excerpt(key)};
    values.emplace(std::move(key), std::move(value));
    return std::nullopt;
}

template <typename Map>
std::optional<ParseError> Parse(std::string_view content, Map& values)
{
    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    bool ended = false;
    while (pos < content.size())
    {
        ++lineNumber;
        const std::size_t newline = content.find('\n', pos);
        // The last line needs its line end too. Otherwise `i "level" 35` cut after the 3 would
        // pass as a complete entry with the wrong value.
        if (newline == std::string_view::npos)
            return ParseError{lineNumber, "truncated (last line has no line end)"};
        const std::string_view line = content.substr(pos, newline - pos);
        pos = newline + 1;

        // Even an empty line after the end line is refused.
        if (ended)
            return ParseError{lineNumber, "data after the end line"};
        if (lineNumber == 1)
        {
            // The match is exact: with "\r\n" line ends the line is "vigil-prefs 1\r", which is
            // reported below as unsupported version "1\r".
            if (line == HEADER)
                continue;
            if (line.starts_with(HEADER_NAME))
                return ParseError{lineNumber,
                                  "unsupported version " + Excerpt(line.substr(HEADER_NAME.size()))};
            return ParseError{lineNumber, "bad header"};
        }
        // The tag must be the whole line or be followed by a space, so "endless 3" goes on to
        // ParseEntry and fails there as an unknown type tag. A bare "end" has an empty number and
        // is refused as a bad count.
        if (line.starts_with(END_TAG) && (line.size() == END_TAG.size() || line[END_TAG.size()] == ' '))
        {
            std::size_t count = 0;
            const std::string_view number =
                line.size() > END_TAG.size() ? line.substr(END_TAG.size() + 1) : "";
            if (ReadNumber(number, count) != NumberRead::Ok)
                return ParseError{lineNumber, "bad entry count " + Excerpt(number)};
            // Catches whole lines lost from the middle, which the missing line end and the missing
            // end line would not show.
            if (count != values.size())
                return ParseError{lineNumber, "entry count " + std::to_string(count) + " but " +
                                                  std::to_string(values.size()) + " entries (truncated?)"};
            ended = true;
            continue;
        }
        if (auto error = ParseEntry(line, lineNumber, values))
            return error;
    }
    if (lineNumber == 0)
        return ParseError{1, "empty file"};
    // Names the line where the end line was expected, one after the last line read.
    if (!ended)
        return ParseError{lineNumber + 1, "truncated (no end line)"};
    return std::nullopt;
}

// ---- Files -----------------------------------------------------------------------------------

enum class ReadResult
{
    Ok,
    Missing,
    // Something other than a regular file (a folder, a device) is in the way; it is left alone.
    NotAFile,
    // The file could not be opened or read, is too large or grew while being read. Load moves it
    // aside like a corrupt one.
    Failed
};

// `content` is meaningful only with Ok; a failure partway leaves it filled in part. `problem` is
// set for NotAFile and Failed, not for Missing.
ReadResult ReadWholeFile(const std::filesystem::path& path, std::string& content, std::string& problem)
{
    // O_NONBLOCK so a FIFO in the way cannot hang the open; regular files ignore it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
    {
        const int error = errno;
        // ENOTDIR means that a part of the path that should be a folder is something else, so the
        // file cannot exist either.
        if (error == ENOENT || error == ENOTDIR)
            return ReadResult::Missing;
        problem = "unreadable (" + ErrnoText(error) + ")";
        return ReadResult::Failed;
    }
    ReadResult result = ReadResult::Ok;
    struct stat info = {};
    // Asks the open descriptor, not the path, so the checks and the reads below concern the same
    // file even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0)
    {
        problem = "unreadable (" + ErrnoText(errno) + ")";
        result = ReadResult::Failed;
    }
    else if (!S_ISREG(info.st_mode))
    {
        problem = "not a regular file";
        result = ReadResult::NotAFile;
    }
    else if (static_cast<std::uintmax_t>(info.st_size) > PrefsStore::MAX_FILE_BYTES)
    {
        problem = "too large (" + std::to_string(info.st_size) + " bytes)";
        result = ReadResult::Failed;
    }
    else
    {
        content.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        char extra = 0;
        while (true)
        {
            // Reads one byte past the expected size to notice a file that grew meanwhile.
            char* into = done < content.size() ? content.data() + done : &extra;
            // For a 10-byte file the first read asks for 10 bytes; once they have arrived, the
            // next asks for 1 into `extra` and should get 0, the end of the file. read may return
            // less than asked, in which case the loop carries on from `done`.
            const std::size_t want = done < content.size() ? content.size() - done : 1;
            const ssize_t got = ::read(fd, into, want);
            // A signal interrupted the read before any byte arrived; it is simply tried again.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
            {
                problem = "unreadable (" + ErrnoText(errno) + ")";
                result = ReadResult::Failed;
                break;
            }
            if (got == 0)
            {
                // The file may have become shorter since fstat. Cutting `content` drops the
                // unfilled zero bytes, and Parse then judges what is left.
                content.resize(done);
                break;
            }
            if (into == &extra)
            {
                problem = "changed while being read";
                result = ReadResult::Failed;
                break;
            }
            done += static_cast<std::size_t>(got);
        }
    }
    ::close(fd);
    return result;
}

// With RENAME_NOREPLACE the kernel checks for the target and renames in one step. On failure
// `error` holds the errno value, with EEXIST meaning that the name is taken, also when the
// fallback found it so.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, int& error)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    error = errno;
    if (error != EINVAL && error != ENOSYS)
        return false;
    // The file system cannot refuse to replace; check first instead.
    struct stat info = {};
    // lstat does not follow links, so a symbolic link that points nowhere still counts as a taken
    // name.
    if (::lstat(to.c_str(), &info) == 0)
    {
        error = EEXIST;
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    error = errno;
    return false;
}

// Renames a bad file to a fresh "<name>.corrupt[.N]"; never replaces an earlier copy.
// Returns the new path, or the problem in `problem`.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path, std::string& problem)
{
    // Tries "prefs.txt.corrupt", then "prefs.txt.corrupt.1" and so on to "prefs.txt.corrupt.999",
    // and takes the first free one.
    for (int n = 0; n < MAX_CORRUPT_NAMES; ++n)
    {
        std::filesystem::path target = path;
        target += n == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(n);
        int error = 0;
        if (RenameNoReplace(path, target, error))
            return target;
        // Only a taken name is worth another try; an error such as a missing permission would come
        // back for the other names as well.
        if (error != EEXIST && error != ENOTEMPTY)
        {
            problem = ErrnoText(error);
            return std::nullopt;
        }
    }
    problem = "every .corrupt name is taken";
    return std::nullopt;
}

} // namespace

// Load runs in the body because it needs m_Path and m_Log set. The log is held by reference and
// must outlive the store.
PrefsStore::PrefsStore(std::filesystem::path path, Log& log) : m_Path(std::move(path)), m_Log(log)
{
    Load();
}

std::filesystem::path PrefsStore::DefaultPath(const Application& application)
{
    return application.DataFolder() / "prefs.txt";
}

std::filesystem::path PrefsStore::TempPath(const std::filesystem::path& path) { return AtomicTempPath(path); }

void PrefsStore::Load()
{
    m_Values.clear();
    std::string content;
    std::string problem;
    const ReadResult read = ReadWholeFile(m_Path, content, problem);
    // The normal first start: nothing is logged and the store stays empty.
    if (read == ReadResult::Missing)
        return;
    if (read == ReadResult::Ok)
    {
        // Parsed apart from m_Values, so a file that turns bad halfway leaves no entries behind.
        Map parsed;
        const auto error = Parse(content, parsed);
        if (!error)
        {
            m_Values = std::move(parsed);
            return;
        }
        problem = "line " + std::to_string(error->line) + ": " + error->what;
    }

    std::string line = "[Prefs] " + m_Path.string() + ": " + problem + "; ";
    // A file that cannot be read is moved as well as a corrupt one, so that its content is kept
    // when the next Save() writes to m_Path.
    std::string moveProblem;
    if (read == ReadResult::NotAFile)
        line += "left it in place";
    else if (const auto moved = MoveAside(m_Path, moveProblem))
        line += "moved it to " + moved->string();
    else
        line += "could not move it aside (" + moveProblem + ")";
    line += "; starting with empty prefs";
    m_Log.Warning(line);
}

// The map compares with std::less<>, so the search needs no std::string; one is built only for a
// new key. Assigning the variant replaces the type along with the value.
void PrefsStore::Set(std::string_view key, Value value)
{
    const auto it = m_Values.find(key);
    if (it != m_Values.end())
        it->second = std::move(value);
    else
        m_Values.emplace(std::string(key), std::move(value));
}

void PrefsStore::SetInt(std::string_view key, std::int32_t value)
{
    Set(key, value);
}
void PrefsStore::SetFloat(std::string_view key, float value)
{
    Set(key, value);
}
void PrefsStore::SetString(std::string_view key, std::string_view value)
{
    Set(key, std::string(value));
}

// get_if gives null when the entry holds another type, so a wrong type and a missing key both end
// in the fallback. Nothing is converted: a 3 stored with SetInt is not seen by GetFloat. The other
// getters work the same way.
std::int32_t PrefsStore::GetInt(std::string_view key, std::int32_t fallback) const
{
    const auto it = m_Values.find(key);
    const auto* value = it != m_Values.end() ? std::get_if<std::int32_t>(&it->second) : nullptr;
    return value != nullptr ? *value : fallback;
}

float PrefsStore::GetFloat(std::string_view key, float fallback) const
{
    const auto it = m_Values.find(key);
    const auto* value = it != m_Values.end() ? std::get_if<float>(&it->second) : nullptr;
    return value != nullptr ? *value : fallback;
}

// Returns a copy, which stays valid when the key is later changed or deleted.
std::string PrefsStore::GetString(std::string_view key, std::string_view fallback) const
{
    const auto it = m_Values.find(key);
    const auto* value = it != m_Values.end() ? std::get_if<std::string>(&it->second) : nullptr;
    return value != nullptr ? *value : std::string(fallback);
}

// True for a value of any type, so a typed getter may still return its fallback for this key.
bool PrefsStore::HasKey(std::string_view key) const
{
    return m_Values.find(key) != m_Values.end();
}

// A key that is not there is ignored.
void PrefsStore::DeleteKey(std::string_view key)
{
    const auto it = m_Values.find(key);
    if (it != m_Values.end())
        m_Values.erase(it);
}

// Clears the memory only; the file keeps its entries until Save() is called.
void PrefsStore::DeleteAll()
{
    m_Values.clear();
}

// Must produce exactly what Parse accepts: single spaces, a line end after every line, and an end
// line with the number of entries. An empty store gives the header and "end 0", which loads again
// as empty.
std::string PrefsStore::Serialize() const
{
    std::string out;
    out += HEADER;
    out += '\n';
    // std::map keeps keys in bytewise order, so equal stores give equal files.
    for (const auto& [key, value] : m_Values)
    {
        if (const auto* i = std::get_if<std::int32_t>(&value))
        {
            out += "i ";
            AppendQuoted(out, key);
            out += ' ';
            out += std::to_string(*i);
        }
        else if (const auto* f = std::get_if<float>(&value))
        {
            out += "f ";
            AppendQuoted(out, key);
            out += ' ';
            AppendFloat(out, *f);
        }
        else
        {
            // The only type left is the text. A type added to Value needs its own branch here and
            // its own tag in ParseEntry, or std::get throws.
            out += "s ";
            AppendQuoted(out, key);
            out += ' ';
            AppendQuoted(out, std::get<std::string>(value));
        }
        out += '\n';
    }
    out += END_TAG;
    out += ' ';
    out += std::to_string(m_Values.size());
    out += '\n';
    return out;
}

// The full text is built in memory before the write starts. m_Values is not touched, so a failed
// save can be tried again.
bool PrefsStore::Save()
{
    std::string error;
    if (WriteFileAtomically(m_Path, Serialize(), &error))
        return true;
    m_Log.Error("[Prefs] could not save " + m_Path.string() + ": " + error);
    return false;
}

} // namespace vigil
