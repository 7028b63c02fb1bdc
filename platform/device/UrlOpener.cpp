/*
 * Decides whether a URL may be opened and makes one fit for a log line. The checks run from the
 * characters to the scheme to the host, and the first that fails gives the reason.
 */
#include "platform/device/UrlOpener.h"

namespace vigil
{

std::string UrlRefusal(std::string_view url)
{
    if (url.empty()) return "the URL is empty";
    for (const char c : url)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == ' ') return "the URL has a space (write it as %20)";
        // Control characters could end an argument or a line in whatever reads it next, and bytes
        // past ASCII belong percent-encoded.
        if (byte < 0x20 || byte >= 0x7F) return "the URL has a control character or a byte outside printable ASCII";
    }
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) return "the URL has no scheme (such as https:)";
    const std::string_view scheme = url.substr(0, colon);
    bool known = false;
    for (const std::string_view s : OPENABLE_URL_SCHEMES)
        known = known || s == scheme;
    if (!known) return "the scheme \"" + std::string(scheme) + "\" is not one of http, https, market, itms-apps";
    const std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return "the URL is not absolute: \"//\" must follow \"" + std::string(scheme) + ":\"";
    // The search starts after the two slashes: in "//a.com/x" the next slash is at 7, giving 5
    // characters, "a.com". With no delimiter the count is still huge and substr stops at the end;
    // "///x" gives an empty host.
    const std::string_view host = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    if (host.empty()) return "the URL names no host after \"" + std::string(scheme) + "://\"";
    return {};
}

std::string UrlForLog(std::string_view url)
{
    std::string shown(url);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    return shown;
}

} // namespace vigil
