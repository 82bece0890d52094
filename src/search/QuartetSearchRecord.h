// What a quartet search is of, recorded in the header of its statistics file: the settings of its
// row of the file settings table that its files are compared on, with the values it ran with,
// among them its scope (the types, the orientifold and the boundaries a to d it was restricted
// to). A search that resumes from the files of its
// name compares its own record with theirs before it takes their solutions as found.
#pragma once

#include "search/FileSettings.h"

#include <string>
#include <vector>

namespace quartet {

using RecordEntry = filesettings::RecordEntry;

class SearchRecord {
public:
    // The record of a search run now over the types given (ended by -1): the settings in force,
    // the collection switches of the current invariant and the pre-selections in force.
    static SearchRecord current(const int* types);
    // The record of the statistics file: its record line, or, in a file written before that
    // line existed, what its header says (the number of families, the types, the search
    // criteria and the collection switches). Empty for a file without a header, or none.
    static SearchRecord ofStatFile(const std::string& file);
    // Read from the text of a record line.
    static SearchRecord ofLine(const std::string& line);

    // "Search settings: " and the entries, separated by "; " (no newline); a backslash escapes a
    // semicolon, a backslash or a line end in a value.
    std::string line() const;
    const std::vector<RecordEntry>& entries() const { return entries_; }
    const RecordEntry* find(const std::string& name) const {
        return filesettings::findEntry(entries_, name);
    }

private:
    std::vector<RecordEntry> entries_;
};

// A setting in which files recorded one thing and a search wants another.
using RecordDifference = filesettings::RecordDifference;
// What in the search's record the files' record contradicts: a setting both name with other
// values (another orientifold or boundaries among them), a type theirs did not cover, or a
// setting the files do not name (an earlier version's record, or none), which cannot be told.
std::vector<RecordDifference> recordDifferences(const SearchRecord& files,
                                                const SearchRecord& search);
// The search covers part of what the files' record names only: fewer types than theirs.
bool fewerTypes(const SearchRecord& files, const SearchRecord& search);

} // namespace quartet
