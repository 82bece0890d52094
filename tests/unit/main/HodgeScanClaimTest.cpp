// One process at a time writes the files of a Hodge-number or invariant-data scan. Two
// "collect hodge_numbers" of one name in one folder both appended to the data file (two end
// lines), and with other settings recorded the second moved the running first one's files aside,
// after which the first appended to the second's new file. Here the other process is stood for by
// a lock the test holds on the scan's claim, as that process would (Gepner model 115519, four
// invariants).
#include "main/GepnerModelHelpers.h"

#include "base/FileWrites.h"
#include "base/Terminal.h"
#include "interpreter/Interpreter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

using gepnertest::expect;
using gepnertest::OtherProcess;

std::string run(const std::string& line) {
    return gepnertest::runAtThePrompt(line);
}

const char* const Commands[] = {"collect hodge_numbers", "collect MIPF_data", "scan hodge_numbers",
                                "scan MIPF_data"};

std::string dataFile(const std::string& dir, const std::string& command) {
    return dir + "/115519" + (command.ends_with("MIPF_data") ? ".mipf_data" : ".hodge");
}

// Whether another process could take the claim of the data file now; asked at the run's first
// write.
std::string Claim;
int ClaimFree = -1;
int probeClaim(const char*) {
    if (ClaimFree != -1)
        return 0;
    const int fd = open(Claim.c_str(), O_RDONLY);
    ClaimFree = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0)
        close(fd);
    return 0;
}

[[noreturn]] void checkOneWriterPerDataFile() {
    maintest::startUp();
    setIntPar("interactive", 0);
    run("build cy 115519");
    for (const std::string command : Commands) {
        const std::string dir = maintest::freshDirectory();
        run("set OutputDir " + dir);
        const std::string data = dataFile(dir, command);

        // Another process writes the file, begun with other settings: this one moves nothing
        // aside, and reads or writes nothing.
        const std::map<std::string, std::string> others = {
            {data, "its lines\n"}, {data + "_settings", "MIPF random: 7\n"}};
        for (const auto& [name, text] : others)
            std::ofstream(name) << text;
        {
            OtherProcess other(data + "_claim");
            const std::string said = run(command);
            expect(said.find("Another process is writing " + data) != std::string::npos,
                   command + ", a second process:\n" + said);
        }
        auto files = maintest::filesBelow(dir);
        files.erase(std::filesystem::path(data + "_claim").filename());
        std::map<std::string, std::string> theirs;
        for (const auto& [name, text] : others)
            theirs[std::filesystem::path(name).filename()] = text;
        expect(files == theirs, command + ": the other process's files were moved or changed");

        // Once it is done, the run goes through, holding the claim while it writes.
        for (const auto& [name, text] : others)
            std::filesystem::remove(name);
        std::filesystem::remove(data + "_claim");
        Claim = data + "_claim";
        ClaimFree = -1;
        setWriteFault(probeClaim);
        const std::string said = run(command);
        setWriteFault(nullptr);
        expect(ClaimFree == 0, command + ": another process could claim the file while it ran");
        expect(maintest::readFile(data).ends_with(" name\n"), command + ":\n" + said);
        expect(!std::filesystem::exists(data + "_claim"), command + ": the claim was left behind");
        std::filesystem::remove_all(dir);
    }
    gepnertest::report();
}

TEST(Gepner115519, OneProcessAtATimeWritesAScanDataFile) {
    EXPECT_EXIT(checkOneWriterPerDataFile(), testing::ExitedWithCode(0), "");
}

} // namespace
