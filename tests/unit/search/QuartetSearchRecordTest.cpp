// The record of a quartet search in its statistics file, and the comparison that decides whether a
// resumed search goes on from the files: on record lines and statistics headers written by hand,
// the new ones and those of earlier versions, which have no record line.
#include "TestSupport.h"

#include "search/QuartetSearchRecord.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace quartet;

SearchRecord record(const std::string& entries) {
    return SearchRecord::ofLine("Search settings: " + entries);
}

// The differences, each as "name: recorded -> wanted", "?" for a setting the files do not name.
std::vector<std::string> differences(const SearchRecord& files, const SearchRecord& search) {
    std::vector<std::string> texts;
    for (const RecordDifference& d : recordDifferences(files, search))
        texts.push_back(d.wanted.name + ": " + (d.unknown ? "?" : d.recorded.value) + " -> " +
                        d.wanted.value);
    return texts;
}

TEST(QuartetSearchRecord, LineReadsBackEntryByEntry) {
    const SearchRecord r =
        record("SM_search Nfamily 3; Tadpole allow_OH_matter 3; Selection "
               "symmetric on; types 7 6 1 3; orientifold *; boundaries 81 * * *");
    const SearchRecord again = SearchRecord::ofLine(r.line());
    ASSERT_EQ(again.entries().size(), 6u);
    EXPECT_EQ(again.line(), r.line());
    ASSERT_NE(r.find("Selection symmetric"), nullptr);
    EXPECT_EQ(r.find("Selection symmetric")->value, "on");
    EXPECT_EQ(r.find("types")->value, "7 6 1 3");
    EXPECT_EQ(r.find("boundaries")->value, "81 * * *");
}

// Values hold any text: the requirements are several commands joined by "; ", a file name may hold
// a semicolon, a backslash or a line end. A backslash escapes each in the line.
TEST(QuartetSearchRecord, AValueOfAnyTextStaysOneEntry) {
    const SearchRecord r = record(R"(Requirements set require left 0\; set forbid right 5; )"
                                  R"(Permutations file ~/p\; types 3\\x\nboundaries * * * *; )"
                                  "types 14");
    ASSERT_EQ(r.entries().size(), 3u);
    EXPECT_EQ(r.find("Requirements")->value, "set require left 0; set forbid right 5");
    EXPECT_EQ(r.find("Permutations file")->value, "~/p; types 3\\x\nboundaries * * * *");
    EXPECT_EQ(r.find("types")->value, "14");
    EXPECT_EQ(r.find("boundaries"), nullptr);
    // Written back as it was read.
    EXPECT_EQ(SearchRecord::ofLine(r.line()).line(), r.line());
    EXPECT_EQ(r.line().find('\n'), std::string::npos);
    EXPECT_NE(r.line().find(R"(left 0\; set)"), std::string::npos);
}

TEST(QuartetSearchRecord, AnEntryThisVersionDoesNotKnowIsPassedOver) {
    const SearchRecord r = record("SM_search Nfamily 2; Tadpole some_future_switch on");
    ASSERT_EQ(r.entries().size(), 1u);
    EXPECT_EQ(r.entries()[0].text(), "SM_search Nfamily 2");
    EXPECT_TRUE(SearchRecord::ofLine("Tensor product: 14444").entries().empty());
}

struct Comparison {
    const char* files;
    const char* search;
    std::vector<std::string> differences;
    bool fewerTypes;
};

TEST(QuartetSearchRecord, ASettingMustAgreeAndTheTypesMayNarrow) {
    const Comparison cases[] = {
        {"SM_search Nfamily 1; SM_search No_frac off",
         "SM_search Nfamily 1; SM_search No_frac off",
         {},
         false},
        {"SM_search Nfamily 1; SM_search No_frac off",
         "SM_search Nfamily 3; SM_search No_frac on",
         {"SM_search Nfamily: 1 -> 3", "SM_search No_frac: off -> on"},
         false},
        // A setting the files do not name cannot be told: it differs from every value.
        {"types 3 5", "SM_search Nfamily 3; types 3 5", {"SM_search Nfamily: ? -> 3"}, false},
        {"types 3 5; Requirements none",
         "types 3 5; Requirements set require left 2",
         {"Requirements: none -> set require left 2"},
         false},
        {"types 7 6 1 3 5 0 2 4", "types 3", {}, true},
        {"types 3 5", "types 5 3", {}, false},
        {"types 3 5", "types 7 6 1 3 5 0 2 4", {"types: 3 5 -> 7 6 1 3 5 0 2 4"}, false},
        {"types 7 6 1 3 5 0 2 4",
         "types 7 6 1 3 5 0 2 4 17 16 11 13 15 10 12 14",
         {"types: 7 6 1 3 5 0 2 4 -> 7 6 1 3 5 0 2 4 17 16 11 13 15 10 12 14"},
         false},
        // A selection finds other hidden sectors than a wider one: only the same goes on.
        {"orientifold *; boundaries * * * *",
         "orientifold 1; boundaries 81 * * *",
         {"orientifold: * -> 1", "boundaries: * * * * -> 81 * * *"},
         false},
        {"orientifold 1; boundaries 81 * * *",
         "orientifold 1; boundaries 81 7 * *",
         {"boundaries: 81 * * * -> 81 7 * *"},
         false},
        {"orientifold 1; boundaries 81 * * *", "orientifold 1; boundaries 81 * * *", {}, false},
        {"orientifold 1; boundaries 81 * * *",
         "orientifold *; boundaries * * * *",
         {"orientifold: 1 -> *", "boundaries: 81 * * * -> * * * *"},
         false},
        {"orientifold 1", "orientifold 2", {"orientifold: 1 -> 2"}, false},
    };
    for (const Comparison& c : cases) {
        const SearchRecord files = record(c.files), search = record(c.search);
        EXPECT_EQ(differences(files, search), c.differences) << c.files << " / " << c.search;
        EXPECT_EQ(fewerTypes(files, search), c.fewerTypes) << c.files << " / " << c.search;
    }
}

