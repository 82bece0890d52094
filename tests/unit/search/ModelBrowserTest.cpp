// The model browser's reading of a model database, up to the point where it rebuilds the theory
// (no tensor-product builder is installed in this program): missing files, the statistics and
// their flags, numbers outside the table, long words, models that are not there, the directory
// texts of the first browse only, the multiplicity check, and the simple-current ordering the
// database names.
#include "TestSupport.h"

#include "base/FileWrites.h"
#include "search/GenericSearchOrdering.h"
#include "search/ModelBrowser.h"
#include "search/ModelScan.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// "ModelDir" points at a fresh directory (or a path below it) while the scope lasts.
class ModelDirectory {
public:
    ModelDirectory() {
        for (const char* name : {"Invariant info_level", "Orientifold info_level"})
            if (!findInternalParameter(name))
                addInternalParameter(name, "0", 'i', 0);
        if (!findInternalParameter("ZNX_VERSION"))
            addInternalParameter("ZNX_VERSION", "OFF", 't', 0);
        savedOrdering = ordering();
        InternalParameter* ip = findInternalParameter("ModelDir");
        if (!ip)
            ip = addInternalParameter("ModelDir", ".", 's', 1);
        saved = ip->DF->value ? ip->DF->value : ".";
        use(dir.path());
        resetModelBrowser();
        setTensorProductBuilder(nullptr);
    }
    ~ModelDirectory() {
        use(saved);
        setIntPar("ZNX_VERSION", savedOrdering);
        resetModelBrowser();
    }
    static int ordering() { return *static_cast<const int*>(getIntParPointer("ZNX_VERSION")); }
    ModelDirectory(const ModelDirectory&) = delete;
    ModelDirectory& operator=(const ModelDirectory&) = delete;

    void use(const std::string& path) {
        changeDefault(findInternalParameter("ModelDir")->DF, path.c_str());
    }
    void write(const char* file, const std::string& text) const {
        std::ofstream(dir.path() + "/" + file) << text;
    }
    // The three files of one model 17 on 122224 invariant 36 with the given multiplicities in
    // "Models.data" and (3, 2, 1, 1) in its record: no chiral state, hypercharge
    // (1,0,-3,3)/6, one block each for c and d, two extra U(1)s.
    void writeModel17(const char* code, const char* dataMults) const {
        write("Models.stat", "0 17 1 4 U3U2U1U1_test -\n");
        write("Models.data", std::string("17 0 2 3 7 8 12 13 17 18 ") + dataMults + "\n");
        write("Models.list", model17Record(code) + "\n");
    }
    static std::string model17Record(const std::string& code) {
        std::string record = "0 0 0 0 3 2 1 1";
        for (int k = 8; k < 28; k++)
            record += " 0";
        return record + " 1 0 -3 3 6 0 0 1 0 0 0 1 0 0 0 0 0 0 0 2 0 1 -1 0 0 1 0 -2 17 -1 0 " +
               code + " 36";
    }
    const std::string& path() const { return dir.path(); }

private:
    testsupport::TempDir dir;
    std::string saved;
    int savedOrdering = 0;
};

std::string browse(int nr) {
    testsupport::Captured cap;
    BrowseGeneric(nr, 0);
    return cap.out() + cap.err();
}

std::string statistics(int nr, const ModelStatistics** table) {
    testsupport::Captured cap;
    *table = readModelStatistics(nr);
    return cap.out() + cap.err();
}

TEST(ModelBrowser, MissingFilesAreReportedAndEndTheBrowse) {
    struct Case {
        bool directory, list;
        const char* reported;
    };
    const Case cases[] = {{false, false, "The model database directory"},
                          {true, false, "The model list file"},
                          {true, true, "The model data file"}};
    for (const Case& c : cases) {
        ModelDirectory db;
        if (!c.directory)
            db.use(db.path() + "/absent");
        if (c.list)
            db.write("Models.list", "");
        db.write("Models.stat", "0 17 1 4 U3U2U1U1_test -\n");
        const std::string text = browse(17);
        EXPECT_TRUE(testsupport::contains(text, " Looking for data files in directory")) << text;
        EXPECT_TRUE(testsupport::contains(text, c.reported)) << text;
        EXPECT_FALSE(testsupport::contains(text, "Spectrum requested")) << text;
    }
}

