// The labels a resumed Hodge-number or invariant-data scan reads back from its data file, and
// where it goes on: each label once whatever the order of the lines, and only from lines of the
// scan's own theory.
#include "TestSupport.h"

#include "commands/CommandsScans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// The data file of theory 33333 holding `lines`, read back into `resume` as readHodgeData reads
// it with `subgroups`; what was said, and the result in `result`.
std::string readAs(const std::string& file, const std::string& lines, HodgeResume& resume,
                   int& result, int subgroups = -1) {
    std::ofstream(file) << lines;
    resetScanCollection(0);
    testsupport::Captured cap;
    result = readHodgeData(file, "33333", resume, subgroups);
    return cap.out();
}

// Where a reading leaves the scan: the labels held, the first it lacks, the last subgroup and its
// first label, and whether the loop goes through the subgroups from the first.
struct Place {
    std::size_t labels;
    int next;
    int subgroup;
    int label;
    bool fromStart;
};

void expectPlace(const HodgeResume& resume, const Place& place) {
    EXPECT_EQ(resume.labels.size(), place.labels);
    EXPECT_EQ(resume.next, place.next);
    EXPECT_EQ(resume.subgroup, place.subgroup);
    EXPECT_EQ(resume.label, place.label);
    EXPECT_EQ(resume.fromStart, place.fromStart);
}

// The same, for a file that is not complete.
std::string readBack(const std::string& file, const std::string& lines, HodgeResume& resume) {
    int result = -2;
    const std::string said = readAs(file, lines, resume, result);
    EXPECT_EQ(result, 0) << said;
    return said;
}

// The label set against a std::set fed the same labels: the same answers to every question, in
// key order, reversed, shuffled with each label twice (a merged file), and sparse with negative
// labels. Twenty thousand labels come out of order more often than the set keeps apart.
TEST(LabelSet, AnswersAsAnOrderedSetWhateverTheOrder) {
    std::vector<int> ascending(20000);
    std::iota(ascending.begin(), ascending.end(), 0);
    std::vector<int> twiceShuffled = ascending;
    twiceShuffled.insert(twiceShuffled.end(), ascending.begin(), ascending.end());
    std::shuffle(twiceShuffled.begin(), twiceShuffled.end(), std::mt19937(3));
    std::vector<int> sparse;
    for (int k = 0; k < 9000; k++)
        sparse.push_back((k * 7919) % 30011 - 500);
    const std::vector<std::vector<int>> orders = {
        ascending, std::vector<int>(ascending.rbegin(), ascending.rend()), twiceShuffled, sparse};
    for (const std::vector<int>& labels : orders) {
        LabelSet set;
        std::set<int> reference;
        for (const int label : labels)
            ASSERT_EQ(set.insert(label), reference.insert(label).second) << label;
        for (const bool settled : {false, true}) {
            if (settled)
                set.settle();
            ASSERT_EQ(set.size(), reference.size());
            EXPECT_EQ(set.lowest(), *reference.begin());
            EXPECT_EQ(set.highest(), *reference.rbegin());
            int absent = 0;
            while (reference.contains(absent))
                absent++;
            EXPECT_EQ(set.firstAbsentFrom(0), absent);
            // Every label and its neighbours for membership, every 97th place for the count.
            auto below = reference.begin();
            std::size_t count = 0;
            for (int probe = *reference.begin() - 2; probe <= *reference.rbegin() + 2; probe++) {
                ASSERT_EQ(set.contains(probe), reference.contains(probe)) << probe;
                for (; below != reference.end() && *below < probe; ++below)
                    count++;
                if (probe % 97 == 0) {
                    ASSERT_EQ(set.countBelow(probe), count) << probe;
                }
            }
        }
    }
}

