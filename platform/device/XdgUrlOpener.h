#pragma once
// The desktop's URL opener: hands the URL to xdg-open (`vigil run --open-urls`).
//
// The program is started with posix_spawnp and an argument list of its name and the URL alone, never
// through a shell, so nothing in the URL (quotes, ";", "$(...)") is interpreted. The child is not
// waited for: each Open, and Running(), reaps the children that have ended (waitpid with WNOHANG),
// so no zombie piles up while the game runs. The opener leaves SIGCHLD as the process has it; when
// children are reaped elsewhere (SIGCHLD ignored) they are simply forgotten.
#include "platform/device/UrlOpener.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace vigil
{

class Runtime;

class XdgUrlOpener final : public UrlOpener
{
public:
    static constexpr const char* DEFAULT_PROGRAM = "xdg-open";

    // `program` is looked up in PATH unless it holds a '/'.
    explicit XdgUrlOpener(Runtime& runtime, std::string program = DEFAULT_PROGRAM);
    XdgUrlOpener(const XdgUrlOpener&) = delete;
    XdgUrlOpener& operator=(const XdgUrlOpener&) = delete;
    // Reaps the children that have ended; any still running are left to finish on their own.
    ~XdgUrlOpener() override;

    // True once the program has been started with the URL (not once the page is shown).
    bool Open(const std::string& url) override;

    // Reaps what has ended and returns how many children are still running.
    std::size_t Running();
    // Waits for every child still running (for tests and an orderly exit); returns how many of them
    // exited with status 0.
    std::size_t WaitAll();

private:
    Runtime& m_Runtime;
    std::string m_Program;
    std::vector<pid_t> m_Children;
};

} // namespace vigil
