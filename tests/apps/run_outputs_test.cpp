// The trace and picture files of `vigil run`, through the real binary: outputs that would overwrite
// the level or each other are refused, a failed run leaves earlier files as they were, and nothing
// but the finished outputs is ever left behind.
#include "apps/vigil/OutputFile.h"
#include "VigilProcess.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vigil::cli
{
namespace
{
namespace fs = std::filesystem;
using test::ReadFile;
using test::VigilResult;

// A string where a number belongs, so the level is readable and valid JSON but fails to load, with
// a path down to m_Radius.
constexpr const char* BROKEN_LEVEL = R"({"objects": [{"name": "A", "components": [{"type": "SphereCollider", "m_Radius": "big"}]}]})";

// Most tests here take a snapshot with Contents() once their files are set up, run the binary, and
// compare a second snapshot with the first. A file changed, lost or left over then shows up
// without being looked for by name.
struct RunOutputs : test::VigilFolders
{
    RunOutputs() : VigilFolders("outputs") {}
    void SetUp() override
    {
        // The base comes first, as the copy goes into `work`. Tests name L.json as an output, so a
        // copy is put at stake and not the example itself.
        VigilFolders::SetUp();
        fs::copy_file(std::string(VIGIL_EXAMPLE_LEVELS) + "/sight.json", work / "L.json");
    }

    // Every entry under the work folder: a file's content, a link's target, "(folder)".
    std::map<std::string, std::string> Contents() const
    {
        std::map<std::string, std::string> out;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(work))
        {
            const std::string name = e.path().lexically_relative(work).string();
            // Links are asked about first because is_directory and is_regular_file follow them: a
            // link to a file would be recorded as that file's content, and a dangling one as
            // "(special)". Pipes fall through to the last branch and are never opened, since
            // reading one could block.
            if (e.is_symlink())
                out[name] = "-> " + fs::read_symlink(e.path()).string();
            else if (e.is_directory())
                out[name] = "(folder)";
            else if (e.is_regular_file())
                out[name] = ReadFile(e.path());
            else
                out[name] = "(special)";
        }
        return out;
    }
};

// Whether `line` is one of the lines of `text` (the level's own log and a sanitizer's report may
// come with it).
// Waits until the run writes its first byte into the pipe read by `fd`: false when the process ended
// before writing anything (its Wait would then report nothing useful).
bool FirstByteArrives(int fd, pid_t pid)
{
    for (;;)
    {
        // The wait is cut off after 100 ms so that the end of the process is noticed even if no
        // byte ever comes.
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 100);
        char c = 0;
        // `fd` is non-blocking: the read gives 0 while no writer has the pipe open and -1 while a
        // writer has sent nothing. Both mean trying again. The byte read is gone from the pipe, so
        // a caller cannot expect a whole first line afterwards.
        if (::read(fd, &c, 1) == 1)
            return true;
        // With WNOHANG waitpid returns 0 as long as the child runs. Any other result ends the
        // loop; if it is the pid, the child has been reaped here.
        if (int status = 0; ::waitpid(pid, &status, WNOHANG) != 0)
            return false;
    }
}

