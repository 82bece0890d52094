// The tadpole parameters: "Tadpole completeness" as the three solver flags, the criteria report on
// the terminal and in a file, and the hooks that make the next equation build report again.
#include "TestSupport.h"

#include "base/Parameters.h"
#include "string/Tadpole.h"
#include "string/TadpoleInternal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The reference points at the parameter's own storage, so assigning to it changes the value
// without going through setIntPar. The look-up is dereferenced unchecked: the name must be
// registered first, which SetUp sees to.
int& parameter(const char* name) {
    return *static_cast<int*>(getIntParPointer(name));
}

// Parameters and solver flags belong to the process, not to the fixture, so what one test sets is
// still there for the next unless TearDown puts it back.
class TadpoleParameters : public testing::Test {
protected:
    void SetUp() override {
        struct P {
            const char* name;
            const char* value;
            char type;
        };
        // Only names not yet registered are added, so a second SetUp leaves existing values alone
        // and does not restore defaults.
        for (const P& p :
             {P{"Tadpole completeness", "2", 'i'}, P{"Tadpole remove_identical", "ON", 't'},
              P{"Tadpole unitary_groups_only", "OFF", 't'},
              P{"Tadpole orthogonal_groups_only", "OFF", 't'},
              P{"Tadpole symplectic_groups_only", "OFF", 't'},
              P{"Tadpole real_groups_only", "OFF", 't'},
              P{"Tadpole require_confinement", "OFF", 't'}, P{"Tadpole allow_OH_matter", "3", 'i'},
              P{"Init_debug", "OFF", 't'}})
            if (!findInternalParameter(p.name))
                addInternalParameter(p.name, p.value, p.type, 0);
    }
    // Restores the values SetUp registers. A test that changes one of the parameters not listed
    // here, such as the orthogonal, symplectic or real switch, must add it.
    void TearDown() override {
        parameter("Tadpole completeness") = 2;
        parameter("Tadpole remove_identical") = 1;
        parameter("Tadpole unitary_groups_only") = 0;
        parameter("Tadpole require_confinement") = 0;
        parameter("Tadpole allow_OH_matter") = 3;
        parameter("Init_debug") = 0;
    }
    // Returns what reaches the terminal, so the text of the report comes back only when ofp is
    // stdout.
    static std::string report(FILE* ofp) {
        testsupport::Captured cap;
        printTadpoleCriteria(ofp);
        return cap.out();
    }
};

TEST_F(TadpoleParameters, CompletenessSetsTheSolverFlags) {
    struct Case {
        int completeness, single, simplest, full;
        const char* line;
    };
    // Single holds for 0 and 2, simplest for 0 and 1, full for 3 alone; each row also names the
    // line that must appear in the report.
    for (const Case& c : {Case{0, 1, 1, 0, "Simplest solutions only.\n"},
                          Case{1, 0, 1, 0, "Loop search continued after first solution.\n"},
                          Case{2, 1, 0, 0, "Loops stopped after first solution.\n"},
                          Case{3, 0, 0, 1, "Print full, parametrized solution.\n"}}) {
        // Setting the parameter does not move the flags by itself; printing the criteria derives
        // them, so the report has to run before they are read.
        parameter("Tadpole completeness") = c.completeness;
        const std::string out = report(stdout);
        EXPECT_EQ(SingleSolution, c.single) << c.completeness;
        EXPECT_EQ(SimplestOnly, c.simplest) << c.completeness;
        EXPECT_EQ(FullSol, c.full) << c.completeness;
        EXPECT_NE(out.find(c.line), std::string::npos) << c.completeness << out;
    }
    // A value beyond the table keeps the flags of the last one.
    parameter("Tadpole completeness") = 4;
    // This relies on the loop having ended with completeness 3: its flags, full 1 and single 0,
    // must survive the value 4.
    report(stdout);
    EXPECT_EQ(FullSol, 1);
    EXPECT_EQ(SingleSolution, 0);
}

