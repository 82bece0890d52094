// The model scan's handling of its files where no theory is needed: skipped lines, the end line
// and the removal of a ".models" file, a scan of one model number, and the scans that end early.
#include "TestSupport.h"

#include "base/FileWrites.h"
#include "base/Terminal.h"
#include "modular/ModularFileNames.h"
#include "search/ModelScan.h"
#include "tensor/Coset.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char* const SkippedLines = "1 122224 36 0 2 7 12 17 3 2 1 1 U3U2U1U1_VVVV_0_1 -1\n"
                                 "2 122224 36 0 2 7 12 17 3 2 1 1 U3U2U1U1_VVVV_0_2 -3\n"
                                 "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 4\n";

using testsupport::textOf;

std::string scan(const std::string& file, std::optional<int> model) {
    testsupport::Captured cap;
    ModelScan(file.c_str(), model, 1);
    // Building a product switches outer automorphisms off for the rest of the process.
    setIgnoreOuterAutomorphisms(0);
    return cap.out() + cap.err();
}

// A scan stopped as it builds the first product it needs, its stop reported; what it said goes to
// said.
ScanOutcome scanStoppedInItsBuild(const std::string& models, std::string& said) {
    const TensorProductBuilder builder = tensorProductBuilder();
    setTensorProductBuilder([](int, const std::function<void()>&) { stopSignal = 1; });
    testsupport::Captured cap;
    const ScanOutcome outcome = ModelScan(models.c_str(), std::nullopt, 1);
    reportStoppedScan(outcome, "\"scan tadpoles\"", "run it again");
    stopSignal = 0;
    setTensorProductBuilder(builder);
    setIgnoreOuterAutomorphisms(0);
    said = cap.out() + cap.err();
    return outcome;
}

TEST(ModelScan, ACompleteScanEndsTheResultsAndRemovesTheInput) {
    testsupport::TempDir dir;
    const std::string models = dir.path() + "/S.models";
    std::ofstream(models) << SkippedLines;
    const std::string text = scan(models, std::nullopt);
    EXPECT_TRUE(testsupport::contains(text, "Case skipped; no solutions previously")) << text;
    EXPECT_TRUE(testsupport::contains(text, "Case skipped; aborted previously")) << text;
    // The verdicts -1 and -3 are an earlier scan's: a line written to be scanned has the status 0.
    EXPECT_TRUE(testsupport::contains(text, "2 lines of " + models +
                                                " skipped by their status (-1: no solution, -3: "
                                                "aborted); a line to be scanned has the status 0"))
        << text;
    EXPECT_FALSE(std::filesystem::exists(models));
    // The end line carries the input's own end status.
    EXPECT_EQ(textOf(dir.path() + "/S.analysed"), "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 4\n");
}

// A damaged line is shown as text: bytes that are no printable characters (a NUL, an escape
// sequence that would drive the terminal) are written as escapes, and the excerpt stays 60 bytes
// of the line.
TEST(ModelScan, ASkippedLineIsEchoedEscaped) {
    testsupport::TempDir dir;
    const std::string models = dir.path() + "/S.models";
    const std::string damaged = std::string("1 \"x\\\0\x1b[2J\xff\t", 12) + std::string(60, 'y');
    std::ofstream(models) << damaged << "\n" << SkippedLines;
    testsupport::Captured cap;
    ModelLineReader reader(models, "ModelScan");
    ModelLine line;
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line.nr, 1);
    const std::string said = cap.out() + cap.err();
    const std::string shown = "1 \\\"x\\\\\\x00\\x1b[2J\\xff\\x09" + std::string(48, 'y');
    EXPECT_TRUE(testsupport::contains(
        said, "Line 1 of " + models + " skipped: field 2 is not an integer (\"" + shown + "\")"))
        << said;
    for (const char c : {'\0', '\x1b', '\xff', '\t'})
        EXPECT_EQ(said.find(c), std::string::npos) << said;
}

// Zero bytes a crash left after the lines of a ".models" were read whole as one line, whatever
// their size (3 GB: 2 GB in memory, no stop heard). The reading now ends there: the lines before
// are scanned, the file is named with why, and it stays for a later scan.
TEST(ModelScan, ALineLongerThanAnyScanWritesEndsTheReadingWithTheFileNamed) {
    testsupport::TempDir dir;
    const std::string models = dir.path() + "/S.models";
    const std::string input = SkippedLines + std::string(1 << 20, '\0');
    std::ofstream(models) << input;
    const std::string text = scan(models, std::nullopt);
    EXPECT_TRUE(testsupport::contains(text, "Case skipped; aborted previously")) << text;
    EXPECT_TRUE(testsupport::contains(text, "Reading " + models +
                                                " failed after line 3: it has a line longer than "
                                                "65536 bytes (line 4); the rest is left for a "
                                                "later scan"))
        << text;
    EXPECT_EQ(textOf(models), input);
}

