// Whatever stands at a file a search, scan or collection reads or moves aside before it writes
// (its record of settings, its results, the lock of the database), a run refuses anything but a
// plain file at once, names it, and leaves every file as it was. A named pipe there held the run
// in a blocking open that no signal ended; a link to /dev/zero was read until memory ran out; a
// folder at the generic search's ".settings" was found only after its results were moved aside,
// at every run again. Each row runs once on a small model to make its files, then again with each
// kind of object in the place of each of its files (Gepner models 12466 and 33333).
#include "main/GepnerModelHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using gepnertest::expect;

std::string run(const std::string& line) {
    return gepnertest::runAtThePrompt(line);
}

struct Kind {
    const char* said; // as the refusal says it
    std::function<void(const std::string&)> make;
    fs::file_type type; // what stands there, not followed
};

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> table = {
        {"a named pipe", [](const std::string& p) { mkfifo(p.c_str(), 0644); },
         fs::file_type::fifo},
        {"Is a directory", [](const std::string& p) { fs::create_directory(p); },
         fs::file_type::directory},
        {"a symbolic link to a device",
         [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, fs::file_type::symlink},
        {"dangling symbolic link",
         [](const std::string& p) { fs::create_symlink("nowhere", p); }, fs::file_type::symlink},
    };
    return table;
}

struct Row {
    std::vector<std::string> setUp;
    // Run once to make the files, and again with an object in the place of each.
    std::function<std::string(const std::string& dir)> command;
    std::vector<std::string> files; // below the output folder
    std::function<void(const std::string& dir)> beforeEachRun = [](const std::string&) {};
};

const std::string Lines = "5 12466 17 0 32 3 0 29 3 2 2 3 U3U2U2U3_VVVV_1_5! 0\n"
                          "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n";

std::vector<Row> rows() {
    const std::vector<std::string> model12466 = {"build cy 12466", "set SM_search Nfamily 2",
                                                 "collect simple_current_invariants",
                                                 "select invariant 17"};
    return {
        {model12466,
         [](const std::string&) { return std::string("search generic_sm 32 33"); },
         {"N_Tensor12466/Susy_MIPF__017[32:33].settings",
          "N_Tensor12466/Susy_MIPF__017[32:33].analysed", "Lock", "Models.ordering"}},
        {model12466,
         [](const std::string&) { return std::string("search sm_solution 1 14 28"); },
         {"N_Tensor12466/Susy_MIPF__017.stat", "N_Tensor12466/Susy_MIPF__017.msol"}},
        {model12466,
         [](const std::string& dir) { return "scan tadpoles " + dir + "/x.models"; },
         {"x.settings"},
         // A scan that completes removes its input.
         [](const std::string& dir) { std::ofstream(dir + "/x.models") << Lines; }},
        {{"build cy 33333"},
         [](const std::string&) { return std::string("collect hodge_numbers"); },
         {"33333.hodge_settings", "33333.hodge"}},
        {{"build cy 33333"},
         [](const std::string&) { return std::string("collect MIPF_data"); },
         {"33333.mipf_data_settings"}},
    };
}

// Everything below dir: names, and the text of plain files.
std::map<std::string, std::string> everything(const std::string& dir) {
    std::map<std::string, std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        found[fs::relative(e.path(), dir).string()] =
            e.is_regular_file() ? maintest::readFile(e.path().string()) : "";
    return found;
}

[[noreturn]] void checkEachKindAtEachFile() {
    // A run that waits unheard is ended here, to be seen as a failure instead of a test that
    // never ends.
    alarm(300);
    maintest::startUp();
    setIntPar("interactive", 0);
    for (const Row& row : rows()) {
        const std::string dir = maintest::freshDirectory();
        run("set OutputDir " + dir);
        for (const std::string& line : row.setUp)
            run(line);
        row.beforeEachRun(dir);
        const std::string first = run(row.command(dir));
        for (const std::string& file : row.files) {
            const std::string path = dir + "/" + file;
            if (file != "Lock")
                expect(fs::is_regular_file(path), row.command(dir) + " made no " + file + "\n" +
                                                      first);
            const std::string text = fs::exists(path) ? maintest::readFile(path) : "";
            for (const Kind& kind : kinds()) {
                const std::string what = row.command(dir) + ", " + kind.said + " at " + file;
                fs::remove(path);
                kind.make(path);
                row.beforeEachRun(dir);
                const auto before = everything(dir);
                const std::string said = run(row.command(dir));
                expect(said.find("Output file " + path + " cannot be written (" + kind.said +
                                 "); nothing done") != std::string::npos,
                       what + ":\n" + said);
                expect(everything(dir) == before, what + ": files changed\n" + said);
                expect(fs::symlink_status(path).type() == kind.type, what + ": replaced");
                fs::remove(path);
                if (file != "Lock")
                    std::ofstream(path) << text;
            }
        }
        fs::remove_all(dir);
    }
    gepnertest::report();
}

} // namespace

TEST(RunFilesKind, AnythingButAPlainFileAtARunsFileIsRefusedBeforeAnythingIsMoved) {
    EXPECT_EXIT(checkEachKindAtEachFile(), testing::ExitedWithCode(0), "");
}
