#pragma once
// The files a run writes (the trace, the picture). Each goes to a temporary file beside its target
// and is renamed over it only once complete, so a run that fails or is interrupted leaves whatever
// was at that path before as it was. A target that is not a regular file (a terminal, /dev/null, a
// pipe) cannot be replaced and is written straight to, as is standard output, named "-". A symbolic
// link is followed: the file it names is replaced and the link stays.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace vigil::cli
{

class OutputFile
{
public:
    static constexpr std::string_view STANDARD_OUTPUT = "-";

    // `what` names the file in messages ("the trace file"); `path` as the user gave it.
    OutputFile(std::string what, std::string path);
    ~OutputFile(); // discards the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file (or opens a device). False with Error() set when it cannot.
    bool Open();
    // Buffered. After a failed write the rest is dropped and Failed() is true.
    void Write(std::string_view data);
    bool Failed() const { return !m_Error.empty(); }
    // Writes out the buffer and syncs the temporary file to disk; false with Error() on failure.
    bool Finish();
    // Finishes, then renames the temporary file over the target. On failure the temporary is removed.
    bool Commit();
    // Drops what was written: removes the temporary file, leaves the target untouched.
    void Discard();

    const std::string& Error() const { return m_Error; }
    const std::string& Path() const { return m_Path; }
    // The temporary file while one is open ("" otherwise).
    const std::filesystem::path& TempPath() const { return m_Temp; }

private:
    bool Flush();
    bool Fail(std::string message);
    bool FailWrite(int error);
    void Close();

    std::string m_What;
    std::string m_Path;
    std::filesystem::path m_Target; // the file replaced at the end: m_Path with its links followed
    std::filesystem::path m_Temp;
    std::string m_Buffer;
    std::string m_Error;
    int m_Fd = -1;
    bool m_Direct = false; // a device or pipe, written in place
    bool m_Finished = false;
    bool m_Committed = false;
};

// The error text of an errno value ("No space left on device").
std::string ErrnoText(int error);

// Whether two paths name one file: by identity when both exist, else by their absolute paths with
// "." and "..", and the links of the parts that exist, resolved.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Makes `folder` and its parents where missing and checks that a file can be made in it, by making
// and removing one; 0 when it can, else the errno that stops it. For places the run writes later
// (the data folder, the prefs store), so that a wrong one fails before a long run, not after it.
int ProbeFolder(const std::filesystem::path& folder);

// Cleans up after a run stopped by SIGINT, SIGTERM, SIGHUP or SIGPIPE: the temporary files of the outputs
// still open are removed before the process ends as the signal would have ended it.
void RemoveTemporaryFilesOnSignals();

} // namespace vigil::cli
