#include "base/SystemUtility.h"

#include "base/Defaults.h"
#include "base/Parameters.h"
#include "base/Terminal.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>

#include <chrono>
#include <csignal>
#include <sys/time.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test runs with HOME set to a fresh folder of its own.
class SystemUtility : public testing::Test {
protected:
    void SetUp() override {
        homeDir.emplace("sysutil");
        home = homeDir->path();
    }
    void TearDown() override { setProcessorClock(nullptr); }
    void writeFile(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    void feedStdin(const std::string& text) { input.emplace(text); }
    std::optional<testsupport::TempHome> homeDir;
    std::optional<testsupport::StdinText> input;
    std::string home;
};

bool isDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

TEST_F(SystemUtility, TildeOpensBelowHomeAndFailureNamesTheGivenName) {
    FILE* f = Fopen("~/note.txt", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    Fclose(f);
    EXPECT_TRUE(exists(home + "/note.txt"));

    testing::internal::CaptureStderr();
    EXPECT_EQ(Fopen("~/missing/note.txt", "r"), nullptr);
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find("Could not open file \"~/missing/note.txt\""),
        std::string::npos);
}

// The file service's failure says why, with what stands at the name: "Could not open file "~/MP""
// alone left a folder, a named pipe or a link that leads nowhere there unnamed.
TEST_F(SystemUtility, FailedOpenSaysWhatStandsThere) {
    struct Case {
        const char* mode;
        const char* why;
        void (*make)(const std::string&);
    };
    const Case cases[] = {
        {"r", "No such file or directory", [](const std::string&) {}},
        {"r", "Is a directory", [](const std::string& p) { fs::create_directory(p); }},
        {"r", "is a named pipe", [](const std::string& p) { mkfifo(p.c_str(), 0644); }},
        {"r", "is a symbolic link to a missing file",
         [](const std::string& p) { fs::create_symlink("nowhere", p); }},
        {"a", "Is a directory", [](const std::string& p) { fs::create_directory(p); }},
        {"w", "is a socket",
         [](const std::string& p) {
             const int s = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             p.copy(address.sun_path, sizeof address.sun_path - 1);
             bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
             close(s);
         }},
    };
    // Short, for the socket's address.
    const std::string name = "~/f";
    for (const Case& c : cases) {
        fs::remove(home + "/f");
        c.make(home + "/f");
        testing::internal::CaptureStderr();
        EXPECT_EQ(Fopen(name.c_str(), c.mode), nullptr) << c.why;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Could not open file \"~/f\" (" + std::string(c.why) + ")"),
                  std::string::npos)
            << said;
    }
}

TEST_F(SystemUtility, EleventhOpenFileIsAnnounced) {
    FILE* files[11];
    testing::internal::CaptureStdout();
    for (int i = 0; i < 11; ++i)
        files[i] = Fopen(("~/f" + std::to_string(i)).c_str(), "w");
    std::string out = testing::internal::GetCapturedStdout();
    for (FILE* f : files)
        Fclose(f);
    EXPECT_EQ(out, "Number of open files: 11\n");
}

TEST_F(SystemUtility, ClosingNullIsReported) {
    testing::internal::CaptureStderr();
    Fclose(nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not close file ; null pointer"),
              std::string::npos);
}

TEST_F(SystemUtility, ConvertFileNameExpandsOnlyALeadingTilde) {
    EXPECT_EQ(std::string(convertFileName("~/a/b")), home + "/a/b");
    const char* plain = "a/~b";
    EXPECT_EQ(convertFileName(plain), plain);
}