// A data file of theory 33333 cut short, its lines out of order, label 0 twice, merged with a line
// of theory 22266 (label 3, a later subgroup) and a line of fourteen numbers that names no theory.
// Only this theory's lines count: labels 0 to 2 are held, the scan goes on at subgroup 1, label 2,
// with invariant 3 next; the summary counts this theory's numbers alone.
TEST(ReadHodgeData, OnlyLinesOfItsTheoryCountOnceEach) {
    testsupport::TempDir dir;
    const std::string file = dir.path() + "/33333.hodge";
    HodgeResume resume;
    const std::string said = readBack(file,
                                      "1 101 330 4 4 4 4 1 -1 1 0 2 1 33333\n"
                                      "1 101 330 4 4 4 4 1 -1 1 0 0 0 33333\n"
                                      "1 21 210 4 4 4 4 1 -1 5 3 3 2 22266\n"
                                      "7 23 222 4 4 4 4 0 -1 1 3 1 0 33333\n"
                                      "1 2 3 4 5 6 7 8 9 10 11 12 13 14\n"
                                      "1 101 330 4 4 4 4 1 -1 1 0 0 0 33333\n",
                                      resume);
    EXPECT_TRUE(testsupport::contains(
        said, "Skipping line of another theory (22266, not 33333) in " + file + ": 1 21 210"))
        << said;
    EXPECT_TRUE(testsupport::contains(said, "Skipping line of another theory (14, not 33333) in " +
                                                file + ": 1 2 3 4 5"))
        << said;
    EXPECT_TRUE(testsupport::contains(said, "1 line of " + file + " repeats the label")) << said;
    expectPlace(resume, {.labels = 3, .next = 3, .subgroup = 1, .label = 2, .fromStart = false});
    const std::string summary = testsupport::textOf(file + "_summary");
    EXPECT_TRUE(testsupport::contains(summary, "2 x   (1,101,330,4,4,4,4,1)")) << summary;
    EXPECT_TRUE(testsupport::contains(summary, "1 x   (7,23,222,4,4,4,4,0)")) << summary;
    EXPECT_EQ(testsupport::occurrences(summary, "\n"), 2) << summary;
    // The lines stay as they are.
    EXPECT_TRUE(testsupport::contains(testsupport::textOf(file), "13 14\n"));
}

// The labels a data file holds read back whatever the order of its lines: in order, shuffled,
// each twice, with gaps, and with labels far above the others (an edited line) among them. What
// the reading holds, where it goes on and what it says of repeats are those of an ordered set fed
// the same lines, worked out here apart from the reading.
TEST(ReadHodgeData, TheLabelsReadAreThoseOfTheLinesInAnyOrder) {
    testsupport::TempDir dir;
    const std::string file = dir.path() + "/33333.hodge";
    std::vector<int> ascending(6000);
    std::iota(ascending.begin(), ascending.end(), 0);
    std::vector<int> shuffled = ascending;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
    std::vector<int> twice = shuffled;
    twice.insert(twice.end(), ascending.begin(), ascending.end());
    std::shuffle(twice.begin(), twice.end(), std::mt19937(6));
    std::vector<int> gaps;
    for (const int label : shuffled)
        if (label % 7 != 3 && label != 0)
            gaps.push_back(label);
    std::vector<int> far = shuffled;
    far.insert(far.begin() + 10, {90000000, 2147483647, 70000000, 90000000});
    far.push_back(6000);
    const std::vector<std::pair<const char*, std::vector<int>>> orders = {{"in order", ascending},
                                                                          {"shuffled", shuffled},
                                                                          {"each twice", twice},
                                                                          {"with gaps", gaps},
                                                                          {"far labels", far}};
    for (const auto& [what, labels] : orders) {
        std::string lines;
        std::set<int> held;
        int repeats = 0;
        // Subgroup label / 1000: the last subgroup's lowest label is where a scan goes on.
        std::map<int, int> lowestOf;
        for (const int label : labels) {
            const int subgroup = label / 1000 > 9 ? 9 : label / 1000;
            lines += "1 101 330 4 4 4 4 1 -1 1 0 " + std::to_string(label) + " " +
                     std::to_string(subgroup) + " 33333\n";
            if (!held.insert(label).second) {
                repeats++;
                continue;
            }
            lowestOf.try_emplace(subgroup, label);
            lowestOf[subgroup] = std::min(lowestOf[subgroup], label);
        }
        HodgeResume resume;
        const std::string said = readBack(file, lines, resume);
        int next = 0;
        while (held.contains(next))
            next++;
        const auto [subgroup, label] = *lowestOf.rbegin();
        const auto below = static_cast<int>(std::distance(held.begin(), held.lower_bound(label)));
        expectPlace(resume, {.labels = held.size(),
                             .next = next,
                             .subgroup = subgroup,
                             .label = label,
                             .fromStart = below != label});
        EXPECT_EQ(resume.labels.lowest(), *held.begin()) << what;
        EXPECT_EQ(resume.labels.highest(), *held.rbegin()) << what;
        EXPECT_EQ(resume.labels.countBelow(label), static_cast<std::size_t>(below)) << what;
        for (int probe = -2; probe <= 6002; probe++)
            ASSERT_EQ(resume.labels.contains(probe), held.contains(probe)) << what << " " << probe;
        for (const int probe : {70000000, 89999999, 90000000, 2147483646, 2147483647})
            EXPECT_EQ(resume.labels.contains(probe), held.contains(probe)) << what << " " << probe;
        int absent = 5990;
        while (held.contains(absent))
            absent++;
        EXPECT_EQ(resume.labels.firstAbsentFrom(5990), absent) << what;
        const std::string repeated =
            std::to_string(repeats) + (repeats == 1 ? " line of " : " lines of ") + file +
            (repeats == 1 ? " repeats" : " repeat") + " the label of an invariant read before";
        EXPECT_EQ(testsupport::contains(said, repeated), repeats > 0) << what << "\n" << said;
    }
}

