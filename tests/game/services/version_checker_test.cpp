/*
 * Feeds the version checker scripted HTTP answers and judges it by its log lines and by whether
 * the update panel stays visible. Checker() sets the application's version and the answer before
 * it adds the component, and Frames() then carries the check to its end. The table tests destroy
 * the checker and run one more frame before the next case, so that two checks do not overlap. The
 * store test runs no frames, as OpenAppStore does its work within the call.
 */
#include "game/services/VersionChecker.h"

#include "platform/app/Log.h"
#include "platform/device/HeadlessUrlOpener.h"
#include "platform/device/UrlOpenerHost.h"
#include "platform/net/HttpService.h"
#include "platform/net/ScriptedHttpClient.h"
#include "platform/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <string>

namespace vigil::game
{
namespace
{

// The scripted answer and the checker must both use this address, and the expected failure lines
// repeat it.
constexpr const char* URL = "https://updates.example.test/version.txt";

struct Versions : ::testing::Test
{
    Runtime runtime{1};
    RecordingLogSink log;
    SceneObject& panel = runtime.GetScene().CreateObject("UpdatePanel");

    void SetUp() override { runtime.GetLog().SetSink(&log); }
    // Members are destroyed in reverse order, the log before the runtime, so the runtime must let
    // go of the sink here.
    void TearDown() override { runtime.GetLog().SetSink(nullptr); }

