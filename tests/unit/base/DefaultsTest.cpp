/*
 * Plays whole start-ups and saves of the settings against real files in a temporary home. A
 * start-up registers the built-ins, declares the saved parameters and then takes in the lines of
 * the file, checking them one by one; a save writes the entries back. The fixture keeps what the
 * last start printed, so that a test can compare warnings and notices exactly. Entries, checks and
 * handlers are state of the whole process, so a test that plays a second start resets them first,
 * unless it wants the old entries to stay.
 */
#include "base/Defaults.h"

#include "base/Error.h"
#include "base/FileWrites.h"
#include "base/Parameters.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Gives a setting that is no declared parameter the integer check of one. The text comes by
// reference, so a check can put it in its saved form; an empty result means it is accepted.
std::string levelRefusal(const char*, std::string& text) {
    return savedIntegerRefusal(text, nonNegativeRefusal);
}

// The third member is the check a text from the file must pass; entries without one have no such
// check. The null name ends the table, which carries no count.
const BS_defaults BuiltIn[] = {{"TarvikPath", "Library/Tarvik"},
                               {"Keep S in Memory", "Yes"},
                               {"Write S to Disk", "No"},
                               {"SeverityMask", "110000", severityMaskRefusal},
                               {"MaximalLevel", "50", levelRefusal},
                               {nullptr, nullptr}};