// A whole file of another theory merged in: the first five of its lines are shown, the others
// counted.
TEST(ReadHodgeData, AFileOfAnotherTheoryMergedInIsCounted) {
    testsupport::TempDir dir;
    const std::string file = dir.path() + "/33333.hodge";
    std::string lines = "1 101 330 4 4 4 4 1 -1 1 0 0 0 33333\n";
    for (int label = 0; label < 8; label++)
        lines += "1 21 210 4 4 4 4 1 -1 5 3 " + std::to_string(label) + " 0 22266\n";
    HodgeResume resume;
    const std::string said = readBack(file, lines, resume);
    EXPECT_EQ(testsupport::occurrences(said, "Skipping line of another theory"), 5) << said;
    EXPECT_TRUE(
        testsupport::contains(said, "3 more lines of another theory in " + file + " skipped"))
        << said;
    EXPECT_EQ(resume.labels.size(), 1u);
    EXPECT_EQ(resume.next, 1);
}

// Lines of the theory with a label below 0, which the loop never gives: named and skipped, and
// the labels and counts are those of the other lines.
TEST(ReadHodgeData, ALabelBelowZeroIsNamedAndSkipped) {
    testsupport::TempDir dir;
    const std::string file = dir.path() + "/33333.hodge";
    HodgeResume resume;
    const std::string said = readBack(file,
                                      "1 101 330 4 4 4 4 1 -1 1 0 0 0 33333\n"
                                      "7 23 222 4 4 4 4 0 -1 1 3 -3 0 33333\n"
                                      "7 23 222 4 4 4 4 0 -1 1 3 1 1 33333\n"
                                      "1 101 330 4 4 4 4 1 -1 1 0 -2147483648 2 33333\n",
                                      resume);
    EXPECT_TRUE(testsupport::contains(
        said, "Skipping line with label -3, which no invariant has, in " + file + ": 7 23 222"))
        << said;
    EXPECT_TRUE(testsupport::contains(said, "Skipping line with label -2147483648, which")) << said;
    EXPECT_EQ(resume.labels.lowest(), 0);
    expectPlace(resume, {.labels = 2, .next = 2, .subgroup = 1, .label = 1, .fromStart = false});
    const std::string summary = testsupport::textOf(file + "_summary");
    EXPECT_TRUE(testsupport::contains(summary, "1 x   (1,101,330,4,4,4,4,1)")) << summary;
    EXPECT_TRUE(testsupport::contains(summary, "1 x   (7,23,222,4,4,4,4,0)")) << summary;
}

