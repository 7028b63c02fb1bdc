#pragma once
// Where the game finds its HTTP client: a runtime service.
//
//   HttpClient& http = runtime.Service<HttpService>().Client();                  // game code
//   runtime.Service<HttpService>().Install(std::make_unique<CurlHttpClient>(runtime)); // the real network
//
// With nothing installed, the first Client() makes a ScriptedHttpClient with the scripted settings:
// the level's "http" section (the level loader hands it over with Configure), else none (every
// request then fails with "no answer scripted for <url>"). So `vigil run` and the tests never touch
// the network unless asked to (`vigil run --real-network` installs the libcurl client), and a level
// that makes no request gets no client and no trace of one.
#include "platform/net/HttpClient.h"
#include "platform/net/ScriptedHttpClient.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace vigil
{

class Runtime;

class HttpService
{
public:
    explicit HttpService(Runtime& runtime) : m_Runtime(runtime) {}
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;
    ~HttpService();

    // The installed client; the scripted one, made now, when none is.
    HttpClient& Client();
    // Puts in a client in place of whatever was there, which is destroyed: its pending requests never
    // call back (routines awaiting them resume with a ConnectionError). Null goes back to the
    // scripted default at the next Client().
    void Install(std::unique_ptr<HttpClient> client);
    // Whether a client is there now (installed, or scripted and already made).
    bool HasClient() const { return m_Client != nullptr; }
    // The scripted client when that is the one there, else null; never makes one.
    ScriptedHttpClient* Scripted() const { return m_Scripted; }
    // Cancels every pending request of the client there (in the order they started; making none),
    // each after one error line in the log, "HTTP GET <url>: <why>", so that a request that never
    // got its answer is not lost without a word. Returns how many there were.
    std::size_t CancelPending(std::string_view why);

    // The scripted client's settings: those it is made with, and it takes them at once when it is
    // already there (another client installed ignores them).
    void Configure(ScriptedHttpSettings settings);
    const ScriptedHttpSettings& ScriptedSettings() const { return m_Settings; }
    // Replaces the scripted answers of `answer.url` (in the settings and in the scripted client if it
    // is there) from the next request on. False, and nothing changed, when another client is installed.
    bool SetScriptedAnswer(const ScriptedHttpAnswer& answer);

private:
    Runtime& m_Runtime;
    ScriptedHttpSettings m_Settings;
    std::unique_ptr<HttpClient> m_Client;
    ScriptedHttpClient* m_Scripted = nullptr; // m_Client when it is the scripted one
};

} // namespace vigil