// What the shell makes of a word, as an independent answer.
std::string shellWord(const std::string& word) {
    std::string text;
    if (FILE* p = popen(("printf %s " + word).c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            text.append(buffer, n);
        pclose(p);
    }
    return text;
}

// "~user" is that user's home folder, as in the shell; an unknown user's name is left as it is
// (not read as a folder beside the home folder).
TEST_F(SystemUtility, TildeWithAUserNameIsThatUsersHome) {
    const std::string rootHome = shellWord("~root");
    ASSERT_EQ(rootHome.rfind('/', 0), 0u) << rootHome;
    const std::string unknown = "~no_such_user_tarvik/out";
    struct Case {
        const char* name;
        std::string converted, full;
    } cases[] = {
        {"~", home, home},
        {"~/a/", home + "/a/", home + "/a"},
        {"~root", rootHome, rootHome},
        {"~root/a/b", rootHome + "/a/b", rootHome + "/a/b"},
        {unknown.c_str(), unknown, "/base/" + unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(convertFileName(c.name)), c.converted) << c.name;
        EXPECT_EQ(std::string(getFullPath(c.name, "/base")), c.full) << c.name;
    }
}

// No folder is made for a name of an unknown user: neither beside the home folder nor, under
// the name as it stands, in the working folder.
TEST_F(SystemUtility, NoFolderIsMadeForAnUnknownUser) {
    testsupport::TempWorkingDir cwd;
    for (const bool deep : {true, false}) {
        testsupport::Captured cap;
        EXPECT_NE(deep ? CreateDir("~no_such_user_tarvik/out") : createDir("~no_such_user_tarvik"),
                  0);
        const std::string said = cap.err() + cap.out();
        EXPECT_TRUE(testsupport::contains(said, "Cannot create directory ~no_such_user_tarvik" +
                                                    std::string(deep ? "/out" : "") +
                                                    "; there is no user no_such_user_tarvik"))
            << said;
        EXPECT_FALSE(exists(home + "no_such_user_tarvik"));
        EXPECT_FALSE(exists(cwd.path() + "/~no_such_user_tarvik"));
        fs::remove_all(home + "no_such_user_tarvik");
    }
}

TEST_F(SystemUtility, CheckDirTellsDirectoryFileAndNothing) {
    writeFile(home + "/file", "abc");
    EXPECT_EQ(checkDir(home.c_str()), 0);
    EXPECT_EQ(checkDir("~/file"), 1);
    EXPECT_EQ(checkDir("~/none"), -1);
    EXPECT_EQ(checkDir(nullptr), -1);
    EXPECT_EQ(fsize((home + "/file").c_str()), 3);
    EXPECT_EQ(fsize((home + "/none").c_str()), -1);
    EXPECT_EQ(checkSocket((home + "/file").c_str()), 1);
    EXPECT_EQ(checkSocket((home + "/none").c_str()), -1);
}

TEST_F(SystemUtility, OwnerPermissions) {
    std::string path = home + "/ro";
    writeFile(path, "x");
    chmod(path.c_str(), 0500);
    EXPECT_EQ(getReadPerm(path.c_str()), 1);
    EXPECT_EQ(getWritePerm(path.c_str()), 0);
    EXPECT_EQ(getExecPerm(path.c_str()), 1);
    EXPECT_EQ(getReadPerm((home + "/none").c_str()), -1);
    EXPECT_EQ(modtime((home + "/none").c_str()), 0);
}

TEST_F(SystemUtility, CreateDirMakesEveryMissingLevel) {
    std::string deep = home + "/a/b/c";
    EXPECT_EQ(CreateDir("~/a/b/c"), 0);
    EXPECT_TRUE(isDirectory(home + "/a"));
    EXPECT_TRUE(isDirectory(deep));
    EXPECT_EQ(CreateDir(deep.c_str()), 0);
}

TEST_F(SystemUtility, CreateDirStopsAtALevelThatIsAFile) {
    writeFile(home + "/plain", "x");
    testing::internal::CaptureStderr();
    EXPECT_EQ(CreateDir("~/plain/sub"), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(
        err.find("Cannot create directory " + home + "/plain; There is a file with that name"),
        std::string::npos);
    EXPECT_FALSE(exists(home + "/plain/sub"));
}

TEST_F(SystemUtility, CreateDirOfAPlainFileFails) {
    writeFile(home + "/plain", "x");
    testing::internal::CaptureStderr();
    EXPECT_EQ(createDir("~/plain"), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "Cannot create directory ~/plain; There is a file with that name"),
              std::string::npos);
    EXPECT_FALSE(isDirectory(home + "/plain"));
}

TEST_F(SystemUtility, CreateDirMakesOneLevelAndNoMore) {
    EXPECT_EQ(createDir("~/one"), 0);
    EXPECT_TRUE(isDirectory(home + "/one"));
    testing::internal::CaptureStderr();
    EXPECT_NE(createDir("~/x/y"), 0);
    // Said by the program, not by a shell that Ctrl-C at the terminal would end.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Cannot create directory ~/x/y (No such file or directory)\n");
    EXPECT_FALSE(exists(home + "/x"));
}

TEST_F(SystemUtility, DirectoryNamesReachTheShellLiterally) {
    // Expanded, $(...), $HOME or `...` would give a directory of another name.
    std::string odd = home + "/d$(echo x)$HOME`true`\"\\q";
    EXPECT_EQ(createDir(odd.c_str()), 0);
    EXPECT_TRUE(isDirectory(odd));
}

TEST_F(SystemUtility, CreateFileMakesTheDirectoryPart) {
    EXPECT_EQ(CreateFile("~/p/q/file.txt"), 0);
    EXPECT_TRUE(isDirectory(home + "/p/q"));
    EXPECT_FALSE(exists(home + "/p/q/file.txt"));
}

TEST_F(SystemUtility, MoveOldFileTakesTheFirstFreeNumber) {
    writeFile(home + "/res", "new");
    writeFile(home + "/res_0", "older");
    moveOldFile("~/res");
    EXPECT_FALSE(exists(home + "/res"));
    std::ifstream moved(home + "/res_1");
    std::string text;
    moved >> text;
    EXPECT_EQ(text, "new");
}

// The file is renamed by the process itself: no child runs that Ctrl-C could end half-way (here
// none could start, with no "mv" to be found), and a folder of the new name takes the file in.
TEST_F(SystemUtility, MoveOldFileNeedsNoChildProcess) {
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", "/nonexistent", 1);
    writeFile(home + "/res", "new");
    moveOldFile("~/res");
    writeFile(home + "/res", "newer");
    fs::create_directory(home + "/res_1");
    moveOldFile("~/res");
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(exists(home + "/res"));
    for (const char* moved : {"/res_0", "/res_1/res"}) {
        std::ifstream in(home + moved);
        std::string text;
        in >> text;
        EXPECT_EQ(text, moved[5] == '0' ? "new" : "newer") << moved;
    }
}

// Files of one run moved aside keep one suffix, the first free for all of them, so that the record
// of a run stays with its results ("res_0" taken, "rec_0" free: both become "_1"); a file that is
// not there is passed over.
TEST_F(SystemUtility, FilesMovedAsideTogetherKeepOneSuffix) {
    writeFile(home + "/res", "results");
    writeFile(home + "/rec", "record");
    writeFile(home + "/res_0", "older");
    EXPECT_TRUE(moveOldFilesTogether({"~/res", "~/rec", "~/absent"}));
    for (const auto& [moved, text] : {std::pair{"/res_1", "results"}, {"/rec_1", "record"}}) {
        std::ifstream in(home + moved);
        std::string read;
        in >> read;
        EXPECT_EQ(read, text) << moved;
    }
    EXPECT_FALSE(exists(home + "/rec_0"));
    EXPECT_FALSE(exists(home + "/absent_1"));
}

TEST_F(SystemUtility, GetstringKeepsAtMostLimitLessOneCharacters) {
    feedStdin(std::string(100, 'a') + "\n\nlast");
    char buffer[100];
    ASSERT_NE(getstring(buffer, 78), nullptr);
    EXPECT_EQ(std::string(buffer), std::string(77, 'a'));
    // The rest of the long line comes next.
    ASSERT_NE(getstring(buffer, 78), nullptr);
    EXPECT_EQ(std::string(buffer), std::string(23, 'a'));
    ASSERT_NE(getstring(buffer, 78), nullptr);
    EXPECT_EQ(std::string(buffer), "");
    ASSERT_NE(getstring(buffer, 78), nullptr);
    EXPECT_EQ(std::string(buffer), "last");
    EXPECT_EQ(getstring(buffer, 78), nullptr);
}

TEST_F(SystemUtility, FullPathCleansSlashesAndDots) {
    struct Case {
        const char* name;
        const char* dir;
        std::string expected;
    } cases[] = {
        {"a//b/./c/", "/base", "/base/a/b/c"},
        {"/x/y/", nullptr, "/x/y"},
        {"/x/.", nullptr, "/x"},
        {"/", nullptr, "/"},
        {"../q", "/base", "/base/../q"},
        {"~/p", nullptr, home + "/p"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(getFullPath(c.name, c.dir)), c.expected) << c.name;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(getFullPath("r.txt", nullptr)), std::string(cwd) + "/r.txt");
}

TEST_F(SystemUtility, ExtensionsAndNames) {
    EXPECT_STREQ(getExtension("dir/file.tar.gz"), "gz");
    EXPECT_EQ(getExtension("noext"), nullptr);
    EXPECT_EQ(verifyExtension("run.cmd", "cmd"), 1);
    EXPECT_EQ(verifyExtension("run.cmd", "out"), 0);
    EXPECT_STREQ(changeExtension("run.cmd", "cmd", "out"), "run.out");
    EXPECT_EQ(changeExtension("run.cmd", "txt", "out"), nullptr);
    EXPECT_STREQ(getRelativeName("/a/b/c.txt"), "c.txt");
    EXPECT_STREQ(getRelativeName("c.txt"), "c.txt");
    char path[] = "/a/b/c.txt";
    stripToPath(path);
    EXPECT_STREQ(path, "/a/b");
    char bare[] = "c.txt";
    stripToPath(bare);
    EXPECT_STREQ(bare, ".");
    EXPECT_EQ(isFileInDirectory("/a/b/c", "/a/b"), 1);
    EXPECT_EQ(isFileInDirectory("/a/x/c", "/a/b"), 0);
}

TEST_F(SystemUtility, PathComponentsJoinBackOneByOne) {
    char path[32] = "/a/b/c";
    trunc_path(path);
    EXPECT_STREQ(path, "/a");
    EXPECT_EQ(nextdir(path), 0);
    EXPECT_STREQ(path, "/a/b");
    EXPECT_EQ(nextdir(path), 0);
    EXPECT_STREQ(path, "/a/b/c\n");
    EXPECT_EQ(nextdir(path), -1);
}

TEST_F(SystemUtility, FileToStringReadsWholeFile) {
    writeFile(home + "/cmds", "line one\nline two\n");
    char* text = fileToString("~/cmds", "SysTestBuffer");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "line one\nline two\n");
}

