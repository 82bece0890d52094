// The drivers of the generic search and of the tadpole scan, on the Gepner model 12466 with its
// 15th simple-current invariant and two families: the generic search of colour stack 32 finds 128
// candidates, of which the first three and the eighth have a hidden sector (status -2); the scan
// solves those eight lines again.
#include "ResumeDriver.h"

#include <filesystem>
#include <regex>

namespace {

using filesettings::Control;
using filesettings::Setting;

const std::string Invariant = "N_Tensor12466/Susy_MIPF__017";

class GenericSearchDriver : public ResumeDriver {
public:
    std::vector<std::string> fixture() const override { return gepner12466(); }

    std::vector<std::string> command(const Control* changed) const override {
        std::vector<std::string> lines = selectInvariant17(changed);
        if (changed && exceptionalChoice(changed->name))
            lines.push_back("make bulk exceptional");
        lines.push_back("search generic_sm 32 33");
        return lines;
    }

    // As a kill in the search of a rerun leaves them: the models of the run before moved aside,
    // and the results of its first three lines. The output folder's model database is left out:
    // shared by every search in the folder, it refuses a numbering under the other
    // simple-current ordering before any file of the search is looked at.
    void cut(const std::string& folder) const override {
        keepLines(folder + "/" + Base + ".analysed", 3);
        for (const char* name : {"/Models.list", "/Models.ordering"})
            std::filesystem::remove(folder + name);
    }

    // The results: what ".spectra" describes follows the output folder's database, which the
    // cut leaves out.
    std::vector<std::string> files() const override { return {Base + ".analysed"}; }

    std::vector<std::string> context() const override { return {"select invariant 17"}; }

    std::string notMeasuredHere(const std::string& name) const override {
        return notMeasuredInSearches(name);
    }

    std::vector<std::string> rowFiles() const override {
        std::vector<std::string> names;
        for (const char* suffix : {".mipf_data", ".pre_models", ".models", ".analysed", ".none",
                                   ".spectra", ".settings"})
            names.push_back(Base + suffix);
        return names;
    }

    bool namesDifference(const std::string& report, const Setting& setting) const override {
        return movesAsideNaming(report, setting);
    }

    std::optional<std::string> refusal(const Control& changed) const override {
        return searchRefusal(changed);
    }

    // ".mipf_data" gets a block for each run: the commands that rebuild its model, with the
    // file prefix and the "Autostore" in force in that run. Those two lines follow the run (its
    // files go elsewhere on purpose under another prefix); the scans read the others.
    std::string comparable(const std::string& file, const std::string& text) const override {
        if (!file.ends_with(".mipf_data"))
            return text;
        static const std::regex ownLines("\\nset (outputfileprefix|autostore) [^\\n]*");
        return std::regex_replace(text, ownLines, "\nset $1 <as in the run>");
    }

private:
    const std::string Base = Invariant + "[32:33]";
};

// "scan tadpoles" of a file whose name lacks ".models": its results go to the ".analysed" of the
// invariant the scan builds, without an end line.
class TadpoleScanDriver : public ResumeDriver {
public:
    // The theory is current for the commands that set its requirements; the scan builds it again.
    std::vector<std::string> fixture() const override {
        return {"build cy 12466", "set SM_search Nfamily 2"};
    }

    std::vector<std::string> command(const Control*) const override {
        return {"system printf '"
                "5 12466 17 0 32 3 0 29 3 2 2 3 U3U2U2U3_VVVV_1_5! 0\\n"
                "1 12466 17 0 32 3 0 35 3 2 2 3 U3U2U2U3_VVVV_1_1! 0\\n"
                "5 12466 17 0 32 3 0 45 3 2 2 3 U3U2U2U3_VVVV_1_5! 0\\n"
                "1 12466 17 0 32 3 17 35 3 2 2 3 U3U2U2U3_VVVV_1_1! 0\\n"
                "5 12466 17 0 32 3 19 29 3 2 2 3 U3U2U2U3_VVVV_1_5! 0\\n"
                "4 12466 17 0 32 3 36 35 3 2 2 3 U3U2O2U3_VVVV_1_4 0\\n"
                "4 12466 17 0 32 3 71 35 3 2 2 3 U3U2O2U3_VVVV_1_4 0\\n' > ~/x.lines",
                "scan tadpoles ~/x.lines"};
    }

    void cut(const std::string& folder) const override {
        keepLines(folder + "/" + Invariant + ".analysed", 3);
    }

    std::vector<std::string> files() const override { return {Invariant + ".analysed"}; }

    std::vector<std::string> rowFiles() const override {
        return {Invariant + ".analysed", Invariant + ".settings"};
    }

    // The invariant the scan builds for its lines, current before it.
    std::vector<std::string> context() const override {
        return {"collect simple_current_invariants", "select invariant 17"};
    }

    bool namesDifference(const std::string& report, const Setting& setting) const override {
        return movesAsideNaming(report, setting);
    }
};

} // namespace

std::unique_ptr<ResumeDriver> tadpoleScanDriver() {
    return std::make_unique<TadpoleScanDriver>();
}

std::unique_ptr<ResumeDriver> genericSearchDriver() {
    return std::make_unique<GenericSearchDriver>();
}