TEST(ModelScan, AScanOfOneModelKeepsTheInputAndWritesNoEndLine) {
    testsupport::TempDir dir;
    const std::string models = dir.path() + "/S.models";
    std::ofstream(models) << SkippedLines;
    const std::string text = scan(models, 2);
    EXPECT_TRUE(testsupport::contains(text, "for models of type 2")) << text;
    EXPECT_TRUE(testsupport::contains(text, "Case skipped; aborted previously")) << text;
    EXPECT_FALSE(testsupport::contains(text, "no solutions previously")) << text;
    EXPECT_EQ(textOf(models), SkippedLines);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/S.analysed"));
}

// A number typed is a model number: -1, the scan's own mark for every model, names no line (the
// end line is no model), as 0 and -2 do.
TEST(ModelScan, AModelNumberNoLineIsOfScansNothing) {
    for (const int nr : {-1, 0, -2}) {
        testsupport::TempDir dir;
        const std::string models = dir.path() + "/S.models";
        std::ofstream(models) << SkippedLines;
        const std::string text = scan(models, nr);
        EXPECT_TRUE(testsupport::contains(text, "No line of " + models + " is of model " +
                                                    std::to_string(nr) + "; nothing is scanned"))
            << text;
        EXPECT_FALSE(testsupport::contains(text, "Case skipped")) << text;
        EXPECT_EQ(textOf(models), SkippedLines);
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/S.analysed"));
    }
}

// The scan that completes a ".models" file's results removes it: a job run again (after a kill
// that came later, or whole) finds the results alone. The scan of every line, or of a model whose
// lines are there, says it has nothing left to do and the job goes on; a model no line is of is
// still refused, and results without their end line leave the input missing.
TEST(ModelScan, AnInputItsCompletedScanRemovedLeavesNothingToDo) {
    testsupport::TempDir dir;
    const std::string models = dir.path() + "/S.models";
    const std::string results = dir.path() + "/S.analysed";
    // The results the scan completed, and no input.
    std::ofstream(results) << SkippedLines;
    const std::string complete = SkippedLines;
    const std::string listed = " analysed before (listed in " + results +
                               ", which is complete: a scan that completes it removes " + models +
                               "); nothing left to do";
    const struct {
        std::optional<int> model;
        std::string said;
        ScanOutcome::Status status;
    } cases[] = {
        {std::nullopt, "2 lines of " + models + " were" + listed, ScanOutcome::Complete},
        {2, "1 line of model 2 of " + models + " was" + listed, ScanOutcome::Partial},
        {4, "No line of " + models + " is of model 4 (its lines are listed in " + results,
         ScanOutcome::Partial},
    };
    // Nothing is built (generate_model 0): the scan of the lines would build their theory.
    for (const auto& c : cases) {
        testsupport::Captured cap;
        const ScanOutcome outcome = ModelScan(models.c_str(), c.model, 0);
        const std::string text = cap.out() + cap.err();
        EXPECT_TRUE(testsupport::contains(text, c.said)) << text;
        EXPECT_FALSE(testsupport::contains(text, "Could not open")) << text;
        EXPECT_EQ(outcome.status, c.status) << text;
        EXPECT_EQ(textOf(results), complete);
    }
    // A stop while the theory of the last line is built, as a scan of the lines leaves it
    // current: said, with the way on.
    {
        std::string text;
        EXPECT_TRUE(scanStoppedInItsBuild(models, text).stopped()) << text;
        EXPECT_TRUE(testsupport::contains(
            text, "The scan of " + models +
                      " stopped while it built the theory of its last line; its results are "
                      "complete in " +
                      results + "\nTo go on, run it again"))
            << text;
        EXPECT_EQ(textOf(results), complete);
    }
    // Without the end line the results are not complete: the input is missing.
    std::ofstream(results) << complete.substr(0, complete.rfind("-1 -1"));
    const std::string text = scan(models, std::nullopt);
    EXPECT_TRUE(
        testsupport::contains(text, "Could not open input file " + models + " (is missing)"))
        << text;
}

