// What a search's record names, read whole from its ".mipf_data" and ".settings" by every reader,
// and put in force for a reader with the user's own settings back after it.
#include "TestSupport.h"

#include "base/Parameters.h"
#include "modular/Invariants.h"
#include "search/RecordedSearch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using filesettings::Reapplied;

const char* const Built = "build cy 22266\nset outputfileprefix N\ncurrent 1 1 1 1 1 1 \n"
                          "compute spectrum\n";

std::map<std::string, std::string> valuesOf(const RecordedSearch& r) {
    std::map<std::string, std::string> v;
    for (const auto& e : r.values)
        v[e.name] = e.value;
    return v;
}

class RecordedSearchFiles : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text) {
        const std::string file = dir.path() + "/" + name;
        std::ofstream(file, std::ios::trunc) << text;
        return file;
    }
    testsupport::TempDir dir;
};

// A block as this version writes it names everything it rebuilds: the ordering of the build, the
// requirements (none by their absence), the lines of the settings the search's lines depend on,
// the subgroup start and the identity.
TEST_F(RecordedSearchFiles, ABlockOfThisVersionNamesWhatItRebuilds) {
    const std::string record = write(
        "r.mipf_data", std::string("set ZNX_VERSION on\n") + Built +
                           "set selection symmetric off\nset selection extension off\n"
                           "set selection automorphism\nset reject permutations\n"
                           "set require left 2 3\nset forbid right  5\n"
                           "set selection automorphism 1:1\nset autostore off\n"
                           "set sm_search nfamily 2\nset maxperm 5\nset custom_perm ~/Perms\n"
                           "start subgroup 3 1\nselect invariant 36 288:FD6E973F6A2FE7D6:ZNX\n"
                           "set reject permutations off\nspectrum_action\n");
    const RecordedSearch r = readRecordedSearch(record, "", 36);
    EXPECT_TRUE(r.recorded);
    EXPECT_FALSE(r.earlierVersion);
    EXPECT_EQ(r.switches, (CollectionSwitches{0, 0, 1, 1}));
    EXPECT_EQ(r.listedReject, 0);
    EXPECT_EQ(r.identity, (InvariantIdentity{288, "fd6e973f6a2fe7d6", 1}));
    const auto v = valuesOf(r);
    EXPECT_EQ(v.at("ZNX_VERSION"), "on");
    EXPECT_EQ(v.at("Requirements"),
              "set require left 2 3; set forbid right  5; set selection automorphism 1:1");
    EXPECT_EQ(v.at("SM_search Nfamily"), "2");
    EXPECT_EQ(v.at("Maxperm"), "5");
    // A file name keeps its case.
    EXPECT_EQ(v.at("Permutations file"), "~/Perms");
    EXPECT_EQ(v.at("Subgroup start"), "3 1");
    // Another invariant's block is not this one's.
    EXPECT_FALSE(readRecordedSearch(record, "", 35).recorded);
}

// ".settings" holds the other settings; where a block states a value, the block's counts (the
// start the number was counted from, which the start in force when the search ran need not be).
TEST_F(RecordedSearchFiles, TheSettingsHoldWhatTheBlockDoesNotSay) {
    const std::string settings =
        write("r.settings", "Selection symmetric: on\nSelection extension: off\n"
                            "Selection automorphism: off\nReject permutations: on (off after the "
                            "selection)\nSM_search Nfamily: 1\nTadpole completeness: 0\n"
                            "ZNX_VERSION: off\nMoebius security_level: 1\nRequirements: none\n"
                            "Primary selection: 1: 0\nSubgroup start: 5 0\n"
                            "Invariant: 288 Ishibashi labels, FD6E973F6A2FE7D6\n");
    const RecordedSearch alone = readRecordedSearch("", settings, 36);
    EXPECT_TRUE(alone.recorded);
    EXPECT_EQ(alone.switches, (CollectionSwitches{1, 0, 0, 1}));
    EXPECT_EQ(alone.listedReject, 0);
    EXPECT_EQ(alone.identity, (InvariantIdentity{288, "fd6e973f6a2fe7d6", 0}));
    auto v = valuesOf(alone);
    EXPECT_EQ(v.at("Moebius security_level"), "1");
    EXPECT_EQ(v.at("Primary selection"), "1: 0");
    EXPECT_EQ(v.at("Subgroup start"), "5 0");
    // The tadpole solver's settings are the reader's own.
    EXPECT_EQ(v.count("Tadpole completeness"), 0u);
    const std::string record =
        write("r.mipf_data", std::string(Built) + "set sm_search nfamily 3\n"
                                                  "start subgroup 3 1\nselect invariant 36 "
                                                  "288:fd6e973f6a2fe7d6:new\nspectrum_action\n");
    v = valuesOf(readRecordedSearch(record, settings, 36));
    EXPECT_EQ(v.at("SM_search Nfamily"), "3");
    EXPECT_EQ(v.at("Subgroup start"), "3 1");
    EXPECT_EQ(v.at("Moebius security_level"), "1");
}

