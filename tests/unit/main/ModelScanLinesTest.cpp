// Damaged lines in the files of the model scan lose only themselves: a line of words, a line cut
// short or one without its spectrum code in a ".models" file is skipped with a message naming the
// file and the line, and the rest is scanned; an incomplete ".analysed" with a damaged line, a cut
// last line or an end line in its middle still lists every case it holds, takes the next result
// on a line of its own and is complete only when its last line says so. The lines are candidates
// of the Gepner model 122224 with invariant 43, which the scan builds; a solver step of the test
// answers "no solution" at once and records which lines it was given.
#include "main/GepnerModelHelpers.h"

#include "interpreter/Interpreter.h"
#include "search/ModelScan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using gepnertest::CapturedOut;
using gepnertest::expect;

std::vector<int> Solved;
int recordedStep(const ModelLine& line) {
    Solved.push_back(line.nr);
    return -1;
}

// Candidate k: stacks on boundaries k, k + 1 and k + 2 of orientifold 0.
std::string candidate(int k, int status = 0) {
    return std::to_string(k) + " 122224 43 0 " + std::to_string(k) + " " + std::to_string(k + 1) +
           " " + std::to_string(k + 2) + " -1 3 2 1 0 U3U2U1_VVV_0_" + std::to_string(k) + " " +
           std::to_string(status) + "\n";
}

const std::string EndLine = "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name -1\n";

std::string candidates(int first, int last, int status = 0) {
    std::string text;
    for (int k = first; k <= last; k++)
        text += candidate(k, status);
    return text;
}

std::vector<int> range(int first, int last) {
    std::vector<int> v;
    for (int k = first; k <= last; k++)
        v.push_back(k);
    return v;
}

std::string scan(const std::string& models) {
    Solved.clear();
    CapturedOut cap;
    executeCommandLine(("scan tadpoles " + models).c_str());
    return cap.out() + cap.err();
}

std::string listText(const std::vector<int>& v) {
    std::string s;
    for (int k : v)
        s += std::to_string(k) + " ";
    return s;
}

void prepare(const std::string& dir) {
    maintest::startUp();
    setIntPar("interactive", 0);
    setModelSolver(recordedStep);
    CapturedOut cap;
    executeCommandLine(("set OutputDir " + dir).c_str());
}

// A ".models" file of 24 candidates with one line damaged.
[[noreturn]] void checkDamagedModelLines() {
    const std::string dir = maintest::freshDirectory();
    prepare(dir);
    struct Case {
        const char* what;
        int line;           // the damaged line, which replaces candidate `line`
        std::string text;   // its text
        const char* reason; // what the message says of it
    };
    std::string uncoded = candidate(7);
    uncoded.erase(uncoded.find("U3U2U1"), uncoded.find(" 0\n") - uncoded.find("U3U2U1") + 1);
    const Case cases[] = {
        {"words", 6, "the models of yesterday\n", "field 1 is not an integer"},
        {"cut short", 5, candidate(5).substr(0, 19) + "\n", "7 fields, not 14"},
        {"no spectrum code", 7, uncoded, "13 fields, not 14"},
    };
    for (const Case& c : cases) {
        const std::string models = dir + "/" + std::to_string(c.line) + ".models";
        std::ofstream(models) << candidates(1, c.line - 1) << c.text << candidates(c.line + 1, 24)
                              << EndLine;
        const std::string said = scan(models);
        std::vector<int> expected = range(1, 24);
        expected.erase(expected.begin() + (c.line - 1));
        expect(Solved == expected, std::string(c.what) + ": solved " + listText(Solved));
        const std::string message =
            "Line " + std::to_string(c.line) + " of " + models + " skipped: " + c.reason;
        expect(said.find(message) != std::string::npos, std::string(c.what) + ":\n" + said);
        std::string results;
        for (int k : expected)
            results += candidate(k, -1);
        expect(maintest::readFile(dir + "/" + std::to_string(c.line) + ".analysed") ==
                   results + EndLine,
               std::string(c.what) + ": results\n" +
                   maintest::readFile(dir + "/" + std::to_string(c.line) + ".analysed"));
    }
    std::filesystem::remove_all(dir);
    gepnertest::report();
}

TEST(Gepner122224, DamagedModelLinesLoseOnlyThemselves) {
    EXPECT_EXIT(checkDamagedModelLines(), testing::ExitedWithCode(0), "");
}