TEST(ModelBrowser, SolutionFlagsOfTheStatistics) {
    struct Case {
        const char* flags;
        int flag;
        const char* text;
    };
    const Case cases[] = {
        {"*****#####", 2,
         "There is a solution to all tadpole conditions for this spectrum type\nwith an "
         "additional hidden sector, and also without a hidden sector.\nNOTE"},
        {"*****", 1,
         "There is a solution to all tadpole conditions for this spectrum type,\nwith an "
         "additional hidden sector.\nNOTE"},
        {"#####", 2, "There is a solution to all tadpole equations without hidden sector\nNOTE"},
        {"-", 0, "this spectrum type:        4\n-----"}};
    for (const Case& c : cases) {
        ModelDirectory db;
        db.write("Models.stat",
                 std::string("0 3 2 1 U1_other -\n0 17 1 4 U3U2U1U1_test ") + c.flags + "\n");
        const ModelStatistics* table = nullptr;
        const std::string text = statistics(17, &table);
        ASSERT_NE(table, nullptr) << text;
        EXPECT_EQ(table[17].flag, c.flag) << c.flags;
        EXPECT_EQ(table[17].identical, 1);
        EXPECT_EQ(table[17].invariants, 4);
        EXPECT_EQ(table[3].identical, 2);
        EXPECT_TRUE(testsupport::contains(
            text, "Spectrum requested: U3U2U1U1_test (model number 17)\n"
                  "Total number of chirally identical spectra in database:     1\n"))
            << text;
        EXPECT_TRUE(testsupport::contains(text, c.text)) << c.flags << "\n" << text;
        EXPECT_EQ(testsupport::contains(text, "NOTE"), c.flag != 0) << text;
    }
}

TEST(ModelBrowser, ANumberOutsideTheTableEndsTheReading) {
    for (const char* number : {"25000", "-3"}) {
        ModelDirectory db;
        db.write("Models.stat", std::string("0 ") + number + " 1 1 U1_x -\n0 17 1 4 U3 -\n");
        const ModelStatistics* table = nullptr;
        const std::string text = statistics(17, &table);
        EXPECT_EQ(table, nullptr) << number;
        EXPECT_TRUE(testsupport::contains(text, "Too many models in Models.stat file")) << text;
        EXPECT_TRUE(testsupport::contains(text, "position 2")) << text;
        EXPECT_FALSE(testsupport::contains(text, "Spectrum requested")) << text;
    }
}

TEST(ModelBrowser, LongNamesAndFlagsAreReadWhole) {
    ModelDirectory db;
    const std::string name(300, 'U'), flags = std::string(200, '-') + "#####";
    db.write("Models.stat", "0 16 1 1 " + name + " " + flags + "\n0 17 5 6 short *****\n");
    for (int nr : {16, 17}) {
        const ModelStatistics* table = nullptr;
        const std::string text = statistics(nr, &table);
        ASSERT_NE(table, nullptr) << text;
        EXPECT_EQ(table[16].flag, 2);
        EXPECT_EQ(table[17].flag, 1);
        EXPECT_EQ(table[17].invariants, 6);
        EXPECT_TRUE(testsupport::contains(text, "Spectrum requested: " +
                                                    (nr == 16 ? name : std::string("short"))))
            << text;
    }
}

TEST(ModelBrowser, ModelsThatAreNotThere) {
    ModelDirectory db;
    db.writeModel17("122224", "3 2 1 1");
    const ModelStatistics* table = nullptr;
    std::string text = statistics(18, &table);
    EXPECT_EQ(table, nullptr);
    EXPECT_TRUE(testsupport::contains(text, "Model nr. 18 is not contained in the database"))
        << text;
    // In the statistics, but neither in "Models.data" nor in "Models.list".
    db.write("Models.stat", "0 17 1 4 U3 -\n0 18 1 4 U3 -\n");
    text = browse(18);
    EXPECT_TRUE(
        testsupport::contains(text, "Model nr 18 not found in " + db.path() + "/Models.data"))
        << text;
    db.write("Models.data", "18 0 2 3 7 8 12 13 17 18 3 2 1 1\n");
    text = browse(18);
    EXPECT_TRUE(testsupport::contains(text, "Model nr 18 not found\n")) << text;
    EXPECT_FALSE(testsupport::contains(text, "Building Tensor product")) << text;
}

