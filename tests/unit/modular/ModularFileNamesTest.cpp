// Output file names of the current theory, by the rule of their steps: the prefix rules, the
// theory part of a block and of a tensor product, the extension or supersymmetry part, the width
// of the invariant number and the files of the older width it finds, the boundary-range tag, the
// directories made and the folders that cannot be written.
#include "modular/ModularFileNames.h"

#include "InvariantsTestHelpers.h"
#include "ModularTestHelpers.h"
#include "TestSupport.h"
#include "base/Defaults.h"
#include "base/Error.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "store/Storemanager.h"
#include "tensor/Coset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::contains;

void setText(const char* parameter, const std::string& value) {
    changeDefault(findInternalParameter(parameter)->DF, value.c_str());
}

class FileNames : public testing::Test {
protected:
    void SetUp() override {
        modulartest::registerModularParameters();
        invtest::registerParameters();
        flushErrors();
        unbufferErrors();
        resetInvariantStore();
        resetCurrentBulkToDiagonal();
        modulartest::useBlock(1, 1, 10);
    }
    void TearDown() override {
        setBoundaryLimitString(-1, 0);
        setSusySearch(1);
        (*getCurrentBulk())->MD->MIPF_id = 0;
        resetInvariantStore();
        TensorProduct* TP = getCurrentTensor();
        resetCoset(TP);
        setCosetMode(0);
        setCurrentTotals(nullptr, nullptr);
        initializeAlgebra();
        CFTChanged();
    }
    // Both checks refuse dir as output folder, for the reason given.
    static void expectRefusedOutputFolder(const std::string& dir, const std::string& why) {
        setText("OutputDir", dir);
        for (bool whole : {false, true}) {
            testsupport::Captured cap;
            EXPECT_FALSE(whole ? currentOutputFoldersWritable("test")
                               : outputDirectoryWritable("test"));
            const std::string reports = cap.err() + cap.out();
            EXPECT_TRUE(contains(reports, "Output folder " + dir + "/ cannot be written (" + why +
                                              "); nothing done"))
                << dir << "\n"
                << reports;
        }
    }
    // The name relative to the output directory.
    std::string name(const char* postfix) {
        const std::string full = getCurrentOutputFileName(postfix);
        EXPECT_EQ(full.rfind(out.path() + "/", 0), 0u) << full;
        return full.substr(out.path().size() + 1);
    }
    std::string extensionName(const char* postfix) {
        const std::string full = getCurrentOutputFileNameForExtension(postfix);
        EXPECT_EQ(full.rfind(out.path() + "/", 0), 0u) << full;
        return full.substr(out.path().size() + 1);
    }
    static void setInvariant(int identifier) { (*getCurrentBulk())->MD->MIPF_id = identifier; }
    // The count of automatic names stands for the number of stored invariants.
    static void storedInvariants(int count) {
        resetInvariantStore();
        for (int k = 0; k < count; k++)
            assignName();
        ASSERT_EQ(TotalInvariants(), count);
    }
    static void useProduct(int extension) {
        TensorProduct* TP = getCurrentTensor();
        resetCoset(TP);
        addTensorFactor(TP, SM_getData(1, 1, 2), 0);
        addTensorFactor(TP, SM_getData(1, 1, 2), 0);
        assignExtensionNumber(TP, extension);
        setCosetMode(1);
    }
    testsupport::TempOutputDir out;
};

// ---- The rule, row by row ----

struct NameCase {
    const char* label;
    const char* prefix;
    int susy;
    int invariant;
    int stored;
    const char* tag; // "" or "a:b"
    const char* postfix;
    const char* expected; // relative to the output directory
};

