// Every command that writes a file, on a disk that fills up at its k-th write, for every k until a
// run meets no failure: the run must name the file and the error, fail (a background run ends
// with exit code 1 as on any error of its kind), and leave every file whole: as it was, as the
// whole run leaves it, or, for a file that grows, with whole lines added. No empty file and no
// temporary may stay behind.
//
// A command whose files are read back together, or resumed from, is run once more after each
// failed run, with room, from the files that run left: it must give the files of a whole run,
// not repeat what the failed run wrote; and so must the process that met the failure, asked
// again, taking nothing for written that the failed run kept only in memory.
//
// A command of the table runs in a child process of its own for each k, from the state its
// set-up leaves, with the output folder and the home folder below a fresh folder holding the
// files a whole run left before (or nothing). A new writer is one more line of the table.
#include "main/GepnerModelHelpers.h"

#include "TestSupport.h"

#include "base/Defaults.h"
#include "base/Error.h"
#include "base/FileWrites.h"
#include "base/Terminal.h"
#include "interpreter/Interpreter.h"
#include "modular/Modular.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using gepnertest::expect;
using gepnertest::run;
using Files = std::map<std::string, std::string>;

enum class Rerun {
    Unchecked,
    // The run again with room, from what a run that failed left, leaves in each file the
    // entries of one whole run, each once, though a run that resumes may find them in another
    // order and in other ways.
    Completes,
    // Files written together, each read with the others: a run that fails leaves every one of
    // them as it was, and the run again leaves them as one whole run does, byte for byte.
    Together,
};

struct WritingCommand {
    std::string name;
    // Run once, before any of the runs, in a folder of their own.
    std::vector<std::string> setUp;
    // The run; "{dir}" stands for the run's folder. The output folder is "{dir}/out", the home
    // folder "{dir}/home".
    std::vector<std::string> lines;
    // Files a whole run writes, below the run's folder.
    std::vector<std::string> writes;
    // Each run starts with no files at all, instead of those of a whole run.
    bool fromNothing = false;
    // Endings of the tables a run writes anew again and again as it finds more: an earlier table
    // is whole when its lines are, each as many words long as some line of the last.
    std::vector<std::string> rewritten = {};
    // Done in the process before the set-up.
    std::function<void()> prepare = [] {};
    // What a run that fails leaves for the run again.
    Rerun rerun = Rerun::Unchecked;
    // The entries of a file that a rerun must complete: its lines, unless said otherwise.
    std::function<std::vector<std::string>(const std::string& name, const std::string& text)>
        entries =
            [](const std::string&, const std::string& text) { return testsupport::linesOf(text); };
};

// The characters an expansion file names, each expressed through others already known: a run
// that resumes from the index file expresses them through the ones it knows.
std::vector<std::string> charactersNamed(const std::string& name, const std::string& text) {
    if (!name.ends_with("_characters"))
        return testsupport::linesOf(text);
    std::vector<std::string> named;
    for (const std::string& line : testsupport::linesOf(text))
        if (line.starts_with("G "))
            named.push_back(line.substr(2, line.find(' ', 2) - 2));
    return named;
}

const std::string Heterotic = "out/N_TensorD8_1*D8_1/Susy_MIPF__000";
const std::string Standard = "out/N_TensorA2_1*A1_1*U30_0*U20_0/Susy_MIPF__000";
const std::vector<std::string> HeteroticSetUp = {"tensor", "g d 8 1", "g d 8 1", "compute spectrum",
                                                 "set Heterotic factors 2"};
const std::vector<std::string> HeteroticLines = {"compute heterotic", "add filter 1 0",
                                                 "add filter 0 1", "compute filter"};
const std::vector<std::string> TypeZero = {"tensor", "g d 8 1", "set Super on", "compute spectrum"};

