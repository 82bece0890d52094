/*
 * Checks the commands that list and change output tables and the commands that report memory, by
 * calling their handlers directly with a word list and comparing the captured output. Each test
 * starts from the same state: the fixture defines a small two-column table, makes sure two
 * allocation counters are registered, and gives them known totals. Table tests read the effect of
 * a setting from the printed table or from the handler's result. Memory tests change the counters
 * and follow the reported totals, while a call count shows which reports run the counters'
 * callbacks.
 */
#include "interpreter/IntCommandsStatus.h"

#include "base/Allocation.h"
#include "base/Error.h"
#include "base/Output.h"
#include "base/Tables.h"

#include "InterpreterTestHelpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A cell writer puts its text at txt and returns the position just past it. The row pointer is the
// name itself: for the row "p" one character is written and txt + 1 returned.
char* statusName(char* txt, void* row, int) {
    return txt + std::sprintf(txt, "%s", static_cast<const char*>(row));
}
// The value is the row label and nothing from the row, so rows that share one row pointer still
// differ.
char* statusValue(char* txt, void*, int lbl) {
    return txt + std::sprintf(txt, "%d", lbl);
}

void defineTables() {
    initTable("StatusProbe");
    addColumn("StatusProbe", makeColumn("Name|Nm", "Probe name", 10, statusName, nullptr));
    addColumn("StatusProbe", makeColumn("Value|Val", "Probe value", 10, statusValue, nullptr));
    TableInfo();
    TableTable();
}

// Counters of the test's own, registered once: the list of counters lives for the process.
int extraCalls = 0;
// Counts its runs and prints a line that shows where in the report it ran.
void extraDisplay() {
    ++extraCalls;
    Print("probe B extra\n");
}
AllocCount probeA{0, 0, "Probe A", nullptr};
AllocCount probeB{0, 0, "Probe B", extraDisplay};

// SetUp calls this for each test, but the counters stay listed, so the flag keeps a probe from
// being added again. The sums and differences checked below need each probe to count once.
void registerProbes() {
    static bool done = false;
    if (done)
        return;
    AddMemStat(&probeA);
    AddMemStat(&probeB);
    done = true;
}

using testsupport::linesOf;

// Splits at white space, so column padding does not matter to a comparison.
std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

class Status : public interptest::FreshInterpreterTest {
protected:
    void SetUp() override {
        FreshInterpreterTest::SetUp();
        // The switches are members and each test has a fixture object of its own, so their
        // addresses have to be bound again before every test.
        bindErrorSwitches(&errorTrace, &log, &errorLog, &interactive);
        TerminalOutputOn();
        defineTables();
        registerProbes();
        probeA.TotalAlloc = 1234;
        probeB.TotalAlloc = 0;
        extraCalls = 0;
    }
    // The counters outlive the fixture; with their totals back at zero they add nothing to later
    // reports.
    void TearDown() override {
        probeA.TotalAlloc = probeB.TotalAlloc = 0;
        FreshInterpreterTest::TearDown();
    }
    // Appends the null that ends the word list and passes the count without it: two words make an
    // array of three and the number 2. The printed text is returned, the handler's result goes to
    // rc.
    std::string run(int (*handler)(void**, int), std::vector<void*> words, int* rc) {
        words.push_back(nullptr);
        testing::internal::CaptureStdout();
        *rc = handler(words.data(), static_cast<int>(words.size()) - 1);
        return testing::internal::GetCapturedStdout();
    }
    // Prints two rows, labelled 0 and 1, both with the text "p", under the table's current
    // settings.
    std::string probeTable() {
        char row[] = "p";
        testing::internal::CaptureStdout();
        printTable("StatusProbe", 0, 2, 1, 0, row, stdout);
        return testing::internal::GetCapturedStdout();
    }
    int errorTrace = 0, log = 0, errorLog = 0, interactive = 0;
};

char* word(const char* text) {
    return const_cast<char*>(text);
}