TEST(ModelBrowser, OnlyTheFirstBrowseLooksForTheFiles) {
    ModelDirectory db;
    db.writeModel17("999", "3 2 1 1");
    const std::string first = browse(17);
    const std::string second = browse(17);
    for (const std::string* text : {&first, &second}) {
        EXPECT_TRUE(testsupport::contains(*text, "Spectrum requested")) << *text;
        // An invalid code ends the browse before the multiplicities are looked at.
        EXPECT_TRUE(testsupport::contains(*text, "Building Tensor product 999, MIPF 36\n"))
            << *text;
        EXPECT_TRUE(testsupport::contains(*text, "invalid CY code 999")) << *text;
    }
    EXPECT_TRUE(testsupport::contains(first, "Looking for data files")) << first;
    EXPECT_FALSE(testsupport::contains(second, "Looking for data files")) << second;
}

TEST(ModelBrowser, StoredMultiplicitiesAreCompared) {
    ModelDirectory db;
    db.writeModel17("122224", "3 2 1 2");
    const std::string text = browse(17);
    const std::size_t mults = text.find("SM.mults  (3,2,1,2)\nv  (3,2,1,1)\n");
    ASSERT_NE(mults, std::string::npos) << text;
    EXPECT_NE(text.find("Multiplicity discrepancy", mults), std::string::npos) << text;
    db.writeModel17("122224", "3 2 1 1");
    EXPECT_FALSE(testsupport::contains(browse(17), "Multiplicity discrepancy"));
}

// Each number of the model's record and of its line of "Models.data" is checked as it is read:
// one past its range refuses the line, naming the file, the line and the field, before anything
// is built; the bounds themselves are taken. (The model number, field 57 of the record and 1 of
// the data, only picks the line.)
TEST(ModelBrowser, EveryNumberOfTheModelsLinesIsCheckedAsItIsRead) {
    struct File {
        const char* name;
        int fields;
        std::vector<std::pair<long long, long long>> ranges;
    };
    const long long Most = std::numeric_limits<int>::max();
    const long long M = LargestRecordMultiplicity, C = LargestRecordCount, Q = LargestRecordCharge;
    std::vector<std::pair<long long, long long>> list;
    const auto add = [&list](int n, long long low, long long high) {
        for (int k = 0; k < n; k++)
            list.emplace_back(low, high);
    };
    add(4, -2, 1);
    add(4, 0, M);
    add(20, -C, C);
    add(4, -Q, Q);
    add(1, 1, Q);
    add(2, -Q, Q);
    add(2, 0, M);
    add(2, -Q, Q);
    add(2, 0, M);
    add(6, -1, 1);
    add(1, 0, 19);
    add(8, -Q, Q);
    add(1, 0, Most);
    add(2, -1, Most);
    add(1, 0, Most);
    // -1: an invariant without a number.
    add(1, -1, Most);
    std::vector<std::pair<long long, long long>> data = {{0, Most}, {0, Most}};
    for (int k = 0; k < 8; k++)
        data.emplace_back(-1, Most);
    for (int k = 0; k < 4; k++)
        data.emplace_back(0, M);
    const File files[] = {{"Models.list", 61, list}, {"Models.data", 14, data}};
    for (const File& f : files) {
        ASSERT_EQ(static_cast<int>(f.ranges.size()), f.fields) << f.name;
        const bool isList = f.fields == 61;
        for (int k = 0; k < f.fields; k++) {
            if (k == (isList ? 56 : 0))
                continue;
            for (long long value : {f.ranges[k].first - 1, f.ranges[k].first, f.ranges[k].second,
                                    f.ranges[k].second + 1}) {
                ModelDirectory db;
                db.writeModel17("999", "3 2 1 1");
                std::istringstream line(isList ? ModelDirectory::model17Record("999")
                                               : "17 0 2 3 7 8 12 13 17 18 3 2 1 1");
                std::vector<std::string> words;
                for (std::string w; line >> w;)
                    words.push_back(w);
                words[static_cast<std::size_t>(k)] = std::to_string(value);
                std::string text;
                for (const std::string& w : words)
                    text += w + " ";
                db.write(f.name, text + "\n");
                const std::string out = browse(17);
                const bool inRange = value >= f.ranges[k].first && value <= f.ranges[k].second;
                // An invariant without a number is read, and the model is not built.
                if (isList && k == 60 && value == -1) {
                    EXPECT_TRUE(testsupport::contains(
                        out, "Model 17 was found on an invariant of 999 without a number"))
                        << out;
                    EXPECT_FALSE(testsupport::contains(out, "Building Tensor product")) << out;
                    continue;
                }
                const std::string named = "Line 1 of " + db.path() + "/" + f.name + ": field " +
                                          std::to_string(k + 1) + " (";
                EXPECT_EQ(testsupport::contains(out, named), !inRange)
                    << f.name << " field " << k + 1 << " = " << value << "\n"
                    << out;
                EXPECT_EQ(testsupport::contains(out, "Building Tensor product"), inRange)
                    << f.name << " field " << k + 1 << " = " << value << "\n"
                    << out;
                EXPECT_EQ(testsupport::contains(out, "; model 17 not browsed"), !inRange) << out;
            }
        }
    }
}