// Gives each test a home of its own and keeps the output of its last start. registerQuietly may be
// called again in a test, with or without a reset before it, to play the next start on the same
// file.
class Defaults : public testing::Test {
protected:
    // HOME must point at the fresh folder before a start, since the path of the file follows from
    // it; otherwise a test would read and write the settings of whoever runs it.
    void SetUp() override {
        testsupport::resetBaseState();
        homeDir.emplace("defaults");
        home = homeDir->path();
    }
    void TearDown() override {
        // An assertion that ends a test early would leave its write fault set, and saves in later
        // tests could fail. HOME comes back after this, when homeDir is destroyed with the
        // fixture.
        setWriteFault(nullptr);
        testsupport::resetBaseState();
    }
    std::string file() const { return home + "/.Defaults/Tarvik6"; }
    void writeDefaultsFile(const std::string& text) {
        mkdir((home + "/.Defaults").c_str(), 0755);
        std::ofstream(file()) << text;
    }
    std::string readDefaultsFile() {
        std::ifstream in(file());
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A start-up: the built-ins, the file, the saved parameters (as start-up declares them,
    // after the file is read) and then the file's lines taken in.
    void registerQuietly(DEF_SET convert = nullptr) {
        // Warnings go to the error output and plain notices to standard output, so the two are
        // captured apart. Each start replaces the texts of the one before.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        registerDefaults("Tarvik6", BuiltIn, convert);
        declareSavedParameters();
        takeDefaultsFile();
        registerMessages = testing::internal::GetCapturedStderr();
        registerNotes = testing::internal::GetCapturedStdout();
    }
    // Saved parameters of each kind, with what "set" checks of them.
    static void declareSavedParameters() {
        addInternalParameter("Maxcurrent", "1000", 'i', 1);
        setIntegerCheck("Maxcurrent", nonNegativeRefusal);
        addInternalParameter("Capacity", "1", 'i', 1);
        setIntegerCheck("Capacity", positiveRefusal);
        addInternalParameter("Autostore", "OFF", 't', 1);
        addInternalParameter("OutputDir", "HOME", 's', 1);
        setTextCheck("OutputDir", [](const char*, std::string& text) {
            return text.empty() ? std::string("no folder") : "";
        });
        addInternalParameter("OutputFilePostfix", "", 's', 1);
    }
    std::string value(const char* name) {
        // findDefaultPointer makes no entry, so asking does not change what is tested. A missing
        // entry or a null text shows as "<absent>", which keeps it apart from a setting saved as
        // empty.
        DefaultType* df = findDefaultPointer(name);
        return df && df->value ? df->value : "<absent>";
    }
    std::optional<testsupport::TempHome> homeDir;
    std::string home;
    std::string registerMessages;
    std::string registerNotes;
};

TEST_F(Defaults, MissingFileIsAOneLineNoticeAndBuiltInsStay) {
    registerQuietly();
    EXPECT_EQ(registerMessages, "");
    EXPECT_EQ(registerNotes,
              "Using the built-in defaults; \"save preferences\" keeps your own in \"" + file() +
                  "\"\n");
    struct stat st;
    EXPECT_EQ(stat((home + "/.Defaults").c_str(), &st), 0);
    EXPECT_EQ(std::string(getDefaultFile()), file());
    EXPECT_EQ(value("Keep S in Memory"), "Yes");
    EXPECT_EQ(value("MaximalLevel"), "50");
    EXPECT_EQ(value("TarvikPath"), "Library/Tarvik");
}

// Whatever stands at the path, the start goes on at once with the built-in values and says in one
// line what it found; it opens nothing that could block it (a pipe waiting for a writer) or never
// end (a device) and asks nothing. What stands there is left as it was.
TEST_F(Defaults, WhatStandsAtThePathIsSaidInOneLineAndTheBuiltInsAreUsed) {
    const struct Case {
        const char* what;
        std::function<void(const std::string& path, const std::string& home)> make;
    } cases[] = {
        {"is a named pipe", [](auto& path, auto&) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
        {"is a folder", [](auto& path, auto&) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); }},
        {"is a loop of symbolic links",
         [](auto& path, auto&) { ASSERT_EQ(symlink(path.c_str(), path.c_str()), 0); }},
        {"is a symbolic link to a missing file",
         [](auto& path, auto& home) {
             ASSERT_EQ(symlink((home + "/nowhere").c_str(), path.c_str()), 0);
         }},
        {"is a symbolic link to a named pipe",
         [](auto& path, auto& home) {
             ASSERT_EQ(mkfifo((home + "/pipe").c_str(), 0644), 0);
             ASSERT_EQ(symlink((home + "/pipe").c_str(), path.c_str()), 0);
         }},
        {"is a symbolic link to a device",
         [](auto& path, auto&) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); }},
        {"is a socket", [](auto& path, auto&) { testsupport::makeSocketFile(path); }},
        {"is larger than 1048576 bytes",
         [](auto& path, auto&) {
             std::ofstream(path) << "\"MaximalLevel\" \"70\"\n";
             // The file grows to 1048577 bytes, one over the limit, the added ones being zero. Its
             // first line is a good one, so a value of 70 would show that the file was read after
             // all.
             ASSERT_EQ(truncate(path.c_str(), (1 << 20) + 1), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::resetBaseState();
        std::filesystem::remove_all(home + "/.Defaults");
        mkdir((home + "/.Defaults").c_str(), 0755);
        c.make(file(), home);
        struct stat before {};
        // lstat looks at the link itself; stat would follow it, and would fail on a loop.
        ASSERT_EQ(lstat(file().c_str(), &before), 0);
        registerQuietly();
        EXPECT_EQ(registerMessages, "Preferences not read: " + file() + " " + c.what +
                                        "; the built-in values are used\n");
        EXPECT_EQ(registerNotes, "");
        EXPECT_EQ(value("MaximalLevel"), "50");
        struct stat after {};
        ASSERT_EQ(lstat(file().c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
}

// A link to a plain file is read as the file: links are how many keep their settings elsewhere.
TEST_F(Defaults, ALinkToAPlainFileIsReadAndSavedThrough) {
    mkdir((home + "/.Defaults").c_str(), 0755);
    std::ofstream(home + "/kept") << "\"MaximalLevel\" \"70\"\n";
    ASSERT_EQ(symlink((home + "/kept").c_str(), file().c_str()), 0);
    registerQuietly();
    EXPECT_EQ(registerMessages, "");
    EXPECT_EQ(value("MaximalLevel"), "70");
    setDefault("MaximalLevel", "80");
    // The save must write to the file the link points at: a plain file put in place of the link
    // would cut the settings off from where the user keeps them.
    ASSERT_EQ(savePreferences(), 0);
    struct stat st {};
    ASSERT_EQ(lstat(file().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    std::ifstream in(home + "/kept");
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(in), {}).find("\"MaximalLevel\" \"80\""),
              std::string::npos);
}

TEST_F(Defaults, FileLinesReplaceBuiltInsQuotedOrNot) {
    // Makes the name one that may be saved, without a check on its text. A start skips a line
    // whose name it does not know, so this must come before registerQuietly.
    setDefaultCheck("Fresh key", nullptr);
    writeDefaultsFile("\"Keep S in Memory\" \"No\"\n"
                      "   MaximalLevel   60\n"
                      "\"Fresh key\" plain\n");
    registerQuietly();
    EXPECT_EQ(registerMessages, "");
    EXPECT_EQ(value("Keep S in Memory"), "No");
    EXPECT_EQ(value("MaximalLevel"), "60");
    EXPECT_EQ(value("Fresh key"), "plain");
    EXPECT_EQ(value("Write S to Disk"), "No");
}

// Each bad line is skipped with a warning that names the file, the line and why, and every other
// line of the file is read: the one before it, and the one after it.
TEST_F(Defaults, BadLinesAreSkippedWithTheirReasonAndTheRestIsRead) {
    const std::string overlong = "\"OutputDir\" \"" + std::string(9000, 'd') + "\"";
    // The case with a zero byte gives its length, 17, since a string built from the literal alone
    // would end at the zero, after 14 characters. Bytes that cannot be printed are expected in the
    // warning as a backslash, x and two hexadecimal digits. The overlong line has 9014 characters,
    // of which the warning shows the first 100 and three dots.
    struct Case {
        std::string line;
        std::string why;   // the reason the warning gives; none for a line that is read
        std::string shown; // how the warning shows the line, where that is not the line itself
        const char* name;  // the setting the line is about
        const char* keeps; // the value that setting has after the start
    } cases[] = {
        {"\"SeverityMask\" \"xyz\"", "the severity mask is one to six digits 0 or 1", "",
         "SeverityMask", "110000"},
        {"\"SeverityMask\" \"1100001\"", "the severity mask is one to six digits 0 or 1", "",
         "SeverityMask", "110000"},
        {"\"Maxcurrent\" \"abc\"", "Non-numerical parameter: abc", "", "Maxcurrent", "1000"},
        {"\"Maxcurrent\" \"-5\"", "Parameter (-5) must be positive or zero", "", "Maxcurrent",
         "1000"},
        {"\"Capacity\" \"0\"", "Parameter (0) must be positive", "", "Capacity", "1"},
        {"\"MaximalLevel\" \"99999999999999\"", "Integer too large", "", "MaximalLevel", "50"},
        {"\"Autostore\" \"maybe\"", "Parameter (maybe) must be ON or OFF", "", "Autostore", "OFF"},
        {"\"OutputDir\"", "no value", "", "OutputDir", "HOME"},
        {"\"OutputDir\" \"\"", "no folder", "", "OutputDir", "HOME"},
        {"\"OutputDir\" \"/data/out", "the value has no closing quote", "", "OutputDir", "HOME"},
        {"\"OutputDir\" /da ta", "text after the value", "", "OutputDir", "HOME"},
        {"\"OutputDir\" \"/data\" \"/more\"", "text after the value", "", "OutputDir", "HOME"},
        {"\"Output", "the name has no closing quote", "", "OutputDir", "HOME"},
        {"\"Keep S in Memory\" No", "", "", "Keep S in Memory", "No"},
        {"\"Super\" \"ON\"", "no setting of this name is saved", "", "Super", "<absent>"},
        {"\x01\xff\x80 zz", "no setting of this name is saved", "\\x01\\xff\\x80 zz",
         "\x01\xff\x80", "<absent>"},
        {std::string("\"OutputDir\" \"a\0b\"", 17), "it holds a zero byte",
         "\"OutputDir\" \"a\\x00b\"", "OutputDir", "HOME"},
        {overlong, "longer than 8192 characters", overlong.substr(0, 100) + "...", "OutputDir",
         "HOME"},
    };
    for (const Case& c : cases) {
        const std::string shown = c.shown.empty() ? c.line : c.shown;
        SCOPED_TRACE(shown.substr(0, 60));
        testsupport::resetBaseState();
        writeDefaultsFile("\"Write S to Disk\" \"Yes\"\n" + c.line + "\n\"TarvikPath\" \"lib\"\n");
        registerQuietly();
        if (c.why.empty())
            EXPECT_EQ(registerMessages, "");
        else
            EXPECT_EQ(registerMessages, "Defaults file " + file() + ", line 2 skipped (" + c.why +
                                            "): " + shown + "\n");
        EXPECT_EQ(value(c.name), c.keeps);
        EXPECT_EQ(value("Write S to Disk"), "Yes");
        EXPECT_EQ(value("TarvikPath"), "lib");
    }
}

TEST_F(Defaults, SavedTextsTakeTheFormSetGivesThem) {
    // The checks rewrite what they accept: "on" becomes "ON" and "  0042 " becomes "42". The empty
    // postfix is kept since no check refuses it, unlike an empty OutputDir.
    writeDefaultsFile(
        "\"Autostore\" \"on\"\n\"Maxcurrent\" \"  0042 \"\n\"OutputFilePostfix\" \"\"\n");
    registerQuietly();
    EXPECT_EQ(registerMessages, "");
    EXPECT_EQ(value("Autostore"), "ON");
    EXPECT_EQ(value("Maxcurrent"), "42");
    EXPECT_EQ(value("OutputFilePostfix"), "");
}

TEST_F(Defaults, BlankLinesAreNoSettingsAndEndNothing) {
    writeDefaultsFile("\"SeverityMask\" \"000000\"\n\n   \r\n\"MaximalLevel\" \"70\"\r\n");
    registerQuietly();
    EXPECT_EQ(registerMessages, "");
    EXPECT_EQ(value("SeverityMask"), "000000");
    EXPECT_EQ(value("MaximalLevel"), "70");
}

// A file of random bytes: a warning for each of the first bad lines and the count of the others,
// never a question; the lines after them are read.
TEST_F(Defaults, ManyBadLinesGiveAFewWarningsAndACount) {
    std::string noise;
    // A fixed seed gives the same noise in each run. The byte is taken from bits 16 to 23, as the
    // low bits of such a generator repeat after short periods. About one byte in 256 is a line
    // end, so 4000 bytes make some fifteen lines, more than the five that are named.
    unsigned state = 12345;
    for (int i = 0; i < 4000; ++i) {
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>((state >> 16) & 0xff);
    }
    writeDefaultsFile(noise + "\n\"MaximalLevel\" \"70\"\n");
    registerQuietly();
    std::size_t named = 0;
    // The search text includes the bracket that follows "skipped" in a warning about one line; the
    // closing count has a line end there instead, so it is not counted.
    for (std::size_t at = 0; (at = registerMessages.find(" skipped (", at)) != std::string::npos;
         ++at)
        ++named;
    EXPECT_EQ(named, 5u) << registerMessages;
    EXPECT_NE(registerMessages.find("more bad lines skipped\n"), std::string::npos)
        << registerMessages;
    EXPECT_EQ(registerMessages.find("Help):"), std::string::npos) << registerMessages;
    EXPECT_EQ(value("MaximalLevel"), "70");
    EXPECT_EQ(value("SeverityMask"), "110000");
}

// A file cut in a line: what stands before the cut is read, and the cut line is named.
TEST_F(Defaults, AFileCutInALineNamesTheCutLine) {
    const std::string whole = "\"MaximalLevel\" \"70\"\n\"OutputDir\" \"/data/out\"\n";
    // The cuts run from 21 characters, the first line and one quote of the second, to 42, where
    // just the closing quote and the line end are gone. A cut at 43 would leave the second line
    // complete, so the loop stops before it.
    for (std::size_t cut = whole.find('\n') + 2; cut < whole.size() - 1; ++cut) {
        SCOPED_TRACE(whole.substr(0, cut));
        testsupport::resetBaseState();
        writeDefaultsFile(whole.substr(0, cut));
        registerQuietly();
        EXPECT_EQ(value("MaximalLevel"), "70");
        EXPECT_EQ(value("OutputDir"), "HOME");
        EXPECT_NE(registerMessages.find(", line 2 skipped ("), std::string::npos)
            << registerMessages;
    }
}

// Something other than a folder at "~/.Defaults" is said once at the start; a save then fails with
// the reason, and leaves it as it was.
TEST_F(Defaults, SomethingWhereTheFolderBelongsIsSaidOnceAndSavingFails) {
    const std::string folder = home + "/.Defaults";
    const struct Case {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"is a file", [&] { std::ofstream(folder) << "not a folder\n"; }},
        {"is a named pipe", [&] { ASSERT_EQ(mkfifo(folder.c_str(), 0644), 0); }},
        {"is a loop of symbolic links",
         [&] { ASSERT_EQ(symlink(folder.c_str(), folder.c_str()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::resetBaseState();
        std::filesystem::remove_all(folder);
        c.make();
        struct stat before {};
        ASSERT_EQ(lstat(folder.c_str(), &before), 0);
        registerQuietly();
        EXPECT_EQ(registerMessages, "Preferences cannot be read or saved: " + folder + " " +
                                        c.what + ", not a folder\n");
        EXPECT_EQ(registerNotes, "");
        EXPECT_EQ(value("MaximalLevel"), "50");
        testing::internal::CaptureStderr();
        EXPECT_NE(savePreferences(), 0);
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find("Could not write file " + file()), std::string::npos) << report;
        struct stat after {};
        ASSERT_EQ(lstat(folder.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
    }
}

TEST_F(Defaults, SaveWritesEveryEntryQuotedAndReadsBack) {
    setDefaultCheck("Name with blanks", nullptr);
    registerQuietly();
    setDefault("Keep S in Memory", "No");
    setDefault("Name with blanks", "value with blanks");
    savePreferences();
    std::string text = readDefaultsFile();
    EXPECT_NE(text.find("\"Keep S in Memory\" \"No\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"Name with blanks\" \"value with blanks\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"MaximalLevel\" \"50\"\n"), std::string::npos);

    // There is no reset before this second start: "changed" was not saved, so the line in the file
    // takes its place and the saved text comes back.
    setDefault("Name with blanks", "changed");
    registerQuietly();
    EXPECT_EQ(value("Keep S in Memory"), "No");
    EXPECT_EQ(value("Name with blanks"), "value with blanks");
    EXPECT_EQ(readDefaultsFile(), text) << "nothing is written while reading";
}

// Texts with blanks, quotes, backslashes and bytes outside ASCII, and one far longer than a line
// of old, come back from the file as they were saved.
TEST_F(Defaults, EverySavedTextReadsBackAsItWas) {
    // The hard cases are a quote or a backslash at the end, where an escape missed in writing
    // would spoil the closing quote, and blanks at either edge, which must not be trimmed.
    std::vector<std::string> texts = {
        "/data/my dir",     "say \"hi\"", "back\\slash\\",       "\\\"", "\xc3\xa9t\xc3\xa9 \x01",
        " lead and trail ", "\"",         std::string(5000, 'x')};
    unsigned state = 99;
    for (int i = 0; i < 50; ++i) {
        std::string text;
        for (int j = 0; j < 1 + i % 17; ++j) {
            state = state * 1103515245u + 12345u;
            // Gives 1 to 255, since a zero would end the C string. A line end is dropped, as it
            // would end the line in the file, so a text can be shorter than the 1 to 17 characters
            // the loop counts.
            const char c = static_cast<char>(1 + (state >> 16) % 255);
            if (c != '\n')
                text += c;
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        testsupport::resetBaseState();
        // From the second text on, this start finds the file saved for the text before and may
        // warn about the quoted name, which is declared as saved further down. Its messages are
        // therefore not looked at; those of the start after the save are.
        registerQuietly();
        setDefault("OutputDir", text.c_str());
        setDefault("Name \"with\" quotes", text.c_str());
        ASSERT_EQ(savePreferences(), 0);
        testsupport::resetBaseState();
        setDefaultCheck("Name \"with\" quotes", nullptr);
        registerQuietly();
        EXPECT_EQ(registerMessages, "");
        EXPECT_EQ(value("OutputDir"), text);
        EXPECT_EQ(value("Name \"with\" quotes"), text);
    }
}

// A text is saved only when its line, quotes and the backslashes before quotes and backslashes
// included, is one a start reads: "set" refuses a longer one instead of losing it at the next
// start.
TEST_F(Defaults, ATextIsSavedOnlyWhenItsLineReadsBack) {
    registerQuietly();
    const std::string name = "OutputDir";
    // The 5 are the four quotes and the blank between name and value: 8192 - 9 - 5 leaves 8178
    // characters for the value, the line end not counted. A quote or backslash takes two, so 4089
    // quotes fill the line exactly, while 4090 backslashes need 8180.
    const std::size_t room = 8192 - name.size() - 5;
    const struct {
        std::string text;
        bool saved;
    } cases[] = {
        {std::string(room, 'x'), true},
        {std::string(room + 1, 'x'), false},
        {std::string(room / 2, '"'), true},
        {std::string(room / 2 + 1, '\\'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.text.size()) + " of " + c.text.substr(0, 1));
        std::string text = c.text;
        EXPECT_EQ(textRefusal(name.c_str(), text).empty(), c.saved);
        if (!c.saved)
            continue;
        setDefault(name.c_str(), text.c_str());
        ASSERT_EQ(savePreferences(), 0);
        testsupport::resetBaseState();
        registerQuietly();
        EXPECT_EQ(registerMessages, "");
        EXPECT_EQ(value(name.c_str()), c.text);
    }
}

int writeFaultAt = 0;
int writesSeen = 0;
// Counts the writes and fails the one numbered writeFaultAt as a full disk would. The count is at
// least 1 when compared, so a writeFaultAt of 0 lets every write through.
int failingWrite(const char*) {
    return ++writesSeen == writeFaultAt ? ENOSPC : 0;
}

// A save that fails at any of its writes (a full disk) says so, and the file saved before stays
// whole: the next start finds the settings it held.
TEST_F(Defaults, AFailedSaveLeavesTheFileSavedBeforeWhole) {
    registerQuietly();
    setDefault("OutputDir", "/first");
    // A first save without a fault counts the writes one save takes; the loop then fails each of
    // them in turn.
    writeFaultAt = 0;
    writesSeen = 0;
    setWriteFault(failingWrite);
    ASSERT_EQ(savePreferences(), 0);
    const int writes = writesSeen;
    ASSERT_GT(writes, 0);
    const std::string before = readDefaultsFile();
    setDefault("OutputDir", "/second");
    for (writeFaultAt = 1; writeFaultAt <= writes; ++writeFaultAt) {
        SCOPED_TRACE(writeFaultAt);
        // Without this the count would already be past writeFaultAt, and no write would fail.
        writesSeen = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(savePreferences(), ENOSPC);
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find("Could not write file " + file() +
                              " (No space left on device); the preferences were not saved"),
                  std::string::npos)
            << report;
        EXPECT_EQ(readDefaultsFile(), before);
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(home + "/.Defaults"))
            ++files;
        EXPECT_EQ(files, 1u) << "no part of the new file is left beside it";
    }
    setWriteFault(nullptr);
    // The reset drops "/second", which is still in memory, so the value found must come from the
    // file.
    testsupport::resetBaseState();
    registerQuietly();
    EXPECT_EQ(value("OutputDir"), "/first");
}

// A save over something the next start would not read fails at once and says what stands there;
// it waits for no reader of a pipe and leaves what stands there as it was.
TEST_F(Defaults, ASaveOverWhatNoStartReadsFailsAndSaysWhy) {
    const struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
    } cases[] = {
        {"is a named pipe", [](auto& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
        {"is a folder", [](auto& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); }},
        {"is a loop of symbolic links",
         [](auto& path) { ASSERT_EQ(symlink(path.c_str(), path.c_str()), 0); }},
        {"is a symbolic link to a missing file",
         [](auto& path) { ASSERT_EQ(symlink((path + ".gone").c_str(), path.c_str()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::resetBaseState();
        std::filesystem::remove_all(home + "/.Defaults");
        // The start makes ~/.Defaults, which was just removed, and finds no file in it. What
        // blocks the save is put there afterwards, so the save has to notice it without help from
        // the start.
        registerQuietly();
        c.make(file());
        struct stat before {};
        ASSERT_EQ(lstat(file().c_str(), &before), 0);
        testing::internal::CaptureStderr();
        EXPECT_NE(savePreferences(), 0);
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find("Preferences not saved: " + file() + " " + c.what), std::string::npos)
            << report;
        struct stat after {};
        ASSERT_EQ(lstat(file().c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        // The missing file named by the link would lie in this folder too, so a count of 1 also
        // shows that the save did not create it through the link.
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(home + "/.Defaults"))
            ++entries;
        EXPECT_EQ(entries, 1u) << "no part of the new file is left beside it";
    }
}

// The user's own file that nobody may read (mode 000): the start says why it is not read, and a
// save makes the new file readable to its owner, so that the next start reads what was saved.
// Root reads any file, so the test runs as another user when it is root.
TEST_F(Defaults, ASaveOverTheOwnersUnreadableFileMakesItReadableToTheOwner) {
    writeDefaultsFile("\"MaximalLevel\" \"55\"\n");
    ASSERT_EQ(chmod(file().c_str(), 0), 0);
    int status = 0;
    // A child process is used because rights given up with setuid cannot be taken back for the
    // tests that follow.
    const std::string child = testsupport::stdoutOfChild(
        [this] {
            if (geteuid() == 0) {
                const uid_t nobody = 65534;
                // The home and the folder change hands with the file, since the temporary home is
                // open to its owner alone. Exit codes 3 and 4 tell a failed chown from a failed
                // change of user.
                for (const std::string& path : {home, home + "/.Defaults", file()})
                    if (chown(path.c_str(), nobody, nobody) != 0)
                        _exit(3);
                // The group goes first: once the user is changed there is no right left to change
                // it.
                if (setgid(nobody) != 0 || setuid(nobody) != 0)
                    _exit(4);
            }
            // stdoutOfChild drops the child's error output and reads its standard output, so the
            // warnings are sent there to be compared with the rest.
            dup2(STDOUT_FILENO, STDERR_FILENO);
            testsupport::resetBaseState();
            registerDefaults("Tarvik6", BuiltIn, nullptr);
            takeDefaultsFile();
            std::printf("started with %s\n", getDefault("MaximalLevel"));
            setDefault("MaximalLevel", "77");
            std::printf("saved %d\n", savePreferences());
            struct stat st {};
            stat(file().c_str(), &st);
            // Expected is 400: the save adds the owner's right to read to mode 000 and nothing
            // else.
            std::printf("mode %o\n", static_cast<unsigned>(st.st_mode & 0777));
            testsupport::resetBaseState();
            registerDefaults("Tarvik6", BuiltIn, nullptr);
            takeDefaultsFile();
            std::printf("restarted with %s\n", getDefault("MaximalLevel"));
            // The child ends by _exit, which does not write out buffered text, so what printf
            // still holds has to be flushed here.
            std::fflush(stdout);
        },
        &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << child;
    EXPECT_EQ(child, "Preferences not read: " + file() +
                         " cannot be read (Permission denied); the built-in values are used\n"
                         "started with 50\n"
                         "Preferences file " +
                         file() +
                         " was not readable to its owner; it is now, so that the next start "
                         "reads it\n"
                         "saved 0\n"
                         "mode 400\n"
                         "restarted with 77\n");
}

int conversions = 0;
void convertSettings() {
    ++conversions;
    setDefault("Converted setting", "7");
}
int tableStores = 0;
void storeTables() {
    ++tableStores;
}

TEST_F(Defaults, SaveRunsTheConversionsFirst) {
    registerQuietly(convertSettings);
    setTablePreferenceHandlers(storeTables, nullptr);
    conversions = tableStores = 0;
    savePreferences();
    EXPECT_EQ(conversions, 1);
    EXPECT_EQ(tableStores, 1);
    // The setting made by the conversion is in the file, so the conversion ran before the writing
    // and not after it.
    EXPECT_NE(readDefaultsFile().find("\"Converted setting\" \"7\"\n"), std::string::npos);
    // writeDefaults is the writing alone: no conversion runs, and the count stays at 1.
    writeDefaults();
    EXPECT_EQ(conversions, 1);
}

std::vector<std::string> tableKeys;
void readTable(const char* name, const char* value) {
    tableKeys.push_back(std::string(name) + "=" + value);
}

TEST_F(Defaults, TablePreferencesGoToTheTables) {
    // No start is needed, as the entries are set directly. The second name holds "Table:" too, but
    // not at its beginning, so it would be passed on wrongly if the name were searched as a whole.
    setDefault("Table:Spectrum:Header", "1");
    setDefault("NotTable:x", "2");
    tableKeys.clear();
    setTablePreferenceHandlers(nullptr, readTable);
    getTableDefaults();
    EXPECT_NE(std::find(tableKeys.begin(), tableKeys.end(), "Table:Spectrum:Header=1"),
              tableKeys.end());
    for (const std::string& key : tableKeys)
        EXPECT_EQ(key.rfind("Table:", 0), 0u) << key;
}

TEST_F(Defaults, TextsGrowAndLookupsMakeEmptyEntries) {
    // Other modules keep pointers to entries, as a parameter does in its DF, so an entry must stay
    // in place while its text grows or shrinks; hence the last call must return the same df.
    DefaultType* df = setDefault("Growing", "a");
    changeDefault(df, "a much longer text than before");
    EXPECT_STREQ(df->value, "a much longer text than before");
    changeDefault(df, "short");
    EXPECT_STREQ(getDefaultValue("Growing"), "short");
    EXPECT_EQ(setDefault("Growing", "again"), df);

    // The order matters: findDefaultPointer leaves the list as it is, while getDefaultValue
    // returns null but adds an empty entry, which the second find then meets. getDefault gives an
    // empty text where getDefaultValue gave null.
    EXPECT_EQ(findDefaultPointer("Never set anywhere"), nullptr);
    EXPECT_EQ(getDefaultValue("Never set anywhere"), nullptr);
    EXPECT_NE(findDefaultPointer("Never set anywhere"), nullptr);
    EXPECT_STREQ(getDefault("Never set anywhere"), "");
}

TEST_F(Defaults, ResetForgetsEveryEntryTheFileAndTheHandlers) {
    registerQuietly(convertSettings);
    setTablePreferenceHandlers(storeTables, readTable);
    // The text is made to grow first, so that the count also shows whether the reset gives back
    // the longer text at its right size.
    changeDefault(setDefault("Growing", "a"), "a much longer text than before");
    ASSERT_GT(testsupport::allocatedTo("Defaults"), 0u);

    resetDefaultState();
    EXPECT_EQ(testsupport::allocatedTo("Defaults"), 0u);
    EXPECT_EQ(getFirstDefault(), nullptr);
    EXPECT_STREQ(getDefaultFile(), "");
    tableKeys.clear();
    // A "Table:" entry is set after the reset, so an empty tableKeys shows that the handler is
    // gone, and not merely that there was nothing to pass on.
    setDefault("Table:Spectrum:Header", "1");
    getTableDefaults();
    EXPECT_TRUE(tableKeys.empty());
    // Registering again reads the built-ins anew; saving runs no conversion and no table store.
    registerQuietly();
    EXPECT_EQ(value("SeverityMask"), "110000");
    conversions = tableStores = 0;
    savePreferences();
    EXPECT_EQ(conversions, 0);
    EXPECT_EQ(tableStores, 0);
}

TEST_F(Defaults, CellTextsAndSwitchReader) {
    DefaultType* df = setDefault("Cell name", "cell value");
    char buffer[64];
    // Both functions return the end of what they wrote. The name comes with a blank after it and
    // the value without one.
    char* end = getDefaultNameString(buffer, df, 0);
    EXPECT_EQ(std::string(buffer, end), "Cell name ");
    end = getDefaultValueString(buffer, df, 0);
    EXPECT_EQ(std::string(buffer, end), "cell value");
    int on = 1;
    EXPECT_EQ(getValue(&on), 1);
    EXPECT_EQ(getValue(nullptr), 0);
}

} // namespace