// The newline put before the text lets its first line match as well. In "a\nb\n" both "a" and "b"
// are found, but "a" is not found in "ab\n", nor is a last line without its newline.
bool HasLine(const std::string& text, const std::string& line)
{
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

bool IsPng(const fs::path& path)
{
    // Cairo returns a surface in an error state, not null, when the file is missing or no PNG, so
    // the status can be asked and the surface destroyed in either case.
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    const bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(s) > 0;
    cairo_surface_destroy(s);
    return ok;
}

TEST_F(RunOutputs, AnOutputThatWouldOverwriteTheLevelOrTheOtherOutputIsRefusedBeforeAnythingIsOpened)
{
    Write("old.jsonl", "an earlier trace\n");
    fs::create_directory(work / "sub");
    // The link's target is relative to the folder the link is in, so it names the copy beside it.
    fs::create_symlink("L.json", work / "link.json");
    fs::create_hard_link(work / "L.json", work / "hard.json");
    fs::create_symlink("t.jsonl", work / "dangling"); // names a file not yet written

    const std::string abs = (work / "L.json").string();
    // Begins with the closing quote, so the messages below leave the quote before the file name
    // open.
    const std::string itself = "' is the level file itself; the run would overwrite it";
    struct Case
    {
        std::vector<std::string> args;
        std::string message;
        // Cases that leave the status out get 2.
        int status = 2; // a usage mistake, but for a level that cannot be read
    };
    // The same file is named through "./", an absolute path, "sub/..", a symbolic link on either
    // side and a hard link, which only the file's identity can reveal. missing.json and t.jsonl do
    // not exist, so there the names themselves have to be matched, for `dangling` through the
    // link. The message quotes each name as it was given.
    const Case cases[] = {
        {{"run", "L.json", "--trace", "L.json"}, "--trace 'L.json" + itself},
        {{"run", "L.json", "--picture", "./L.json"}, "--picture './L.json" + itself},
        {{"run", abs, "--trace", "L.json"}, "--trace 'L.json" + itself},
        {{"run", "L.json", "--trace", abs}, "--trace '" + abs + itself},
        {{"run", "L.json", "--trace", "sub/../L.json"}, "--trace 'sub/../L.json" + itself},
        {{"run", "L.json", "--trace", "link.json"}, "--trace 'link.json" + itself},
        {{"run", "link.json", "--picture", "L.json"}, "--picture 'L.json" + itself},
        {{"run", "L.json", "--trace", "hard.json"}, "--trace 'hard.json" + itself},
        {{"run", "missing.json", "--trace", "./missing.json"}, "--trace './missing.json" + itself},
        {{"run", "L.json", "--trace", "t.jsonl", "--picture", "./t.jsonl"},
         "--trace 't.jsonl' and --picture './t.jsonl' are the same file; give each its own"},
        {{"run", "L.json", "--trace", "old.jsonl", "--picture", "sub/../old.jsonl"},
         "--trace 'old.jsonl' and --picture 'sub/../old.jsonl' are the same file; give each its own"},
        {{"run", "L.json", "--trace", "t.jsonl", "--picture", "dangling"},
         "--trace 't.jsonl' and --picture 'dangling' are the same file; give each its own"},
        {{"run", "sub", "--trace", "t.jsonl"}, "sub: is a directory, not a level file", 1},
        {{"run", root.string()}, root.string() + ": is a directory, not a level file", 1},
        {{"run", "L.json", "--trace", ""}, "--trace expects a file name"},
        {{"run", "L.json", "--picture", ""}, "--picture expects a file name"},
        {{"run", "L.json", "--screen", "./L.json"}, "--screen './L.json" + itself},
        {{"run", "L.json", "--trace", "t.jsonl", "--screen", "./t.jsonl"},
         "--trace 't.jsonl' and --screen './t.jsonl' are the same file; give each its own"},
        {{"run", "L.json", "--picture", "p.png", "--screen", "sub/../p.png"},
         "--picture 'p.png' and --screen 'sub/../p.png' are the same file; give each its own"},
        {{"run", "L.json", "--screen", ""}, "--screen expects a file name"},
    };
    // Taken once, after the setup; each case must leave the folder in this same state for the
    // next.
    const auto before = Contents();
    for (const Case& c : cases)
    {
        std::string line;
        // Each argument is quoted so that an empty file name can be seen in a failure's trace.
        for (const std::string& a : c.args)
            line += "'" + a + "' ";
        SCOPED_TRACE(line);
        const VigilResult r = Vigil(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, "vigil: " + c.message + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Contents(), before) << "a file was written, changed or left behind";
    }
}

TEST_F(RunOutputs, ARunThatFailsLeavesEarlierOutputsAsTheyWereAndNoTemporaryFile)
{
    Write("broken.json", BROKEN_LEVEL);
    Write("old.jsonl", "an earlier trace\n");
    Write("old.png", "an earlier picture");
    fs::create_directory(work / "sub");
    struct Case
    {
        std::vector<std::string> args;
        std::string message; // a line of the standard error
    };
    // Each case has one thing wrong, and where the other output is an earlier file, that file must
    // survive. In the case of old.jsonl with nowhere/p.png the trace could be written, yet it must
    // be neither replaced nor leave a temporary file once the picture is refused.
    const Case cases[] = {
        {{"run", "broken.json", "--trace", "old.jsonl", "--picture", "old.png"},
         "vigil: broken.json: /objects/0 (A)/components/0/m_Radius: expected a number, found a string"},
        {{"run", "missing.json", "--trace", "old.jsonl", "--picture", "old.png"}, "vigil: missing.json: the file cannot be read: No such file or directory"},
        {{"run", "L.json", "--trace", "nowhere/t.jsonl", "--picture", "old.png"},
         "vigil: cannot write the trace file 'nowhere/t.jsonl': No such file or directory"},
        {{"run", "L.json", "--trace", "old.jsonl", "--picture", "nowhere/p.png"},
         "vigil: cannot write the picture 'nowhere/p.png': No such file or directory"},
        {{"run", "L.json", "--trace", "old.png/t.jsonl", "--picture", "old.png"},
         "vigil: cannot write the trace file 'old.png/t.jsonl': Not a directory"},
        {{"run", "L.json", "--trace", "old.jsonl", "--picture", "sub"}, "vigil: cannot write the picture 'sub': Is a directory"},
        {{"run", "L.json", "--trace", "sub", "--picture", "old.png"}, "vigil: cannot write the trace file 'sub': Is a directory"},
    };
    const auto before = Contents();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        const VigilResult r = Vigil(c.args);
        EXPECT_EQ(r.status, 1);
        // Looks for one whole line, since standard error may carry others.
        EXPECT_TRUE(HasLine(r.err, c.message)) << r.err;
        EXPECT_EQ(Contents(), before);
    }
}