    VersionChecker& Checker(const std::string& appVersion, ScriptedHttpAnswer answer)
    {
        runtime.GetApplication().SetVersion(appVersion);
        // Called for its effect, since the result is dropped; Scripted() is dereferenced without a
        // check just below.
        runtime.Service<HttpService>().Client();
        answer.url = URL;
        runtime.Service<HttpService>().Scripted()->SetAnswer(answer);
        auto& checker = runtime.GetScene().CreateObject("Checker").AddComponent<VersionChecker>();
        // The address and the panel are filled in after AddComponent has returned, which works
        // because the check reads them only once frames run.
        checker.versionInfoURL = URL;
        checker.updatePromptPanel = &panel;
        return checker;
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            runtime.Advance(1.0 / 60.0);
    }
    std::string Last() const { return log.Entries().empty() ? "" : log.Entries().back().text; }
};

ScriptedHttpAnswer Body(std::string body)
{
    ScriptedHttpAnswer answer;
    answer.body = std::move(body);
    return answer;
}

TEST_F(Versions, ThePublishedVersionIsComparedWithTheApplications)
{
    struct Case
    {
        const char* app;
        const char* body;
        bool panelShown;
        const char* last;
    };
    const Case cases[] = {
        {"1.2", "1.2.0\n", true, "[VersionChecker] Sürüm 1.2.0'e güncelleme mevcut. Lütfen mağazayı ziyaret edin."},
        {"1.2.3", "1.2.3", false, "[VersionChecker] Uygulama güncel."},
        {"2.0", "1.9.9.9", false, "[VersionChecker] Uygulama güncel."},
        {"1.2", "\xEF\xBB\xBF" "1.10\r\n", true, "[VersionChecker] Sürüm 1.10'e güncelleme mevcut. Lütfen mağazayı ziyaret edin."},
        {"1.0", " \n\t ", false, "[VersionChecker] Sunucudan gelen sürüm bilgisi boş."},
        {"1.0", "2", false, "[VersionChecker] Sürüm numaraları ayrıştırılırken hata oluştu. Mevcut: '1.0', Sunucudaki: '2'. "
                            "Hata: a version has two to four parts separated by dots, found 1"},
        {"1.0", "1.-1", false, "[VersionChecker] Sürüm numaraları ayrıştırılırken hata oluştu. Mevcut: '1.0', Sunucudaki: '1.-1'. "
                               "Hata: part 2 (\"-1\") is negative"},
        {"1.0", "1.x", false, "[VersionChecker] Sürüm karşılaştırmada beklenmedik bir hata: part 2 (\"x\") is not a whole number"},
        {"1.0", "1.4294967296", false, "[VersionChecker] Sürüm karşılaştırmada beklenmedik bir hata: part 2 (\"4294967296\") is too large"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        log.Clear();
        // Shown beforehand, so a hidden panel at the end proves that the checker hid it.
        panel.SetActive(true);
        VersionChecker& checker = Checker(c.app, Body(c.body));
        Frames(5);
        EXPECT_EQ(panel.IsActiveSelf(), c.panelShown);
        EXPECT_EQ(Last(), c.last);
        EXPECT_EQ(log.Entries().front().text, "[VersionChecker] Güncellemeler kontrol ediliyor...");
        runtime.GetScene().Destroy(checker.GetObject());
        Frames(1);
    }
}

TEST_F(Versions, FailedRequestsAreLoggedAndShowNothing)
{
    struct Case
    {
        ScriptedHttpAnswer answer;
        const char* line;
    };
    ScriptedHttpAnswer notFound;
    notFound.status = 404;
    ScriptedHttpAnswer moved;
    // 204 counts as a success, so it passes the request's error test and is turned down later, on
    // a line of its own that gives the status.
    moved.status = 204;
    ScriptedHttpAnswer refused;
    refused.error = HttpResult::Failure::ConnectionError;
    refused.message = "Could not connect";
    const Case cases[] = {
        {notFound, "[VersionChecker] Sürüm bilgisi alınırken hata oluştu: "}, // an error status is a protocol error
        {moved, "[VersionChecker] Sunucudan sürüm bilgisi alınamadı. HTTP Durum Kodu: 204. URL: https://updates.example.test/version.txt"},
        {refused, "[VersionChecker] Sürüm bilgisi alınırken hata oluştu: Could not connect. URL: https://updates.example.test/version.txt"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        log.Clear();
        VersionChecker& checker = Checker("1.0", c.answer);
        Frames(5);
        EXPECT_FALSE(panel.IsActiveSelf());
        // A reverse search limited to position 0 can only match at the start, so this tests a
        // prefix; the 404 case gives no more than the prefix.
        EXPECT_EQ(Last().rfind(c.line, 0), 0u) << Last();
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        runtime.GetScene().Destroy(checker.GetObject());
        Frames(1);
    }
}

TEST_F(Versions, OnlyStoreAddressesOfTheKnownSchemesAreOpened)
{
    struct Case
    {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"market://details?id=com.example.game", true}, {"https://store.example.test/app", true},
        {"itms-apps://apps.example.test/app/id1", true}, {"MARKET://details?id=com.example.game", false},
        {"", false}, {"javascript:alert(1)", false}, {"httpx", false},
    };
    VersionChecker& checker = Checker("1.0", Body("1.0"));
    // The cast is unchecked and relies on the host's default opener being the headless one.
    auto& opener = static_cast<HeadlessUrlOpener&>(runtime.Service<UrlOpenerHost>().Opener());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        // The opener keeps its list across the cases, so only the growth is compared.
        const std::size_t before = opener.Opened().size();
        log.Clear();
        checker.androidStoreURL = c.url;
        checker.OpenAppStore();
        EXPECT_EQ(opener.Opened().size() - before, c.opened ? 1u : 0u);
        // This line is logged before the address is judged, so it comes first even for an empty
        // address.
        EXPECT_EQ(log.Entries().front().text, std::string("[VersionChecker] Android mağazası açılıyor: ") + c.url);
        // "httpx" starts with http and is left out here; for it only the opened count and the
        // first log line are checked.
        if (!c.opened && std::string(c.url).rfind("http", 0) != 0)
        {
            EXPECT_EQ(Last(), std::string("[VersionChecker] Mağaza URL'si geçerli değil veya ayarlanmamış: '") + c.url + "'");
        }
    }
}

} // namespace
} // namespace vigil::game
