// Shared helpers of the start-up tests: the whole program set up with a home directory of its
// own, and files read whole.
#pragma once

#include "TestSupport.h"

#include "base/Output.h"
#include "main/ControlUtility.h"
#include "main/TarvikStartup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace maintest {

// A fresh directory that outlives the test; its maker removes it.
inline std::string freshDirectory() {
    return testsupport::makeTempDirectory("tarvik_main");
}

// The whole program is set up once per process, with a home directory of its own; every test
// file of this binary uses the same one.
inline void startUp() {
    if (!std::getenv("TARVIK_UNIT_HOME")) {
        setenv("TARVIK_UNIT_HOME", freshDirectory().c_str(), 1);
        // Only the process that made it removes it; forked children exit through here too.
        static const pid_t owner = getpid();
        std::atexit([] {
            if (getpid() == owner)
                std::filesystem::remove_all(std::getenv("TARVIK_UNIT_HOME"));
        });
    }
    setenv("HOME", std::getenv("TARVIK_UNIT_HOME"), 1);
    initializeAll();
}

// A forked child as a typed session at the prompt: reports on standard output with the rest, not
// in the background, in single algebra mode.
inline void atThePrompt() {
    ERROR_FILE = stdout;
    setBackground(0);
    startSingleAlgebraInput();
}

// Standard input of a forked child made these lines and then its end, so that any question the
// child asks reads them as its answers instead of the test's own input.
inline void answersOnStdin(const std::string& lines) {
    int ends[2];
    if (pipe(ends) != 0)
        _exit(2);
    if (write(ends[1], lines.data(), lines.size()) != static_cast<ssize_t>(lines.size()))
        _exit(2);
    close(ends[1]);
    dup2(ends[0], STDIN_FILENO);
    close(ends[0]);
}

inline std::string readFile(const std::string& name) {
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file below dir (relative name -> text).
inline std::map<std::string, std::string> filesBelow(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            files[std::filesystem::relative(e.path(), dir).string()] = readFile(e.path().string());
    return files;
}

} // namespace maintest