// An incomplete ".analysed" beside six candidates, resumed.
[[noreturn]] void checkDamagedResults() {
    const std::string dir = maintest::freshDirectory();
    prepare(dir);
    struct Case {
        const char* what;
        std::string analysed;    // the ".analysed" left by an earlier scan
        std::vector<int> solved; // the lines the resumed scan solves
        std::string after;       // its ".analysed" at the end
        std::string said;        // part of what it says
    };
    const std::string two = candidates(1, 2, -1);
    const Case cases[] = {
        {"a damaged line after the first result",
         candidate(1, -1) + "1 122224 43 0 1 2\n" + candidates(3, 4, -1),
         {2, 5, 6},
         candidate(1, -1) + "1 122224 43 0 1 2\n" + candidates(3, 4, -1) + candidate(2, -1) +
             candidates(5, 6, -1) + EndLine,
         "contains 3 analysed cases"},
        {"a cut last line", two + candidate(3, -1).substr(0, 24), range(3, 6),
         two + candidates(3, 6, -1) + EndLine, "was cut short"},
        {"a whole last line without its newline",
         two + candidate(3, -1).substr(0, candidate(3, -1).size() - 1), range(4, 6),
         two + candidates(3, 6, -1) + EndLine, "contains 3 analysed cases"},
        {"an end line in the middle", candidate(1, -1) + EndLine + candidate(2, -1), range(3, 6),
         candidate(1, -1) + EndLine + two.substr(candidate(1, -1).size()) + candidates(3, 6, -1) +
             EndLine,
         "is not its last line"},
        {"every line analysed",
         candidates(1, 6, -1),
         {},
         candidates(1, 6, -1) + EndLine,
         "were analysed before (listed in " + dir + "/r5.analysed); nothing left to do"},
    };
    // The earlier scans ran with the settings of this one: their record is that of a scan of
    // this process.
    std::ofstream(dir + "/r0.models") << candidate(1) << EndLine;
    scan(dir + "/r0.models");
    const std::string record = maintest::readFile(dir + "/r0.settings");
    expect(record.find("Tadpole allow_OH_matter: ") != std::string::npos, "no record:\n" + record);
    int n = 0;
    for (const Case& c : cases) {
        const std::string base = dir + "/r" + std::to_string(++n);
        std::ofstream(base + ".models") << candidates(1, 6) << EndLine;
        std::ofstream(base + ".analysed") << c.analysed;
        std::ofstream(base + ".settings") << record;
        const std::string said = scan(base + ".models");
        expect(Solved == c.solved, std::string(c.what) + ": solved " + listText(Solved));
        expect(said.find(c.said) != std::string::npos, std::string(c.what) + ":\n" + said);
        const std::string after = maintest::readFile(base + ".analysed");
        expect(after == c.after, std::string(c.what) + ": results\n" + after);
        expect(!std::filesystem::exists(base + ".models"),
               std::string(c.what) + ": the scanned input stays");
    }
    std::filesystem::remove_all(dir);
    gepnertest::report();
}

TEST(Gepner122224, ResumedScanReadsDamagedResults) {
    EXPECT_EXIT(checkDamagedResults(), testing::ExitedWithCode(0), "");
}

// The solver step of a scan whose record goes while it runs, as a user's "rm" at another
// terminal: when it is given line RemoveAt.
int RemoveAt = 0;
std::string RemovedRecord;
int removingStep(const ModelLine& line) {
    if (line.nr == RemoveAt)
        std::filesystem::remove(RemovedRecord);
    return recordedStep(line);
}

std::string withoutLine(const std::string& record, const std::string& name) {
    std::string kept;
    std::istringstream in(record);
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with(name + ": "))
            kept += line + "\n";
    return kept;
}