const NameCase blockCases[] = {
    {"DefaultPrefix", "N", 1, 0, 1, "", ".finish", "N_AlgebraA1_level_10/Susy_MIPF__000.finish"},
    {"EmptyPrefix", "", 1, 0, 1, "", ".stat", "AlgebraA1_level_10/Susy_MIPF__000.stat"},
    {"OneCharacterPrefix", "X", 1, 0, 1, "", ".stat", "X_AlgebraA1_level_10/Susy_MIPF__000.stat"},
    {"LongerPrefix", "runs", 1, 0, 1, "", ".stat", "runs/AlgebraA1_level_10/Susy_MIPF__000.stat"},
    {"PrefixWithSlash", "runs/x", 1, 0, 1, "", ".stat", "runs/x_000.stat"},
    {"PrefixAB", "a/b", 1, 7, 1, "", ".hsol", "a/b_007.hsol"},
    {"NonSusy", "N", 0, 7, 1, "", ".stat", "N_AlgebraA1_level_10/NonSusy_MIPF__007.stat"},
    {"ThreeDigits", "N", 1, 42, 12, "", ".stat", "N_AlgebraA1_level_10/Susy_MIPF__042.stat"},
    {"BeyondThreeDigits", "N", 1, 1234, 12, "", "", "N_AlgebraA1_level_10/Susy_MIPF__1234"},
    {"FiveWith12Stored", "N", 1, 5, 12, "", ".stat", "N_AlgebraA1_level_10/Susy_MIPF__005.stat"},
    {"FiveWith999Stored", "N", 1, 5, 999, "", ".stat", "N_AlgebraA1_level_10/Susy_MIPF__005.stat"},
    // The store's size is no part of the name: one invariant, one name.
    {"FiveWith1000Stored", "N", 1, 5, 1000, "", ".stat",
     "N_AlgebraA1_level_10/Susy_MIPF__005.stat"},
    {"FortyWith1200Stored", "N", 1, 40, 1200, "", ".stat",
     "N_AlgebraA1_level_10/Susy_MIPF__040.stat"},
    {"NineHundredNinetyNineWith1200Stored", "N", 1, 999, 1200, "", ".stat",
     "N_AlgebraA1_level_10/Susy_MIPF__999.stat"},
    {"ThousandWith1200Stored", "N", 1, 1000, 1200, "", ".stat",
     "N_AlgebraA1_level_10/Susy_MIPF__1000.stat"},
    {"BoundaryTag", "N", 1, 3, 1, "3:17", ".models",
     "N_AlgebraA1_level_10/Susy_MIPF__003[3:17].models"},
    {"TagAfterSlashPrefix", "runs/x", 1, 3, 1, "0:12", ".stat", "runs/x_003[0:12].stat"},
};

class BlockNames : public FileNames, public testing::WithParamInterface<NameCase> {};

TEST_P(BlockNames, FollowTheSteps) {
    const NameCase& c = GetParam();
    setText("OutputFilePrefix", c.prefix);
    setSusySearch(c.susy);
    storedInvariants(c.stored);
    setInvariant(c.invariant);
    const std::string tag = c.tag;
    if (tag.empty())
        setBoundaryLimitString(-1, 0);
    else
        setBoundaryLimitString(std::atoi(tag.c_str()), std::atoi(tag.c_str() + tag.find(':') + 1));
    const std::string got = name(c.postfix);
    EXPECT_EQ(got, c.expected);
    // The directory of the file is there to write into.
    const fs::path file = out.path() + "/" + got;
    EXPECT_TRUE(fs::is_directory(file.parent_path())) << file;
}

INSTANTIATE_TEST_SUITE_P(Rule, BlockNames, testing::ValuesIn(blockCases),
                         [](const testing::TestParamInfo<NameCase>& info) {
                             return std::string(info.param.label);
                         });

// ---- The number in a name, and the files of an older width ----

TEST(InvariantFileNumber, AtLeastThreeDigitsAndTheOlderSpelling) {
    struct Case {
        int number;
        std::vector<std::string> spellings;
    } cases[] = {{0, {"000", "0000"}},   {7, {"007", "0007"}}, {40, {"040", "0040"}},
                 {999, {"999", "0999"}}, {1000, {"1000"}},     {1040, {"1040"}},
                 {12345, {"12345"}}};
    for (const Case& c : cases) {
        EXPECT_EQ(invariantFileNumber(c.number), c.spellings.front()) << c.number;
        EXPECT_EQ(invariantFileNumbers(c.number), c.spellings) << c.number;
    }
}

// The digits after the stem are the number only where the name goes on with nothing, "." or "["
// after them: "040" is no file of invariant 40's in "0401.stat" nor in "040x".
TEST(InvariantFileNumber, DigitsInAName) {
    const std::string_view leaf = "Susy_MIPF__";
    struct Case {
        const char* name;
        const char* digits; // nullptr: none
    } cases[] = {{"Susy_MIPF__040.stat", "040"},
                 {"Susy_MIPF__0040.mipf_data", "0040"},
                 {"Susy_MIPF__040[3:17].models", "040"},
                 {"Susy_MIPF__1040", "1040"},
                 {"Susy_MIPF__040x.stat", nullptr},
                 {"Susy_MIPF__.stat", nullptr},
                 {"Susy_MIPF__unnumbered_288_ab.stat", nullptr},
                 {"NonSusy_MIPF__040.stat", nullptr},
                 {"Susy_MIPF_040.stat", nullptr}};
    for (const Case& c : cases) {
        const auto digits = invariantDigitsInName(c.name, leaf);
        if (c.digits)
            EXPECT_EQ(digits.value_or("(none)"), c.digits) << c.name;
        else
            EXPECT_FALSE(digits) << c.name << " " << *digits;
    }
}