TEST_F(RunOutputs, AWriteThatFailsMidRunSaysWhyAndLeavesNoPartialFile)
{
    // /dev/full accepts being opened and fails each write with ENOSPC, which makes the failure
    // come during the run and not before it.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    Write("old.jsonl", "an earlier trace\n");
    Write("old.png", "an earlier picture");
    const std::string demo = VIGIL_DEMO_LEVEL; // its trace fills many write buffers
    struct Case
    {
        std::vector<std::string> args;
        std::string message;
    };
    // The failing output is paired with an earlier file in the other place, once each way round.
    // In the second case the picture fails, and the trace must then not replace old.jsonl either.
    const Case cases[] = {
        {{"run", demo, "--seconds", "40", "--quiet", "--trace", "/dev/full", "--picture", "old.png"},
         "vigil: writing the trace file '/dev/full' failed: No space left on device"},
        {{"run", demo, "--seconds", "5", "--quiet", "--trace", "old.jsonl", "--picture", "/dev/full"},
         "vigil: writing the picture '/dev/full' failed: No space left on device"},
    };
    const auto before = Contents();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        const VigilResult r = Vigil(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(HasLine(r.err, c.message)) << r.err;
        EXPECT_EQ(r.err.find("picture: "), std::string::npos) << "a failed run names no picture as written";
        EXPECT_EQ(Contents(), before);
    }
}

TEST_F(RunOutputs, AFileThatCannotGrowFailsMidRunAndIsRemoved)
{
    // A shell limits the size of the files vigil writes to 32 KiB and ignores SIGXFSZ, so a write
    // past it fails with EFBIG; the demo's trace is ten times that.
    const std::vector<std::string> limited = {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 64 && exec \"$@\"", "sh"};
    Write("old.jsonl", "an earlier trace\n");
    Write("old.png", "an earlier picture");
    const std::string demo = VIGIL_DEMO_LEVEL;
    struct Case
    {
        std::vector<std::string> args;
        std::string message;
    };
    // The trace reaches the limit in the first case. The second asks for no trace, so that the
    // picture is the file that hits it.
    const Case cases[] = {
        {{"run", demo, "--seconds", "40", "--quiet", "--trace", "old.jsonl", "--picture", "old.png"},
         "vigil: writing the trace file 'old.jsonl' failed: File too large"},
        {{"run", demo, "--seconds", "40", "--quiet", "--picture", "old.png"},
         "vigil: writing the picture 'old.png' failed: File too large"},
    };
    const auto before = Contents();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // `limited` is passed as the words to put before the command: the lone "sh" becomes the
        // script's $0 and vigil with its arguments becomes "$@". 64 blocks of 512 bytes are 32768
        // bytes. An ignored signal stays ignored across exec; otherwise SIGXFSZ would end vigil
        // before it could report the failed write. exec also keeps the process id, so the status
        // waited for is vigil's own.
        const VigilResult r = test::VigilProcess(c.args, work, captures, limited).Wait();
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(HasLine(r.err, c.message)) << r.err;
        EXPECT_EQ(Contents(), before) << "what was written is removed, the earlier file kept";
    }
}