// A line that is not whole, or not of its file, ends the reading where it stands, named: zero
// bytes, junk, a number of more than int's digits, a field too many or too few, a line longer
// than any a search writes, a last line without its newline. Before the model's line it refuses
// the browse (whose line it is cannot be told); after it, it is not read. Blank lines and CR LF
// ends are no damage.
TEST(ModelBrowser, ALineThatIsNotWholeIsRefusedWhereItStands) {
    const std::string record = ModelDirectory::model17Record("999");
    struct Case {
        std::string line;
        const char* why;
    };
    const Case cases[] = {{std::string(5, '\0'), "1 field, not 61"},
                          {std::string(2, '\0') + record.substr(1),
                           "field 1 (group type) is not an integer (\"\\x00\\x00\")"},
                          {"junk " + record, "62 fields, not 61"},
                          {record.substr(2), "60 fields, not 61"},
                          {"12345678901234567890" + record.substr(1),
                           "field 1 (group type) is not an integer (\"12345678901234567890\")"},
                          {std::string(70000, '1'), "has a line longer than 65536 bytes (line 1)"}};
    for (const Case& c : cases)
        for (bool before : {true, false}) {
            ModelDirectory db;
            db.writeModel17("999", "3 2 1 1");
            db.write("Models.list",
                     before ? c.line + "\n" + record + "\n" : record + "\n" + c.line + "\n");
            const std::string out = browse(17);
            EXPECT_EQ(testsupport::contains(out, c.why), before) << c.why << "\n" << out;
            EXPECT_EQ(testsupport::contains(out, "Building Tensor product"), !before) << out;
        }
    ModelDirectory db;
    db.writeModel17("999", "3 2 1 1");
    db.write("Models.list", record);
    std::string out = browse(17);
    EXPECT_TRUE(testsupport::contains(out, "Line 1 of " + db.path() +
                                               "/Models.list: a last line without its newline"))
        << out;
    db.write("Models.list",
             "\n  \n" + std::regex_replace(record, std::regex(" "), " \t") + " \r\n");
    out = browse(17);
    EXPECT_TRUE(testsupport::contains(out, "Building Tensor product 999, MIPF 36")) << out;
    // "Models.stat" is read whole: a damaged line anywhere ends the browse.
    for (const char* stat : {"0 17 1 4 U3 -\n0 18 -1 4 U3 -\n", "0 17 1 4 U3\n",
                             "0 17 1 4 U3 - x\n", "0 17 1 4 U3 -\n0 18 1 4 U3 -"}) {
        db.write("Models.stat", stat);
        out = browse(17);
        EXPECT_TRUE(testsupport::contains(out, db.path() + "/Models.stat: ")) << out;
        EXPECT_TRUE(testsupport::contains(out, "; nothing browsed")) << out;
        EXPECT_FALSE(testsupport::contains(out, "Building Tensor product")) << out;
    }
}

