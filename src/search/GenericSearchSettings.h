// The record of the settings that made a generic search's files and a model scan's results,
// "<base>.settings" beside "<base>.analysed": "Name: value" lines of the settings of the row of
// the file settings table that wrote them. A search and a scan of one invariant share it: each
// compares the settings of its own row and, when it writes, puts its values in, keeping those of
// the other's row.
#pragma once

#include "search/FileSettings.h"

#include <optional>
#include <string>
#include <vector>

namespace genericsettings {

// The base name of the results file "<base>.analysed", which the files beside it share; the name
// itself when it has another ending.
std::string resultsBase(const std::string& analysed);
// The record of the results file "<base>.analysed".
std::string recordFileOf(const std::string& analysed);

enum class Resume {
    Kept,       // the files there (if any) are of the settings of the run
    MovedAside, // they were not, or could not be told to be, and are moved aside, with a line
    Failed      // a file could not be moved aside (reported)
};

// Before a run of the row takes the files (those of `files` that are there) as its own: when
// their record differs from the settings of the row now, names fewer of them, or is missing,
// says why and moves them and the record aside. `run` names the run in the report ("search").
// Anything but a plain file at one of them or at the record is refused first (onlyPlainFilesAt),
// and nothing is moved: Failed. The plain files of `companions` go aside with them, under the
// same suffix, before them, but are not files of the run: alone, they are left where they are.
Resume setAsideOtherSettings(filesettings::Files row, const std::string& analysed,
                             const std::vector<std::string>& files, const char* run,
                             const std::vector<std::string>& companions = {});

// Writes the record of the row's settings now, keeping the values the record holds of settings
// of other rows; those of the settings of `also` that it does not hold are recorded with their
// values now (a scan's results are the search's of the invariant). The error of the write, 0
// when it went in.
int recordSettings(filesettings::Files row, const std::string& analysed,
                   std::optional<filesettings::Files> also = std::nullopt);

} // namespace genericsettings
