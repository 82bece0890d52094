// The quartet search's driver: "search sm_solution 1 14 28" on the Gepner model 12466 with its
// 15th simple-current invariant and two families, which finds three solutions of the Pati-Salam
// type 14 on orientifold 1 with boundary a = 28 in a second or two of the test build.
#include "ResumeDriver.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace {

using filesettings::Control;
using filesettings::Setting;

// Each line with the pattern replaced.
std::string replaced(const std::string& text, const char* pattern, const char* by) {
    const std::regex re(pattern);
    std::istringstream lines(text);
    std::string result;
    for (std::string line; std::getline(lines, line);)
        result += std::regex_replace(line, re, by) + "\n";
    return result;
}

class QuartetSearchDriver : public ResumeDriver {
public:
    std::vector<std::string> fixture() const override { return gepner12466(); }

    std::vector<std::string> command(const Control* changed) const override {
        const std::string name = changed ? changed->name : "";
        std::vector<std::string> lines = selectInvariant17(changed);
        if (name == "SM_search pati-salam")
            lines.push_back("search standard_model");
        else if (name == "search standard_model")
            lines.push_back("search standard_model 7");
        else if (name == "search sm_solution")
            lines.push_back("search sm_solution 4 10 30");
        else if (exceptionalChoice(name))
            // The invariant made exceptional has no orientifold to preselect (nor any to search).
            lines.insert(lines.end(), {"make bulk exceptional", "search standard_model 7"});
        else
            lines.push_back("search sm_solution 1 14 28");
        return lines;
    }

    std::vector<std::string> context() const override { return {"select invariant 17"}; }

    std::string notMeasuredHere(const std::string& name) const override {
        return notMeasuredInSearches(name);
    }

    // As a kill after the first solution leaves the files: one line in ".msol", the header and the
    // invariant's line in ".stat" (a type's line follows its end), and in ".hsol" the blocks
    // written, which a resume drops where ".msol" has no line for them.
    void cut(const std::string& folder) const override {
        const std::string base = folder + "/" + Base;
        keepLines(base + ".msol", 1);
        std::istringstream stat(readFile(base + ".stat"));
        std::string kept;
        for (std::string line; std::getline(stat, line);) {
            kept += line + "\n";
            if (line.starts_with("> "))
                break;
        }
        std::ofstream(base + ".stat", std::ios::trunc) << kept;
    }

    std::vector<std::string> files() const override {
        return {Base + ".stat", Base + ".msol", Base + ".hsol"};
    }

    bool namesDifference(const std::string& report, const Setting& setting) const override {
        return movesAsideNaming(report, setting);
    }

    std::optional<std::string> refusal(const Control& changed) const override {
        return searchRefusal(changed);
    }

    // The build, host, times, dates and stored invariants of ".stat", and the bar code (from the
    // time of day) of each solution in ".hsol" and ".msol" (the third integer from the end of its
    // line).
    std::string comparable(const std::string& file, const std::string& text) const override {
        if (file.ends_with(".stat")) {
            std::string t = replaced(text, "compiled on .*", "compiled on <date>");
            t = replaced(t, "^Started on .*", "Started on <host> at <date>");
            t = replaced(t, "^(CPU Time used for initialization:) .*", "$1 <time>");
            // The invariants stored in the session when the search began: the count follows what
            // the session did before ("Autostore" stores the invariants selected), not the search.
            t = replaced(t, "^(Primaries: [0-9]+, Currents: [0-9]+, Invariants:) [0-9]+",
                         "$1 <stored>");
            t = replaced(t, "(Total time) +[0-9.]+", "$1 <time>");
            t = replaced(t, "^(Time:) .*", "$1 <time>");
            return replaced(t, "^(Number of solutions added: .*) on .*", "$1 on <date>");
        }
        if (file.ends_with(".hsol"))
            return replaced(text, "^Bar code [0-9]+", "Bar code <time>");
        if (file.ends_with(".msol"))
            return replaced(text, " -?[0-9]+( +-?[0-9]+ +-?[0-9]+)$", " <time>$1");
        return text;
    }

private:
    const std::string Base = "N_Tensor12466/Susy_MIPF__017";
};

} // namespace

std::unique_ptr<ResumeDriver> quartetSearchDriver() {
    return std::make_unique<QuartetSearchDriver>();
}