TEST_F(SystemUtility, FileToStringRefusesMissingFilesAndDirectories) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(fileToString("~/none", "SysTestBuffer"), nullptr);
    EXPECT_EQ(fileToString("~", "SysTestBuffer"), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("File ~/none does not exist"), std::string::npos);
    EXPECT_NE(err.find("~ is a directory"), std::string::npos);
}

TEST_F(SystemUtility, FileToStringReportsAZeroByte) {
    writeFile(home + "/bin", std::string("ab\0cd", 5));
    testing::internal::CaptureStderr();
    char* text = fileToString("~/bin", "SysTestBuffer");
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "ab");
    EXPECT_NE(err.find("Rubbish in file ~/bin at position 2"), std::string::npos);
    EXPECT_NE(err.find("Length mismatch for file ~/bin (5/2)"), std::string::npos);
}

// The last line is found from the end, a block of 65536 bytes at a time: lines shorter and
// longer than a block, newlines at a block's edges, a file of one line, of a newline alone, empty.
TEST_F(SystemUtility, LastLineOfAFileAndItsCut) {
    const std::string block(65536, 'b'), longLine(3 * 65536 + 17, 'l');
    struct Case {
        std::string text;
        std::string last; // with its newline when it has one
    } cases[] = {
        {"", ""},
        {"\n", "\n"},
        {"one\n", "one\n"},
        {"one", "one"},
        {"one\ntwo\n", "two\n"},
        {"one\ntwo", "two"},
        {"one\n\n", "\n"},
        {"head\n" + longLine + "\n", longLine + "\n"},
        {"head\n" + longLine, longLine},
        {longLine, longLine},
        {block.substr(1) + "\n" + block, block}, // the newline ends the first block
        {block + "\n" + block.substr(1) + "\n", block.substr(1) + "\n"},
        {"x\n" + block.substr(2) + block.substr(1) + "\n",
         block.substr(2) + block.substr(1) + "\n"},
    };
    for (const Case& c : cases) {
        const std::string file = home + "/lines";
        writeFile(file, c.text);
        const int fd = open(file.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        off_t start = -1;
        EXPECT_EQ(lastLineOf(fd, start), c.last) << c.text.size();
        close(fd);
        EXPECT_EQ(start, static_cast<off_t>(c.text.size() - c.last.size())) << c.text.size();
        const bool cut = !c.last.empty() && c.last.back() != '\n';
        EXPECT_EQ(dropCutLastLine(file.c_str()), cut ? c.last : "") << c.text.size();
        EXPECT_EQ(fs::file_size(file), cut ? c.text.size() - c.last.size() : c.text.size());
    }
}

// A last line of gigabytes (the zero bytes a crash leaves at the end of a file appended to) was
// read whole before each line appended after it. Only its first 16 MiB are read now: it reads as
// a line cut short, and is dropped as one.
TEST_F(SystemUtility, ALastLineLongerThanAnyFileHoldsReadsAsCut) {
    const std::string file = home + "/zeros";
    writeFile(file, "whole\n");
    ASSERT_EQ(truncate(file.c_str(), off_t{64} << 20), 0);
    const int fd = open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    off_t start = -1;
    const std::string last = lastLineOf(fd, start);
    close(fd);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(last, std::string(16 << 20, '\0'));
    EXPECT_EQ(dropCutLastLine(file.c_str()).size(), std::size_t{16} << 20);
    EXPECT_EQ(fs::file_size(file), 6u);
}

TEST_F(SystemUtility, HexfileGivesOneIntPerByteEndedByMinusOne) {
    writeFile(home + "/hex", std::string("A\0\xff", 3));
    int* values = HexfileToString("~/hex", "SysTestInts");
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values[0], 65);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], 255);
    EXPECT_EQ(values[3], -1);
}

