#include "apps/vigil/OutputFile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace vigil::cli
{

namespace
{
constexpr std::size_t BUFFER_SIZE = 1 << 16; // bytes gathered before a write to the file
constexpr int MAX_LINKS = 40;                // links followed before giving up, as the kernel does
constexpr int TEMP_ATTEMPTS = 100;           // temporary names tried before giving up

// The temporary files open at this moment, for the signal handler: it may only read plain memory.
struct TempSlot
{
    char path[4096];
    volatile std::sig_atomic_t used;
};
std::array<TempSlot, 8> g_TempSlots{};

// Without a free slot the file is not removed on a signal, though still on every other way out.
void ClaimSlot(const std::filesystem::path& temp)
{
    const std::string& text = temp.native();
    if (text.size() >= sizeof(TempSlot::path))
        return;
    for (TempSlot& slot : g_TempSlots)
    {
        if (slot.used == 0)
        {
            std::memcpy(slot.path, text.c_str(), text.size() + 1);
            slot.used = 1;
            return;
        }
    }
}

void ReleaseSlot(const std::filesystem::path& temp)
{
    for (TempSlot& slot : g_TempSlots)
        if (slot.used != 0 && temp.native() == slot.path)
            slot.used = 0;
}

extern "C" void RemoveTempsAndRaise(int signal)
{
    for (TempSlot& slot : g_TempSlots)
        if (slot.used != 0)
            ::unlink(slot.path);
    // The handler was installed with SA_RESETHAND: raised again, the signal ends the process as usual.
    ::raise(signal);
}

// `path` with its final link (and the links it leads to) followed to the file named (which may not exist).
std::filesystem::path FollowLinks(std::filesystem::path path, int* error)
{
    *error = 0;
    for (int i = 0; i < MAX_LINKS; ++i)
    {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)))
            return path;
        const std::filesystem::path link = std::filesystem::read_symlink(path, ec);
        if (ec)
        {
            *error = ec.value();
            return path;
        }
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    *error = ELOOP;
    return path;
}

// The process of a temporary's name, "<target>.tmp-PID-N" with `suffix` its "PID-N"; 0 for another name.
pid_t TemporaryOwner(std::string_view suffix)
{
    const std::size_t dash = suffix.find('-');
    if (dash == std::string_view::npos || dash + 1 == suffix.size())
        return 0;
    const auto digits = [](std::string_view s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(suffix.substr(0, dash)) || !digits(suffix.substr(dash + 1)))
        return 0;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(suffix.data(), suffix.data() + dash, pid);
    return error == std::errc() && end == suffix.data() + dash ? pid : 0;
}

// A run ended by SIGKILL (or a crash) leaves its temporary beside the target with no chance to remove
// it: whoever writes the target next removes those whose process is gone. One whose process lives (a
// run still writing, or an unrelated process that took its number) is left alone.
void RemoveAbandonedTemporaries(const std::filesystem::path& target)
{
    const std::string prefix = target.filename().string() + ".tmp-";
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix))
            continue;
        const pid_t owner = TemporaryOwner(std::string_view(name).substr(prefix.size()));
        if (owner <= 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        std::error_code typeError;
        if (it->symlink_status(typeError).type() == std::filesystem::file_type::regular)
            ::unlink(it->path().c_str());
    }
}

std::filesystem::path Normalised(const std::filesystem::path& path)
{
    int linkError = 0;
    const std::filesystem::path followed = FollowLinks(path, &linkError);
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(followed, ec);
    if (ec)
        absolute = followed;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : canonical;
}
} // namespace

std::string ErrnoText(int error) { return std::generic_category().message(error); }

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code ea, eb;
    if (std::filesystem::exists(a, ea) && std::filesystem::exists(b, eb))
    {
        std::error_code ec;
        const bool same = std::filesystem::equivalent(a, b, ec);
        if (!ec)
            return same;
    }
    return Normalised(a) == Normalised(b);
}

int ProbeFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return ec.value();
    if (!std::filesystem::is_directory(folder, ec))
        return ENOTDIR;
    static std::atomic<unsigned> counter = 0;
    for (int attempt = 0; attempt < TEMP_ATTEMPTS; ++attempt)
    {
        const std::filesystem::path probe =
            folder / (".vigil-probe-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd >= 0)
        {
            ::close(fd);
            ::unlink(probe.c_str());
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

void RemoveTemporaryFilesOnSignals()
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
    {
        struct sigaction old{};
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue; // left ignored, as under nohup
        struct sigaction action{};
        action.sa_handler = RemoveTempsAndRaise;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

OutputFile::OutputFile(std::string what, std::string path) : m_What(std::move(what)), m_Path(std::move(path)) {}

OutputFile::~OutputFile()
{
    if (!m_Committed)
        Discard();
}

bool OutputFile::Fail(std::string message)
{
    if (m_Error.empty())
        m_Error = std::move(message);
    Discard();
    return false;
}

bool OutputFile::FailWrite(int error)
{
    return Fail("writing " + m_What + " '" + m_Path + "' failed: " + ErrnoText(error));
}

bool OutputFile::Open()
{
    const auto cannot = [&](int error) { return Fail("cannot write " + m_What + " '" + m_Path + "': " + ErrnoText(error)); };
    if (m_Path == STANDARD_OUTPUT)
    {
        m_Direct = true;
        m_Fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        return m_Fd >= 0 || cannot(errno);
    }
    int linkError = 0;
    m_Target = FollowLinks(m_Path, &linkError);
    if (linkError != 0)
        return cannot(linkError);

    struct stat target{};
    const bool exists = ::stat(m_Target.c_str(), &target) == 0;
    if (exists && S_ISDIR(target.st_mode))
        return cannot(EISDIR);
    if (exists && !S_ISREG(target.st_mode))
    {
        m_Direct = true;
        m_Fd = ::open(m_Target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        return m_Fd >= 0 || cannot(errno);
    }

    RemoveAbandonedTemporaries(m_Target);
    // A fresh name beside the target, so the rename stays within one file system and no other file
    // (another run's temporary, a file of the user's) is ever overwritten.
    static std::atomic<unsigned> counter = 0;
    for (int attempt = 0; attempt < TEMP_ATTEMPTS; ++attempt)
    {
        std::filesystem::path temp = m_Target;
        temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        m_Fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (m_Fd >= 0)
        {
            m_Temp = std::move(temp);
            ClaimSlot(m_Temp);
            if (exists)
                ::fchmod(m_Fd, target.st_mode & 07777); // the replacement keeps the old file's permissions
            m_Buffer.reserve(BUFFER_SIZE);
            return true;
        }
        if (errno != EEXIST)
            return cannot(errno);
    }
    return cannot(EEXIST);
}

void OutputFile::Write(std::string_view data)
{
    if (m_Fd < 0 || Failed())
        return;
    m_Buffer.append(data);
    if (m_Buffer.size() >= BUFFER_SIZE)
        Flush();
}

bool OutputFile::Flush()
{
    std::string_view rest = m_Buffer;
    while (!rest.empty())
    {
        const ssize_t wrote = ::write(m_Fd, rest.data(), rest.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return FailWrite(wrote == 0 ? EIO : errno);
        rest.remove_prefix(static_cast<std::size_t>(wrote));
    }
    m_Buffer.clear();
    return true;
}

bool OutputFile::Finish()
{
    if (Failed() || m_Fd < 0)
        return !Failed() && m_Finished;
    if (!Flush())
        return false;
    // fsync: a rename that reaches the disk before the content would leave an empty file after a crash.
    if (!m_Direct && ::fsync(m_Fd) != 0)
        return FailWrite(errno);
    const int closed = ::close(m_Fd);
    m_Fd = -1;
    if (closed != 0 && errno != EINTR)
        return FailWrite(errno);
    m_Finished = true;
    return true;
}

bool OutputFile::Commit()
{
    if (m_Committed)
        return true;
    if (!Finish())
        return false;
    if (!m_Direct)
    {
        if (::rename(m_Temp.c_str(), m_Target.c_str()) != 0)
            return Fail("cannot put " + m_What + " '" + m_Path + "' in place: " + ErrnoText(errno));
        ReleaseSlot(m_Temp);
        m_Temp.clear();
        // Makes the rename itself durable; some file systems cannot sync a folder, and the file is in
        // place either way, so a failure here is not one of the output.
        const std::filesystem::path folder = m_Target.has_parent_path() ? m_Target.parent_path() : ".";
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0)
        {
            ::fsync(dir);
            ::close(dir);
        }
    }
    m_Committed = true;
    return true;
}

void OutputFile::Close()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
    m_Fd = -1;
}

void OutputFile::Discard()
{
    Close();
    m_Buffer.clear();
    if (!m_Temp.empty())
    {
        ::unlink(m_Temp.c_str());
        ReleaseSlot(m_Temp);
        m_Temp.clear();
    }
}

} // namespace vigil::cli
