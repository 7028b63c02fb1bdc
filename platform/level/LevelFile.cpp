#include "platform/level/LevelFile.h"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace vigil
{

namespace
{
// What kind of thing `type` is, for a message about a file that is none.
const char* KindOf(std::filesystem::file_type type)
{
    switch (type)
    {
    case std::filesystem::file_type::character: return "a character device";
    case std::filesystem::file_type::block: return "a block device";
    case std::filesystem::file_type::fifo: return "a pipe";
    case std::filesystem::file_type::socket: return "a socket";
    default: return "of a kind unknown here";
    }
}
} // namespace

std::string ReadLevelFile(const std::filesystem::path& file, std::string& out)
{
    std::error_code failure;
    const std::filesystem::file_status status = std::filesystem::status(file, failure);
    if (failure) return failure.message();
    // A directory opens like a file and only fails when read, without a reason of its own.
    if (std::filesystem::is_directory(status)) return std::make_error_code(std::errc::is_a_directory).message();
    if (!std::filesystem::is_regular_file(status))
        return std::string("it is ") + KindOf(status.type()) + ", not a regular file";
    const std::uintmax_t size = std::filesystem::file_size(file, failure);
    if (failure) return failure.message();
    if (size > MAX_LEVEL_FILE_BYTES)
        return "it is " + std::to_string(size) + " bytes; a level file may be at most " +
               std::to_string(MAX_LEVEL_FILE_BYTES) + " bytes (1 GiB)";
    out.reserve(static_cast<std::size_t>(size));
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    // Bounded even so: a file may grow after it was looked at, and some (under /proc) give no size.
    std::string chunk(std::size_t{1} << 16, '\0');
    std::uintmax_t total = 0;
    while (in)
    {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        total += got;
        if (total > MAX_LEVEL_FILE_BYTES)
            return "it holds more than " + std::to_string(MAX_LEVEL_FILE_BYTES) +
                   " bytes; a level file may be at most that (1 GiB)";
        out.append(chunk.data(), got);
    }
    if (in.eof() && !in.bad()) return {};
    const int reason = errno != 0 ? errno : EIO;
    return std::error_code(reason, std::generic_category()).message();
}

} // namespace vigil