// What a block states after its selection line is in force for the search, not for the numbering:
// a subgroup start set after the invariant was selected.
TEST_F(RecordedSearchFiles, WhatFollowsTheSelectionIsTheSearchsOwn) {
    const std::string record =
        write("r.mipf_data", std::string(Built) +
                                 "start subgroup -1 -1\nselect invariant 36 288:ab:new\n"
                                 "start subgroup 1 0\nset maxperm 9\nspectrum_action\n");
    const RecordedSearch r = readRecordedSearch(record, "", 36);
    EXPECT_EQ(valuesOf(r).at("Subgroup start"), "none");
    EXPECT_EQ(valuesOf(r).count("Maxperm"), 0u);
    ASSERT_EQ(r.afterSelection.size(), 2u);
    EXPECT_EQ(r.afterSelection[0].text(), "Subgroup start 1 0");
    EXPECT_EQ(r.afterSelection[1].text(), "Maxperm 9");
}

// A block a search of an earlier version wrote has no identity and no subgroup start: it numbered
// from none. One written by hand (no spectrum computed) is no such block.
TEST_F(RecordedSearchFiles, ABlockOfAnEarlierVersionIsToldFromOneWrittenByHand) {
    struct Case {
        std::string text;
        bool earlier;
    };
    const Case cases[] = {
        {std::string(Built) + "set selection symmetric off\nset reject permutations\n"
                              "set autostore off\nset sm_search nfamily 3\nselect invariant 31\n"
                              "spectrum_action\n",
         true},
        {std::string(Built) + "start subgroup -1 -1\nselect invariant 31\nspectrum_action\n",
         false},
        {std::string(Built) + "select invariant 31 288:fd6e973f6a2fe7d6:new\nspectrum_action\n",
         false},
        {"set selection symmetric off\nset reject permutations on\nselect invariant 31\n", false},
    };
    for (const Case& c : cases) {
        const RecordedSearch r = readRecordedSearch(write("r.mipf_data", c.text), "", 31);
        EXPECT_EQ(r.earlierVersion, c.earlier) << c.text;
        if (c.earlier) {
            EXPECT_EQ(valuesOf(r).at("Subgroup start"), "none") << c.text;
        }
    }
}

// An earlier version wrote "set ZNX_VERSION on" after the build whether the theory was built in the
// older ordering or switched to it after its build, and its ".settings" says "on" either way: the
// ordering of the build is untold unless a line before the build says it, or the reader has the
// older ordering in force, and the identity of ".settings" is then taken in the ordering so said.
TEST_F(RecordedSearchFiles, AnEarlierVersionsOrderingIsUntoldUnlessALineBeforeTheBuildSaysIt) {
    const std::string settings =
        write("r.settings", "Selection symmetric: off\nReject permutations: on\nZNX_VERSION: on\n"
                            "Invariant: 192 Ishibashi labels, b960f1e16589d008\n");
    const std::string rest = "set outputfileprefix N\ncurrent 1 1 1 1 1 1 \ncompute spectrum\n"
                             "set ZNX_VERSION on\nset autostore off\nselect invariant 15\n"
                             "spectrum_action\n";
    struct Case {
        const char* before;
        int inForce; // ZNX_VERSION as the reader has it
        bool untold;
        const char* built; // the value of ZNX_VERSION the theory is built under
        int identityOrdering;
    };
    const Case cases[] = {
        {"", 0, true, "on", 1},
        {"", 1, false, "on", 1},
        {"set ZNX_VERSION on\n", 0, false, "on", 1},
        {"set ZNX_VERSION off\n", 0, false, "off", 0},
        {"set ZNX_VERSION off\n", 1, false, "off", 0},
    };
    if (!findInternalParameter("ZNX_VERSION"))
        addInternalParameter("ZNX_VERSION", "OFF", 't', 0);
    for (const Case& c : cases) {
        const std::string text = std::string(c.before) + "build cy 12466\n" + rest;
        setIntPar("ZNX_VERSION", c.inForce);
        const RecordedSearch r = readRecordedSearch(write("r.mipf_data", text), settings, 15);
        setIntPar("ZNX_VERSION", 0);
        EXPECT_TRUE(r.earlierVersion) << text;
        EXPECT_EQ(r.orderingUntold, c.untold) << text << c.inForce;
        const filesettings::RecordEntry* built = r.value("ZNX_VERSION");
        EXPECT_EQ(built ? built->value : std::string(), c.built) << text;
        ASSERT_TRUE(r.identity) << text;
        EXPECT_EQ(r.identity->ordering, c.identityOrdering) << text;
    }
}

