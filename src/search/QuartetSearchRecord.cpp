#include "search/QuartetSearchRecord.h"

#include "base/Parameters.h"
#include "modular/Invariants.h"
#include "search/CollectionRecords.h"
#include "search/QuartetSearchState.h"
#include "string/SearchPreselection.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace quartet {

namespace {

constexpr const char* Prefix = "Search settings: ";
constexpr const char* Separator = "; ";

struct Setting {
    const char* name;
    bool isSwitch;
    int fallback;
};
// The parameters that decide which quartets are built and which hidden sectors solve them.
// Output levels and the switches that only show more are not among them.
constexpr Setting Settings[] = {
    {"SM_search Nfamily", false, 3},
    {"SM_search No_frac", true, 0},
    {"SM_search check_moebius", true, 1},
    {"Tadpole remove_identical", true, 1},
    {"Tadpole completeness", false, 2},
    {"Tadpole unitary_groups_only", true, 0},
    {"Tadpole orthogonal_groups_only", true, 0},
    {"Tadpole symplectic_groups_only", true, 0},
    {"Tadpole real_groups_only", true, 0},
    {"Tadpole require_confinement", true, 0},
    {"Tadpole allow_OH_matter", false, 3},
    {"Tadpole allow_tachyons", true, 0},
    // The ordering of the simple currents, which numbers the boundaries the files name.
    {"ZNX_VERSION", true, 0},
};
// Every value from 3 on allows all observable-hidden matter.
constexpr const char* OHMatter = "Tadpole allow_OH_matter";
constexpr int AllOHMatter = 3;

constexpr const char* Symmetric = "Selection symmetric";
constexpr const char* Extension = "Selection extension";
constexpr const char* Automorphism = "Selection automorphism";
constexpr const char* RejectPermutations = "Reject permutations";
constexpr const char* Types = "types";
constexpr const char* Orientifold = "orientifold";
constexpr const char* Boundaries = "boundaries";
// A position left free.
constexpr const char* Free = "*";

const char* onOff(int v) {
    return v ? "on" : "off";
}

int parameterValue(const Setting& s) {
    if (!findInternalParameter(s.name))
        return s.fallback;
    const int v = *static_cast<const int*>(getIntParPointer(s.name));
    return s.name == std::string(OHMatter) ? std::min(v, AllOHMatter) : v;
}

std::string settingValue(const Setting& s) {
    const int v = parameterValue(s);
    return s.isSwitch ? onOff(v) : std::to_string(v);
}

std::string selection(int v) {
    return v == -1 ? Free : std::to_string(v);
}

std::vector<RecordEntry> collectionEntries(const CollectionSwitches& c) {
    return {{Symmetric, onOff(c.symmetric)},
            {Extension, onOff(c.extension)},
            {Automorphism, onOff(c.automorphism)},
            {RejectPermutations, onOff(c.reject)}};
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> w;
    for (std::string word; in >> word;)
        w.push_back(word);
    return w;
}

bool typesWithin(const std::string& wider, const std::string& narrower) {
    const std::vector<std::string> all = words(wider);
    const std::set<std::string> allowed(all.begin(), all.end());
    for (const std::string& t : words(narrower))
        if (!allowed.count(t))
            return false;
    return true;
}

// Each position free in the files or the same in both.
bool selectionWithin(const std::string& files, const std::string& search) {
    const std::vector<std::string> f = words(files), s = words(search);
    if (f.size() != s.size())
        return false;
    for (std::size_t k = 0; k < f.size(); k++)
        if (f[k] != Free && f[k] != s[k])
            return false;
    return true;
}

bool contradicts(const RecordEntry& files, const RecordEntry& search) {
    if (files.name == Types)
        return !typesWithin(files.value, search.value);
    if (files.name == Orientifold || files.name == Boundaries)
        return !selectionWithin(files.value, search.value);
    return files.value != search.value;
}

bool startsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The names a record line may hold, in the order it holds them.
std::vector<std::string> knownNames() {
    std::vector<std::string> names;
    for (const Setting& s : Settings)
        names.push_back(s.name);
    for (const char* n :
         {Symmetric, Extension, Automorphism, RejectPermutations, Types, Orientifold, Boundaries})
        names.push_back(n);
    return names;
}

// What a header written before the record line says of the search, in its own words.
class HeaderReading {
public:
    void read(const std::string& line) {
        const std::string families = "Number of families searched for: ";
        const std::string types = "Types considered: ";
        if (startsWith(line, families))
            add("SM_search Nfamily", trimmed(line.substr(families.size())));
        else if (startsWith(line, types))
            add(Types, trimmed(line.substr(types.size())));
        else if (line == "Equivalent boundaries removed" || line == "Equivalent boundaries kept")
            criteria = line == "Equivalent boundaries removed" ? 1 : 0;
        else if (line == "Moebius chirality check")
            moebius = 1;
        else if (line == "No massless fractional charges allowed")
            noFrac = 1;
    }
    // The criteria lines are written together: where they stand, one missing is a switch off.
    std::vector<RecordEntry> entries() {
        if (criteria >= 0) {
            add("SM_search No_frac", onOff(noFrac));
            add("SM_search check_moebius", onOff(moebius));
            add("Tadpole remove_identical", onOff(criteria));
        }
        return found;
    }

private:
    void add(const char* name, const std::string& value) { found.push_back({name, value}); }
    std::vector<RecordEntry> found;
    int criteria = -1, moebius = 0, noFrac = 0;
};

} // namespace