TEST_F(SystemUtility, FirstLineLengthCountsTheNewline) {
    writeFile(home + "/two", "ab\ncd\n");
    writeFile(home + "/one", "abc");
    EXPECT_EQ(firstlinelen("~/two"), 3);
    EXPECT_EQ(firstlinelen("~/one"), 4);
}

TEST_F(SystemUtility, SystemReturnsTheShellStatus) {
    EXPECT_EQ(System("true"), 0);
    EXPECT_NE(System("exit %d", 3), 0);
    EXPECT_EQ(System("test -d \"%s\"", home.c_str()), 0);
}

long fakeMicroseconds = 0;
std::clock_t fakeClock() {
    return fakeMicroseconds;
}

TEST_F(SystemUtility, ClockWrapAddsTheWrapSeconds) {
    setProcessorClock(fakeClock);
    fakeMicroseconds = 2147000000; // just below 2^31 microseconds
    EXPECT_DOUBLE_EQ(CPUTime(), 2147.0);
    fakeMicroseconds = -2147000000; // the 32-bit counter wrapped
    EXPECT_NEAR(CPUTime(), -2147.0 + 4294.96, 1e-9);
    fakeMicroseconds = -2146000000;
    EXPECT_NEAR(CPUTime(), -2146.0 + 4294.96, 1e-9);
}