// A block cut short (a run killed as it wrote it) ends where the next one builds: the switches of
// the cut one are not the next one's.
// A number of the record is read as the replay reads it: wholly a decimal integer that fits. A
// line whose number the replay refuses selects nothing and starts no subgroup; a block whose start
// cannot be read is refused.
TEST_F(RecordedSearchFiles, ARecordsNumbersAreReadAsTheReplayReadsThem) {
    struct Case {
        const char* selection;
        bool selects;
    };
    const Case selections[] = {{"select invariant 15", true},
                               {"select invariant  15 ", true},
                               {"select invariant 015", true},
                               {"select invariant 15x", false},
                               {"select invariant 4294967311", false},
                               {"select invariant 1.5e1", false},
                               {"select invariant", false}};
    for (const Case& c : selections) {
        const std::string text = std::string(Built) + "start subgroup 3 1\n" + c.selection +
                                 " 288:fd6e973f6a2fe7d6:new\nspectrum_action\n";
        const RecordedSearch r = readRecordedSearch(write("r.mipf_data", text), "", 15);
        EXPECT_EQ(r.recorded, c.selects) << c.selection;
    }
    for (const char* start : {"start subgroup 3x 1", "start subgroup 3 4294967297",
                              "start subgroup 3 1 2", "start subgroup 3"}) {
        const std::string text =
            std::string(Built) + start +
            "\nselect invariant 15 288:fd6e973f6a2fe7d6:new\nspectrum_action\n";
        const RecordedSearch r = readRecordedSearch(write("r.mipf_data", text), "", 15);
        EXPECT_TRUE(r.recorded) << start;
        EXPECT_NE(r.damage.find(start), std::string::npos) << start << ": " << r.damage;
        EXPECT_EQ(r.value("Subgroup start"), nullptr) << start;
    }
}

// A search's block (its output prefix after the build) cut of its "compute spectrum" may be an
// earlier version's, which numbered otherwise: without a name of its invariant, in the block or in
// ".settings", it is refused; a block written by hand, or one whose ".settings" names the
// invariant, is read.
TEST_F(RecordedSearchFiles, ASearchsBlockCutOfItsComputeLineNamesNoInvariant) {
    const std::string cut = "build cy 22266\nset outputfileprefix N\ncurrent 1 1 1 1 1 1 \n"
                            "set selection symmetric off\nset reject permutations\n"
                            "set autostore off\nselect invariant 31\nspectrum_action\n";
    const RecordedSearch refused = readRecordedSearch(write("c.mipf_data", cut), "", 31);
    EXPECT_TRUE(refused.recorded);
    EXPECT_FALSE(refused.earlierVersion);
    EXPECT_NE(refused.damage.find("compute spectrum"), std::string::npos) << refused.damage;
    const std::string settings =
        write("c.settings", "Invariant: 288 Ishibashi labels, FD6E973F6A2FE7D6\n");
    EXPECT_EQ(readRecordedSearch(write("c.mipf_data", cut), settings, 31).damage, "");
    EXPECT_EQ(readRecordedSearch(write("h.mipf_data", "build cy 22266\nselect invariant 31\n"
                                                      "spectrum_action\n"),
                                 "", 31)
                  .damage,
              "");
    EXPECT_EQ(readRecordedSearch(write("n.mipf_data", std::string(Built) +
                                                          "select invariant 31\nspectrum_action\n"),
                                 "", 31)
                  .damage,
              "");
}

