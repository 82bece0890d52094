#include "search/GenericSearchSettings.h"

#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/FileWrites.h"
#include "base/Output.h"
#include "base/SystemUtility.h"
#include "modular/ModularFileNames.h"

#include <algorithm>

namespace genericsettings {

namespace {

using filesettings::Files;
using filesettings::RecordDifference;
using filesettings::RecordEntry;
using filesettings::SettingsRecord;

bool there(const std::string& name) {
    return checkDir(name.c_str()) == 1;
}

// A copy of the record under the name it would be moved to; false after the report of a copy
// that could not be made.
bool recordCopied(const std::string& record, const std::string& aside) {
    constexpr std::size_t MaxRecord = std::size_t{1} << 20;
    std::string text, why;
    if (!readWholeText(record, text, why, MaxRecord)) {
        Alert("setAsideOtherSettings", 1, 120306, "Could not read %s (%s)", record.c_str(),
              why.c_str());
        return false;
    }
    if (const int error = replaceWhole(aside, text)) {
        Alert("setAsideOtherSettings", 2, 120306, "%s", writeFailureText(aside, error).c_str());
        return false;
    }
    return true;
}

} // namespace

std::string resultsBase(const std::string& analysed) {
    const std::string ext = ".analysed";
    std::string base = analysed;
    if (base.ends_with(ext))
        base.resize(base.size() - ext.size());
    return base;
}

std::string recordFileOf(const std::string& analysed) {
    return resultsBase(analysed) + ".settings";
}

Resume setAsideOtherSettings(Files row, const std::string& analysed,
                             const std::vector<std::string>& files, const char* run,
                             const std::vector<std::string>& companions) {
    const std::string record = recordFileOf(analysed);
    std::vector<std::string> all = files;
    all.push_back(record);
    if (!onlyPlainFilesAt("setAsideOtherSettings", 0, all))
        return Resume::Failed;
    std::vector<std::string> present;
    for (const std::string& f : files)
        if (there(f))
            present.push_back(f);
    if (present.empty())
        return Resume::Kept;
    const std::optional<SettingsRecord> ofFiles = SettingsRecord::ofFile(record);
    std::vector<RecordDifference> differ;
    if (ofFiles) {
        differ = filesettings::differences(row, *ofFiles, SettingsRecord::current(row));
        if (differ.empty())
            return Resume::Kept;
    }
    std::string names;
    for (const std::string& f : present)
        names += (names.empty() ? "" : ", ") + f;
    // The suffix they are moved aside with, said before they are.
    std::vector<std::string> together = present;
    together.push_back(record);
    together.insert(together.end(), companions.begin(), companions.end());
    const std::string suffix = freeAsideSuffix(together);
    if (ofFiles)
        Print("%s\n", filesettings::differenceReport(record, run, differ, suffix).c_str());
    else
        Print("No record of the settings of the %s that wrote %s (%s is %s)%s\n", run,
              names.c_str(), record.c_str(), there(record) ? "unreadable" : "missing",
              filesettings::movedAsideText(run, suffix).c_str());
    // A record that reads stays, its copy going aside first, until the run puts its own in its
    // place whole: cut before (a kill, a full disk, a file-size limit), the run leaves what it
    // does not move, a scan's ".models", beside the record of the settings that made it.
    if (!ofFiles)
        present.push_back(record);
    else if (!recordCopied(record, convertFileName(record.c_str()) + suffix))
        return Resume::Failed;
    // The companions (a job marker) go first: cut after them, the files still there are moved on
    // the rerun, whereas a marker left alone stays, saying "Finished" beside a search cut short.
    present.insert(present.begin(), companions.begin(), companions.end());
    return moveOldFilesTogether(present, suffix) ? Resume::MovedAside : Resume::Failed;
}

int recordSettings(Files row, const std::string& analysed, std::optional<Files> also) {
    const std::string record = recordFileOf(analysed);
    std::vector<RecordEntry> entries =
        SettingsRecord::ofFile(record).value_or(SettingsRecord()).entries();
    const auto put = [&](Files of, bool replace) {
        const SettingsRecord current = SettingsRecord::current(of);
        for (const RecordEntry& now : current.entries()) {
            const auto same =
                std::find_if(entries.begin(), entries.end(),
                             [&](const RecordEntry& e) { return e.name == now.name; });
            if (same == entries.end())
                entries.push_back(now);
            else if (replace)
                same->value = now.value;
        }
    };
    put(row, true);
    if (also)
        put(*also, false);
    return replaceWhole(record, SettingsRecord(std::move(entries)).lines());
}

} // namespace genericsettings
