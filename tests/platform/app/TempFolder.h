/*
 * Gives a test its own empty directory for as long as one object lives: the constructor picks a
 * name and clears it, and the destructor deletes the tree.
 */
#pragma once
// A fresh folder under the system temp folder for one test, removed with everything in it afterwards.
#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace vigil::test
{

class TempFolder
{
public:
    TempFolder()
    {
        static std::atomic<int> counter{0};
        const std::string name =
            "vigil-app-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
        m_Path = std::filesystem::temp_directory_path() / name;
        // An earlier process with the same id may have left a folder of this name behind.
        std::filesystem::remove_all(m_Path);
        std::filesystem::create_directories(m_Path);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder()
    {
        // With an error code a failed removal is ignored; an exception leaving a destructor would
        // end the program.
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }

    const std::filesystem::path& Path() const { return m_Path; }
    std::filesystem::path operator/(const std::filesystem::path& child) const { return m_Path / child; }

private:
    std::filesystem::path m_Path;
};

} // namespace vigil::test
