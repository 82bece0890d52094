// The collection switches read back from the records the searches leave: the last ".mipf_data"
// record that selects the invariant (a switch a record does not set was off), and the invariant
// line of a quartet search's ".stat".
#include "TestSupport.h"

#include "search/CollectionRecords.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

const char* const Record = "build cy 122224\nset outputfileprefix N\ncurrent 1 1 1 1 1 1 1 \n"
                           "compute spectrum\n";

TEST(CollectionRecords, TheLastRecordSelectingTheInvariantCounts) {
    struct Case {
        std::string text;
        int invariant;
        std::optional<CollectionSwitches> expected;
        // "Reject permutations" as the record leaves it after the selection; -7, the value given
        // in, where no record selects the invariant.
        int listed;
    };
    const std::string offForm = std::string(Record) +
                                "set selection symmetric\nset selection extension off\n"
                                "set reject permutations off\nset autostore off\n"
                                "select invariant 36\nspectrum_action\n";
    // Only the switches that are on, as the first versions wrote them.
    const std::string onForm = std::string(Record) +
                               "set selection symmetric\nset reject permutations\n"
                               "select invariant 36\nspectrum_action\n";
    const std::string bare = std::string(Record) + "select invariant 36\nspectrum_action\n";
    // The orientifolds listed with permutations kept, after the invariant was collected without.
    const std::string changedAfter = std::string(Record) +
                                     "set selection symmetric\nset reject permutations\n"
                                     "select invariant 36\nset reject permutations off\n"
                                     "spectrum_action\n";
    const std::string otherChangedAfter = std::string(Record) +
                                          "set reject permutations\nselect invariant 35\n"
                                          "set reject permutations off\nspectrum_action\n";
    const Case cases[] = {
        {offForm, 36, CollectionSwitches{1, 0, 0, 0}, 0},
        {onForm, 36, CollectionSwitches{1, 0, 0, 1}, 1},
        {bare, 36, CollectionSwitches{0, 0, 0, 0}, 0},
        {offForm + onForm, 36, CollectionSwitches{1, 0, 0, 1}, 1},
        // A later record of another invariant, whose switches hold for it alone.
        {onForm + std::string(Record) +
             "set selection extension\nset selection automorphism\nselect invariant 35\n",
         36, CollectionSwitches{1, 0, 0, 1}, 1},
        {std::string(Record) + "set selection extension\nset selection automorphism\n"
                               "select invariant 35\n",
         35, CollectionSwitches{0, 1, 1, 0}, 0},
        {offForm, 35, std::nullopt, -7},
        // The ordering before the switches, and the switch in force when the orientifolds were
        // listed after the invariant's line: the invariant was collected rejecting permutations.
        {std::string(Record) + "set ZNX_VERSION on\nset selection symmetric\n"
                               "set reject permutations\nselect invariant 36\n"
                               "set reject permutations off\nspectrum_action\n",
         36, CollectionSwitches{1, 0, 0, 1}, 0},
        // The listing is the last record's, as the collection is; another invariant's change
        // after its own line is its own.
        {changedAfter + onForm, 36, CollectionSwitches{1, 0, 0, 1}, 1},
        {onForm + changedAfter, 36, CollectionSwitches{1, 0, 0, 1}, 0},
        {onForm + otherChangedAfter, 36, CollectionSwitches{1, 0, 0, 1}, 1},
        {otherChangedAfter, 35, CollectionSwitches{0, 0, 0, 1}, 0},
        {"Set Selection Symmetric Off\r\nset Reject permutations on\r\nselect invariant 31\r\n"
         "Set Reject Permutations Off\r\n",
         31, CollectionSwitches{0, 0, 0, 1}, 0},
        {"", 36, std::nullopt, -7},
    };
    testsupport::TempDir dir;
    const std::string file = dir.path() + "/N_036.mipf_data";
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::trunc) << c.text;
        bool unreadable = false;
        int listed = -7;
        EXPECT_EQ(recordedCollection(file, c.invariant, &unreadable, &listed), c.expected)
            << c.text;
        EXPECT_EQ(listed, c.listed) << c.text;
        EXPECT_FALSE(unreadable) << c.text;
    }
}

