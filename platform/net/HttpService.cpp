/*
 * Owns at most one HTTP client, made on first use or put in by Install. m_Scripted is a second,
 * non-owning view of that client, set only when it is the scripted one, and m_Settings keeps the
 * script so that it also reaches a scripted client made later.
 */
#include "platform/net/HttpService.h"

#include "platform/runtime/Runtime.h"

#include <algorithm>
#include <string>
#include <utility>

namespace vigil
{

HttpService::~HttpService() = default;

HttpClient& HttpService::Client()
{
    if (!m_Client)
    {
        auto scripted = std::make_unique<ScriptedHttpClient>(m_Runtime, m_Settings);
        m_Scripted = scripted.get();
        m_Client = std::move(scripted);
    }
    return *m_Client;
}

void HttpService::Install(std::unique_ptr<HttpClient> client)
{
    // The old one goes first, so that nothing of it is left when the new one is in.
    m_Scripted = nullptr;
    m_Client.reset();
    m_Scripted = dynamic_cast<ScriptedHttpClient*>(client.get());
    m_Client = std::move(client);
}

std::size_t HttpService::CancelPending(std::string_view why)
{
    if (!m_Client)
        return 0;
    // A list of its own, so that cancelling in the loop doesn't change what is being walked.
    const std::vector<PendingHttpRequest> pending = m_Client->PendingRequests();
    for (const PendingHttpRequest& request : pending)
    {
        std::string line = "HTTP GET " + request.url + ": ";
        line += why;
        m_Runtime.GetLog().Error(line);
        m_Client->Cancel(request.id);
    }
    return pending.size();
}

void HttpService::Configure(ScriptedHttpSettings settings)
{
    m_Settings = std::move(settings);
    if (m_Scripted != nullptr)
        m_Scripted->Configure(m_Settings);
}

bool HttpService::SetScriptedAnswer(const ScriptedHttpAnswer& answer)
{
    // With no client yet the answer is still stored, for the scripted client that Client() may
    // make.
    if (m_Client && m_Scripted == nullptr)
        return false;
    std::erase_if(m_Settings.responses, [&](const ScriptedHttpAnswer& a) { return a.url == answer.url; });
    m_Settings.responses.push_back(answer);
    if (m_Scripted != nullptr)
        m_Scripted->SetAnswer(answer);
    return true;
}

} // namespace vigil