// A folder with the files of an earlier version, named with four digits while more than 999
// invariants were stored: each is found where it stands, and a new file of the invariant takes
// their name while no file of three digits stands; files of other invariants whose digits begin
// the same do not count.
TEST_F(FileNames, FilesOfTheOlderWidthAreFoundAndContinued) {
    const std::string folder = out.path() + "/N_AlgebraA1_level_10/";
    fs::create_directories(folder);
    setInvariant(40);
    for (int stored : {1, 1200}) {
        storedInvariants(stored);
        EXPECT_EQ(name(".none"), "N_AlgebraA1_level_10/Susy_MIPF__040.none") << stored;
    }
    // Files of invariants 400 and 4 are no files of 40.
    std::ofstream(folder + "Susy_MIPF__0400.mipf_data") << "x";
    std::ofstream(folder + "Susy_MIPF__0004.mipf_data") << "x";
    EXPECT_EQ(name(".none"), "N_AlgebraA1_level_10/Susy_MIPF__040.none");
    for (const char* older : {"Susy_MIPF__0040[3:17].models", "Susy_MIPF__0040.mipf_data"}) {
        std::ofstream(folder + older) << "x";
        for (int stored : {1, 1200}) {
            storedInvariants(stored);
            EXPECT_EQ(name(".none"), "N_AlgebraA1_level_10/Susy_MIPF__0040.none") << older;
            EXPECT_EQ(plannedOutputFileName(".stat"), folder + "Susy_MIPF__0040.stat");
            EXPECT_EQ(std::string(getCurrentHeteroticOutputFileName(".heterotic")),
                      folder + "Susy_MIPF__0040.heterotic");
        }
    }
    setBoundaryLimitString(3, 17);
    EXPECT_EQ(name(".models"), "N_AlgebraA1_level_10/Susy_MIPF__0040[3:17].models");
    setBoundaryLimitString(-1, 0);
    std::ofstream(folder + "Susy_MIPF__0040.none");
    // Another invariant of the same folder is named by its own files.
    setInvariant(4);
    EXPECT_EQ(name(".none"), "N_AlgebraA1_level_10/Susy_MIPF__0004.none");
    setInvariant(41);
    EXPECT_EQ(name(".none"), "N_AlgebraA1_level_10/Susy_MIPF__041.none");
    // Once a file of three digits stands (an earlier version's second set), new files take that
    // name; each file standing is still found where it is, the one of three digits where both are.
    setInvariant(40);
    std::ofstream(folder + "Susy_MIPF__040.stat") << "x";
    EXPECT_EQ(name(".settings"), "N_AlgebraA1_level_10/Susy_MIPF__040.settings");
    EXPECT_EQ(name(".none"), "N_AlgebraA1_level_10/Susy_MIPF__0040.none");
    EXPECT_EQ(name(".stat"), "N_AlgebraA1_level_10/Susy_MIPF__040.stat");
    std::ofstream(folder + "Susy_MIPF__040.none");
    EXPECT_EQ(name(".none"), "N_AlgebraA1_level_10/Susy_MIPF__040.none");
    fs::remove(folder + "Susy_MIPF__040.stat");
    fs::remove(folder + "Susy_MIPF__040.none");
    EXPECT_EQ(name(".settings"), "N_AlgebraA1_level_10/Susy_MIPF__0040.settings");
}