// What the last record selecting the invariant names it by, after its number; none in a record
// written before records named it, and none from a line of another invariant or of a matrix.
TEST(CollectionRecords, TheIdentityIsThatOfTheLastRecordSelectingTheInvariant) {
    const InvariantIdentity first{40, "3bc34548698964b2", 0}, second{320, "245201aec9517d14", 1};
    struct Case {
        std::string text;
        std::optional<InvariantIdentity> expected;
    };
    const std::string selects = std::string(Record) + "start subgroup -1 -1\nselect invariant 36 ";
    const Case cases[] = {
        {selects + first.word() + "\nspectrum_action\n", first},
        {selects + first.word() + "\nspectrum_action\n" + selects + second.word() +
             "\nset reject permutations off\nspectrum_action\n",
         second},
        // Another invariant's record after it, a matrix line, an older line, another word.
        {selects + first.word() + "\nspectrum_action\n" + std::string(Record) +
             "select invariant 35 " + second.word() + "\nselect invariant (0)^2+(1)(2) " +
             second.word() + "\n",
         first},
        {selects + first.word() + "\nspectrum_action\n" + std::string(Record) +
             "select invariant 36\nspectrum_action\n",
         std::nullopt},
        {selects + "browse\n", std::nullopt},
        {std::string(Record) + "SELECT INVARIANT 36 " + first.word() + "\r\n", first},
    };
    testsupport::TempDir dir;
    const std::string file = dir.path() + "/N_036.mipf_data";
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::trunc) << c.text;
        std::optional<InvariantIdentity> identity{InvariantIdentity{1, "ff", 1}};
        EXPECT_TRUE(recordedCollection(file, 36, nullptr, nullptr, &identity)) << c.text;
        EXPECT_EQ(identity, c.expected) << c.text;
    }
}

TEST(CollectionRecords, ARecordThatCannotBeReadIsSaid) {
    testsupport::TempDir dir;
    const std::string folder = dir.path() + "/N_036.mipf_data";
    std::filesystem::create_directory(folder);
    bool unreadable = false;
    EXPECT_EQ(recordedCollection(folder, 36, &unreadable), std::nullopt);
    EXPECT_TRUE(unreadable);
    unreadable = false;
    EXPECT_EQ(recordedCollection(dir.path() + "/absent.mipf_data", 36, &unreadable), std::nullopt);
    EXPECT_FALSE(unreadable);
}

// The record beside a file named without a folder is in the working folder.
TEST(CollectionRecords, ARecordIsFoundBesideABareName) {
    testsupport::TempDir dir;
    std::ofstream(dir.path() + "/Susy_MIPF__031.mipf_data") << "select invariant 31\n";
    std::ofstream(dir.path() + "/Susy_MIPF__030[0:20].mipf_data") << "select invariant 30\n";
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    EXPECT_EQ(recordedSwitchesFile("Susy_MIPF_", 31), "Susy_MIPF__031.mipf_data");
    EXPECT_EQ(recordedSwitchesFile("Susy_MIPF_", 30), "Susy_MIPF__030[0:20].mipf_data");
    EXPECT_EQ(recordedSwitchesFile("Susy_MIPF_", 3), "");
    std::filesystem::current_path(before);
    EXPECT_EQ(recordedSwitchesFile(dir.path() + "/Susy_MIPF_", 31),
              dir.path() + "/Susy_MIPF__031.mipf_data");
}

// A record an earlier version named with four digits (while more than 999 invariants were stored)
// is the invariant's record as much as one of three; where both stand, the one of three digits,
// whose name the invariant's files have now; never one of another number whose digits begin the
// same.
TEST(CollectionRecords, ARecordOfEitherWidthIsFound) {
    testsupport::TempDir dir;
    const std::string base = dir.path() + "/Susy_MIPF_";
    std::ofstream(base + "_0040[0:20].mipf_data") << "select invariant 40\n";
    std::ofstream(base + "_0400.mipf_data") << "select invariant 400\n";
    std::ofstream(base + "_1040.mipf_data") << "select invariant 1040\n";
    EXPECT_EQ(recordedSwitchesFile(base, 40), base + "_0040[0:20].mipf_data");
    EXPECT_EQ(recordedSwitchesFile(base, 400), base + "_0400.mipf_data");
    EXPECT_EQ(recordedSwitchesFile(base, 1040), base + "_1040.mipf_data");
    EXPECT_EQ(recordedSwitchesFile(base, 4), "");
    std::ofstream(base + "_040.mipf_data") << "select invariant 40\n";
    EXPECT_EQ(recordedSwitchesFile(base, 40), base + "_040.mipf_data");
}

TEST(CollectionRecords, TheStatFileNamesTheSwitchesOfItsInvariant) {
    testsupport::TempDir dir;
    const std::string stat = dir.path() + "/N_016.stat";
    const std::string head = "Tensor product: 14444\nSymmetric (Permutations suppressed)\n"
                             "-----------------------------------------------\n";
    std::ofstream(stat) << head
                        << ">   16   258    30    42   5   9  27 224 >   258 | 1001 2 2 | 1 66 \n"
                           "    Type 3:   0:3(5040)<0+,5040->\n";
    EXPECT_EQ(statCollection(stat), (CollectionSwitches{1, 0, 0, 1}));
    // Symmetric off, automorphism on, extension on, permutations kept.
    std::ofstream(stat, std::ios::trunc) << head << ">   16   258 >   258 | 0110 2 2 | 1 66 \n";
    EXPECT_EQ(statCollection(stat), (CollectionSwitches{0, 1, 1, 0}));
    // A search ended before its invariant line: nothing to compare.
    std::ofstream(stat, std::ios::trunc) << head << ">   16   258    30    42   5   9  27 224 > ";
    EXPECT_EQ(statCollection(stat), std::nullopt);
}

} // namespace
