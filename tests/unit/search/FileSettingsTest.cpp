// The records of the settings resumable files were written with, and their comparison with a
// run's: by each setting's rule, and by what a row makes of a setting a record does not name.
#include "search/FileSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace filesettings;

SettingsRecord record(const std::vector<RecordEntry>& entries) {
    return SettingsRecord(entries);
}

std::vector<std::string> texts(const std::vector<RecordDifference>& found) {
    std::vector<std::string> t;
    for (const RecordDifference& d : found)
        t.push_back(d.wanted.name + ": " + (d.unknown ? "?" : d.recorded.value) + " -> " +
                    d.wanted.value);
    return t;
}

TEST(FileSettings, RecordLinesReadBackAndPassOverOtherText) {
    const SettingsRecord r = record({{"Command", "scan hodge_numbers"},
                                     {"Requirements", "set require left 5; set forbid right 2"},
                                     {"loop start", "0"}});
    const SettingsRecord again =
        SettingsRecord::ofLines("stray line without a colon\r\n" + r.lines());
    ASSERT_EQ(again.entries().size(), 3u);
    EXPECT_EQ(again.lines(), r.lines());
    ASSERT_NE(again.find("Requirements"), nullptr);
    EXPECT_EQ(again.find("Requirements")->value, "set require left 5; set forbid right 2");
    EXPECT_EQ(again.find("Theory"), nullptr);
}

struct Agreement {
    Rule rule;
    const char* recorded;
    const char* wanted;
    bool agrees;
};

TEST(FileSettings, EachRuleTellsWhatARunMayTake) {
    const Agreement cases[] = {
        {Rule::Same, "on", "on", true},
        {Rule::Same, "on", "off", false},
        {Rule::Same, "", "", true},
        // A list of types: a run may cover fewer, in any order, never another.
        {Rule::Within, "7 6 1 3", "3 6", true},
        {Rule::Within, "3", "3 5", false},
        {Rule::Within, "3 5", "", true},
        // What the invariant is: its digest read as a number, in capitals too.
        {Rule::Identity, "120 Ishibashi labels, 849DDEEB61CD7546",
         "120 Ishibashi labels, 849ddeeb61cd7546", true},
        {Rule::Identity, "120 Ishibashi labels, 849ddeeb61cd7546",
         "121 Ishibashi labels, 849ddeeb61cd7546", false},
        {Rule::Identity, "120 Ishibashi labels, 849ddeeb61cd7546",
         "120 Ishibashi labels, 849ddeeb61cd7547", false},
    };
    for (const Agreement& c : cases)
        EXPECT_EQ(agrees(c.rule, c.recorded, c.wanted), c.agrees)
            << c.recorded << " / " << c.wanted;
}

// A record that does not name a setting cannot tell it: it differs from every value. A quartet
// search may cover fewer types than its files' record names, not other boundaries.
TEST(FileSettings, ASettingTheRecordDoesNotNameDiffersWhereTheRowSaysSo) {
    const SettingsRecord run = record({{"Command", "scan hodge_numbers"},
                                       {"MIPF random", "0"},
                                       {"loop start", "0"},
                                       {"ZNX_VERSION", "off"}});
    const SettingsRecord written =
        record({{"Command", "scan hodge_numbers"}, {"MIPF random", "0"}, {"loop start", "100"}});
    EXPECT_EQ(texts(differences(Files::HodgeNumbers, written, run)),
              (std::vector<std::string>{"loop start: 100 -> 0", "ZNX_VERSION: ? -> off"}));
    EXPECT_EQ(texts(differences(Files::InvariantData, run, run)), std::vector<std::string>{});
    const SettingsRecord search = record({{"SM_search Nfamily", "3"},
                                          {"ZNX_VERSION", "off"},
                                          {"types", "3"},
                                          {"boundaries", "81 * * *"}});
    const SettingsRecord files = record({{"types", "7 6 1 3"}, {"boundaries", "* * * *"}});
    EXPECT_EQ(texts(differences(Files::QuartetSearch, files, search)),
              (std::vector<std::string>{"SM_search Nfamily: ? -> 3", "ZNX_VERSION: ? -> off",
                                        "boundaries: * * * * -> 81 * * *"}));
    EXPECT_EQ(texts(differences(Files::QuartetSearch, search, files)),
              (std::vector<std::string>{"types: 3 -> 7 6 1 3", "boundaries: 81 * * * -> * * * *"}));
}