// The record beside ".models" says which search found its lines. One that does not name what the
// invariant is (a record of an earlier version has no "Invariant"), or that cannot be read, leaves
// the lines unscanned and every file as it was, in one line saying what to do; a setting it does
// not name that a record can set is the scan's own. Lines without any record are the scan's own
// and it says so. A record removed while the scan runs stops it before its next
// result, marking nothing complete. Lines that are no ".models" go to the invariant's own results,
// whose record the scan does not complete with values of the search's settings.
[[noreturn]] void checkRecordOfTheLines() {
    const std::string dir = maintest::freshDirectory();
    prepare(dir);
    std::ofstream(dir + "/r0.models") << candidate(1) << EndLine;
    scan(dir + "/r0.models");
    const std::string ownRecord = maintest::readFile(dir + "/r0.settings");
    expect(ownRecord.find("Invariant: ") != std::string::npos,
           "no invariant recorded:\n" + ownRecord);
    // A search's record, as the scan's own is but for its mark.
    const std::string record = withoutLine(ownRecord, ScanOwnRecordEntry);
    expect(record != ownRecord, "the scan's own record is not marked:\n" + ownRecord);
    const std::string lines = candidates(1, 6) + EndLine;

    struct Refused {
        const char* what;
        std::string record; // beside the lines
        std::string said;   // part of the refusal
    };
    const Refused refusals[] = {
        {"no invariant", withoutLine(record, "Invariant"),
         "r1.settings has no record of the search's Invariant; this scan is with Invariant "},
        {"no invariant and no number of families",
         withoutLine(withoutLine(record, "Invariant"), "SM_search Nfamily"),
         "r2.settings has no record of the search's Invariant; this scan is with Invariant "},
        {"too large to be a record", record + std::string(1 << 21, '#'),
         "r3.settings is larger than"},
    };
    int n = 0;
    for (const Refused& c : refusals) {
        const std::string base = dir + "/r" + std::to_string(++n);
        std::ofstream(base + ".models") << lines;
        std::ofstream(base + ".settings") << c.record;
        const std::string said = scan(base + ".models");
        expect(Solved.empty(), std::string(c.what) + ": solved " + listText(Solved));
        expect(
            said.find(c.said) != std::string::npos &&
                said.find("nothing is scanned; to scan them under this scan's settings, remove " +
                          base + ".settings") != std::string::npos,
            std::string(c.what) + ":\n" + said);
        expect(maintest::readFile(base + ".models") == lines &&
                   maintest::readFile(base + ".settings") == c.record &&
                   !std::filesystem::exists(base + ".analysed"),
               std::string(c.what) + ": the files changed");
    }

    const std::string bare = dir + "/r4";
    std::ofstream(bare + ".models") << lines;
    std::string said = scan(bare + ".models");
    expect(said.find("No record of the settings of a search that found the lines of " + bare +
                     ".models (" + bare +
                     ".settings is missing): they are scanned under this scan's settings") !=
               std::string::npos,
           "lines without a record:\n" + said);
    expect(Solved == range(1, 6) && maintest::readFile(bare + ".settings") == ownRecord,
           "lines without a record: solved " + listText(Solved) + ", recorded\n" +
               maintest::readFile(bare + ".settings"));

    const std::string cut = dir + "/r5";
    std::ofstream(cut + ".models") << lines;
    std::ofstream(cut + ".settings") << record;
    RemoveAt = 3;
    RemovedRecord = cut + ".settings";
    setModelSolver(removingStep);
    said = scan(cut + ".models");
    setModelSolver(recordedStep);
    expect(said.find(cut +
                     ".settings was removed while the scan ran; the scan stopped and marks "
                     "nothing complete; the scan of " +
                     cut + ".models stopped at line 3 (model 3)") != std::string::npos,
           "the record removed:\n" + said);
    expect(maintest::readFile(cut + ".analysed") == candidates(1, 2, -1) &&
               maintest::readFile(cut + ".models") == lines,
           "the record removed: results\n" + maintest::readFile(cut + ".analysed"));

    // Of the search's settings, the exceptional choices are not the scan's own.
    const std::string own = dir + "/N_Tensor122224/Susy_MIPF__043";
    const std::string exceptional = "Exceptional boundaries and Klein bottles";
    std::filesystem::create_directories(dir + "/N_Tensor122224");
    std::ofstream(own + ".settings") << withoutLine(record, exceptional);
    std::ofstream(dir + "/x.lines") << candidate(7);
    said = scan(dir + "/x.lines");
    expect(Solved == std::vector<int>{7} &&
               maintest::readFile(own + ".settings").find(exceptional) == std::string::npos,
           "the invariant's own results: solved " + listText(Solved) + ", recorded\n" +
               maintest::readFile(own + ".settings") + said);
    std::filesystem::remove_all(dir);
    gepnertest::report();
}

TEST(Gepner122224, TheRecordOfTheLinesDecidesWhetherTheyAreScanned) {
    EXPECT_EXIT(checkRecordOfTheLines(), testing::ExitedWithCode(0), "");
}

} // namespace
