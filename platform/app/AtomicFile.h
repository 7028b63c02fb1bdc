#pragma once
// Replacing a file so that a crash at any moment leaves either the old file or the new one whole:
// write the content beside it ("<name>.tmp"), flush it to disk, rename it over the file, then sync
// the folder so the rename itself survives. A temporary file left by an interrupted write is never
// read and is simply replaced by the next one.
#include <filesystem>
#include <string>
#include <string_view>

namespace vigil
{

// The temporary file used while replacing `path`.
std::filesystem::path AtomicTempPath(const std::filesystem::path& path);

// Creates the folder when missing. On failure returns false with what went wrong in *error (the
// temporary file is removed and an earlier file at `path` is untouched).
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content, std::string* error);

} // namespace vigil