TEST_F(RecordedSearchFiles, ACutBlockEndsWhereTheNextBuilds) {
    const std::string record =
        write("r.mipf_data", std::string(Built) + "set selection automorphism\n" + Built +
                                 "set selection symmetric\nset reject permutations\n"
                                 "start subgroup -1 -1\nselect invariant 36 288:ab:new\n");
    const RecordedSearch r = readRecordedSearch(record, "", 36);
    EXPECT_EQ(r.switches, (CollectionSwitches{1, 0, 0, 1}));
}

// Two searches of one number (the later after "start subgroup 3 1", on another invariant) share
// a ".mipf_data"; the first one's files, moved aside, given back their names: its ".settings"
// names its invariant, and its block is the one read. Without a ".settings", or with one naming
// neither, the last block.
TEST_F(RecordedSearchFiles, TheBlockOfTheInvariantTheSettingsNameIsRead) {
    const std::string record =
        write("r.mipf_data", std::string(Built) + "set maxperm 7\nstart subgroup -1 -1\n" +
                                 "select invariant 36 288:fd6e973f6a2fe7d6:new\nspectrum_action\n" +
                                 Built + "start subgroup 3 1\n" +
                                 "select invariant 36 288:e74cb5a668133fcf:new\nspectrum_action\n");
    const auto read = [&](const std::string& named) {
        const std::string settings =
            named.empty() ? ""
                          : write("r.settings", "Invariant: 288 Ishibashi labels, " + named + "\n");
        return readRecordedSearch(record, settings, 36);
    };
    const RecordedSearch first = read("FD6E973F6A2FE7D6");
    EXPECT_EQ(first.identity, (InvariantIdentity{288, "fd6e973f6a2fe7d6", 0}));
    EXPECT_EQ(valuesOf(first)["Subgroup start"], "none");
    EXPECT_EQ(valuesOf(first)["Maxperm"], "7");
    for (const std::string named : {"", "0123456789abcdef"}) {
        const RecordedSearch last = read(named);
        EXPECT_EQ(last.identity, (InvariantIdentity{288, "e74cb5a668133fcf", 0})) << named;
        EXPECT_EQ(valuesOf(last)["Subgroup start"], "3 1") << named;
    }
}

// The record of the lines of a ".models" input: its ".mipf_data" of the same name where that
// selects the line's invariant, with the ".settings" beside where that names no other invariant
// (joined files of two searches); without a ".mipf_data", the ".settings" alone. The one a scan
// writes for results whose lines had no search's record there, marked as its own, is no record
// of any line.
TEST_F(RecordedSearchFiles, TheInputsOwnRecordIsTheSearchsOfTheLine) {
    const std::string input = write("x.models", "");
    const std::string settings = "Selection symmetric: on\nReject permutations: on\n"
                                 "Invariant: 288 Ishibashi labels, aa\n";
    write("x.settings", settings);
    const auto alone = ownRecordedSearch(36, input);
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->settingsFile, dir.path() + "/x.settings");
    EXPECT_EQ(alone->switches, (CollectionSwitches{1, 0, 0, 1}));
    write("x.settings", settings + ScanOwnRecordEntry + ": scan tadpoles\n");
    EXPECT_TRUE(scanOwnRecord(dir.path() + "/x.settings"));
    EXPECT_FALSE(ownRecordedSearch(36, input));
    write("x.settings", settings);
    write("x.mipf_data", std::string(Built) + "start subgroup -1 -1\n" +
                             "select invariant 36 288:aa:new\nspectrum_action\n" + Built +
                             "start subgroup -1 -1\nselect invariant 12 656:bb:new\n" +
                             "spectrum_action\n");
    const auto own36 = ownRecordedSearch(36, input);
    ASSERT_TRUE(own36);
    EXPECT_EQ(own36->settingsFile, dir.path() + "/x.settings");
    const auto own12 = ownRecordedSearch(12, input);
    ASSERT_TRUE(own12);
    EXPECT_TRUE(own12->settingsFile.empty());
    EXPECT_EQ(own12->identity, (InvariantIdentity{656, "bb", 0}));
    EXPECT_EQ(own12->switches, (CollectionSwitches{0, 0, 0, 0}));
    // The ".mipf_data" of the name selects another invariant: its ".settings" is that one's.
    EXPECT_FALSE(ownRecordedSearch(20, input));
}