TEST_F(SystemUtility, SmallBackwardStepIsNoWrap) {
    setProcessorClock(fakeClock);
    fakeMicroseconds = 5000000;
    EXPECT_DOUBLE_EQ(CPUTime(), 5.0);
    fakeMicroseconds = 4950000; // 0.05 s back: jitter, not a wrap
    EXPECT_DOUBLE_EQ(CPUTime(), 4.95);
}

TEST_F(SystemUtility, TimeDifferenceResetsWhenAsked) {
    setProcessorClock(fakeClock);
    fakeMicroseconds = 1000000;
    double last = 0.0;
    EXPECT_DOUBLE_EQ(TimeDifference(&last, 1), 1.0);
    EXPECT_DOUBLE_EQ(last, 1.0);
    fakeMicroseconds = 3500000;
    EXPECT_DOUBLE_EQ(TimeDifference(&last, 0), 2.5);
    EXPECT_DOUBLE_EQ(last, 1.0);
}

TEST_F(SystemUtility, DateLinesGiveHourAndWeekDay) {
    EXPECT_EQ(hourFromDateLine("Sat Jan  6 12:00:00 UTC 2024"), 12);
    EXPECT_EQ(weekDayFromDateLine("Sat Jan  6 12:00:00 UTC 2024"), 6);
    EXPECT_EQ(weekDayFromDateLine("Mon Jan  8 09:00:00 UTC 2024"), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(hourFromDateLine(""), 24);
    EXPECT_EQ(weekDayFromDateLine("xyz"), 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "No valid hour determined: \nNo valid week day determined: xyz\n");
}

TEST_F(SystemUtility, WorkingHoursAreWeekdaysFromNineToSeven) {
    EXPECT_EQ(isWorkingTime(6, 12), 0); // Saturday noon
    EXPECT_EQ(isWorkingTime(0, 12), 0);
    EXPECT_EQ(isWorkingTime(1, 9), 1);
    EXPECT_EQ(isWorkingTime(1, 19), 0);
    EXPECT_EQ(isWorkingTime(7, 10), 1); // unknown day counts as working
    EXPECT_EQ(isWorkingTime(3, 24), 0);
}

TEST_F(SystemUtility, HostNameIsNeverEmpty) {
    EXPECT_GT(std::string(getCurrentHostName()).size(), 0u);
}

TEST_F(SystemUtility, StartupMessageListsTheArguments) {
    char prog[] = "tarvik", a[] = "-b", b[] = "run.cmd";
    char* argv[] = {prog, a, b};
    StartupMessage(1, argv);
    StartupMessage(2, argv);
    StartupMessage(3, argv);
    std::ifstream in(home + "/Startup.info");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "tarvik started\n"
                   "tarvik started with parameter -b\n"
                   "tarvik started with parameters: \n-b\nrun.cmd\n");
}

} // namespace

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- output directory