SearchRecord SearchRecord::current(const int* types) {
    SearchRecord r;
    for (const Setting& s : Settings)
        r.entries_.push_back({s.name, settingValue(s)});
    BulkInvariant** bulk = parameters().CurrentBulk;
    if (bulk && *bulk && (*bulk)->MD)
        for (RecordEntry& e : collectionEntries(CollectionSwitches::of(*(*bulk)->MD)))
            r.entries_.push_back(std::move(e));
    std::string list;
    for (const int* t = types; t && *t != -1; t++) {
        // Appended piece by piece: a concatenated temporary trips a false -Wrestrict in g++ 12.
        if (!list.empty())
            list += ' ';
        list += std::to_string(*t);
    }
    r.entries_.push_back({Types, list});
    r.entries_.push_back({Orientifold, selection(getOrientifoldPreselection())});
    r.entries_.push_back({Boundaries, selection(getBoundary_a_Preselection()) + " " +
                                          selection(getBoundary_b_Preselection()) + " " +
                                          selection(getBoundary_c_Preselection()) + " " +
                                          selection(getBoundary_d_Preselection())});
    return r;
}

SearchRecord SearchRecord::ofLine(const std::string& line) {
    SearchRecord r;
    if (!startsWith(line, Prefix))
        return r;
    const std::vector<std::string> names = knownNames();
    std::string rest = trimmed(line.substr(std::string(Prefix).size())) + Separator;
    for (std::size_t end; (end = rest.find(Separator)) != std::string::npos;
         rest.erase(0, end + std::string(Separator).size())) {
        const std::string piece = rest.substr(0, end);
        // An entry of a name this version does not know says nothing to it.
        for (const std::string& name : names)
            if (startsWith(piece, name + " ")) {
                r.entries_.push_back({name, piece.substr(name.size() + 1)});
                break;
            }
    }
    return r;
}

SearchRecord SearchRecord::ofStatFile(const std::string& file) {
    std::ifstream in(file);
    HeaderReading header;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (startsWith(line, Prefix))
            return ofLine(line);
        // The invariant's line ends the header.
        if (startsWith(line, "> "))
            break;
        header.read(line);
    }
    SearchRecord r;
    r.entries_ = header.entries();
    if (const auto collected = statCollection(file))
        for (RecordEntry& e : collectionEntries(*collected))
            r.entries_.push_back(std::move(e));
    return r;
}

std::string SearchRecord::line() const {
    std::string text = Prefix;
    for (std::size_t k = 0; k < entries_.size(); k++) {
        if (k)
            text += Separator;
        text += entries_[k].text();
    }
    return text;
}

const RecordEntry* SearchRecord::find(const std::string& name) const {
    for (const RecordEntry& e : entries_)
        if (e.name == name)
            return &e;
    return nullptr;
}

std::vector<RecordDifference> recordDifferences(const SearchRecord& files,
                                                const SearchRecord& search) {
    std::vector<RecordDifference> differences;
    for (const RecordEntry& wanted : search.entries())
        if (const RecordEntry* recorded = files.find(wanted.name))
            if (contradicts(*recorded, wanted))
                differences.push_back({*recorded, wanted});
    return differences;
}

bool fewerTypes(const SearchRecord& files, const SearchRecord& search) {
    const RecordEntry* recorded = files.find(Types);
    const RecordEntry* wanted = search.find(Types);
    return recorded && wanted && typesWithin(recorded->value, wanted->value) &&
           !typesWithin(wanted->value, recorded->value);
}

} // namespace quartet