class QuartetStatHeader : public testing::Test {
protected:
    void SetUp() override { dir = testsupport::makeTempDirectory("tarvik_record"); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string write(const std::string& text) {
        const std::string file = dir + "/Susy_MIPF__016.stat";
        std::ofstream(file, std::ios::trunc) << text;
        return file;
    }
    std::string dir;
};

// The header of a search of an earlier version: the settings stand in its own words.
const std::string OldHeader =
    "Tensor product: 14444\n"
    "Primaries: 1750, Currents: 10, Invariants: 46\n"
    "(Permutations suppressed)\n"
    "Identical boundaries are skipped.\n"
    "Loops stopped after first solution.\n"
    "Do not print parametrized solution.\n"
    "In SM-Hidden sector search: \n"
    "   Unrestricted tadpole solution search (allowing chiral "
    "OH-matter)\n"
    "Equivalent boundaries kept\n"
    "No massless fractional charges allowed\n"
    "Number of families searched for: 1\n"
    "Types considered: 7 6 1 3 5 0 2 4 \n"
    "Version 7.458, compiled on Jan  1 2026, at 10:00:00\n"
    "Started on host at Mon Jan  5 10:00:00 2026\n"
    "CPU: unknown\n"
    "CPU Time used for initialization:    1.00\n"
    "-----------------------------------------------\n"
    ">   16   288    32    64  12  10  34 222 >   258 | 1001 3 2 | 4 16 \n"
    "    Type 3:   1:3(5848)<8+,5840->[8]\n";

TEST_F(QuartetStatHeader, AnOldHeaderRecordsWhatItSays) {
    const SearchRecord r = SearchRecord::ofStatFile(write(OldHeader));
    EXPECT_EQ(r.line(), "Search settings: SM_search Nfamily 1; types 7 6 1 3 5 0 2 4; SM_search "
                        "No_frac on; SM_search check_moebius off; Tadpole remove_identical off; "
                        "Selection symmetric on; Selection extension off; Selection automorphism "
                        "off; Reject permutations on");
    // What the header does not say (the ordering of the simple currents here) cannot be told.
    EXPECT_EQ(differences(r, record("SM_search Nfamily 3; SM_search No_frac on; SM_search "
                                    "check_moebius off; Tadpole remove_identical off; ZNX_VERSION "
                                    "off; types 3")),
              (std::vector<std::string>{"SM_search Nfamily: 1 -> 3", "ZNX_VERSION: ? -> off"}));
}

TEST_F(QuartetStatHeader, AHeaderWithoutTheCountOfFamiliesCannotTellIt) {
    std::string header = OldHeader;
    header.erase(header.find("Number of families"),
                 header.find("Types considered") - header.find("Number of families"));
    const SearchRecord r = SearchRecord::ofStatFile(write(header));
    EXPECT_EQ(r.find("SM_search Nfamily"), nullptr);
    EXPECT_EQ(differences(r, record("SM_search Nfamily 1")),
              std::vector<std::string>{"SM_search Nfamily: ? -> 1"});
}

TEST_F(QuartetStatHeader, TheRecordLineStandsForTheWholeHeader) {
    std::string header = OldHeader;
    header.insert(header.find("Version"), "Search settings: SM_search Nfamily 2; types 3\n");
    const SearchRecord r = SearchRecord::ofStatFile(write(header));
    EXPECT_EQ(r.line(), "Search settings: SM_search Nfamily 2; types 3");
}

// Such files agree with no search: every setting differs.
TEST_F(QuartetStatHeader, AFileWithoutHeaderRecordsNothing) {
    const SearchRecord headerless = SearchRecord::ofStatFile(
        write("\nNumber of solutions added: 2 (aborted 0) on Mon Jan  5 10:00:00 2026\n"));
    EXPECT_TRUE(headerless.entries().empty());
    EXPECT_TRUE(SearchRecord::ofStatFile(dir + "/absent.stat").entries().empty());
    EXPECT_EQ(differences(headerless, record("SM_search Nfamily 3; types 14")),
              (std::vector<std::string>{"SM_search Nfamily: ? -> 3", "types: ? -> 14"}));
}

} // namespace