// Every setting taken from records is read back from the lines ".mipf_data" writes for it, so that
// the replay and the readers put the same value in force.
TEST_F(RecordedSearchFiles, TheLinesWrittenForASettingReadBackAsItsValue) {
    for (const filesettings::Setting* s : filesettings::settingsTakenFromRecords()) {
        if (s->reapplied->stage == Reapplied::Stage::Theory ||
            s->reapplied->stage == Reapplied::Stage::Selected)
            continue;
        const std::string value = s->name == "Subgroup start"      ? "3 1"
                                  : s->name == "Permutations file" ? "~/Perms"
                                  : s->name == "ZNX_VERSION"       ? "on"
                                  : s->name == "SM_search check_moebius" || s->name == "Orientifold"
                                      ? "off"
                                      : "7";
        std::string block = s->reapplied->stage == Reapplied::Stage::Build ? "" : Built;
        for (const std::string& line : s->reapplied->lines(value))
            block += line + "\n";
        if (s->reapplied->stage == Reapplied::Stage::Build)
            block += Built;
        block += "select invariant 4 10:ab:new\nspectrum_action\n";
        const auto v = valuesOf(readRecordedSearch(write("r.mipf_data", block), "", 4));
        ASSERT_EQ(v.count(s->name), 1u) << s->name << "\n" << block;
        EXPECT_EQ(v.at(s->name), value) << block;
    }
}

// The reader's record in force: the values of the search's settings put, "Autostore" off, and the
// user's own back when it ends; a value no setting takes is not put, and said.
class RecordInForceTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& [name, value, type] :
             {std::tuple{"Maxperm", "100000", 'i'}, std::tuple{"Maxcurrent", "1000", 'i'},
              std::tuple{"Autostore", "ON", 't'}, std::tuple{"ZNX_VERSION", "OFF", 't'},
              std::tuple{"SM_search Nfamily", "3", 'i'}})
            if (!findInternalParameter(name))
                addInternalParameter(name, value, type, 0);
        setIntPar("Maxperm", 100000);
        setIntPar("Maxcurrent", 1000);
        setIntPar("Autostore", 1);
        setIntPar("ZNX_VERSION", 0);
        setIntPar("SM_search Nfamily", 3);
        setSubgroupStart(-1, -1);
    }
    static int value(const char* name) { return *static_cast<const int*>(getIntParPointer(name)); }
};

TEST_F(RecordInForceTest, TheRecordsValuesHoldWhileItReadsAndTheUsersComeBack) {
    RecordedSearch search;
    search.values = {{"Maxperm", "5"},
                     {"Maxcurrent", "seven"},
                     {"SM_search Nfamily", "3"},
                     {"Subgroup start", "4 6"},
                     {"ZNX_VERSION", "on"}};
    search.orderingAfterBuild = 0;
    {
        testsupport::Captured said;
        RecordInForce inForce(search);
        EXPECT_EQ(value("Maxperm"), 5);
        EXPECT_EQ(value("Maxcurrent"), 1000);
        EXPECT_EQ(value("ZNX_VERSION"), 1);
        // "Autostore" off, as the record sets it before a subgroup start.
        EXPECT_EQ(value("Autostore"), 0);
        int subgroup = 0, count = 0;
        getSubgroupStart(&subgroup, &count);
        EXPECT_EQ(subgroup, 4);
        EXPECT_EQ(count, 6);
        EXPECT_EQ(inForce.notPut(), std::vector<std::string>{"Maxcurrent seven"});
        EXPECT_NE(said.out().find("Settings as recorded in"), std::string::npos);
        EXPECT_NE(said.out().find("Maxperm 5"), std::string::npos);
        EXPECT_EQ(said.out().find("SM_search Nfamily"), std::string::npos) << said.out();
    }
    EXPECT_EQ(value("Maxperm"), 100000);
    EXPECT_EQ(value("ZNX_VERSION"), 0);
    EXPECT_EQ(value("Autostore"), 1);
    int subgroup = 0, count = 0;
    getSubgroupStart(&subgroup, &count);
    EXPECT_EQ(subgroup, -1);
    EXPECT_EQ(count, -1);
}

} // namespace