// ---------------------------------------------------------------- tables

TEST_F(Status, TableListShowsEveryTable) {
    int rc = 0;
    std::string out = run(COM_table_list, {}, &rc);
    EXPECT_EQ(rc, 0);
    std::vector<std::string> lines = linesOf(out);
    int tables = 0;
    // Counts up to the first number without a table. The listing must have one line for each table
    // and one for its header.
    while (findTableN(tables))
        ++tables;
    ASSERT_EQ(static_cast<int>(lines.size()), tables + 1);
    EXPECT_EQ(wordsOf(lines[0]), (std::vector<std::string>{"Name", "Maxcols", "Header"}));
    bool seen = false;
    for (const std::string& line : lines)
        if (wordsOf(line) == std::vector<std::string>{"StatusProbe", "2", "Yes"})
            seen = true;
    EXPECT_TRUE(seen) << out;
}

// A shortened name in lower case is enough to find the table. The result is minus the number of
// words used, here -1; the commands below that take two or three words give -2 and -3, and a
// failure gives 1.
TEST_F(Status, TableInfoOfAnAbbreviatedName) {
    int rc = 0;
    std::string out = run(COM_table_info, {word("statusp")}, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(out, "Header  Abbrev.  Description  Enabled  Sp.  Pos. \n"
                   "Name    Nm       Probe name   Yes      1    L    \n"
                   "Value   Val      Probe value  Yes      1    L    \n");
}

TEST_F(Status, TableInfoOfAnUnknownNameReportsTwice) {
    int rc = 0;
    testing::internal::CaptureStderr();
    std::string out = run(COM_table_info, {word("NoTableLikeThis")}, &rc);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "Table NoTableLikeThis not found \nTable NoTableLikeThis not found \n");
}