// The values now of the settings a run records, in the order of the row, with those its command
// decides given by the run; a setting not compared yet is not recorded.
TEST(FileSettings, ARunRecordsTheRowsComparedSettingsInOrder) {
    const SettingsRecord r =
        SettingsRecord::current(Files::HodgeNumbers, {{"Command", "collect hodge_numbers"},
                                                      {"Numbering", "as met, repeats counted"}});
    std::vector<std::string> names;
    for (const RecordEntry& e : r.entries())
        names.push_back(e.name);
    std::vector<std::string> expected;
    for (const Setting& s : fileGroup(Files::HodgeNumbers).settings)
        expected.push_back(s.name);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(r.find("Command")->value, "collect hodge_numbers");
    EXPECT_EQ(r.find("loop start")->value, "0");
    EXPECT_EQ(r.find("ZNX_VERSION")->value, "off");
    const SettingsRecord search = SettingsRecord::current(Files::QuartetSearch, {{"types", "3"}});
    for (const RecordEntry& e : search.entries())
        EXPECT_TRUE(findSetting(Files::QuartetSearch, e.name)->recorded) << e.name;
}

// The line that says why files are moved aside names each setting and its two values, a primary
// selection by the number of its fields (it lists hundreds), the suffix the files get, that they
// are kept, and how to go on with them.
TEST(FileSettings, TheMoveAsideReportNamesTheSuffixAndCountsTheFields) {
    std::string massless = "564:";
    for (int f = 0; f < 564; f++)
        massless += " " + std::to_string(3 * f);
    struct Case {
        RecordEntry recorded, wanted;
        const char* says;
    };
    const Case cases[] = {
        {{"Primary selection", "all"},
         {"Primary selection", massless},
         "records a search with Primary selection all; this one is with Primary selection 564 "
         "fields:"},
        {{"Primary selection", "564: 1 2"},
         {"Primary selection", massless},
         "with Primary selection 564 fields; this one is with Primary selection 564 other "
         "fields:"},
        {{"Primary selection", "1: 0"},
         {"Primary selection", "all"},
         "with Primary selection 1 field; this one is with Primary selection all:"},
        {{"SM_search Nfamily", "1"},
         {"SM_search Nfamily", "3"},
         "with SM_search Nfamily 1; this one is with SM_search Nfamily 3:"},
    };
    for (const Case& c : cases) {
        const std::string report =
            differenceReport("x.stat", "search", {{c.recorded, c.wanted, false}}, "_3");
        EXPECT_NE(report.find(c.says), std::string::npos) << report;
        EXPECT_EQ(report.find(" 1689"), std::string::npos) << "a field is listed: " << report;
        EXPECT_NE(report.find("moved aside with \"_3\" appended, kept whole beside those of this "
                              "one\nTo go on with that search instead, give its files back their "
                              "names (without \"_3\")"),
                  std::string::npos)
            << report;
    }
}

// The candidates of a generic search are those of every setting of its row but the tadpole
// solver's, which only their scan applies.
TEST(FileSettings, EverySettingButTheSolversDecidesTheCandidates) {
    for (const char* name : {"SM_search Nfamily", "Selection symmetric", "Requirements",
                             "Primary selection", "Subgroup start", "MIPF random",
                             "SM_search check_moebius", "Exceptional boundaries and Klein bottles"})
        EXPECT_TRUE(decidesCandidates(name)) << name;
    for (const char* name : {"Tadpole completeness", "Tadpole allow_OH_matter", "Tadpole max_iter",
                             "Tadpole check_solution", "types", "SM_search No_frac"})
        EXPECT_FALSE(decidesCandidates(name)) << name;
}

} // namespace
