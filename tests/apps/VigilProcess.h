#pragma once
// Runs the real `vigil` binary (VIGIL_BINARY, set by the build) as a child process, with its standard
// output and error going to files, for tests of the command as a user meets it.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vigil::cli::test
{

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct VigilResult
{
    int status = -1;  // the exit status, -1 when a signal ended it
    int signal = 0;   // the signal that ended it, if one did
    std::string out, err;
};

class VigilProcess
{
public:
    // Starts `vigil args...` in `cwd`; its output goes to files in `captures` (which must exist).
    // `wrapper`, when given, is a command that runs the rest of the line (a shell setting limits).
    VigilProcess(const std::vector<std::string>& args, const std::filesystem::path& cwd, const std::filesystem::path& captures,
                 const std::vector<std::string>& wrapper = {})
        : m_Out(captures / "stdout.txt"), m_Err(captures / "stderr.txt")
    {
        std::vector<std::string> all = wrapper;
        all.push_back(VIGIL_BINARY);
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        // The signals a test sends end the child as they would at a shell, whatever the test runner ignores.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        for (int s : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&signals, s);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        const int failed = posix_spawn(&m_Pid, argv[0], &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0)
        {
            ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(failed);
            m_Pid = -1;
        }
    }
    VigilProcess(const VigilProcess&) = delete;
    VigilProcess& operator=(const VigilProcess&) = delete;
    ~VigilProcess()
    {
        if (m_Pid > 0)
            Wait();
    }

    pid_t Pid() const { return m_Pid; }

    VigilResult Wait()
    {
        VigilResult result;
        if (m_Pid <= 0)
            return result;
        int status = 0;
        while (::waitpid(m_Pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        m_Pid = -1;
        if (WIFEXITED(status))
            result.status = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            result.signal = WTERMSIG(status);
        result.out = ReadFile(m_Out);
        result.err = ReadFile(m_Err);
        return result;
    }

private:
    std::filesystem::path m_Out, m_Err;
    pid_t m_Pid = -1;
};

inline VigilResult RunVigil(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                            const std::filesystem::path& captures)
{
    return VigilProcess(args, cwd, captures).Wait();
}

// A test of the command in folders of its own, made afresh for each test and removed after it:
// `work` is the binary's folder (levels and outputs), `captures` holds its standard output and error.
class VigilFolders : public testing::Test
{
protected:
    explicit VigilFolders(const std::string& name)
        : root(std::filesystem::temp_directory_path() / ("vigil-" + name + "-" + std::to_string(::getpid())))
    {
    }
    void SetUp() override
    {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(work);
        std::filesystem::create_directories(captures);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    VigilResult Vigil(const std::vector<std::string>& args) const { return RunVigil(args, work, captures); }
    void Write(const std::string& name, const std::string& content) const
    {
        std::ofstream(work / name, std::ios::binary) << content;
    }
    std::string Read(const std::string& name) const { return ReadFile(work / name); }

    std::filesystem::path root;
    std::filesystem::path work = root / "work";
    std::filesystem::path captures = root / "captures";
};

} // namespace vigil::cli::test