// HOME in a fresh folder; "OutputDir" registered as start-up registers it.
class OutputDirectory : public testing::Test {
protected:
    void SetUp() override {
        if (!findInternalParameter("OutputDir"))
            addInternalParameter("OutputDir", "HOME", 's', 0);
    }
    testsupport::TempHome home{"outdir"};
};

std::string homeDir() {
    return std::getenv("HOME");
}

void setOutputDir(const char* value) {
    changeDefault(findInternalParameter("OutputDir")->DF, value);
}

TEST_F(OutputDirectory, OutputDirectoryAlwaysEndsInSlash) {
    setOutputDir("HOME");
    EXPECT_EQ(std::string(getOutputDir()), homeDir() + "/");
    setOutputDir("/data/results");
    EXPECT_STREQ(getOutputDir(), "/data/results/");
    setOutputDir("/data/results/");
    EXPECT_STREQ(getOutputDir(), "/data/results/");
    // "HOME" only as the whole text stands for the home directory.
    setOutputDir("HOMEWORK");
    EXPECT_STREQ(getOutputDir(), "HOMEWORK/");
    EXPECT_STREQ(getDoneDir(), "HOMEWORK/");
    setOutputDir("HOME");
}

// "~" at the start stands for the home folder, as in every file name, so that no command writes
// below a folder named "~" in the working folder.
TEST_F(OutputDirectory, TildeIsTheHomeFolder) {
    const struct {
        const char* value;
        std::string folder;
    } cases[] = {
        {"~", homeDir() + "/"},
        {"~/out", homeDir() + "/out/"},
        {"~/my dir/", homeDir() + "/my dir/"},
        {"/data/~/out", "/data/~/out/"},
    };
    for (const auto& c : cases) {
        setOutputDir(c.value);
        EXPECT_EQ(std::string(getOutputDir()), c.folder) << c.value;
    }
    setOutputDir("HOME");
}

