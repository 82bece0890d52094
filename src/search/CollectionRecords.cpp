#include "search/CollectionRecords.h"

#include "base/FileOpening.h"
#include "base/Parameters.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "modular/ModularFileNames.h"
#include "search/RecordedSearch.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace {

int switchInForce(const char* name) {
    const int* value = static_cast<const int*>(getIntParPointer(name));
    return value && *value ? 1 : 0;
}

} // namespace

CollectionSwitches CollectionSwitches::inForce() {
    return {switchInForce("Selection symmetric"), switchInForce("Selection extension"),
            switchInForce("Selection automorphism"), switchInForce("Reject permutations")};
}

CollectionSwitches CollectionSwitches::scanDefault() {
    CollectionSwitches switches = inForce();
    switches.symmetric = switches.reject = 1;
    return switches;
}

CollectionSwitches CollectionSwitches::of(const SCData& collected) {
    return {collected.SymmetryRequired ? 1 : 0, collected.Extension ? 1 : 0,
            collected.Automorphism ? 1 : 0, collected.RejectPermutations ? 1 : 0};
}

std::string CollectionSwitches::text() const {
    std::string t = std::string("Selection symmetric ") + (symmetric ? "on" : "off");
    if (extension)
        t += ", Selection extension on";
    if (automorphism)
        t += ", Selection automorphism on";
    return t + ", Reject permutations " + (reject ? "on" : "off");
}

std::optional<CollectionSwitches> recordedCollection(const std::string& file, int invariant,
                                                     bool* unreadable, int* listedReject,
                                                     std::optional<InvariantIdentity>* identity) {
    // Read as every reader of a search's record reads it.
    const RecordedSearch r = readRecordedSearch(file, "", invariant);
    if (unreadable && r.unreadable)
        *unreadable = true;
    if (!r.recorded)
        return std::nullopt;
    if (listedReject)
        *listedReject = r.listedReject;
    if (identity)
        *identity = r.identity;
    return r.switches;
}

std::optional<CollectionSwitches> statCollection(const std::string& file) {
    FileReader in(file);
    // "> <invariant> ... > <usable> | <symmetric><automorphism><extension><rejected> ..."
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("> ", 0) != 0)
            continue;
        const std::size_t bar = line.find(" | ");
        if (bar == std::string::npos || line.size() < bar + 7)
            continue;
        const std::string digits = line.substr(bar + 3, 4);
        if (digits.find_first_not_of("01") != std::string::npos)
            continue;
        return CollectionSwitches{digits[0] - '0', digits[2] - '0', digits[1] - '0',
                                  digits[3] - '0'};
    }
    return std::nullopt;
}

std::string recordedSwitchesFile(const std::string& base, int invariant) {
    const std::filesystem::path prefix(base);
    const std::string stem = prefix.filename().string() + "_";
    std::error_code error;
    const std::filesystem::path folder =
        prefix.has_parent_path() ? prefix.parent_path() : std::filesystem::path(".");
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        return "";
    // A number is spelt in either width; the one written now is read where both stand, as the
    // invariant's files are.
    const std::vector<std::string> spellings = invariantFileNumbers(invariant);
    std::pair<bool, std::string> first{true, ""};
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        const auto digits = invariantDigitsInName(name, stem);
        if (!digits || !name.ends_with(".mipf_data") ||
            std::find(spellings.begin(), spellings.end(), *digits) == spellings.end())
            continue;
        // A bare name is shown as it was given.
        const std::string found = prefix.has_parent_path() ? entry.path().string() : name;
        const std::pair<bool, std::string> ranked{*digits != spellings.front(), found};
        if (first.second.empty() || ranked < first)
            first = ranked;
    }
    return first.second;
}

std::string invariantSelectionLines(BulkInvariant* bi) {
    const int number = MIPFIdentifier(bi);
    const std::string identity = InvariantIdentity::of(bi).word();
    if (number < 0) {
        // Rebuilt from its matrix: rows a primary selection left out are laid out first, and the
        // identity of the invariant searched then tells the rebuilt one from it.
        std::unique_ptr<BulkInvariant> whole;
        const std::string matrix = invariantMatrixText(wholeInvariant(bi, whole));
        return "select invariant " + (matrix.empty() ? std::string("-1") : matrix) + " " +
               identity;
    }
    // The start the number was counted from, written also where there was none (-1 -1, as at
    // the start): a start in force where the record is run would number the invariants from it.
    const int subgroup = bi->MD ? bi->MD->StartSubgroup : -1;
    const int count = bi->MD ? bi->MD->StartCount : -1;
    return "start subgroup " + std::to_string(subgroup) + " " + std::to_string(count) +
           "\nselect invariant " + std::to_string(number) + " " + identity;
}