const std::vector<WritingCommand>& writingCommands() {
    static const std::vector<WritingCommand> table = {
        {"file",
         {},
         {"file {dir}/out/copy.txt", "print one", "print two", "file off"},
         {"out/copy.txt"}},
        {"file append",
         {},
         {"file append {dir}/out/copy.txt", "print one", "print two", "file off"},
         {"out/copy.txt"}},
        {"branescan",
         {"build cy 122224"},
         {"branescan"},
         {"out/E122224/MIPF_0_0.branes", "out/E122224/MIPF_0_5.branes"}},
        {"compute heterotic",
         HeteroticSetUp,
         HeteroticLines,
         {Heterotic + ".heterotic", Heterotic + ".origin", Heterotic + ".algebra",
          Heterotic + ".AlgebraList"},
         false,
         {},
         [] {},
         Rerun::Together},
        // Spectra and algebras that the files hold already are not written again.
        {"compute heterotic afresh",
         HeteroticSetUp,
         HeteroticLines,
         {},
         true,
         {".heterotic", ".AlgebraList"},
         [] {},
         Rerun::Together},
        // A new algebra, then a spectrum and its colour-flipped one, each entered in ".heterotic"
        // and
        // ".origin".
        {"compute heterotic two spectra",
         {"tensor", "g a 2 1", "g a 1 1", "g u 30", "g u 20", "compute spectrum",
          "set Heterotic factors 4"},
         {"compute heterotic", "add filter 1 1 1 4", "compute filter"},
         {Standard + ".heterotic", Standard + ".origin", Standard + ".algebra",
          Standard + ".AlgebraList"},
         true,
         {},
         [] {},
         Rerun::Together},
        {"check tachyon",
         TypeZero,
         {"check tachyon"},
         {"out/N_Tensor/Susy_MIPF_.cases", "out/N_Tensor/Susy_MIPF__000.notach"},
         false,
         {},
         [] {},
         Rerun::Together},
        {"record tachyon-free", TypeZero, {"record tachyon-free f"}, {"out/f"}},
        {"solve tadpole simple",
         {"algebra a 2 1", "initialize simple_solution_stat 4"},
         {"solve tadpole simple 1"},
         {"out/N_AlgebraA2_level_1/Susy_MIPF__000.fbd"}},
        {"finish",
         {"algebra a 2 1"},
         {"finish"},
         {"out/N_AlgebraA2_level_1/Susy_MIPF__000.finish"}},
        // Each character found is written with its indices, and a run resumes from these.
        {"indices",
         {},
         {"algebra a 2 3", "indices", "indices 4"},
         {"home/Library/Tarvik/A2_indices", "home/Library/Tarvik/A2_characters"},
         true,
         {},
         [] {},
         Rerun::Completes,
         charactersNamed},
        {"fusing solve", {"algebra minimal 0 1"}, {"fusing solve 0 {dir}/out/x"}, {"out/x0"}},
        {"S and P rows",
         {},
         {"algebra a 1 9", "pmatrix"},
         {"out/SA1_level_9.sdir/identity", "out/SA1_level_9.sdir/4",
          "out/SA1_level_9.pdir/identity", "out/SA1_level_9.pdir/4"},
         true,
         {},
         [] { setRowFileLimits(5, 0); }},
        {"save preferences",
         {},
         {"set OutputDir HOME", "save preferences"},
         {"home/.Defaults/Tarvik6"}},
        // The lines grow, the summaries are written anew, the settings once.
        {"collect hodge_numbers",
         {"build cy 115519"},
         {"collect hodge_numbers h"},
         {"out/h.hodge", "out/h.hodge_summary", "out/h.hodge_settings"},
         true,
         {".hodge_summary"}},
    };
    return table;
}

void PrintTo(const WritingCommand& c, std::ostream* os) {
    *os << c.name;
}

std::string withDir(const std::string& line, const std::string& dir) {
    std::string text = line;
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;)
        text.replace(at, 5, dir);
    return text;
}

// The run's folders in place: the output folder, the home folder and the files given.
void prepareRun(const std::string& dir, const Files& files) {
    for (const auto& [name, text] : files) {
        fs::create_directories(fs::path(dir + "/" + name).parent_path());
        std::ofstream(dir + "/" + name) << text;
    }
    fs::create_directories(dir + "/out");
    fs::create_directories(dir + "/home");
    setenv("HOME", (dir + "/home").c_str(), 1);
    // The preferences are saved below the home folder the start found.
    setDefaultFile("Tarvik6");
    executeCommandLine(("set OutputDir " + dir + "/out").c_str());
}

// The write numbered FailAt fails; Writes counts them.
int Writes = 0;
int FailAt = 0;
int failingWrite(const char*) {
    return ++Writes == FailAt ? ENOSPC : 0;
}