TEST_F(RunOutputs, ASuccessfulRunReplacesOutputsKeepingTheirPermissionsAndLinks)
{
    const std::vector<std::string> run = {"run", "L.json", "--seconds", "3", "--quiet"};
    // Works on a copy, so `run` stays the same for each call.
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = run;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    // The reference trace, written where no file was before. The later comparison relies on the
    // same level and length giving the same bytes, with or without a picture.
    ASSERT_EQ(Vigil(with({"--trace", "fresh.jsonl"})).status, 0);
    const std::string trace = ReadFile(work / "fresh.jsonl");
    ASSERT_GT(trace.size(), 100u);
    // Ends in a newline, so the last line was not cut off.
    ASSERT_EQ(trace.back(), '\n');

    Write("old.jsonl", "an earlier trace that is longer than nothing\n");
    // Mode 0640, with no access for others, so that permissions taken from a newly made file would
    // most likely differ.
    fs::permissions(work / "old.jsonl", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    Write("real.png", "an earlier picture");
    fs::create_symlink("real.png", work / "picture-link");
    const VigilResult r = Vigil(with({"--trace", "old.jsonl", "--picture", "picture-link"}));
    ASSERT_EQ(r.status, 0) << r.err;
    // The summary names the picture as it was given, by the link and not by the file behind it.
    EXPECT_NE(r.err.find("picture: picture-link"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(work / "old.jsonl"), trace);
    // The mask keeps the permission bits alone for the comparison.
    EXPECT_EQ(fs::status(work / "old.jsonl").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(fs::is_symlink(work / "picture-link")) << "the link is kept, the file it names replaced";
    EXPECT_TRUE(IsPng(work / "real.png"));

    std::vector<std::string> names;
    for (const auto& [name, content] : Contents())
        names.push_back(name);
    // The map hands out its names sorted, so the whole list can be compared; a temporary file left
    // by either run would be an extra entry.
    EXPECT_EQ(names, (std::vector<std::string>{"L.json", "fresh.jsonl", "old.jsonl", "picture-link", "real.png"}));
}

TEST_F(RunOutputs, AnInterruptedRunLeavesNoTemporaryFile)
{
    // The trace goes to a pipe the test reads: once a line has come, the run is under way and both
    // outputs are open. Whatever happens next, the child has nowhere to wait but on that pipe.
    ASSERT_EQ(::mkfifo((work / "pipe").c_str(), 0600), 0);
    Write("old.png", "an earlier picture");
    const auto before = Contents();
    // The length is far beyond what the test waits for, so the run cannot finish by itself before
    // the signal.
    test::VigilProcess vigil({"run", VIGIL_DEMO_LEVEL, "--seconds", "100000", "--quiet", "--trace", "pipe", "--picture", "old.png"},
                             work, captures);
    ASSERT_GT(vigil.Pid(), 0);
    // With O_NONBLOCK the read end opens at once, even if vigil has not opened its end yet. A
    // blocking open would hang the test if vigil ended early.
    const int fd = ::open((work / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    bool tempSeen = false;
    ASSERT_TRUE(FirstByteArrives(fd, vigil.Pid())) << "vigil ended before the run began: " << ReadFile(captures / "stderr.txt");
    // Looked for while the run is held under way, because the temporary must be gone again by the
    // end.
    for (const fs::directory_entry& e : fs::directory_iterator(work))
        tempSeen = tempSeen || e.path().filename().string().rfind("old.png.tmp-", 0) == 0;
    EXPECT_TRUE(tempSeen) << "the picture is written beside its target";
    ASSERT_EQ(::kill(vigil.Pid(), SIGTERM), 0);
    // The read end is closed only after this wait. Closed earlier, it could make a write to the
    // pipe fail, and the child might end from that and not from SIGTERM.
    const VigilResult r = vigil.Wait();
    ::close(fd);
    EXPECT_EQ(r.signal, SIGTERM) << "ended as the signal ends it";
    // The pipe is in both snapshots as "(special)"; old.png must still hold its earlier content.
    EXPECT_EQ(Contents(), before);
}

TEST_F(RunOutputs, AKilledRunsTemporaryIsRemovedByTheNextRunThatWritesTheTarget)
{
    ASSERT_EQ(::mkfifo((work / "pipe").c_str(), 0600), 0);
    test::VigilProcess vigil({"run", VIGIL_DEMO_LEVEL, "--seconds", "100000", "--quiet", "--trace", "pipe", "--picture", "p.png"},
                             work, captures);
    ASSERT_GT(vigil.Pid(), 0);
    // The name is the target's, then ".tmp-", the writer's process id and a number: for process
    // 4321 it is p.png.tmp-4321-0.
    const std::string killed = "p.png.tmp-" + std::to_string(vigil.Pid()) + "-0";
    const int fd = ::open((work / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(FirstByteArrives(fd, vigil.Pid())) << "vigil ended before the run began: " << ReadFile(captures / "stderr.txt");
    ASSERT_EQ(::kill(vigil.Pid(), SIGKILL), 0);
    // Waiting also reaps the child. Until then its process id would still be taken, and the next
    // run could not tell the owner of the temporary from a live one.
    EXPECT_EQ(vigil.Wait().signal, SIGKILL);
    ::close(fd);
    ASSERT_TRUE(fs::exists(work / killed)) << "no process can clean up after SIGKILL";

    // Beside it: a live process's temporary (this test's), names of another form, another target's.
    const std::string live = "p.png.tmp-" + std::to_string(::getpid()) + "-7";
    // Each name misses one condition for removal: the first has a living owner, the second no
    // numeric process id, the third no number at the end, and the last belongs to q.png although
    // its owner is dead.
    const std::vector<std::string> kept = {live, "p.png.tmp-x-0", "p.png.tmp-" + std::to_string(vigil.Pid()),
                                           "q.png.tmp-" + std::to_string(vigil.Pid()) + "-0"};
    for (const std::string& name : kept)
        Write(name, "not ours to remove");
    // Writes the same target p.png, which is what brings the leftover files beside it into
    // question.
    const VigilResult r = Vigil({"run", "L.json", "--seconds", "0.1", "--quiet", "--picture", "p.png"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(work / killed));
    for (const std::string& name : kept)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadFile(work / name), "not ours to remove");
    }
    EXPECT_TRUE(fs::exists(work / "p.png"));
}

TEST(OutputFile, ARenameThatFailsSaysWhyAndRemovesTheTemporaryFile)
{
    // The process id keeps test processes running at the same time apart; remove_all clears what
    // an earlier process with the same id may have left.
    const fs::path folder = fs::temp_directory_path() / ("vigil-output-file-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path target = folder / "t.jsonl";
    {
        // The inner scope ends the object's life before the folder is listed below.
        OutputFile file("the trace file", target.string());
        ASSERT_TRUE(file.Open()) << file.Error();
        file.Write("{\"t\":0}\n");
        ASSERT_TRUE(fs::exists(file.TempPath()));
        EXPECT_EQ(file.TempPath().parent_path(), folder) << "beside the target, on the same file system";
        // Made after Open, which would have refused a folder as target, so the failure falls on
        // the rename in Commit: a file cannot be renamed over a folder.
        fs::create_directory(target); // something took the name meanwhile
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(file.Error(), "cannot put the trace file '" + target.string() + "' in place: Is a directory");
        // An empty path after the failure means the object no longer has a temporary file to look
        // after.
        EXPECT_TRUE(file.TempPath().empty());
    }
    {
        // Neither committed nor closed by hand: leaving the scope has to remove the temporary, and
        // dropped.jsonl must never appear.
        OutputFile file("the trace file", (folder / "dropped.jsonl").string());
        ASSERT_TRUE(file.Open()) << file.Error();
        file.Write("never finished\n");
    } // dropped unfinished
    std::vector<std::string> left;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        left.push_back(e.path().filename().string());
    // The one entry left is the folder that took the target's name; neither object's temporary
    // remains.
    EXPECT_EQ(left, std::vector<std::string>{"t.jsonl"});
    EXPECT_TRUE(fs::is_empty(target));
    fs::remove_all(folder);
}

} // namespace
} // namespace vigil::cli