// A writer takes the folder of a user only when the user exists; for one that does not, it is
// told so once and gets no folder at all.
TEST_F(OutputDirectory, AWriterGetsNoFolderOfAUserThatDoesNotExist) {
    setOutputDir("~/out");
    EXPECT_EQ(std::string(checkedOutputDir("test")), homeDir() + "/out/");
    setOutputDir("~nosuchuser_tarvik/out");
    std::string said;
    const char* folder = nullptr;
    {
        testsupport::Captured cap;
        folder = checkedOutputDir("test");
        said = cap.err() + cap.out();
    }
    EXPECT_EQ(folder, nullptr);
    EXPECT_EQ(testsupport::occurrences(said, "Output folder ~nosuchuser_tarvik/out/ cannot be "
                                             "written (no user nosuchuser_tarvik); nothing done"),
              1)
        << said;
    setOutputDir("HOME");
}

TEST_F(OutputDirectory, OutputDirectoryFollowsAValueThatGrew) {
    // A longer text moves the parameter's value; the directory must follow it.
    const std::string longName = "/data/" + std::string(500, 'x');
    setOutputDir("/a");
    EXPECT_STREQ(getOutputDir(), "/a/");
    setOutputDir(longName.c_str());
    EXPECT_EQ(std::string(getOutputDir()), longName + "/");
    setOutputDir("HOME");
}

// ---------------------------------------------------------------- pause points

std::vector<unsigned> sleeps;
std::string removeAfterTwo;

void recordSleep(unsigned seconds) {
    sleeps.push_back(seconds);
    if (sleeps.size() == 2)
        fs::remove(removeAfterTwo);
}

int alwaysWorking() {
    return 1;
}
int neverWorking() {
    return 0;
}

class PausePoints : public testing::Test {
protected:
    void SetUp() override {
        dir = scratch.path();
        sleepFile = dir + "/sleep";
        niceFile = dir + "/nice";
        setControlFiles(sleepFile.c_str(), niceFile.c_str());
        sleeps.clear();
    }
    void TearDown() override {
        setControlFiles(nullptr, nullptr);
        setInterruptServices(nullptr, nullptr);
    }
    static void touch(const std::string& name) { std::ofstream(name) << ""; }
    testsupport::TempDir scratch{"tarvik_pause"};
    std::string dir, sleepFile, niceFile;
};