// A ".models" file whose last line is not its end line is cut short or still being written: the
// numbering may add candidates to it, so the scan neither completes the results nor removes it.
TEST(ModelScan, AnInputWithoutItsEndLineStaysAndItsResultsStayIncomplete) {
    const std::string lines = "1 122224 36 0 2 7 12 17 3 2 1 1 U3U2U1U1_VVVV_0_1 -1\n";
    const std::string end = "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 4\n";
    const std::string inputs[] = {lines, lines + end + "2 122224 36 0 2 7 12 17 3 2 1 1 x -3\n",
                                  lines + "-1 -1 -1 -1 -1 -1 -1 -1"};
    for (const std::string& input : inputs) {
        testsupport::TempDir dir;
        const std::string models = dir.path() + "/S.models";
        std::ofstream(models) << input;
        const std::string text = scan(models, std::nullopt);
        EXPECT_TRUE(testsupport::contains(text, "Case skipped; no solutions previously")) << text;
        EXPECT_TRUE(testsupport::contains(text, models + " does not end with its end line"))
            << text;
        EXPECT_EQ(textOf(models), input);
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/S.analysed"));
    }
}

TEST(ModelScan, ScansThatEndBeforeTheirFirstModel) {
    struct Case {
        int code;
        int susy;
        const char* reported;
    };
    const Case cases[] = {{122224, 0, "Model re-generation for non-supersymmetric spectra"}};
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        const std::string models = dir.path() + "/S.models";
        const std::string lines = "1 " + std::to_string(c.code) +
                                  " 36 0 0 0 0 0 1 0 0 0 U1_V_0_1 0\n"
                                  "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n";
        std::ofstream(models) << lines;
        const int susy = getSusySearch();
        setSusySearch(c.susy);
        const std::string text = scan(models, std::nullopt);
        setSusySearch(susy);
        EXPECT_TRUE(testsupport::contains(text, c.reported)) << text;
        EXPECT_EQ(textOf(models), lines);
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/S.analysed"));
    }
}

// The decoder's own report of a code outside its table ends a command file: every rerun stopped at
// that line. Such a line loses only itself. A line of an invariant without a number (-1), which
// a scan cannot build, is kept for the search of that invariant: the results and the input stay
// incomplete.
TEST(ModelScan, LinesNamingNoTheoryAreRefusedAndTheScanGoesOn) {
    testsupport::TempDir dir;
    const std::string models = dir.path() + "/S.models";
    const std::string lines = "1 999 36 0 0 0 0 0 1 0 0 0 U1_V_0_1 0\n"
                              "2 122224 -1 0 0 0 0 0 1 0 0 0 U1_V_0_2 0\n"
                              "3 -5 36 0 0 0 0 0 1 0 0 0 U1_V_0_3 0\n";
    const std::string whole = lines + "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n";
    std::ofstream(models) << whole;
    const std::string text = scan(models, std::nullopt);
    EXPECT_TRUE(testsupport::contains(text, "Model 1 refused: 999 is no tensor product code"))
        << text;
    EXPECT_TRUE(testsupport::contains(
        text, "Model 2 of " + models + " is of an invariant without a number (-1)"))
        << text;
    EXPECT_TRUE(
        testsupport::contains(text, "Model 3 refused: no invariant 36 of tensor product -5"))
        << text;
    EXPECT_TRUE(testsupport::contains(text, "1 line of " + models + " could not be scanned"))
        << text;
    EXPECT_FALSE(testsupport::contains(text, "invalid CY code")) << text;
    // The refused lines have their result (status 0); the kept one has none, and no end line.
    EXPECT_EQ(textOf(dir.path() + "/S.analysed"),
              "1 999 36 0 0 0 0 0 1 0 0 0 U1_V_0_1 0\n3 -5 36 0 0 0 0 0 1 0 0 0 U1_V_0_3 0\n");
    EXPECT_EQ(textOf(models), whole);
}

// Stopped while the theory of its first line is built, a resumed scan has not read yet which lines
// are analysed: that line may be one of them, so no line is named.
TEST(ModelScan, AStopWhileTheTheoryIsBuiltNamesNoLine) {
    testsupport::TempDir dir;
    const std::string models = dir.path() + "/S.models";
    const std::string lines = "1 122224 36 0 0 0 0 0 1 0 0 0 U1_V_0_1 0\n"
                              "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n";
    std::ofstream(models) << lines;
    std::string text;
    EXPECT_TRUE(scanStoppedInItsBuild(models, text).stopped());
    EXPECT_FALSE(testsupport::contains(text, "stopped at line")) << text;
    EXPECT_TRUE(testsupport::contains(text, "The scan of " + models +
                                                " stopped while it built the theory its lines "
                                                "need, before it read which are analysed"))
        << text;
    EXPECT_EQ(textOf(models), lines);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/S.analysed"));
}

