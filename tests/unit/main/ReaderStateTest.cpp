// Every reader of a search's record ("scan tadpoles", "scan instanton", "browse standard_model")
// leaves the program as it found it: the whole state (every parameter of the table "Parameters",
// the collection switches among them, the settings of the table of recorded settings kept around
// a reader, the flag of the build that leaves outer automorphisms out) compared before and after,
// with each parameter of the table in turn given another value than a fresh start's, and at a
// stop answered in the middle of the reader. The record beside the lines sets switches and search
// settings of its own. The theory is not built (the builder only puts the record's values of the
// theory in force, as the real one does once the product is made): what is measured is what the
// reader itself puts in force.
#include "main/GepnerModelHelpers.h"

#include "base/Parameters.h"
#include "base/Terminal.h"
#include "search/RecordedSearch.h"
#include "search/ScanStateGuard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using gepnertest::expect;

// A search's record of 122224 invariant 43 with switches and settings other than a fresh
// start's, and "Reject permutations" changed after the selection.
const char* const Record = "build cy 122224\nset outputfileprefix N\ncompute spectrum\n"
                           "set selection symmetric off\nset selection extension on\n"
                           "set reject permutations off\nset autostore off\n"
                           "set sm_search nfamily 2\nset maxperm 10\nset maxcurrent 10\n"
                           "set mipf random 5\nset moebius security_level 1\n"
                           "start subgroup 3 1\nselect invariant 43\n"
                           "set reject permutations on\nspectrum_action\n";

// The files of each reader in dir: the lines and their record, the model database.
void writeInputs(const std::string& dir) {
    std::ofstream(dir + "/t.models") << "1 122224 43 0 2 7 12 -1 3 2 1 0 U3U2U1_VVV_0_1 0\n"
                                     << "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name -1\n";
    std::ofstream(dir + "/i.models") << "1 122224 43 0 2 7 12 17 1 1 1 1 U1U1U1U1_VVVV_0_1 -1\n";
    for (const char* record : {"/t.mipf_data", "/i.mipf_data"})
        std::ofstream(dir + record) << Record;
    std::filesystem::create_directory(dir + "/models");
    std::ofstream(dir + "/models/Models.stat") << "0 17 1 4 U3U2U1U1_test -\n";
    std::ofstream(dir + "/models/Models.data") << "17 0 2 3 7 8 12 13 17 18 3 2 1 1\n";
    std::string record = "0 0 0 0 3 2 1 1";
    for (int k = 8; k < 28; k++)
        record += " 0";
    std::ofstream(dir + "/models/Models.list")
        << record << " 1 0 -3 3 6 0 0 1 0 0 0 1 0 0 0 0 0 0 0 2 0 1 -1 0 0 1 0 -2 17 -1 0 "
        << "122224 43\n";
}

struct Reader {
    const char* name;
    std::function<std::string(const std::string& dir)> command;
};

const std::vector<Reader>& readers() {
    static const std::vector<Reader> all = {
        {"scan tadpoles",
         [](const std::string& dir) { return "scan tadpoles " + dir + "/t.models"; }},
        {"scan instanton",
         [](const std::string& dir) { return "scan instanton " + dir + "/i.models 1"; }},
        {"browse standard_model", [](const std::string&) { return "browse standard_model 17"; }}};
    return all;
}

// The builder of the products: the parameters a build of a Gepner model sets and the record's
// values of the theory put in force, nothing built. At a stop, the answer "Stop" to a question is
// given as the build ends, and the state the reader leaves for the prompt is kept.
bool stopInBuild = false;
std::optional<ReaderState> atStop;
void builder(int, const std::function<void()>& onTheory) {
    setIntPar("Graded", 1);
    setIntPar("Super", 1);
    onTheory();
    if (!stopInBuild)
        return;
    UndoneAtStop::undoAll(true);
    atStop = ReaderState::now();
    stopSignal = 1;
}

std::string differences(const ReaderState& before, const ReaderState& after) {
    std::string text;
    for (const std::string& d : before.differencesTo(after))
        text += "  " + d + "\n";
    return text;
}

// Each reader run once from the state in force, its input written afresh; what differs after it
// (and at the stop, when one is given) is reported, under `what`.
void eachReaderLeavesTheState(const std::string& dir, const std::string& what) {
    for (const Reader& reader : readers()) {
        writeInputs(dir);
        const ReaderState before = ReaderState::now();
        atStop.reset();
        gepnertest::run({reader.command(dir)});
        clearStop();
        const ReaderState after = ReaderState::now();
        expect(after == before,
               std::string(reader.name) + " " + what + " changed:\n" + differences(before, after));
        if (stopInBuild)
            expect(atStop && *atStop == before,
                   std::string(reader.name) + " " + what + " at a stop:\n" +
                       (atStop ? differences(before, *atStop) : "  the stop was not reached\n"));
        // What the reader left is the user's now, for the next reader.
        if (after != before)
            before.putBack();
    }
}

// Another value than the one in force: a switch turned, a number one up.
std::optional<int> otherValue(const InternalParameter* ip) {
    if (ip->type == 't')
        return ip->value == 1 ? 0 : 1;
    if (ip->type == 'i')
        return ip->value + 1;
    return std::nullopt;
}

[[noreturn]] void readersLeaveTheStateAsFound() {
    maintest::startUp();
    setIntPar("interactive", 0);
    const std::string dir = maintest::freshDirectory();
    // A serious error asks; each answer takes the default.
    std::string answers;
    for (int k = 0; k < 4000; k++)
        answers += "Auto\n";
    testsupport::StdinText stdinAnswers(answers);
    gepnertest::run({"set OutputDir " + dir, "set ModelDir " + dir + "/models"});
    setTensorProductBuilder(builder);

    eachReaderLeavesTheState(dir, "from a fresh start");
    stopInBuild = true;
    eachReaderLeavesTheState(dir, "from a fresh start");
    stopInBuild = false;

    // Each parameter of the table set away from its value, in turn; the ones a reader reads to
    // decide where it writes or whether it asks are set as they are.
    int runs = 0;
    for (InternalParameter* ip = FirstParameter(); ip; ip = nextParameter(ip)) {
        const std::string name = ip->name;
        const std::optional<int> other = otherValue(ip);
        if (!other || name == "interactive")
            continue;
        const int was = ip->value;
        setIntPar(name.c_str(), *other);
        eachReaderLeavesTheState(dir, "with " + name + " " + std::to_string(*other));
        setIntPar(name.c_str(), was);
        runs++;
    }
    expect(runs > 50, "only " + std::to_string(runs) + " parameters in the table");
    std::filesystem::remove_all(dir);
    gepnertest::report();
}

TEST(ReaderState, EveryReaderLeavesTheWholeStateAsFound) {
    EXPECT_EXIT(readersLeaveTheStateAsFound(), testing::ExitedWithCode(0), "");
}

} // namespace
