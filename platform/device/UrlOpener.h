#pragma once
// Opens a URL outside the game: the system's browser, or a store page (market://, itms-apps://).
// A runtime service holds the one in use (UrlOpenerHost.h).
//
// Every backend refuses what IsOpenableUrl refuses, so that a designer's typo or a hostile string
// never reaches the system: only an absolute URL of scheme http, https, market or itms-apps (in
// lower case), followed by "//" and a non-empty host, made of printable ASCII with no spaces.
#include <string>
#include <string_view>

namespace vigil
{

class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // False (with a log line) when the URL is refused or could not be handed over.
    virtual bool Open(const std::string& url) = 0;
};

// The schemes a game may open.
inline constexpr std::string_view OPENABLE_URL_SCHEMES[] = {"http", "https", "market", "itms-apps"};

// "" when `url` may be opened, else why not (for the log line).
std::string UrlRefusal(std::string_view url);
inline bool IsOpenableUrl(std::string_view url) { return UrlRefusal(url).empty(); }
// The URL for a log line: control characters and bytes past ASCII shown as '?', so that a refused
// URL cannot break the line it is logged in.
std::string UrlForLog(std::string_view url);

} // namespace vigil
