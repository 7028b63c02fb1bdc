/*
 * Compares the running version with one published as plain text and prompts the player when the
 * published one is higher. OnStart hides the panel and starts CheckForUpdate as a routine, which
 * waits for the download, trims the body, parses both versions and calls ShowUpdatePrompt if there
 * is an update. A failure on the way ends the routine with a log entry and leaves the panel as it
 * was. OpenAppStore runs separately, on request, and uses no result of the check.
 */
#include "game/services/VersionChecker.h"

#include "platform/app/Log.h"
#include "platform/device/UrlOpener.h"
#include "platform/device/UrlOpenerHost.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/SceneObject.h"

#include <charconv>
#include <limits>
#include <string>
#include <vector>

namespace vigil::game
{

namespace
{

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// Tests the six ASCII characters directly, so the outcome does not depend on a locale, and bytes
// from 0x80 up, negative where char is signed, are simply not spaces.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The text without white space at either end; a byte-order mark in front counts as white space.
std::string Trimmed(std::string_view text)
{
    // The mark is looked for only at the very front, before any trimming; one that follows a space
    // stays in the text. A body of nothing but white space comes out empty, which CheckForUpdate
    // reports separately.
    if (text.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK)
        text.remove_prefix(BYTE_ORDER_MARK.size());
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace

std::optional<AppVersion> AppVersion::Parse(std::string_view text, std::string* error, bool* malformed)
{
    std::vector<std::string_view> pieces;
    // Empty pieces are kept: "1..2" gives "1", "" and "2" and fails on part 2, while an empty text
    // gives one empty piece and fails on the count.
    for (std::size_t start = 0;;)
    {
        const std::size_t dot = text.find('.', start);
        pieces.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    const auto fail = [&](std::string message, bool wrongShape) -> std::optional<AppVersion> {
        *error = std::move(message);
        *malformed = wrongShape;
        return std::nullopt;
    };
    if (pieces.size() < 2 || pieces.size() > 4)
        return fail("a version has two to four parts separated by dots, found " + std::to_string(pieces.size()), true);
    AppVersion version;
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        std::string_view piece = pieces[i];
        const bool negative = !piece.empty() && piece.front() == '-';
        if (negative)
            piece.remove_prefix(1);
        std::int64_t value = 0;
        const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // from_chars stops at the first character it cannot use, so "2b" reads as 2 with `end` on
        // the b; comparing `end` with the end of the piece catches that. It accepts neither
        // leading white space nor a plus sign.
        if (piece.empty() || ec == std::errc::invalid_argument || end != piece.data() + piece.size())
            return fail("part " + std::to_string(i + 1) + " (\"" + std::string(pieces[i]) + "\") is not a whole number", false);
        // Reading into 64 bits lets 2147483648 parse and then fail the 32-bit limit here; a number
        // too long even for 64 bits arrives as result_out_of_range.
        if (ec == std::errc::result_out_of_range || value > std::numeric_limits<std::int32_t>::max())
            return fail("part " + std::to_string(i + 1) + " (\"" + std::string(pieces[i]) + "\") is too large", false);
        // The sign was cut off above, so "-3" arrives as 3 with `negative` set. "-0" passes as 0.
        if (negative && value != 0)
            return fail("part " + std::to_string(i + 1) + " (\"" + std::string(pieces[i]) + "\") is negative", true);
        // Parts that are not given keep their -1: "1.2" becomes {1, 2, -1, -1}, which sorts below
        // {1, 2, 0, -1}.
        version.parts[i] = value;
    }
    return version;
}

void VersionChecker::OnStart()
{
    if (SceneObject* panel = updatePromptPanel.Get())
        panel->SetActive(false);
    m_Check = GetRuntime().GetRoutines().Start(CheckForUpdate(), &GetObject());
}

void VersionChecker::OnDestroy()
{
    // The id is cleared before Stop runs, so a repeated call finds 0 and does nothing.
    if (m_Check != 0)
        GetRuntime().GetRoutines().Stop(std::exchange(m_Check, 0));
}

Task VersionChecker::CheckForUpdate()
{
    Runtime& runtime = GetRuntime();
    Log& log = runtime.GetLog();
    log.Info("[VersionChecker] Güncellemeler kontrol ediliyor...");
    // A copy, so the request and the messages after the wait name the same address even if the
    // field changes meanwhile.
    const std::string url = versionInfoURL;
    const HttpResult result = co_await HttpGet(runtime, url);
    if (result.failure != HttpResult::Failure::None)
    {
        log.Error("[VersionChecker] Sürüm bilgisi alınırken hata oluştu: " + result.error + ". URL: " + url);
        co_return;
    }
    if (result.status != 200)
    {
        log.Error("[VersionChecker] Sunucudan sürüm bilgisi alınamadı. HTTP Durum Kodu: " + std::to_string(result.status) +
                  ". URL: " + url);
        co_return;
    }
    const std::string latest = Trimmed(result.body);
    const std::string current = runtime.GetApplication().Version();
    log.Info("[VersionChecker] Mevcut Sürüm: " + current + ", Sunucudaki Son Sürüm: " + latest);
    if (latest.empty())
    {
        log.Warning("[VersionChecker] Sunucudan gelen sürüm bilgisi boş.");
        co_return;
    }
    std::string error;
    bool malformed = false;
    std::optional<AppVersion> currentVersion = AppVersion::Parse(current, &error, &malformed);
    std::optional<AppVersion> latestVersion;
    // Skipped when the running version did not parse, so `error` and `malformed` still describe
    // that first failure.
    if (currentVersion)
        latestVersion = AppVersion::Parse(latest, &error, &malformed);
    if (!currentVersion || !latestVersion)
    {
        if (malformed)
            log.Error("[VersionChecker] Sürüm numaraları ayrıştırılırken hata oluştu. Mevcut: '" + current +
                      "', Sunucudaki: '" + latest + "'. Hata: " + error);
        else
            log.Error("[VersionChecker] Sürüm karşılaştırmada beklenmedik bir hata: " + error);
        co_return;
    }
    // Parts compare as numbers from the left, so 1.10 is newer than 1.9. An equal or older
    // published version counts as up to date.
    if (*latestVersion > *currentVersion)
    {
        log.Info("[VersionChecker] Yeni bir sürüm mevcut: " + latest);
        ShowUpdatePrompt(latest);
    }
    else
    {
        log.Info("[VersionChecker] Uygulama güncel.");
    }
}

void VersionChecker::ShowUpdatePrompt(const std::string& latest)
{
    Log& log = GetRuntime().GetLog();
    log.Info("[VersionChecker] Sürüm " + latest + "'e güncelleme mevcut. Lütfen mağazayı ziyaret edin.");
    if (SceneObject* panel = updatePromptPanel.Get())
        panel->SetActive(true);
    else
        log.Warning("[VersionChecker] Güncelleme paneli atanmamış. Kullanıcıya UI gösterilemiyor.");
}

void VersionChecker::OpenAppStore()
{
    Log& log = GetRuntime().GetLog();
    const std::string url = androidStoreURL;
    log.Info("[VersionChecker] Android mağazası açılıyor: " + url);
    // compare() stops at the end of a shorter address, so one such as "ht" just fails to match.
    // The test is case-sensitive.
    const auto startsWith = [&url](std::string_view prefix) { return url.compare(0, prefix.size(), prefix) == 0; };
    if (!url.empty() && (startsWith("http") || startsWith("market") || startsWith("itms-apps")))
    {
        // The opener checks the address whole (a well-formed http, https, market or itms-apps URL).
        GetRuntime().Service<UrlOpenerHost>().Opener().Open(url);
        return;
    }
    log.Error("[VersionChecker] Mağaza URL'si geçerli değil veya ayarlanmamış: '" + url + "'");
}

} // namespace vigil::game