// An earlier version's two sets of one invariant: a generic search after a collection (four
// digits) and a quartet search without (three). Each file is found where it stands, and a name
// without a file takes the width of the search's record, so that the names made from one another
// (".settings" from ".analysed", ".models" from the bare stem) stay in the set they are read with;
// with the record under both widths, or under neither, the width written now.
TEST_F(FileNames, AnEarlierVersionsTwoSetsAreEachReadWhole) {
    const std::string folder = out.path() + "/N_AlgebraA1_level_10/";
    fs::create_directories(folder);
    setInvariant(40);
    storedInvariants(1);
    for (const char* f : {"Susy_MIPF__0040.mipf_data", "Susy_MIPF__0040.none",
                          "Susy_MIPF__0040.settings", "Susy_MIPF__040.stat",
                          "Susy_MIPF__040.trace", "Susy_MIPF__0040[3:17].settings"})
        std::ofstream(folder + f) << "x";
    struct Case {
        const char* postfix;
        const char* digits;
    } cases[] = {{".none", "0040"},     {".settings", "0040"}, {".mipf_data", "0040"},
                 {".stat", "040"},      {".trace", "040"},     {".analysed", "0040"},
                 {".models", "0040"},   {"", "0040"},          {".msol", "0040"}};
    for (const Case& c : cases)
        EXPECT_EQ(name(c.postfix), std::string("N_AlgebraA1_level_10/Susy_MIPF__") + c.digits +
                                       c.postfix)
            << c.postfix;
    // A range's record is its own.
    setBoundaryLimitString(3, 17);
    EXPECT_EQ(name(".analysed"), "N_AlgebraA1_level_10/Susy_MIPF__0040[3:17].analysed");
    setBoundaryLimitString(5, 9);
    EXPECT_EQ(name(".analysed"), "N_AlgebraA1_level_10/Susy_MIPF__040[5:9].analysed");
    setBoundaryLimitString(-1, 0);
    std::ofstream(folder + "Susy_MIPF__040.settings") << "x";
    EXPECT_EQ(name(".analysed"), "N_AlgebraA1_level_10/Susy_MIPF__040.analysed");
    EXPECT_EQ(name(".none"), "N_AlgebraA1_level_10/Susy_MIPF__0040.none");
    fs::remove(folder + "Susy_MIPF__0040.settings");
    fs::remove(folder + "Susy_MIPF__040.settings");
    EXPECT_EQ(name(".analysed"), "N_AlgebraA1_level_10/Susy_MIPF__040.analysed");
}

// ---- Tensor products ----

TEST_F(FileNames, ProductWithExtensionNumber) {
    useProduct(3);
    EXPECT_EQ(name(".finish"), "N_TensorA1_2*A1_2/Ext3_000.finish");
    setText("OutputFilePrefix", "runs");
    setInvariant(7);
    EXPECT_EQ(name(".stat"), "runs/TensorA1_2*A1_2/Ext3_007.stat");
}

// Extension 0 is a number like any other; the supersymmetry flag is not read then.
TEST_F(FileNames, ExtensionZeroReplacesTheSupersymmetryPart) {
    useProduct(0);
    setSusySearch(0);
    EXPECT_EQ(name(".stat"), "N_TensorA1_2*A1_2/Ext0_000.stat");
}

TEST_F(FileNames, ProductWithoutExtension) {
    useProduct(-1);
    EXPECT_EQ(name(".stat"), "N_TensorA1_2*A1_2/Susy_MIPF__000.stat");
    setSusySearch(0);
    EXPECT_EQ(name(".stat"), "N_TensorA1_2*A1_2/NonSusy_MIPF__000.stat");
}

// In superstring mode a product's files are named after its model whatever "Heterotic factors"
// is, so that a search finds its files again after it changed; only the heterotic spectra leave
// out the gauge factors it counts.
TEST_F(FileNames, ProductNamedAfterTheModelWhateverHeteroticFactorsIs) {
    if (!findInternalParameter("Heterotic factors"))
        addInternalParameter("Heterotic factors", "1", 'i', 0);
    initializeCoset();
    TensorProduct* TP = getCurrentTensor();
    resetCoset(TP);
    for (int level : {1, 2, 3})
        addTensorFactor(TP, SM_getData(1, 1, level), 0);
    setCosetMode(1);
    setIntPar("Super", 1);
    for (int factors : {1, 2, 0}) {
        setIntPar("Heterotic factors", factors);
        EXPECT_EQ(name(".stat"), "N_TensorA1_2*A1_3/Susy_MIPF__000.stat") << factors;
        EXPECT_EQ(extensionName(".cases"), "N_TensorA1_2*A1_3/Susy_MIPF_.cases") << factors;
        EXPECT_EQ(currentModelName(), "A1_2*A1_3") << factors;
    }
    const std::string heterotic = getCurrentHeteroticOutputFileName(".heterotic");
    EXPECT_EQ(heterotic, out.path() + "/N_TensorA1_1*A1_2*A1_3/Susy_MIPF__000.heterotic");
    setIntPar("Heterotic factors", 2);
    EXPECT_EQ(std::string(getCurrentHeteroticOutputFileName(".heterotic")),
              out.path() + "/N_TensorA1_3/Susy_MIPF__000.heterotic");
    setIntPar("Heterotic factors", 1);
    setIntPar("Super", 0);
}

