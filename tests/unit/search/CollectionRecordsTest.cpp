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
    const Case cases[] = {
        {offForm, 36, CollectionSwitches{1, 0, 0, 0}},
        {onForm, 36, CollectionSwitches{1, 0, 0, 1}},
        {bare, 36, CollectionSwitches{0, 0, 0, 0}},
        {offForm + onForm, 36, CollectionSwitches{1, 0, 0, 1}},
        // A later record of another invariant, whose switches hold for it alone.
        {onForm + std::string(Record) +
             "set selection extension\nset selection automorphism\nselect invariant 35\n",
         36, CollectionSwitches{1, 0, 0, 1}},
        {std::string(Record) + "set selection extension\nset selection automorphism\n"
                               "select invariant 35\n",
         35, CollectionSwitches{0, 1, 1, 0}},
        {offForm, 35, std::nullopt},
        // The ordering before the switches, and the switch in force when the orientifolds were
        // listed after the invariant's line: the invariant was collected rejecting permutations.
        {std::string(Record) + "set ZNX_VERSION on\nset selection symmetric\n"
                               "set reject permutations\nselect invariant 36\n"
                               "set reject permutations off\nspectrum_action\n",
         36, CollectionSwitches{1, 0, 0, 1}},
        {"Set Selection Symmetric Off\r\nset Reject permutations on\r\nselect invariant 31\r\n",
         31, CollectionSwitches{0, 0, 0, 1}},
        {"", 36, std::nullopt},
    };
    testsupport::TempDir dir;
    const std::string file = dir.path() + "/N_036.mipf_data";
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::trunc) << c.text;
        bool unreadable = false;
        EXPECT_EQ(recordedCollection(file, c.invariant, &unreadable), c.expected) << c.text;
        EXPECT_FALSE(unreadable) << c.text;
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
    EXPECT_EQ(recordedCollection(dir.path() + "/absent.mipf_data", 36, &unreadable),
              std::nullopt);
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