// A run's claim needs only to read its file: one the process may not write (a read-only file,
// another user's in a shared folder; a folder, which no process can open for writing, stands in
// for them here, where tests run as root) is claimed as well, so that another process holding it
// keeps this one off. One that cannot be opened at all is refused with its name.
TEST(RunClaim, AFileThatCannotBeWrittenIsClaimedAsWell) {
    testsupport::TempDir dir;
    const std::string plain = dir.path() + "/run.mipf_data", folder = dir.path() + "/run.trace";
    std::ofstream(plain) << "build cy 6666\n";
    std::filesystem::create_directory(folder);
    for (const std::string& path : {plain, folder}) {
        {
            const int other = open(path.c_str(), O_RDONLY);
            ASSERT_GE(other, 0) << path;
            ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0) << path;
            const RunClaim second(path, true);
            EXPECT_TRUE(second.taken()) << path;
            EXPECT_FALSE(second.free()) << path;
            close(other);
        }
        const RunClaim claim(path, false);
        EXPECT_TRUE(claim.free()) << path;
        const RunClaim second(path, true);
        EXPECT_TRUE(second.taken()) << path;
    }
    EXPECT_EQ(textOf(plain), "build cy 6666\n");

    const std::string nowhere = plain + "/run.trace";
    const RunClaim failed(nowhere, true);
    EXPECT_FALSE(failed.free());
    EXPECT_FALSE(failed.taken());
    testsupport::Captured cap;
    failed.reportFailure("Nothing searched", "SearchSM", 4);
    const std::string text = cap.out() + cap.err();
    EXPECT_TRUE(testsupport::contains(text, "File " + nowhere +
                                                " cannot be claimed for this run (Not a "
                                                "directory); nothing done"))
        << text;
}

// A file made for the claim and left empty (the run wrote nothing) goes with the claim.
TEST(RunClaim, AnUnusedFileMadeForTheClaimIsRemoved) {
    testsupport::TempDir dir;
    const std::string unused = dir.path() + "/a.mipf_data", used = dir.path() + "/b.mipf_data",
                      kept = dir.path() + "/c.trace";
    {
        const RunClaim a(unused, true, true), b(used, true, true), c(kept, true);
        EXPECT_TRUE(a.free() && b.free() && c.free());
        EXPECT_TRUE(std::filesystem::exists(unused));
        std::ofstream(used) << "spectrum_action\n";
    }
    EXPECT_FALSE(std::filesystem::exists(unused));
    EXPECT_EQ(textOf(used), "spectrum_action\n");
    EXPECT_TRUE(std::filesystem::exists(kept));
}

// A scan with no theory built, under a write fault; what it said goes to said.
ScanOutcome scanUnderFault(const std::string& models, WriteFault fault, std::string& said) {
    setWriteFault(fault);
    testsupport::Captured cap;
    const ScanOutcome outcome = ModelScan(models.c_str(), std::nullopt, 0);
    said = cap.out() + cap.err();
    setWriteFault(nullptr);
    return outcome;
}

// The folder of a ".models" removed while the generic search scans it (its user tidying up, say):
// the write that fails, and a stop, say that nothing is left to resume from, not to scan again a
// file that is gone.
std::string RemovedFolder;
int removeFolderAtResults(const char* name) {
    if (!std::string(name).ends_with(".analysed"))
        return 0;
    std::filesystem::remove_all(RemovedFolder);
    return ENOENT;
}