// A block has no extension number, whatever the product holds.
TEST_F(FileNames, BlockIgnoresTheProductsExtension) {
    useProduct(3);
    setCosetMode(0);
    EXPECT_EQ(name(".stat"), "N_AlgebraA1_level_10/Susy_MIPF__000.stat");
}

// ---- The extension variant ----

TEST_F(FileNames, ExtensionVariantHasNoInvariantNumber) {
    useProduct(3);
    setInvariant(7);
    EXPECT_EQ(extensionName(".cases"), "N_TensorA1_2*A1_2/Ext3.cases");
    setBoundaryLimitString(3, 17);
    EXPECT_EQ(extensionName(".cases"), "N_TensorA1_2*A1_2/Ext3[3:17].cases");
    setText("OutputFilePrefix", "runs/x");
    EXPECT_EQ(extensionName(".cases"), "runs/x[3:17].cases");
    setBoundaryLimitString(-1, 0);
    setText("OutputFilePrefix", "X");
    setSusySearch(0);
    useProduct(-1);
    EXPECT_EQ(extensionName(".cases"), "X_TensorA1_2*A1_2/NonSusy_MIPF_.cases");
}

// Each function has buffers of its own: a name of one survives a call of the other.
TEST_F(FileNames, EachFunctionKeepsItsOwnBuffer) {
    const char* plain = getCurrentOutputFileName(".a");
    const std::string kept = plain;
    getCurrentOutputFileNameForExtension(".b");
    EXPECT_EQ(std::string(plain), kept);
}

// ---- Parameters read afresh ----

TEST_F(FileNames, FollowsOutputDirAtOnce) {
    testsupport::TempDir other{"names2"};
    setText("OutputDir", other.path() + "/deeper/");
    EXPECT_EQ(std::string(getCurrentOutputFileName(".x")),
              other.path() + "/deeper/N_AlgebraA1_level_10/Susy_MIPF__000.x");
    EXPECT_TRUE(fs::is_directory(other.path() + "/deeper/N_AlgebraA1_level_10"));
}

// "OutputFilePostfix" is registered and saved beside the prefix, but no name reads it.
TEST_F(FileNames, PostfixParameterIsNotRead) {
    if (!findInternalParameter("OutputFilePostfix"))
        addInternalParameter("OutputFilePostfix", "", 's', 1);
    setText("OutputFilePostfix", ".zz");
    EXPECT_EQ(name(".stat"), "N_AlgebraA1_level_10/Susy_MIPF__000.stat");
    EXPECT_EQ(extensionName(".cases"), "N_AlgebraA1_level_10/Susy_MIPF_.cases");
    setText("OutputFilePostfix", "");
}

// ---- The boundary-range tag ----

TEST_F(FileNames, BoundaryLimitString) {
    setBoundaryLimitString(3, 17);
    EXPECT_STREQ(getBoundaryLimitString(), "[3:17]");
    setBoundaryLimitString(0, 12);
    EXPECT_STREQ(getBoundaryLimitString(), "[0:12]");
    setBoundaryLimitString(-1, 12);
    EXPECT_STREQ(getBoundaryLimitString(), "");
}

TEST_F(FileNames, SusySearchStartsOn) {
    EXPECT_EQ(getSusySearch(), 1);
}

// ---- Folders that cannot be written ----

// No directory can be made below a plain file: one alert each, naming the directory, and the
// name stays in it, so that opening it fails; nothing goes to the shared temporary directory.
TEST_F(FileNames, UncreatableDirectoryIsReportedNotReplaced) {
    const std::string blocker = out.path() + "/file";
    std::ofstream(blocker) << "x";
    setText("OutputDir", blocker + "/below");
    const int before = getError("getCurrentOutputFileName", 0)->count;
    const int createBefore = getError("createDir", 0)->count;
    std::string got, ext;
    testsupport::Captured cap;
    got = getCurrentOutputFileName(".finish");
    EXPECT_EQ(getError("getCurrentOutputFileName", 0)->count, before + 1);
    ext = getCurrentOutputFileNameForExtension(".cases");
    EXPECT_EQ(getError("getCurrentOutputFileName", 0)->count, before + 2);
    EXPECT_EQ(getError("createDir", 0)->count, createBefore);
    const std::string reports = cap.err() + cap.out();
    const std::string directory = blocker + "/below/N_AlgebraA1_level_10/";
    EXPECT_EQ(got, directory + "Susy_MIPF__000.finish");
    EXPECT_EQ(ext, directory + "Susy_MIPF_.cases");
    const std::string alert = "Cannot write file " + directory +
                              "Susy_MIPF__000.finish: " + "directory " + directory +
                              " cannot be made";
    EXPECT_TRUE(contains(reports, alert)) << reports;
    EXPECT_FALSE(fs::exists(blocker + "/below"));
    EXPECT_FALSE(fs::exists("/tmp/Susy_MIPF__000.finish"));
}