// The end line names no theory: it ends the lines of the theory of the data line before it, and
// is the end only where no line of the scan's theory follows it. A file cut short and joined with
// a whole file of another theory ("cat"), before or after it, is not complete; one that is whole
// stays complete whatever follows it of another theory.
TEST(ReadHodgeData, AnEndLineEndsOnlyTheLinesOfItsTheory) {
    const std::string ours0 =
        "  101     1   330     4     4   4   4      1           -1  1  0      0    0 33333\n";
    const std::string ours1 =
        "   23     7   222     4     4   4   4      0           -1  1  3      1    1 33333\n";
    const std::string theirs =
        "    1    21   210     4     4   4   4      1           -1  5  3      0    0 22266\n";
    const std::string end =
        "    0     0     0     0     0   0   0      0            0  0  0      0    0 name\n";
    const std::string otherEnd = "Skipping end line of another theory (22266, not 33333)";
    const std::string notLast = "Skipping end line followed by lines of 33333";
    struct Case {
        std::string lines;
        int result;
        std::size_t labels;
        std::string said;
    };
    const std::vector<Case> cases = {
        {ours0 + theirs + end, 0, 1, otherEnd},
        {theirs + end + ours0, 0, 1, otherEnd},
        {ours0 + end + ours1, 0, 2, notLast},
        {ours0 + ours1 + end + theirs + end, 1, 2, otherEnd},
        {ours0 + theirs + end + ours1 + end, 1, 2, otherEnd},
        {ours0 + ours1 + end + end, 1, 2, ""},
        {end, 1, 0, ""},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        const std::string file = dir.path() + "/33333.hodge";
        HodgeResume resume;
        int result = -2;
        const std::string said = readAs(file, c.lines, resume, result);
        EXPECT_EQ(result, c.result) << c.lines << said;
        EXPECT_EQ(resume.labels.size(), c.labels) << c.lines;
        EXPECT_EQ(testsupport::contains(said, "Skipping end line"), !c.said.empty()) << said;
        if (!c.said.empty()) {
            EXPECT_TRUE(testsupport::contains(said, c.said + " in " + file + ":     0     0"))
                << said;
        }
        // A file read to its end has the summary of what it holds.
        if (result == 0) {
            EXPECT_EQ(testsupport::occurrences(testsupport::textOf(file + "_summary"), "\n"),
                      static_cast<int>(c.labels));
        }
    }
}

// A subgroup number below 0 is of no subgroup; one past the last is known to be so only once the
// loop has listed the subgroups, and the file is read again with their number: the lines it
// holds are named and skipped, the label of such a line is counted from a later line that holds
// it, and the place to go on from is the last subgroup of the lines left. The reading again says
// only what the first did not.
TEST(ReadHodgeData, ASubgroupNoSubgroupHasIsNamedAndSkipped) {
    testsupport::TempDir dir;
    const std::string file = dir.path() + "/33333.hodge";
    const std::string lines = "1 101 330 4 4 4 4 1 -1 1 0 0 0 33333\n"
                              "1 101 330 4 4 4 4 1 -1 1 0 1 1 33333\n"
                              "7 23 222 4 4 4 4 0 -1 1 3 2 1 33333\n"
                              "7 23 222 4 4 4 4 0 -1 1 3 5 -1 33333\n"
                              "1 21 210 4 4 4 4 1 -1 5 3 4 7 22266\n"
                              "7 23 222 4 4 4 4 0 -1 1 3 3 8 33333\n"
                              "1 101 330 4 4 4 4 1 -1 1 0 3 1 33333\n";
    HodgeResume resume;
    int result = -2;
    std::string said = readAs(file, lines, resume, result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(testsupport::contains(
        said, "Skipping line with subgroup -1, which no subgroup of 33333 has, in " + file +
                  ": 7 23 222 4 4 4 4 0 -1 1 3 5 -1"))
        << said;
    EXPECT_FALSE(testsupport::contains(said, "with subgroup 8")) << said;
    // The first reading goes on at a subgroup it cannot tell is past the last.
    expectPlace(resume, {.labels = 4, .next = 4, .subgroup = 8, .label = 3, .fromStart = false});

    // 33333 has 8 subgroups, 0 to 7.
    resetScanCollection(0);
    testsupport::Captured cap;
    EXPECT_EQ(readHodgeData(file, "33333", resume, 8), 0);
    said = cap.out();
    EXPECT_EQ(said, "Skipping line with subgroup 8, which no subgroup of 33333 has, in " + file +
                        ": 7 23 222 4 4 4 4 0 -1 1 3 3 8 33333\n");
    expectPlace(resume, {.labels = 4, .next = 4, .subgroup = 1, .label = 1, .fromStart = false});
    const std::string summary = testsupport::textOf(file + "_summary");
    EXPECT_TRUE(testsupport::contains(summary, "3 x   (1,101,330,4,4,4,4,1)")) << summary;
    EXPECT_TRUE(testsupport::contains(summary, "1 x   (7,23,222,4,4,4,4,0)")) << summary;
}

} // namespace