struct Outcome {
    std::string said;
    int status = 0;
    int writes = 0;
    bool ended() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// The command run in the background, in a child process, from the files given, with the k-th
// write failing (none for k = 0). Asked to run it again, the child runs it in the foreground,
// where a failed write ends the command only, and then once more with room.
Outcome runFrom(const WritingCommand& c, const std::string& dir, const Files& files, int k,
                bool runAgain = false) {
    Outcome outcome;
    outcome.said = testsupport::stdoutOfChild(
        [&] {
            prepareRun(dir, files);
            setBackground(runAgain ? 0 : 1);
            Writes = 0;
            FailAt = k;
            setWriteFault(failingWrite);
            for (const std::string& line : c.lines)
                executeCommandLine(withDir(line, dir).c_str());
            setWriteFault(nullptr);
            // Typed again at the prompt, as the user who made room would.
            if (runAgain) {
                clearStop();
                for (const std::string& line : c.lines)
                    composeCommandLine(withDir(line, dir).c_str());
            }
            flushOutput();
            std::printf("\nwrites %d\n", Writes);
            std::fflush(stdout);
        },
        &outcome.status);
    const std::size_t at = outcome.said.rfind("\nwrites ");
    outcome.writes = at == std::string::npos ? 0 : std::stoi(outcome.said.substr(at + 8));
    return outcome;
}

bool endsLine(const std::string& text) {
    return !text.empty() && text.back() == '\n';
}

std::size_t wordsIn(const std::string& line) {
    std::istringstream in(line);
    std::size_t n = 0;
    for (std::string word; in >> word;)
        n++;
    return n;
}

// Whole lines, each as long as some line of the table as a whole run leaves it.
bool earlierTable(const std::string& text, const std::string& full) {
    std::set<std::size_t> lengths;
    for (const std::string& line : testsupport::linesOf(full))
        lengths.insert(wordsIn(line));
    for (const std::string& line : testsupport::linesOf(text))
        if (!lengths.count(wordsIn(line)))
            return false;
    return endsLine(text);
}

// Each file as it was, as the whole run leaves it, or (a file that grows) between the two with
// whole lines added; no other file, and none left empty by the run.
void expectWholeFiles(const WritingCommand& c, const Files& after, const Files& before,
                      const Files& whole, const std::string& at) {
    for (const auto& [name, text] : after) {
        const bool had = before.count(name) > 0, made = whole.count(name) > 0;
        if (!had && !made) {
            expect(false, at + ": " + name + " is left, which no whole run leaves");
            continue;
        }
        const std::string old = had ? before.at(name) : "", full = made ? whole.at(name) : "";
        const bool asBefore = had && text == old, asWhole = made && text == full;
        const bool grown = text.starts_with(old) && full.starts_with(text) && endsLine(text);
        const bool table =
            std::any_of(c.rewritten.begin(), c.rewritten.end(),
                        [&](const std::string& end) { return name.ends_with(end); }) &&
            earlierTable(text, full);
        expect(asBefore || asWhole || grown || table,
               at + ": " + name + " is cut:\n" + text.substr(0, 2000));
    }
}

// The files a run again left, as one whole run leaves them.
void expectCompleted(const WritingCommand& c, const Files& rerunFiles, const Files& whole,
                     const std::string& at) {
    const auto sameText = [&c](const std::string& name, const std::string& text,
                               const std::string& full) {
        if (c.rerun == Rerun::Together)
            return text == full;
        std::vector<std::string> entries = c.entries(name, text),
                                 fullEntries = c.entries(name, full);
        std::sort(entries.begin(), entries.end());
        std::sort(fullEntries.begin(), fullEntries.end());
        return entries == fullEntries && endsLine(text) == endsLine(full);
    };
    for (const auto& [name, text] : whole)
        expect(rerunFiles.count(name) && sameText(name, rerunFiles.at(name), text),
               at + ": " + name + " is not as a whole run leaves it:\n" +
                   (rerunFiles.count(name) ? rerunFiles.at(name).substr(0, 2000) : "(none)"));
    expect(rerunFiles.size() == whole.size(), at + ": other files than a whole run's");
}

// The same run with room, from what the failed one left, completes the files as one whole run
// leaves them; files written together the failed run left as they were. So does the same
// process asked again after the failure, which must take nothing the failed run did not write
// for done.
void expectRerunCompletes(const WritingCommand& c, const std::string& dir, int k,
                          const Files& after, const Files& before, const Files& whole,
                          const std::string& at) {
    if (c.rerun == Rerun::Together)
        expect(after == before, at + ": the files are not all as they were");
    const std::string again = dir + "_again";
    const Outcome rerun = runFrom(c, again, after, 0);
    expect(rerun.ended(), at + ", the run again:\n" + rerun.said);
    expectCompleted(c, maintest::filesBelow(again), whole, at + ", the run again");
    const std::string same = dir + "_same";
    const Outcome inProcess = runFrom(c, same, before, k, true);
    expect(inProcess.ended(), at + ", the run again in the same process:\n" + inProcess.said);
    expectCompleted(c, maintest::filesBelow(same), whole,
                    at + ", the run again in the same process");
}

void checkCommand(const WritingCommand& c) {
    const std::string base = maintest::freshDirectory();
    const auto named = [&](const std::string& what) { return c.name + ", " + what; };
    // The files a whole run leaves from nothing, and a second whole run from those.
    const Files none;
    const std::string first = base + "/first";
    const Outcome once = runFrom(c, first, none, 0);
    expect(once.ended() && once.writes > 0,
           named("a whole run: " + std::to_string(once.writes) + " writes:\n" + once.said));
    const Files oneRun = maintest::filesBelow(first);
    for (const std::string& name : c.writes)
        expect(oneRun.count(name) == 1, named("a whole run does not write " + name));
    const Files before = c.fromNothing ? none : oneRun;
    Files whole = oneRun;
    if (!c.fromNothing) {
        const std::string second = base + "/second";
        const Outcome twice = runFrom(c, second, before, 0);
        expect(twice.ended(), named("a second whole run:\n" + twice.said));
        whole = maintest::filesBelow(second);
    }
    for (int k = 1; k <= 1000; k++) {
        const std::string dir = base + "/" + std::to_string(k);
        const std::string at = named("write " + std::to_string(k));
        const Outcome failed = runFrom(c, dir, before, k);
        const Files after = maintest::filesBelow(dir);
        if (failed.ended() && failed.writes < k) {
            expect(after == whole, at + " not reached: other files than a whole run's");
            break;
        }
        expect(WIFEXITED(failed.status) && WEXITSTATUS(failed.status) == 1,
               at + ": the run did not fail:\n" + failed.said);
        expect(failed.said.find("Could not write file " + dir + "/") != std::string::npos &&
                   failed.said.find(" (No space left on device)") != std::string::npos,
               at + ": no report of the failed write:\n" + failed.said);
        expectWholeFiles(c, after, before, whole, at);
        if (c.rerun != Rerun::Unchecked)
            expectRerunCompletes(c, dir, k, after, before, whole, at);
    }
    fs::remove_all(base);
}

[[noreturn]] void checkEveryWriter(const WritingCommand& c) {
    maintest::startUp();
    setIntPar("interactive", 0);
    c.prepare();
    const std::string setUpDir = maintest::freshDirectory();
    std::vector<std::string> lines = {"set OutputDir " + setUpDir};
    lines.insert(lines.end(), c.setUp.begin(), c.setUp.end());
    for (const std::string& line : lines)
        run({line});
    checkCommand(c);
    fs::remove_all(setUpDir);
    gepnertest::report();
}

// A word of the command tree, each level a binary search tree ordered by strcmp.
bool registered(const CommandType* level, const std::string& word) {
    while (level) {
        const int order = std::strcmp(level->command, word.c_str());
        if (order == 0)
            return level->internal != 2;
        level = order > 0 ? level->right : level->left;
    }
    return false;
}

// The first command word of the case's lines that this build does not register (some builds
// leave out the fusing commands); empty when it registers them all.
std::string unregisteredCommand(const WritingCommand& c) {
    const std::string mark = "\nunregistered: ";
    const std::string said = testsupport::stdoutOfChild([&] {
        maintest::startUp();
        std::vector<std::string> lines = c.setUp;
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        for (const std::string& line : lines) {
            const std::string word = line.substr(0, line.find(' '));
            if (!registered(getRootCommand(), word)) {
                std::printf("%s%s\n", mark.c_str(), word.c_str());
                break;
            }
        }
        std::fflush(stdout);
    });
    const std::size_t at = said.rfind(mark);
    return at == std::string::npos
               ? ""
               : said.substr(at + mark.size(), said.find('\n', at + 1) - at - mark.size());
}

class FullDiskWriters : public testing::TestWithParam<WritingCommand> {};

TEST_P(FullDiskWriters, EveryWriteThatFailsIsReportedAndLeavesTheFilesWhole) {
    if (const std::string word = unregisteredCommand(GetParam()); !word.empty())
        GTEST_SKIP() << "this build does not register the command \"" << word << "\"";
    EXPECT_EXIT(checkEveryWriter(GetParam()), testing::ExitedWithCode(0), "");
}

std::string caseName(const testing::TestParamInfo<WritingCommand>& info) {
    std::string name;
    for (char ch : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Commands, FullDiskWriters, testing::ValuesIn(writingCommands()), caseName);

} // namespace