// The ordering in force as the browse builds its product (nothing is built).
int orderingOfTheBuild = -1;
void orderingSeen(int, const std::function<void()>&) {
    orderingOfTheBuild = ModelDirectory::ordering();
}

// The browse builds with the simple-current ordering its database names: the marker this program
// writes ("new" or "ZNX"), or the older ordering for a database without one; the user's comes back
// after it. A marker naming no ordering ends the browse before the statistics.
TEST(ModelBrowser, TheDatabaseNamesItsOrdering) {
    struct Case {
        const char* marker;
        int ordering;
    };
    const Case cases[] = {{nullptr, 1}, {"new\n", 0}, {"ZNX\n", 1}, {"sorted\n", -1}};
    for (const Case& c : cases) {
        ModelDirectory db;
        db.writeModel17("122224", "3 2 1 1");
        if (c.marker)
            db.write("Models.ordering", c.marker);
        const int before = c.ordering == -1 ? 0 : 1 - c.ordering;
        setIntPar("ZNX_VERSION", before);
        orderingOfTheBuild = -1;
        setTensorProductBuilder(orderingSeen);
        const std::string text = browse(17);
        setTensorProductBuilder(nullptr);
        const std::string marker = c.marker ? c.marker : "none";
        if (c.ordering == -1) {
            EXPECT_TRUE(testsupport::contains(text, "names no simple-current ordering")) << text;
            EXPECT_FALSE(testsupport::contains(text, "Spectrum requested")) << text;
        } else {
            EXPECT_TRUE(testsupport::contains(text, "Spectrum requested")) << marker << text;
            EXPECT_EQ(orderingOfTheBuild, c.ordering) << marker << text;
        }
        EXPECT_EQ(ModelDirectory::ordering(), before) << marker;
    }
}

