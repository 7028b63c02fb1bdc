#pragma once
// Reading a level file from disk. Only a regular file of at most MAX_LEVEL_FILE_BYTES is read: a
// device or a pipe (/dev/zero) never ends, and a file far past the largest real level is a mistake
// that would exhaust the memory.
#include <cstdint>
#include <filesystem>
#include <string>

namespace vigil
{

inline constexpr std::uintmax_t MAX_LEVEL_FILE_BYTES = std::uintmax_t{1} << 30; // 1 GiB

// Reads all of `file` into `out`; "" on success, else the reason ("No such file or directory", "it is
// a character device, not a regular file"). The kind and the size are looked at before any reading.
std::string ReadLevelFile(const std::filesystem::path& file, std::string& out);

} // namespace vigil