TEST(ModelScan, AnInputRemovedWhileItIsScannedIsNotGivenAsTheWayToResume) {
    testsupport::TempDir dir;
    RemovedFolder = dir.path() + "/N_Tensor122224";
    std::filesystem::create_directory(RemovedFolder);
    const std::string models = RemovedFolder + "/S.models";
    std::ofstream(models) << "1 122224 36 0 2 7 12 17 3 2 1 1 U3U2U1U1_VVVV_0_1 0\n"
                          << "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name -1\n";
    std::string said;
    ScanOutcome outcome = scanUnderFault(models, removeFolderAtResults, said);
    EXPECT_EQ(outcome.status, ScanOutcome::Failed);
    EXPECT_TRUE(testsupport::contains(
        said, "the scan of " + models + " stopped at line 1 (model 1), and " + models +
                  " was removed while the scan ran: nothing is left "
                  "to resume from\nTo search again, rerun the "
                  "generic search of its invariant: it starts afresh"))
        << said;
    EXPECT_FALSE(testsupport::contains(said, "To resume")) << said;

    outcome.status = ScanOutcome::Stopped;
    outcome.line = outcome.model = 1;
    testsupport::Captured cap;
    reportStoppedScan(outcome, "\"search generic_sm\"", "run it again");
    said = cap.out() + cap.err();
    EXPECT_TRUE(testsupport::contains(said, "The scan of " + models +
                                                " stopped, and the file was removed while the "
                                                "scan ran: nothing is left to resume from"))
        << said;
    EXPECT_FALSE(testsupport::contains(said, "run it again")) << said;
}

// The results file removed or renamed while the scan writes it (a user's "rm" or "mv" at another
// terminal), or the record of the settings beside it removed (completed without it, the results
// would be moved aside by the next search as of settings nobody knows), as the second result goes
// in: the scan makes no new results file with the lines from there on and writes no end line that
// would mark it complete; the input stays for a rerun.
enum class Gone { Results, ResultsRenamed, Record };
std::string ResultsPath, RecordPath;
Gone What = Gone::Results;
int Writes = 0;
int goneAtSecondResult(const char* name) {
    if (name != ResultsPath || ++Writes != 2)
        return 0;
    if (What == Gone::ResultsRenamed)
        std::filesystem::rename(ResultsPath, ResultsPath + ".elsewhere");
    else
        std::filesystem::remove(What == Gone::Record ? RecordPath : ResultsPath);
    return 0;
}

TEST(ModelScan, AResultsFileOrItsRecordGoneWhileScanningStopsIt) {
    for (const Gone what : {Gone::Results, Gone::ResultsRenamed, Gone::Record}) {
        testsupport::TempDir dir;
        const std::string models = dir.path() + "/S.models";
        // Lines of their own in each round and in this file: the process remembers the cases it
        // wrote as analysed.
        const std::string c = std::to_string(21 + 2 * static_cast<int>(what));
        const std::string lines = "1 122224 36 0 2 7 " + c + " 17 3 2 1 1 U3U2U1U1_VVVV_0_1 0\n" +
                                  "2 122224 36 0 2 7 " + c + " 18 3 2 1 1 U3U2U1U1_VVVV_0_2 0\n" +
                                  "3 122224 36 0 2 7 " + c + " 19 3 2 1 1 U3U2U1U1_VVVV_0_3 0\n" +
                                  "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name -1\n";
        std::ofstream(models) << lines;
        ResultsPath = dir.path() + "/S.analysed";
        RecordPath = dir.path() + "/S.settings";
        if (what == Gone::Record)
            std::ofstream(RecordPath) << "SM_search Nfamily: 3\n";
        What = what;
        Writes = 0;
        std::string said;
        const ScanOutcome outcome = scanUnderFault(models, goneAtSecondResult, said);
        EXPECT_EQ(outcome.status, ScanOutcome::Failed) << said;
        const std::string gone = what == Gone::Record ? RecordPath : ResultsPath;
        EXPECT_TRUE(testsupport::contains(said, gone +
                                                    " was removed while the scan ran; the scan "
                                                    "stopped and marks nothing complete; the scan "
                                                    "of " +
                                                    models + " stopped at line 3 (model 3)"))
            << said;
        EXPECT_EQ(textOf(models), lines);
        if (what == Gone::Results) {
            EXPECT_FALSE(std::filesystem::exists(ResultsPath));
            continue;
        }
        const std::string kept =
            textOf(what == Gone::ResultsRenamed ? ResultsPath + ".elsewhere" : ResultsPath);
        EXPECT_EQ(testsupport::occurrences(kept, "\n"), 2) << kept;
        EXPECT_FALSE(testsupport::contains(kept, "name")) << kept;
    }
}

TEST(ModelScan, AnUnreadableInputIsReported) {
    const std::string text = scan("/nowhere/S.models", std::nullopt);
    EXPECT_TRUE(testsupport::contains(text, "Could not open input file /nowhere/S.models")) << text;
}

} // namespace