TEST_F(PausePoints, NoControlFileReturnsAtOnce) {
    setInterruptServices(recordSleep, alwaysWorking);
    testing::internal::CaptureStdout();
    checkInterrupt();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(PausePoints, StandardControlFilesAbsentReturnsAtOnce) {
    if (fs::exists("/tmp/tarvik_sleep") || fs::exists("/tmp/tarvik_nice"))
        GTEST_SKIP() << "a control file of this machine exists";
    setControlFiles(nullptr, nullptr);
    setInterruptServices(recordSleep, alwaysWorking);
    testing::internal::CaptureStdout();
    checkInterrupt();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(PausePoints, SleepFilePausesTenMinutesUntilRemoved) {
    touch(sleepFile);
    removeAfterTwo = sleepFile;
    setInterruptServices(recordSleep, alwaysWorking);
    testing::internal::CaptureStdout();
    checkInterrupt();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Sleep signal received; waiting ten minutes\n"
              "Sleep signal received; waiting ten minutes\n");
    EXPECT_EQ(sleeps, (std::vector<unsigned>{600, 600}));
}

TEST_F(PausePoints, NiceFileOutsideWorkingHoursReturnsAfterItsMessage) {
    touch(niceFile);
    setInterruptServices(recordSleep, neverWorking);
    testing::internal::CaptureStdout();
    checkInterrupt();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Nice signal received; running only at night\n");
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(PausePoints, NiceFileInWorkingHoursWaitsUntilRemoved) {
    touch(niceFile);
    removeAfterTwo = niceFile;
    setInterruptServices(recordSleep, alwaysWorking);
    testing::internal::CaptureStdout();
    checkInterrupt();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Nice signal received; running only at night\n");
    EXPECT_EQ(sleeps.size(), 2u);
}

// A plain file of another user: made so when the tests run as root, else a system file; empty
// when there is none.
std::string foreignPlainFile(const std::string& dir) {
    if (geteuid() == 0) {
        const std::string name = dir + "/foreign";
        std::ofstream(name) << "";
        return chown(name.c_str(), 65534, 65534) == 0 ? name : "";
    }
    struct stat st;
    if (lstat("/etc/passwd", &st) == 0 && S_ISREG(st.st_mode) && st.st_uid != geteuid())
        return "/etc/passwd";
    return "";
}

// Only a plain file of the user running the program counts: not a link (to an own file or
// dangling), not a directory, not a file of another user; any of these could be planted in the
// shared temporary folder.
TEST_F(PausePoints, OnlyOwnPlainFilesAreControlFiles) {
    const std::string own = dir + "/own";
    touch(own);
    fs::create_symlink(own, dir + "/link");
    fs::create_symlink(dir + "/nowhere", dir + "/dangling");
    fs::create_directory(dir + "/folder");
    EXPECT_TRUE(isOwnControlFile(own.c_str()));
    for (const char* name : {"/link", "/dangling", "/folder", "/missing"})
        EXPECT_FALSE(isOwnControlFile((dir + name).c_str())) << name;
    EXPECT_FALSE(isOwnControlFile(nullptr));
    const std::string foreign = foreignPlainFile(dir);
    if (foreign.empty())
        GTEST_SKIP() << "no plain file of another user";
    EXPECT_FALSE(isOwnControlFile(foreign.c_str()));
}

// A signal caught with SA_RESTART every few milliseconds, as the renewal of claims held without a
// lock is caught (many more of them than a pause meets there); after `stopAt` of them it stands
// for a stop (0: never).
volatile std::sig_atomic_t signalsMet = 0;
int stopAt = 0;

void countSignal(int) {
    signalsMet = signalsMet + 1;
    if (stopAt > 0 && signalsMet == stopAt)
        stopSignal = 1;
}

class SignalsEvery {
public:
    explicit SignalsEvery(int milliseconds, int stopAfter = 0) {
        signalsMet = 0;
        stopAt = stopAfter;
        struct sigaction action {};
        action.sa_handler = countSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, &before_);
        const itimerval every{{0, milliseconds * 1000}, {0, milliseconds * 1000}};
        setitimer(ITIMER_REAL, &every, nullptr);
    }
    ~SignalsEvery() {
        const itimerval none{};
        setitimer(ITIMER_REAL, &none, nullptr);
        sigaction(SIGALRM, &before_, nullptr);
        stopSignal = 0;
    }

private:
    struct sigaction before_ {};
};

// The standard pause lasts the whole time asked however many signals cut it (each cut once lost
// the fraction of a second left), and still ends at a stop asked for meanwhile.
TEST_F(PausePoints, APauseCutBySignalsLastsTheTimeAskedAndEndsAtAStop) {
    setInterruptServices(nullptr, nullptr);
    using Clock = std::chrono::steady_clock;
    {
        const SignalsEvery signals(3);
        const auto start = Clock::now();
        pauseFor(2);
        EXPECT_GE(Clock::now() - start, std::chrono::seconds(2)) << signalsMet << " signals";
        EXPECT_GT(signalsMet, 100);
    }
    {
        const SignalsEvery signals(3, 20);
        pauseFor(600);
        EXPECT_EQ(stopSignal, 1);
    }
}

// A sleep or nice file that is a link to an own plain file, or a file of another user, does not
// pause the program.
TEST_F(PausePoints, PlantedControlFilesAreIgnored) {
    const std::string own = dir + "/own";
    touch(own);
    const std::string foreign = foreignPlainFile(dir);
    fs::create_symlink(own, sleepFile);
    setControlFiles(sleepFile.c_str(), foreign.empty() ? sleepFile.c_str() : foreign.c_str());
    setInterruptServices(recordSleep, alwaysWorking);
    testing::internal::CaptureStdout();
    checkInterrupt();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(PausePoints, DirectoriesAreNoControlFiles) {
    fs::create_directory(sleepFile);
    fs::create_directory(niceFile);
    setInterruptServices(recordSleep, alwaysWorking);
    testing::internal::CaptureStdout();
    checkInterrupt();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(sleeps.empty());
}

} // namespace