// A background run ends on the report (exit code 1) instead of writing elsewhere.
void nameInBackground() {
    // The error output of a background run is standard output; the death test reads stderr.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    setBackground(1);
    getCurrentOutputFileName(".stat");
    std::exit(0);
}

TEST_F(FileNames, BackgroundRunEndsOnAnUncreatableDirectory) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string blocker = out.path() + "/file";
    std::ofstream(blocker) << "x";
    setText("OutputDir", blocker);
    EXPECT_EXIT(nameInBackground(), testing::ExitedWithCode(1),
                "Cannot write file .*/file/N_AlgebraA1_level_10/Susy_MIPF__000.stat: directory "
                ".* cannot be made");
}

// The folders a search writes are tried before it starts, those not made yet where they would be
// made, and nothing is left behind; a folder below a plain file is refused with a report naming
// it.
TEST_F(FileNames, OutputFoldersAreTriedBeforeASearch) {
    setText("OutputDir", out.path() + "/fresh");
    for (int made : {0, 1}) {
        if (made)
            fs::create_directories(out.path() + "/fresh/N_AlgebraA1_level_10");
        testsupport::Captured cap;
        EXPECT_TRUE(currentOutputFoldersWritable("test")) << cap.err() + cap.out();
        EXPECT_EQ(cap.err() + cap.out(), "");
        EXPECT_EQ(fs::exists(out.path() + "/fresh"), made == 1);
        if (made) {
            EXPECT_TRUE(fs::is_empty(out.path() + "/fresh/N_AlgebraA1_level_10"));
        }
    }
    const std::string blocker = out.path() + "/file";
    std::ofstream(blocker) << "x";
    for (const std::string& dir : {blocker, blocker + "/below"})
        expectRefusedOutputFolder(dir, "Not a directory");
}

// A symbolic link that leads nowhere, as the output folder, above it or as the folder of the
// theory, is refused before any work: the folder could not be made there.
TEST_F(FileNames, DanglingLinkIsNoOutputFolder) {
    const std::string link = out.path() + "/link";
    fs::create_symlink(out.path() + "/nowhere", link);
    for (const std::string& dir : {link, link + "/below"})
        expectRefusedOutputFolder(dir, "dangling symbolic link " + link);
    setText("OutputDir", out.path());
    fs::create_symlink(out.path() + "/nowhere", out.path() + "/N_AlgebraA1_level_10");
    testsupport::Captured cap;
    EXPECT_TRUE(outputDirectoryWritable("test"));
    EXPECT_FALSE(currentOutputFoldersWritable("test"));
    EXPECT_FALSE(fs::exists(out.path() + "/nowhere"));
}

// "~user" of a user that does not exist is no folder: refused before a search, and no name is
// placed beside the home folder or below the working folder.
TEST_F(FileNames, UnknownUserIsNoOutputFolder) {
    testsupport::TempHome home;
    testsupport::TempWorkingDir cwd;
    const std::string dir = "~no_such_user_tarvik/out";
    expectRefusedOutputFolder(dir, "no user no_such_user_tarvik");
    setText("OutputDir", dir);
    testsupport::Captured cap;
    const std::string got = getCurrentOutputFileName(".finish");
    const std::string reports = cap.err() + cap.out();
    EXPECT_TRUE(contains(reports, "Cannot write file " + dir +
                                      "/N_AlgebraA1_level_10/"
                                      "Susy_MIPF__000.finish: directory " +
                                      dir +
                                      "/N_AlgebraA1_level_10/ cannot be made (no user "
                                      "no_such_user_tarvik)"))
        << reports;
    EXPECT_EQ(got, dir + "/N_AlgebraA1_level_10/Susy_MIPF__000.finish");
    EXPECT_FALSE(fs::exists(home.path() + "no_such_user_tarvik"));
    EXPECT_FALSE(fs::exists(cwd.path() + "/~no_such_user_tarvik"));
    fs::remove_all(home.path() + "no_such_user_tarvik");
}

} // namespace
