/*
 * Checks PrefsStore, a typed key-value store kept in a versioned text file. Constructing a store
 * loads the file, setters and deletes change its entries, and Save writes them through a temporary
 * file. A damaged file is not loaded in part: it is moved aside under a ".corrupt" name, one
 * warning is logged and the store starts empty, which ExpectRejected checks for table after table
 * of bad content. Tests reopen the same path with a second store to see what really reached the
 * disk.
 */
#include "platform/app/PrefsStore.h"

#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/app/TempFolder.h"

#include <bit>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace vigil
{
namespace
{

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    // Binary mode keeps line ends and null bytes as they are. A file that cannot be opened reads
    // as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const fs::path& path, std::string_view content)
{
    // The stream closes on return, so the bytes are on disk before a store opens the path. Writing
    // by length keeps null bytes in the content.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Whether `text` is well-formed UTF-8, as an independent reader judges it.
bool IsUtf8(const std::string& text)
{
    // With its default settings dump throws a type_error on bytes that are not valid UTF-8, so
    // only the throw matters and the text it returns is dropped.
    try
    {
        (void)nlohmann::json(text).dump();
        return true;
    }
    catch (const nlohmann::json::type_error&)
    {
        return false;
    }
}

// A temp folder, a prefs path inside it and a log that records.
class PrefsFixture : public testing::Test
{
protected:
    // The sink is attached before any test body runs, because a store already logs from its
    // constructor.
    PrefsFixture() { log.SetSink(&sink); }

    // Has to be declared before path, whose initialiser uses it.
    test::TempFolder temp;
    fs::path path = temp / "prefs.txt";
    Log log;
    RecordingLogSink sink;
};

using namespace std::string_literals;

// Keys and texts that collide with the file's own syntax or whitespace.
const std::string AWKWARD[] = {
    ""s,
    " "s,
    "plain"s,
    "with space"s,
    "a=b"s,
    "tab\there"s,
    "line\nbreak"s,
    "\r\n"s,
    "trailing\\"s,
    "\"quoted\""s,
    "\\x41 \\n"s,
    "end 0"s,
    "i \"k\" 1"s,
    "ünïcødé 鍵 🎮"s,
    "nul\0byte"s,
    "\x01\x1f\x7f"s,
};

TEST_F(PrefsFixture, AllTypesRoundTripThroughTheFile)
{
    // Five integers and eleven floats are dealt out in turn over the sixteen awkward keys, so each
    // value is used at least once.
    const std::int32_t ints[] = {0, -1, 42, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()};
    const float floats[] = {0.0f,
                            -0.0f,
                            0.1f,
                            1.0f / 3.0f,
                            -123456.789f,
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    // Nested folders that do not exist yet are created by Save.
    const fs::path nested = temp / "a" / "b" / "prefs.txt";
    {
        PrefsStore store(nested, log);
        for (std::size_t k = 0; k < std::size(AWKWARD); ++k)
        {
            // The prefixes keep the types apart, since setting a key again with another type
            // replaces it. Values run backwards through the array: key 0 gets text 15, key 1 gets
            // text 14.
            store.SetString("s:" + AWKWARD[k], AWKWARD[std::size(AWKWARD) - 1 - k]);
            store.SetInt("i:" + AWKWARD[k], ints[k % std::size(ints)]);
            store.SetFloat("f:" + AWKWARD[k], floats[k % std::size(floats)]);
        }
        store.SetString(AWKWARD[0], "empty key");
        store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        ASSERT_TRUE(store.Save());
    }

    PrefsStore loaded(nested, log);
    EXPECT_TRUE(sink.Entries().empty());
    // Three entries for each of 16 strings make 48, and the two set after the loop make 50. Keys
    // that became equal through faulty escaping would lower the count.
    EXPECT_EQ(loaded.KeyCount(), 3 * std::size(AWKWARD) + 2);
    for (std::size_t k = 0; k < std::size(AWKWARD); ++k)
    {
        SCOPED_TRACE("key #" + std::to_string(k));
        // None of the fallbacks used here is among the stored values, so a lost key cannot pass
        // for a found one.
        EXPECT_EQ(loaded.GetString("s:" + AWKWARD[k], "fallback"), AWKWARD[std::size(AWKWARD) - 1 - k]);
        EXPECT_EQ(loaded.GetInt("i:" + AWKWARD[k], 7), ints[k % std::size(ints)]);
        // Bit-exact, so -0 and 0 differ.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(loaded.GetFloat("f:" + AWKWARD[k], 7.0f)),
                  std::bit_cast<std::uint32_t>(floats[k % std::size(floats)]));
    }
    EXPECT_EQ(loaded.GetString(""), "empty key");
    // NaN is unequal even to itself, so an equality check could not confirm it.
    EXPECT_TRUE(std::isnan(loaded.GetFloat("nan", 1.0f)));
}

TEST_F(PrefsFixture, FileListsKeysSortedWhateverTheOrderTheyWereSet)
{
    const fs::path other = temp / "other.txt";
    {
        PrefsStore a(path, log);
        a.SetInt("zeta", 1);
        a.SetString("alpha", "x");
        a.SetFloat("mid", 2.5f);
        ASSERT_TRUE(a.Save());
        PrefsStore b(other, log);
        b.SetFloat("mid", 2.5f);
        b.SetInt("zeta", 1);
        b.SetString("alpha", "x");
        ASSERT_TRUE(b.Save());
    }
    const std::string text = ReadFile(path);
    // The same three entries were set in different orders, and the files must still match byte for
    // byte.
    EXPECT_EQ(text, ReadFile(other));
    const auto alpha = text.find("\"alpha\"");
    const auto mid = text.find("\"mid\"");
    const auto zeta = text.find("\"zeta\"");
    // A key that was not found gives npos, the largest possible position, which could satisfy the
    // order checks below; these lines rule that out first.
    ASSERT_NE(alpha, std::string::npos);
    ASSERT_NE(mid, std::string::npos);
    ASSERT_NE(zeta, std::string::npos);
    EXPECT_LT(alpha, mid);
    EXPECT_LT(mid, zeta);
}

TEST_F(PrefsFixture, AKeyHoldsOneTypeAndOtherTypesReadTheFallback)
{
    PrefsStore store(path, log);
    // A missing key returns the caller's fallback, or zero or an empty text when none is given.
    EXPECT_EQ(store.GetInt("missing", -5), -5);
    EXPECT_EQ(store.GetFloat("missing", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("missing", "none"), "none");
    EXPECT_EQ(store.GetInt("missing"), 0);
    EXPECT_EQ(store.GetString("missing"), "");

    store.SetInt("k", 3);
    // Nothing is converted between types: the stored integer 3 is not offered as 3.0 or "3", and
    // the reader gets its fallback.
    EXPECT_EQ(store.GetFloat("k", 9.0f), 9.0f);
    EXPECT_EQ(store.GetString("k", "fb"), "fb");
    store.SetString("k", "text");
    EXPECT_EQ(store.GetInt("k", -1), -1);
    EXPECT_EQ(store.GetString("k"), "text");
    store.SetFloat("k", 1.5f);
    EXPECT_EQ(store.GetString("k", "fb"), "fb");
    EXPECT_EQ(store.GetInt("k", -1), -1);
    EXPECT_EQ(store.GetFloat("k"), 1.5f);
    // Three setters with three types touched the key, and only the last one's entry remains.
    EXPECT_EQ(store.KeyCount(), 1u);

    // The replacement is what gets saved.
    ASSERT_TRUE(store.Save());
    {
        PrefsStore loaded(path, log);
        EXPECT_EQ(loaded.KeyCount(), 1u);
        EXPECT_EQ(loaded.GetFloat("k"), 1.5f);
        EXPECT_EQ(loaded.GetInt("k", -1), -1);
    }

    store.SetInt("other", 1);
    EXPECT_TRUE(store.HasKey("k"));
    store.DeleteKey("k");
    // Deleting a key that does not exist does nothing, and the empty sink at the end shows that it
    // is not logged either.
    store.DeleteKey("never there");
    EXPECT_FALSE(store.HasKey("k"));
    EXPECT_EQ(store.GetFloat("k", 4.0f), 4.0f);
    EXPECT_TRUE(store.HasKey("other"));
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("other"));
    EXPECT_EQ(store.KeyCount(), 0u);

    // Deletions persist too.
    ASSERT_TRUE(store.Save());
    PrefsStore reloaded(path, log);
    EXPECT_EQ(reloaded.KeyCount(), 0u);
    EXPECT_TRUE(sink.Entries().empty());
}

TEST_F(PrefsFixture, MissingFileIsAnEmptyStoreWithoutALogLine)
{
    PrefsStore store(path, log);
    EXPECT_EQ(store.KeyCount(), 0u);
    EXPECT_TRUE(sink.Entries().empty());
    // Loading must not create the file; that is left to Save.
    EXPECT_FALSE(fs::exists(path));
}

TEST(PrefsStore, DefaultPathIsInTheDataFolder)
{
    Application app;
    app.SetDataFolder("/data/vigil");
    // The path is only put together from the folder's name, so /data/vigil need not exist.
    EXPECT_EQ(PrefsStore::DefaultPath(app), fs::path("/data/vigil/prefs.txt"));
}

// Checks the one warning, the moved-aside copy and the empty store after loading `content`.
void ExpectRejected(const fs::path& path, std::string_view content, std::string_view fragment)
{
    WriteFile(path, content);
    // A log and sink of its own let the count start at zero on every call, whatever the fixture's
    // sink already holds.
    Log log;
    RecordingLogSink sink;
    log.SetSink(&sink);
    {
        PrefsStore store(path, log);
        EXPECT_EQ(store.KeyCount(), 0u);
        // A failed ASSERT leaves only this function, so the caller's loop still goes on to its
        // next case.
        ASSERT_EQ(sink.Entries().size(), 1u);
        const auto& entry = sink.Entries()[0];
        EXPECT_EQ(entry.level, LogLevel::Warning);
        EXPECT_NE(entry.text.find(path.string()), std::string::npos) << entry.text;
        EXPECT_NE(entry.text.find(fragment), std::string::npos) << entry.text;
        EXPECT_TRUE(IsUtf8(entry.text)) << entry.text;
        // The bad file is moved, not copied, which leaves the path free for the save further down.
        EXPECT_FALSE(fs::exists(path));
        fs::path aside = path;
        // This extends the file name itself; the / operator would add another path component
        // instead.
        aside += ".corrupt";
        EXPECT_EQ(ReadFile(aside), content);
        // Without this the next case's copy would get a numbered name, and the check above would
        // read the old copy.
        fs::remove(aside);

        // The store works normally afterwards.
        store.SetInt("after", 1);
        EXPECT_TRUE(store.Save());
    }
    PrefsStore again(path, log);
    EXPECT_EQ(again.GetInt("after"), 1);
    // Still only the first warning: neither the save nor the second load added a line.
    EXPECT_EQ(sink.Entries().size(), 1u);
    // Leaves the folder as it was found, ready for the next case.
    fs::remove(path);
}

TEST_F(PrefsFixture, CorruptFilesAreReportedMovedAsideAndStartEmpty)
{
    struct Case
    {
        const char* name;
        std::string content;
        const char* fragment;
    };
    const Case cases[] = {
        {"empty file", "", "line 1:"},
        {"bad header", "hello\ni \"a\" 1\nend 1\n", "line 1: bad header"},
        {"newer version", "vigil-prefs 2\nend 0\n", "line 1: unsupported version"},
        {"unknown type tag", "vigil-prefs 1\ni \"a\" 1\nb \"k\" 1\nend 2\n", "line 3: unknown type tag"},
        {"no value", "vigil-prefs 1\ni \"a\"\nend 1\n", "line 2:"},
        {"unquoted key", "vigil-prefs 1\ni a 1\nend 1\n", "line 2: bad key"},
        {"unterminated key", "vigil-prefs 1\ns \"a 1\nend 1\n", "line 2: bad key"},
        {"bad integer", "vigil-prefs 1\ni \"a\" 12a\nend 1\n", "line 2: bad integer"},
        {"integer too large", "vigil-prefs 1\ni \"a\" 2147483648\nend 1\n", "line 2: bad integer"},
        {"empty integer", "vigil-prefs 1\ni \"a\" \nend 1\n", "line 2: bad integer"},
        {"bad float", "vigil-prefs 1\nf \"a\" 1.5.2\nend 1\n", "line 2: bad float"},
        {"float out of range", "vigil-prefs 1\nf \"a\" 1e999\nend 1\n", "line 2: bad float"},
        {"bad escape", "vigil-prefs 1\ns \"a\" \"x\\q\"\nend 1\n", "line 2: bad text"},
        {"short hex escape", "vigil-prefs 1\ns \"a\" \"\\x4\"\nend 1\n", "line 2: bad text"},
        {"raw tab in text", "vigil-prefs 1\ns \"a\" \"x\ty\"\nend 1\n", "line 2: bad text"},
        {"text then junk", "vigil-prefs 1\ns \"a\" \"x\" y\nend 1\n", "line 2:"},
        {"duplicate key", "vigil-prefs 1\ni \"a\" 1\nf \"a\" 2\nend 2\n", "line 3: duplicate key \"a\""},
        {"blank line", "vigil-prefs 1\n\nend 0\n", "line 2:"},
        // Control characters from the file are escaped in the log line.
        {"windows line ends", "vigil-prefs 1\r\nend 0\r\n", "line 1: unsupported version \"1\\r\""},
        {"count too high", "vigil-prefs 1\ni \"a\" 1\nend 2\n", "line 3: entry count"},
        {"bad count", "vigil-prefs 1\nend x\n", "line 2: bad entry count"},
        {"no end line", "vigil-prefs 1\ni \"a\" 1\n", "line 3: truncated"},
        {"no final line end", "vigil-prefs 1\ni \"a\" 1\nend 1", "line 3: truncated"},
        {"data after end", "vigil-prefs 1\nend 0\ni \"a\" 1\n", "line 3: data after the end line"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectRejected(path, c.content, c.fragment);
    }
}

TEST_F(PrefsFixture, NumbersBeyondTheirTypeAreRejectedSayingSo)
{
    struct Case
    {
        char tag;
        const char* number;
    };
    // The largest float is about 3.40282347e38; 3.4028236e38 lies more than half a step above it
    // and would round to infinity. 1e-50 is refused as well, because it would become zero without
    // a word. The integers 2147483648 and -2147483649 are one beyond either end.
    const Case cases[] = {
        {'f', "1e39"},
        {'f', "3.4028236e38"},
        {'f', "-1e999"},
        {'f', "1e-50"},
        {'i', "2147483648"},
        {'i', "-2147483649"},
        {'i', "99999999999999999999999999"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.number);
        const std::string content =
            std::string("vigil-prefs 1\ni \"keep\" 1\n") + c.tag + " \"a\" " + c.number + "\nend 2\n";
        const std::string fragment =
            c.tag == 'f'
                ? std::string("line 3: bad float \"") + c.number +
                      "\" (beyond the range of a 32-bit float: 0, or 1.4e-45 to 3.4028235e38 in size)"
                : std::string("line 3: bad integer \"") + c.number +
                      "\" (beyond the range of a 32-bit integer, -2147483648 to 2147483647)";
        ExpectRejected(path, content, fragment);
    }
}

TEST_F(PrefsFixture, NumbersAtTheEdgesOfTheirTypeLoadAndSaveBackTheSame)
{
    struct Case
    {
        const char* line;
        std::uint32_t floatBits; // for "f" lines
        std::int32_t integer;    // for "i" lines
    };
    // Each case fills the field for its own type and leaves the other at 0. 1e-45 is not exactly
    // the smallest float, about 1.4e-45, but lies nearer to it than to zero and so loads as that
    // float.
    const Case cases[] = {
        {"f \"a\" 3.4028235e38", std::bit_cast<std::uint32_t>(std::numeric_limits<float>::max()), 0},
        // Rounds down to the largest float rather than up to infinity.
        {"f \"a\" -3.40282356e38", std::bit_cast<std::uint32_t>(std::numeric_limits<float>::lowest()), 0},
        {"f \"a\" 1e-45", std::bit_cast<std::uint32_t>(std::numeric_limits<float>::denorm_min()), 0},
        {"f \"a\" -0", std::bit_cast<std::uint32_t>(-0.0f), 0},
        {"f \"a\" infinity", std::bit_cast<std::uint32_t>(std::numeric_limits<float>::infinity()), 0},
        {"f \"a\" -inf", std::bit_cast<std::uint32_t>(-std::numeric_limits<float>::infinity()), 0},
        {"i \"a\" -2147483648", 0, std::numeric_limits<std::int32_t>::min()},
        {"i \"a\" 2147483647", 0, std::numeric_limits<std::int32_t>::max()},
        {"i \"a\" -0", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        WriteFile(path, std::string("vigil-prefs 1\n") + c.line + "\nend 1\n");
        std::string saved;
        {
            PrefsStore store(path, log);
            // The text after << is evaluated only when the check fails, and then there is an entry
            // 0 to print.
            ASSERT_TRUE(sink.Entries().empty()) << sink.Entries()[0].text;
            // The first letter of the line is its type tag and decides which getter and which
            // expected field apply. Floats are compared by their bits, so -0 and 0 count as
            // different.
            if (c.line[0] == 'f')
                EXPECT_EQ(std::bit_cast<std::uint32_t>(store.GetFloat("a", 7.0f)), c.floatBits);
            else
                EXPECT_EQ(store.GetInt("a", 7), c.integer);
            ASSERT_TRUE(store.Save());
            saved = ReadFile(path);
        }
        PrefsStore again(path, log);
        if (c.line[0] == 'f')
            EXPECT_EQ(std::bit_cast<std::uint32_t>(again.GetFloat("a", 7.0f)), c.floatBits);
        else
            EXPECT_EQ(again.GetInt("a", 7), c.integer);
        ASSERT_TRUE(again.Save());
        // Loading a saved file and saving it again must give the same bytes. The comparison is
        // with the first save and not with the handwritten line, since spellings such as
        // "infinity" need not be the ones Save uses.
        EXPECT_EQ(ReadFile(path), saved);
        EXPECT_TRUE(sink.Entries().empty());
    }
}

TEST_F(PrefsFixture, BytesThatAreNotUtf8AreEscapedSoTheFileIsUtf8)
{
    // A lone lead byte, a stray continuation, an overlong '/', a surrogate, beyond U+10FFFF, a
    // character cut short at the end, and bytes that never appear in UTF-8.
    const std::string broken[] = {
        "a\xc3(", "\x80", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xf0\x9f\x8e", "\xff\xfe",
    };
    {
        PrefsStore store(path, log);
        for (std::size_t k = 0; k < std::size(broken); ++k)
        {
            // The broken bytes are used both as a key and inside a value, so escaping is tested in
            // both places.
            store.SetString(broken[k], "value " + broken[k]);
            store.SetInt("key " + std::to_string(k), static_cast<std::int32_t>(k));
        }
        // These bytes are ü, a space and a game controller emoji, two and four bytes long in
        // UTF-8.
        store.SetString("fine", "\xc3\xbc \xf0\x9f\x8e\xae");
        ASSERT_TRUE(store.Save());
    }
    const std::string text = ReadFile(path);
    EXPECT_TRUE(IsUtf8(text)) << text;
    // The doubled backslash searches for the escape as written out, a backslash followed by xc3,
    // and not for the byte itself.
    EXPECT_NE(text.find("\"a\\xc3(\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"\\xff\\xfe\""), std::string::npos) << text;
    // Well-formed characters stay readable.
    EXPECT_NE(text.find("\"\xc3\xbc \xf0\x9f\x8e\xae\""), std::string::npos) << text;

    PrefsStore loaded(path, log);
    EXPECT_TRUE(sink.Entries().empty());
    for (const std::string& key : broken)
    {
        SCOPED_TRACE(testing::PrintToString(key));
        // Reading back gives the original bytes, so the escapes exist only in the file and not in
        // the stored keys or values.
        EXPECT_EQ(loaded.GetString(key, "missing"), "value " + key);
    }
    EXPECT_EQ(loaded.GetString("fine"), "\xc3\xbc \xf0\x9f\x8e\xae");

    // A file written before these bytes were escaped still reads.
    WriteFile(path, "vigil-prefs 1\ns \"raw\" \"\xff\"\nend 1\n");
    PrefsStore old(path, log);
    EXPECT_EQ(old.GetString("raw"), "\xff");
    EXPECT_TRUE(sink.Entries().empty());
}

TEST_F(PrefsFixture, ALogLineAboutABinaryFileIsUtf8)
{
    struct Case
    {
        std::string content;
        const char* fragment;
    };
    // In the last case the literal is split after \xbc because a hex escape takes in every hex
    // digit that follows, so the 1 would become part of it. Its 39 ones and the first byte of the
    // ü make up the 40 bytes.
    const Case cases[] = {
        {"vigil-prefs 1\n\xff\xfe \"k\" 1\nend 1\n", "line 2: unknown type tag \"\\xff\\xfe\""},
        {"vigil-prefs \xc3\n", "line 1: unsupported version \"\\xc3\""},
        // The excerpt is cut at 40 bytes, which falls inside the two bytes of the ü.
        {"vigil-prefs 1\ni \"k\" " + std::string(39, '1') +
             "\xc3\xbc"
             "1\nend 1\n",
         "line 2: bad integer \"1111"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.content));
        // The fragment for the cut character stops well before the cut; it is the UTF-8 check in
        // ExpectRejected that would notice half a character in the log line.
        ExpectRejected(path, c.content, c.fragment);
    }
}

TEST_F(PrefsFixture, LongValuesRoundTripAndAnOversizedFileIsMovedAside)
{
    std::string longText;
    // 4096 rounds of all 256 byte values make a text of one megabyte, which takes more room in the
    // file because some bytes are escaped.
    for (int k = 0; k < 4096; ++k)
        for (int byte = 0; byte < 256; ++byte)
            longText += static_cast<char>(byte);
    const std::string longKey(64 * 1024, 'k');
    {
        PrefsStore store(path, log);
        store.SetString(longKey, longText);
        ASSERT_TRUE(store.Save());
    }
    {
        PrefsStore loaded(path, log);
        EXPECT_TRUE(sink.Entries().empty());
        // Compared inside EXPECT_TRUE so that a failure does not print two texts of a megabyte
        // each.
        EXPECT_TRUE(loaded.GetString(longKey) == longText);
    }
    fs::path aside = path;
    aside += ".corrupt";

    // A bad value of a megabyte is quoted only by its first bytes.
    const std::string bad = "vigil-prefs 1\ni \"k\" " + std::string(1024 * 1024, '9') + "\nend 1\n";
    WriteFile(path, bad);
    {
        const PrefsStore store(path, log);
        ASSERT_EQ(sink.Entries().size(), 1u);
        EXPECT_TRUE(sink.Contains("line 2: bad integer \"999")) << sink.Entries()[0].text;
        // The bad value alone is over a million bytes, so this bound holds only if the line quotes
        // an excerpt.
        EXPECT_LT(sink.Entries()[0].text.size(), 400u);
        EXPECT_TRUE(ReadFile(aside) == bad);
        // Frees the plain ".corrupt" name, where the size check at the end looks for the oversized
        // file.
        fs::remove(aside);
    }

    // One byte over the limit is refused before it is read, and kept aside whole.
    WriteFile(path, "vigil-prefs 1\n");
    // Growing the file fills it with zero bytes, so the test need not build the whole content in
    // memory.
    fs::resize_file(path, PrefsStore::MAX_FILE_BYTES + 1);
    // Drops the warning about the bad integer so that the count below covers only the oversized
    // file.
    sink.Clear();
    PrefsStore store(path, log);
    EXPECT_EQ(store.KeyCount(), 0u);
    ASSERT_EQ(sink.Entries().size(), 1u);
    EXPECT_TRUE(sink.Contains(path.string() + ": too large (" +
                              std::to_string(PrefsStore::MAX_FILE_BYTES + 1) + " bytes)"))
        << sink.Entries()[0].text;
    EXPECT_EQ(fs::file_size(aside), PrefsStore::MAX_FILE_BYTES + 1);
}

TEST_F(PrefsFixture, EveryTruncationOfASavedFileIsDetected)
{
    {
        PrefsStore store(path, log);
        store.SetInt("level", 12);
        store.SetFloat("volume", 0.75f);
        store.SetString("name", "Ada\nLovelace");
        // Nine more keys bring the total to twelve, so the file ends in "end 12". Cut by two bytes
        // it ends in "end 1", which still looks like a complete count and has to be refused all
        // the same.
        for (int i = 0; i < 9; ++i)
            store.SetInt(std::string("k").append(std::to_string(i)), i);
        ASSERT_TRUE(store.Save());
    }
    const std::string full = ReadFile(path);
    // Runs from an empty file to one that lacks only its last byte; the full length is left out
    // because that file is valid.
    for (std::size_t length = 0; length < full.size(); ++length)
    {
        SCOPED_TRACE("first " + std::to_string(length) + " of " + std::to_string(full.size()) + " bytes");
        // Which error comes first depends on where the cut falls, so only the path is required in
        // the message.
        ExpectRejected(path, std::string_view(full).substr(0, length), path.string());
    }
}

TEST_F(PrefsFixture, AnEarlierCorruptCopyIsNotOverwritten)
{
    const std::string first = "first bad file\n";
    const std::string second = "second bad file\n";
    fs::path aside = path;
    aside += ".corrupt";
    fs::path aside1 = path;
    aside1 += ".corrupt.1";

    WriteFile(path, first);
    {
        // Constructing the store is all that is needed, since loading and moving aside both happen
        // there.
        const PrefsStore store(path, log);
    }
    WriteFile(path, second);
    {
        const PrefsStore store(path, log);
    }

    EXPECT_EQ(ReadFile(aside), first);
    EXPECT_EQ(ReadFile(aside1), second);
    ASSERT_EQ(sink.Entries().size(), 2u);
    // The warning has to name the copy actually made, with its number, or a reader would open the
    // older file.
    EXPECT_NE(sink.Entries()[1].text.find(aside1.string()), std::string::npos) << sink.Entries()[1].text;
}

TEST_F(PrefsFixture, SomethingOtherThanAFileIsReportedAndLeftAlone)
{
    // Creates a folder at the prefs path itself. The folder inside it would show whether anything
    // was deleted, and keeps a rename from replacing it.
    fs::create_directories(path / "inside");
    PrefsStore store(path, log);
    EXPECT_EQ(store.KeyCount(), 0u);
    ASSERT_EQ(sink.Entries().size(), 1u);
    EXPECT_EQ(sink.Entries()[0].level, LogLevel::Warning);
    EXPECT_TRUE(sink.Contains(path.string()));
    EXPECT_TRUE(fs::is_directory(path / "inside"));

    // It cannot be replaced either: the save fails and says so.
    store.SetInt("a", 1);
    // Save reports the failure twice, by returning false and by logging one error, and the next
    // check shows that its temporary file is gone as well.
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(sink.Count(LogLevel::Error), 1u);
    EXPECT_FALSE(fs::exists(PrefsStore::TempPath(path)));
}

TEST_F(PrefsFixture, AnInterruptedSaveLosesNothingAndTheNextSaveWorks)
{
    {
        PrefsStore store(path, log);
        store.SetInt("level", 4);
        store.SetString("name", "Ada");
        ASSERT_TRUE(store.Save());
    }
    const std::string saved = ReadFile(path);

    // A later save died after writing part of the temporary file, before the rename.
    const fs::path tempPath = PrefsStore::TempPath(path);
    // In the same folder the rename stays within one file system, where it can replace the old
    // file in a single step.
    EXPECT_EQ(tempPath.parent_path(), path.parent_path());
    const std::string partial = "vigil-prefs 1\ni \"level\" 5\ns \"na";
    WriteFile(tempPath, partial);
    // Simply opening a read-only leftover for writing would be refused to an ordinary user, so the
    // next save has to cope with more than old content.
    fs::permissions(tempPath, fs::perms::owner_read);

    PrefsStore store(path, log);
    EXPECT_TRUE(sink.Entries().empty());
    // The value is 4 and not the 5 in the leftover: loading does not take anything from the
    // temporary file.
    EXPECT_EQ(store.GetInt("level"), 4);
    EXPECT_EQ(store.GetString("name"), "Ada");
    EXPECT_EQ(ReadFile(path), saved);

    store.SetInt("level", 5);
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(fs::exists(tempPath));
    EXPECT_TRUE(sink.Entries().empty());
    PrefsStore reloaded(path, log);
    EXPECT_EQ(reloaded.GetInt("level"), 5);
    EXPECT_EQ(reloaded.GetString("name"), "Ada");
}

TEST_F(PrefsFixture, AFailedSaveLogsAnErrorAndKeepsTheValues)
{
    // The prefs folder is a file, so nothing can be written under it.
    const fs::path blocker = temp / "blocker";
    WriteFile(blocker, "not a folder");
    const fs::path blocked = blocker / "prefs.txt";

    PrefsStore store(blocked, log);
    // A path below a plain file counts as having no prefs file yet, so loading stays silent and
    // only the save complains.
    EXPECT_TRUE(sink.Entries().empty());
    store.SetInt("level", 9);
    store.SetString("name", "Ada");

    EXPECT_FALSE(store.Save());
    ASSERT_EQ(sink.Entries().size(), 1u);
    EXPECT_EQ(sink.Entries()[0].level, LogLevel::Error);
    EXPECT_TRUE(sink.Contains(blocked.string()));
    EXPECT_EQ(ReadFile(blocker), "not a folder");
    // A failed save leaves the entries in memory, which is what lets the caller try again.
    EXPECT_EQ(store.GetInt("level"), 9);
    EXPECT_EQ(store.GetString("name"), "Ada");

    // Once the way is clear the same values save.
    fs::remove(blocker);
    // With the file gone, Save creates a folder of the same name and writes the prefs into it.
    EXPECT_TRUE(store.Save());
    PrefsStore reloaded(blocked, log);
    EXPECT_EQ(reloaded.GetInt("level"), 9);
    EXPECT_EQ(reloaded.GetString("name"), "Ada");
    // The one entry is the error from the failed attempt; the second save and the reload add
    // nothing.
    EXPECT_EQ(sink.Entries().size(), 1u);
}

} // namespace
} // namespace vigil
