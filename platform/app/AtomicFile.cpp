/*
 * Replaces a file by way of a temporary one next to it, using POSIX calls because the standard
 * streams offer no sync to disk. The order carries the guarantee: write, sync, close, rename, then
 * sync the folder. A step that fails before the rename leads to the temporary file being removed
 * and the target left alone.
 */
#include "platform/app/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace vigil
{

namespace
{
std::string ErrnoText(int error) { return std::generic_category().message(error); }

// Loops because one write may take only part of the data; empty data writes nothing and succeeds.
// On failure errno holds the reason for the caller's message.
bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty())
    {
        const ssize_t wrote = ::write(fd, data.data(), data.size());
        // A signal arrived before anything was written, so the same bytes are tried again.
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
        {
            // A write of zero bytes sets no errno, so one is supplied for the message.
            if (wrote == 0)
                errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}
} // namespace

std::filesystem::path AtomicTempPath(const std::filesystem::path& path)
{
    std::filesystem::path temp = path;
    temp += ".tmp";
    return temp;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content, std::string* error)
{
    const auto fail = [error](std::string what) {
        if (error != nullptr)
            *error = std::move(what);
        return false;
    };
    // A bare file name has no parent path; "." stands in, as the folder is needed again for the
    // final sync.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return fail("cannot create the folder " + folder.string() + " (" + ec.message() + ")");

    const std::filesystem::path temp = AtomicTempPath(path);
    // ENOENT is the usual case: no earlier write was interrupted.
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT)
        return fail("cannot remove the stale " + temp.string() + " (" + ErrnoText(errno) + ")");
    // O_EXCL insists on a new file, so nothing already at that name, a symbolic link included, is
    // opened and written through. The mode 0600 travels with the rename to the final file.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail("cannot create " + temp.string() + " (" + ErrnoText(errno) + ")");

    // Keeps the first failure only; the descriptor is closed whatever happened before.
    std::string problem;
    if (!WriteAll(fd, content))
        problem = "cannot write " + temp.string() + " (" + ErrnoText(errno) + ")";
    else if (::fsync(fd) != 0)
        problem = "cannot sync " + temp.string() + " (" + ErrnoText(errno) + ")";
    if (::close(fd) != 0 && problem.empty())
        problem = "cannot close " + temp.string() + " (" + ErrnoText(errno) + ")";
    if (problem.empty() && ::rename(temp.c_str(), path.c_str()) != 0)
        problem = "cannot rename " + temp.string() + " over it (" + ErrnoText(errno) + ")";
    if (!problem.empty())
    {
        ::unlink(temp.c_str());
        return fail(problem);
    }

    // The rename is durable only once the folder itself is synced. Some file systems cannot sync a
    // folder (EINVAL); the file is already in place there, so that is not a failure.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return fail("cannot open the folder to sync it (" + ErrnoText(errno) + ")");
    const int synced = ::fsync(dir);
    // Saved at once, because close may change errno.
    const int syncError = errno;
    ::close(dir);
    if (synced != 0 && syncError != EINVAL && syncError != ENOTSUP)
        return fail("cannot sync the folder (" + ErrnoText(syncError) + ")");
    return true;
}

} // namespace vigil
