#include "search/QuartetSearchRecord.h"

#include "base/FileOpening.h"
#include "search/CollectionRecords.h"

namespace quartet {

namespace {

constexpr const char* Prefix = "Search settings: ";
constexpr const char* Separator = "; ";

using filesettings::Files;

constexpr const char* Symmetric = "Selection symmetric";
constexpr const char* Extension = "Selection extension";
constexpr const char* Automorphism = "Selection automorphism";
constexpr const char* RejectPermutations = "Reject permutations";
constexpr const char* Types = "types";

const char* onOff(int v) {
    return v ? "on" : "off";
}

std::vector<RecordEntry> collectionEntries(const CollectionSwitches& c) {
    return {{Symmetric, onOff(c.symmetric)},
            {Extension, onOff(c.extension)},
            {Automorphism, onOff(c.automorphism)},
            {RejectPermutations, onOff(c.reject)}};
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
    for (const filesettings::Setting& s : filesettings::fileGroup(Files::QuartetSearch).settings)
        if (s.recorded)
            names.push_back(s.name);
    return names;
}

// A value holds any text (a file name, the requirements, which are several commands): a
// backslash before a backslash, a semicolon or the end of a line keeps it one entry of one line.
std::string escaped(const std::string& value) {
    std::string text;
    for (char c : value) {
        if (c == '\\' || c == ';')
            text += '\\';
        if (c == '\n')
            text += "\\n";
        else if (c == '\r')
            text += "\\r";
        else
            text += c;
    }
    return text;
}

std::string unescaped(const std::string& text) {
    std::string value;
    for (std::size_t k = 0; k < text.size(); k++) {
        if (text[k] != '\\' || k + 1 == text.size()) {
            value += text[k];
            continue;
        }
        const char next = text[++k];
        value += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return value;
}

// The entries of a record line: split at each "; " whose semicolon is not escaped.
std::vector<std::string> pieces(const std::string& text) {
    std::vector<std::string> found(1);
    for (std::size_t k = 0; k < text.size(); k++) {
        if (text[k] == '\\' && k + 1 < text.size()) {
            found.back() += text.substr(k, 2);
            k++;
        } else if (text.compare(k, std::string(Separator).size(), Separator) == 0) {
            found.emplace_back();
            k += std::string(Separator).size() - 1;
        } else {
            found.back() += text[k];
        }
    }
    return found;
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
    std::string list;
    for (const int* t = types; t && *t != -1; t++) {
        // Appended piece by piece: a concatenated temporary trips a false -Wrestrict in g++ 12.
        if (!list.empty())
            list += ' ';
        list += std::to_string(*t);
    }
    SearchRecord r;
    r.entries_ =
        filesettings::SettingsRecord::current(Files::QuartetSearch, {{Types, list}}).entries();
    return r;
}

SearchRecord SearchRecord::ofLine(const std::string& line) {
    SearchRecord r;
    if (!startsWith(line, Prefix))
        return r;
    const std::vector<std::string> names = knownNames();
    for (const std::string& piece : pieces(trimmed(line.substr(std::string(Prefix).size())))) {
        // An entry of a name this version does not know says nothing to it.
        for (const std::string& name : names)
            if (startsWith(piece, name + " ")) {
                r.entries_.push_back({name, unescaped(piece.substr(name.size() + 1))});
                break;
            }
    }
    return r;
}

SearchRecord SearchRecord::ofStatFile(const std::string& file) {
    FileReader in(file);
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
        text += entries_[k].name + " " + escaped(entries_[k].value);
    }
    return text;
}

std::vector<RecordDifference> recordDifferences(const SearchRecord& files,
                                                const SearchRecord& search) {
    return filesettings::differences(Files::QuartetSearch,
                                     filesettings::SettingsRecord(files.entries()),
                                     filesettings::SettingsRecord(search.entries()));
}

bool fewerTypes(const SearchRecord& files, const SearchRecord& search) {
    const RecordEntry* recorded = files.find(Types);
    const RecordEntry* wanted = search.find(Types);
    using filesettings::Rule;
    return recorded && wanted &&
           filesettings::agrees(Rule::Within, recorded->value, wanted->value) &&
           !filesettings::agrees(Rule::Within, wanted->value, recorded->value);
}

} // namespace quartet