TEST_F(Status, SuppressAndRestoreLeaveTheTableAsBefore) {
    std::string before = probeTable();
    int rc = 0;
    run(COM_table_suppress, {word("StatusProbe"), word("val")}, &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(probeTable(), "Nm \np  \np  \n"); // "Name" is too wide for cells of one
    run(COM_table_restore, {word("StatusProbe"), word("val")}, &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(probeTable(), before);
}

TEST_F(Status, AdjustmentSpacingAndHeader) {
    int rc = 0;
    // The count is handed over as a pointer to an int, not as text like the other words.
    int space = 3;
    run(COM_table_right, {word("StatusProbe"), word("Name")}, &rc);
    EXPECT_EQ(rc, -2);
    run(COM_table_space, {word("StatusProbe"), word("Value"), &space}, &rc);
    EXPECT_EQ(rc, -3);
    run(COM_table_noheader, {word("StatusProbe")}, &rc);
    EXPECT_EQ(rc, -1);
    // Right-adjusted "Name" ends in its one blank; "Value" begins with its three.
    EXPECT_EQ(probeTable(), " p    0 \n p    1 \n");
    run(COM_table_left, {word("StatusProbe"), word("Name")}, &rc);
    run(COM_table_header, {word("StatusProbe")}, &rc);
    EXPECT_EQ(rc, -1);
    // The spacing of 3 outlasts the header's return. In a row, "p" is padded to the two characters
    // of "Nm", then come one blank, the three of "Value", and the digit padded to the width of
    // "Val" with a closing blank.
    EXPECT_EQ(probeTable(), "Nm    Val \np     0   \np     1   \n");
}

TEST_F(Status, SettersReportUnknownNames) {
    int rc = 0;
    int space = 2;
    testing::internal::CaptureStderr();
    run(COM_table_header, {word("NoTableLikeThis")}, &rc);
    EXPECT_EQ(rc, 1);
    run(COM_table_suppress, {word("StatusProbe"), word("Nothing")}, &rc);
    EXPECT_EQ(rc, 1);
    run(COM_table_space, {word("NoTableLikeThis"), word("Name"), &space}, &rc);
    EXPECT_EQ(rc, 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Column Nothing not found"), std::string::npos);
}

// ---------------------------------------------------------------- memory

unsigned long totalOf(const std::string& line) {
    unsigned long n = 0;
    EXPECT_EQ(std::sscanf(line.c_str(), "Total allocation: %lu Bytes", &n), 1) << line;
    return n;
}

// Other counters may be in the total too, so the difference is compared: probe A rises by 1000 and
// probe B from 0 to 24, which makes 1024.
TEST_F(Status, TotalFollowsTheCounters) {
    int rc = 0;
    std::string first = run(COM_showMemory, {}, &rc);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(linesOf(first).size(), 1u);
    probeA.TotalAlloc += 1000;
    probeB.TotalAlloc = 24;
    std::string second = run(COM_showMemory, {}, &rc);
    EXPECT_EQ(totalOf(second) - totalOf(first), 1024u);
    EXPECT_EQ(totalOf(second), getMemoryStatistics());
    EXPECT_EQ(extraCalls, 0);
}

TEST_F(Status, DetailListsCountersInUseAndAddsUp) {
    int rc = 0;
    std::string out = run(COM_showMemoryDetail, {}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NE(out.find("Probe A allocation 1234 Bytes\n"), std::string::npos);
    EXPECT_EQ(out.find("Probe B allocation"), std::string::npos);
    EXPECT_EQ(extraCalls, 0);
    std::vector<std::string> lines = linesOf(out);
    unsigned long sum = 0;
    // The last line is the total and stays out of the sum.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        std::size_t at = lines[i].rfind(" allocation ");
        // Has to stop the test: adding 12 to npos would wrap round to a small position and read a
        // wrong part of the line.
        ASSERT_NE(at, std::string::npos) << lines[i];
        // The searched text is 12 characters long, so the number starts right behind it; stoul
        // stops at the blank before "Bytes".
        sum += std::stoul(lines[i].substr(at + 12));
    }
    EXPECT_EQ(totalOf(lines.back()), sum);
}

TEST_F(Status, MoreDetailRunsCallbacksOfEmptyCountersToo) {
    int rc = 0;
    std::string out = run(COM_showMemoryMore, {}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(extraCalls, 1);
    EXPECT_NE(out.find("probe B extra\n"), std::string::npos);
    EXPECT_EQ(out.find("Probe B allocation"), std::string::npos);
    EXPECT_NE(out.find("Probe A allocation 1234 Bytes\n"), std::string::npos);
    // The search for a line end starts before the final newline and so finds the end of the line
    // before the last. One further is the start of the last line, which must be the total.
    EXPECT_EQ(out.rfind("Total allocation: ", out.size()), out.rfind('\n', out.size() - 2) + 1);

    probeB.TotalAlloc = 8;
    out = run(COM_showMemoryMore, {}, &rc);
    EXPECT_NE(out.find("Probe B allocation 8 Bytes\nprobe B extra\n"), std::string::npos);
}

TEST_F(Status, MemoryStatisticsLevels) {
    struct Case {
        int level;
        bool lines;
        bool callbacks;
    } cases[] = {
        {-1, false, false}, {0, false, false}, {1, true, false}, {2, true, true}, {3, true, false}};
    // Levels below 1 print the total alone. Callbacks belong to level 2 exactly: level 3 lists the
    // counters but runs none.
    for (const Case& c : cases) {
        // SetUp runs once for the whole test, so the count is reset for each level.
        extraCalls = 0;
        testing::internal::CaptureStdout();
        MemoryStatistics(c.level);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("Probe A allocation 1234 Bytes\n") != std::string::npos, c.lines)
            << c.level;
        EXPECT_EQ(extraCalls, c.callbacks ? 1 : 0) << c.level;
        if (!c.lines) {
            EXPECT_EQ(linesOf(out).size(), 1u) << c.level;
        }
    }
}

} // namespace
