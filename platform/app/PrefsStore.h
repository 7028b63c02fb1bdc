#pragma once
// Persistent key/value store of 32-bit integers, floats and texts, kept in one text file.
//
// A key holds one value of one type: setting it with another type replaces it, reading it as another
// type gives the fallback. Keys and texts are arbitrary bytes (normally UTF-8), escaped in the file;
// bytes that are not well-formed UTF-8 are written as \xNN, so the file is always UTF-8.
//
// File (UTF-8, '\n' line ends, keys sorted bytewise):
//     vigil-prefs 1
//     i "level" 3
//     s "name" "Ada \"the\" spy\n"
//     f "volume" 0.75
//     end 3
// Floats are the shortest decimal that reads back to the same value (exact; NaN keeps only its sign);
// a number beyond its type's range (such as 1e39 for a float) makes the file corrupt.
// The trailing entry count makes a truncated file detectable.
//
// Loading happens at construction: a missing file is an empty store; an unreadable or corrupt one is
// reported as one warning, renamed aside to a fresh "<name>.corrupt" (then ".corrupt.1", ...) and the
// store starts empty. Something other than a regular file at the path is reported and left in place.
// Save() writes "<name>.tmp", syncs it and renames it over the file, so a crash mid-save leaves the
// previous file whole. One store per file at a time; not thread-safe.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace vigil
{

class Application;
class Log;

class PrefsStore
{
public:
    // Files larger than this are treated as corrupt rather than read into memory.
    static constexpr std::size_t MAX_FILE_BYTES = 16u * 1024u * 1024u;

    PrefsStore(std::filesystem::path path, Log& log);
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // <data folder>/prefs.txt
    static std::filesystem::path DefaultPath(const Application& application);
    // Where Save() writes before renaming: "<name>.tmp" beside the file.
    static std::filesystem::path TempPath(const std::filesystem::path& path);

    void SetInt(std::string_view key, std::int32_t value);
    std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const;
    void SetFloat(std::string_view key, float value);
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    void SetString(std::string_view key, std::string_view value);
    std::string GetString(std::string_view key, std::string_view fallback = "") const;

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    std::size_t KeyCount() const { return m_Values.size(); }

    // Writes every key to the file. A failure logs one error line naming the path and returns false;
    // the values stay in memory.
    bool Save();

    const std::filesystem::path& Path() const { return m_Path; }

private:
    using Value = std::variant<std::int32_t, float, std::string>;
    using Map = std::map<std::string, Value, std::less<>>;

    void Load();
    void Set(std::string_view key, Value value);
    std::string Serialize() const;

    std::filesystem::path m_Path;
    Log& m_Log;
    Map m_Values;
};

} // namespace vigil