TEST_F(TadpoleParameters, CriteriaLinesInOrderOnTheTerminalAndInAFile) {
    parameter("Tadpole completeness") = 2;
    parameter("Tadpole remove_identical") = 0;
    parameter("Tadpole unitary_groups_only") = 1;
    parameter("Tadpole require_confinement") = 1;
    parameter("Tadpole allow_OH_matter") = 1;
    // Comparing the whole text fixes the order and also shows that the switches left off, such as
    // orthogonal and symplectic, add no line.
    EXPECT_EQ(report(stdout), "No removal of identical boundaries.\n"
                              "Loops stopped after first solution.\n"
                              "Do not print parametrized solution.\n"
                              "Only unitary CP groups are allowed.\n"
                              "OH confinement required\n"
                              "In SM-Hidden sector search: \n"
                              "   No chiral Observable-Hidden matter allowed.\n");
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    printTadpoleCriteria(f);
    // A stream opened for update needs a repositioning between writing and reading; this also goes
    // back to the start of the report.
    std::rewind(f);
    std::string text(200, '\0');
    // Cuts the buffer to the bytes actually read. A report longer than 200 bytes is merely
    // truncated, since only its beginning is compared.
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    // With position 0, rfind can match only at the very start, so this is a prefix test.
    EXPECT_EQ(text.rfind("No removal ofidentical boundaries.\n", 0), 0u) << text;
}

TEST_F(TadpoleParameters, HooksMakeTheNextBuildReportAgain) {
    // Clears the mark first, because an earlier test in the process may already have printed the
    // criteria.
    tadpoleSearchParametersChanged();
    {
        testsupport::Captured cap;
        printTadpoleCriteriaOnce();
        printTadpoleCriteriaOnce();
        const std::string& out = cap.out();
        ASSERT_NE(out.find("In SM-Hidden"), std::string::npos);
        // First and last occurrence coincide, so the two calls printed the report once.
        EXPECT_EQ(out.find("In SM-Hidden"), out.rfind("In SM-Hidden"));
    }
    EXPECT_EQ(criteriaPrinted(), 1);
    tadpoleSearchParametersChanged();
    EXPECT_EQ(criteriaPrinted(), 0);
    // Sets the mark again; otherwise the 0 expected below would hold even if the next hook did
    // nothing.
    printTadpoleCriteriaOnce();
    const int before = getBoundarySelectionCounter();
    // This hook both clears the mark and raises the selection counter. Only growth is asked of it,
    // whereas BoundarySelectionChanged must add exactly one.
    BoundarySelectionCriteriaChanged();
    EXPECT_EQ(criteriaPrinted(), 0);
    const int after = getBoundarySelectionCounter();
    EXPECT_GT(after, before);
    BoundarySelectionChanged();
    EXPECT_EQ(getBoundarySelectionCounter(), after + 1);
}

TEST_F(TadpoleParameters, LabelWidthOfTheGroupListing) {
    // The values sit on both sides of each step: 99 and 100, 999 and 1000, 9999 and 10000. The
    // width is at least 2, follows the digits up to 4, then jumps to 7.
    for (auto [n, w] :
         {std::pair{1, 2}, {99, 2}, {100, 3}, {999, 3}, {1000, 4}, {9999, 4}, {10000, 7}})
        EXPECT_EQ(cpLabelWidth(n), w) << n;
}

// Parameters are found through an index by name: a change of value shows at once, a parameter added after a
// failed look-up is found, and after all parameters are dropped none freed is read (ASan would
// stop the child). Forked, since the reset takes every parameter from the process.
TEST(TadpoleParameterLookUp, FollowsChangesAddedParametersAndReset) {
    // In the fast style the child is forked here and runs the statement directly, so the reset
    // leaves the parent's parameters untouched.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            int failures = 0;
            const auto check = [&failures](const char* name, int expected) {
                // The child reports through its exit code, so mismatches are counted by hand and
                // become exit status 1.
                if (tadpole::parameter(name) != expected) {
                    // Counting on instead of leaving at the first mismatch lets one run list them
                    // all.
                    std::fprintf(stderr, "%s: %d, not %d\n", name, tadpole::parameter(name),
                                 expected);
                    failures++;
                }
            };
            addInternalParameter("Tadpole probe_level", "3", 'i', 0);
            addInternalParameter("Tadpole probe_switch", "OFF", 't', 0);
            check("Tadpole probe_level", 3);
            check("Tadpole probe_switch", 0);
            setIntPar("Tadpole probe_level", 5);
            setIntPar("Tadpole probe_switch", 1);
            check("Tadpole probe_level", 5);
            check("Tadpole probe_switch", 1);
            *static_cast<int*>(getIntParPointer("Tadpole probe_level")) = -2;
            check("Tadpole probe_level", -2);

            check("Tadpole probe_later", 0);
            addInternalParameter("Tadpole probe_later", "7", 'i', 0);
            check("Tadpole probe_later", 7);

            resetParameterState();
            check("Tadpole probe_level", 0);
            check("Tadpole probe_later", 0);
            addInternalParameter("Tadpole probe_level", "8", 'i', 0);
            check("Tadpole probe_level", 8);
            std::exit(failures == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
