/*
 * Starts an external program for each accepted URL and keeps the process ids of its children. Open
 * and Running collect those that have ended without blocking, while WaitAll blocks until the rest
 * are done. An id must leave the list once it is reaped, because the system may give the same
 * number to another process.
 */
#include "platform/device/XdgUrlOpener.h"

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <utility>

extern char** environ;

namespace vigil
{

XdgUrlOpener::XdgUrlOpener(Runtime& runtime, std::string program) : m_Runtime(runtime), m_Program(std::move(program))
{
}

XdgUrlOpener::~XdgUrlOpener() { Running(); }

bool XdgUrlOpener::Open(const std::string& url)
{
    Running();
    if (const std::string refusal = UrlRefusal(url); !refusal.empty())
    {
        m_Runtime.GetLog().Warning("url opener: not opening \"" + UrlForLog(url) + "\": " + refusal);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child must not read the game's input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // argv takes pointers to writable characters, so the program name and the URL are copied into
    // local strings that outlive the call.
    std::string program = m_Program;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, which is why strerror is given the result and
    // not errno.
    const int failed = posix_spawnp(&pid, m_Program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
    {
        m_Runtime.GetLog().Warning("url opener: could not start " + m_Program + ": " + std::strerror(failed));
        return false;
    }
    m_Children.push_back(pid);
    if (Trace* t = Tracing(m_Runtime))
        t->Record(nullptr, TraceEvents::UrlOpen, {{TraceEvents::UrlOpen.url, url}});
    return true;
}

std::size_t XdgUrlOpener::Running()
{
    std::erase_if(m_Children, [](pid_t pid) {
        int status = 0;
        const pid_t reaped = waitpid(pid, &status, WNOHANG);
        // A result of 0 means still running, so the id stays, as it does after EINTR. Other
        // errors, such as ECHILD when the child was reaped elsewhere, drop it.
        return reaped == pid || (reaped < 0 && errno != EINTR);
    });
    return m_Children.size();
}

std::size_t XdgUrlOpener::WaitAll()
{
    std::size_t succeeded = 0;
    for (const pid_t pid : m_Children)
    {
        int status = 0;
        pid_t reaped = 0;
        do
            reaped = waitpid(pid, &status, 0);
        while (reaped < 0 && errno == EINTR);
        // If waitpid failed, status is still 0 and would read as a clean exit, so the id is
        // compared first.
        if (reaped == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) ++succeeded;
    }
    m_Children.clear();
    return succeeded;
}

} // namespace vigil
