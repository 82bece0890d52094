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
                             const std::vector<std::string>& files, const char* run) {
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
    if (ofFiles) {
        const std::vector<RecordDifference> differ =
            filesettings::differences(row, *ofFiles, SettingsRecord::current(row));
        if (differ.empty())
            return Resume::Kept;
        Print("%s\n", filesettings::differenceReport(record, run, differ).c_str());
    } else {
        std::string names;
        for (const std::string& f : present)
            names += (names.empty() ? "" : ", ") + f;
        Print("No record of the settings of the %s that wrote %s (%s is %s): the files of that %s "
              "are moved aside\n",
              run, names.c_str(), record.c_str(), there(record) ? "unreadable" : "missing", run);
    }
    present.push_back(record);
    return moveOldFilesTogether(present) ? Resume::MovedAside : Resume::Failed;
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