// Anything but a plain file at the marker is named, by the numbering and by the browser alike:
// taken for no marker, a folder or a pipe there was blamed on the ordering of the records ("written
// with the "ZNX" simple-current ordering"), or browsed under that ordering.
TEST(ModelBrowser, AMarkerThatIsNoFileIsNamed) {
    struct Case {
        const char* said;    // by the browser
        const char* refused; // by the numbering
        void (*make)(const std::string&);
    };
    const Case cases[] = {
        {"is a folder", "Is a directory",
         [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"is a named pipe", "a named pipe", [](const std::string& p) { mkfifo(p.c_str(), 0644); }},
    };
    for (const Case& c : cases) {
        ModelDirectory db;
        db.writeModel17("999", "3 2 1 1");
        const std::string marker = db.path() + "/Models.ordering";
        c.make(marker);
        setIntPar("ZNX_VERSION", 0);
        testsupport::Captured cap;
        EXPECT_FALSE(modelOrderingMatches("test", db.path() + "/Models.list"));
        const std::string numbering = cap.out() + cap.err();
        EXPECT_TRUE(
            testsupport::contains(numbering, marker + " cannot be written (" + c.refused + ")"))
            << numbering;
        EXPECT_FALSE(testsupport::contains(numbering, "ZNX")) << numbering;
        const std::string browsed = browse(17);
        EXPECT_TRUE(testsupport::contains(browsed, marker + " " + c.said)) << browsed;
        EXPECT_FALSE(testsupport::contains(browsed, "Spectrum requested")) << browsed;
        EXPECT_EQ(ModelDirectory::ordering(), 0);
    }
}

// A database this program starts is marked with the ordering in force; an existing marker is
// kept, whatever the ordering now, but an empty one (a disk that filled up as it was written)
// names nothing and is written anew. A marker that cannot be written is not left behind.
TEST(ModelBrowser, TheMarkerNamesTheOrderingOfTheStart) {
    ModelDirectory db;
    const std::string list = db.path() + "/Models.list";
    const std::string marker = db.path() + "/Models.ordering";
    std::string named;
    for (int znx : {0, 1}) {
        std::filesystem::remove(marker);
        setIntPar("ZNX_VERSION", znx);
        EXPECT_EQ(markModelOrdering(list, &named), 0);
        EXPECT_EQ(named, marker);
        EXPECT_EQ(readModelOrdering(db.path()), znx);
        setIntPar("ZNX_VERSION", 1 - znx);
        EXPECT_EQ(markModelOrdering(list, &named), 0);
        EXPECT_EQ(readModelOrdering(db.path()), znx);
    }
    std::ifstream in(marker);
    std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(text, "ZNX\n");

    std::ofstream(marker).close();
    setIntPar("ZNX_VERSION", 0);
    setWriteFault([](const char*) { return ENOSPC; });
    EXPECT_EQ(markModelOrdering(list, &named), ENOSPC);
    setWriteFault(nullptr);
    EXPECT_EQ(std::filesystem::file_size(marker), 0u);
    for (const auto& e : std::filesystem::directory_iterator(db.path()))
        EXPECT_FALSE(testsupport::contains(e.path().filename().string(), ".part")) << e.path();
    EXPECT_EQ(markModelOrdering(list, &named), 0);
    EXPECT_EQ(readModelOrdering(db.path()), 0);
}

// Models are numbered into a database only under the ordering it was written with: its marker's,
// the older one for records without a marker; a new or empty database takes either. The refusal
// names the folder, the database's ordering and the setting that matches it.
TEST(ModelBrowser, NumberingKeepsTheDatabaseOrdering) {
    struct Case {
        const char* marker;
        const char* list;
        int inForce;
        const char* refusal; // null: numbering goes ahead
    };
    const Case cases[] = {
        {nullptr, nullptr, 0, nullptr},
        {nullptr, "", 0, nullptr},
        {nullptr, nullptr, 1, nullptr},
        {nullptr, "1 2 3\n", 1, nullptr},
        {nullptr, "1 2 3\n", 0,
         "with the \"ZNX\" simple-current ordering, not with \"new\" of the "
         "theory in force; a theory built after \"set ZNX_VERSION on\" matches it"},
        {"new\n", nullptr, 0, nullptr},
        {"new\n", "1 2 3\n", 1,
         "with the \"new\" simple-current ordering, not with \"ZNX\" of the "
         "theory in force; a theory built after \"set ZNX_VERSION off\" matches it"},
        {"ZNX\n", nullptr, 0, "built after \"set ZNX_VERSION on\" matches it"},
        {"ZNX\n", "1 2 3\n", 1, nullptr},
        {"sorted\n", "1 2 3\n", 0, "names no simple-current ordering"},
        // An empty marker names nothing: as if there were none.
        {"", nullptr, 0, nullptr},
        {"", nullptr, 1, nullptr},
        {"", "1 2 3\n", 1, nullptr},
        {"", "1 2 3\n", 0,
         "with the \"ZNX\" simple-current ordering, not with \"new\" of the "
         "theory in force"},
    };
    for (const Case& c : cases) {
        ModelDirectory db;
        if (c.marker)
            db.write("Models.ordering", c.marker);
        if (c.list)
            db.write("Models.list", c.list);
        setIntPar("ZNX_VERSION", c.inForce);
        testsupport::Captured cap;
        const bool matches = modelOrderingMatches("test", db.path() + "/Models.list");
        const std::string text = cap.out() + cap.err();
        const std::string label = std::string(c.marker ? c.marker : "none") + " / " +
                                  (c.list ? c.list : "no list") + " / " + std::to_string(c.inForce);
        EXPECT_EQ(matches, c.refusal == nullptr) << label << text;
        if (c.refusal) {
            EXPECT_TRUE(testsupport::contains(text, c.refusal)) << label << text;
            EXPECT_TRUE(testsupport::contains(text, db.path())) << label << text;
        } else {
            EXPECT_EQ(text, "") << label;
        }
    }
}

} // namespace
