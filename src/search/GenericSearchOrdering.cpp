#include "search/GenericSearchOrdering.h"

#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/FileWrites.h"
#include "base/Parameters.h"
#include "base/SystemUtility.h"
#include "modular/InvariantIdentity.h"
#include "modular/ModularFileNames.h"

#include <sys/stat.h>

namespace {

const char* const MarkerName = "Models.ordering";
// The marker holds one word of three letters: a longer line is none of its.
constexpr std::size_t LongestMarkerLine = 4096;

std::string besideList(const std::string& listPath) {
    const std::size_t slash = listPath.rfind('/');
    return (slash == std::string::npos ? std::string() : listPath.substr(0, slash + 1)) +
           MarkerName;
}

std::string folderOf(const std::string& listPath) {
    const std::size_t slash = listPath.rfind('/');
    return slash == std::string::npos ? "." : listPath.substr(0, slash);
}

bool hasRecords(const std::string& listPath) {
    struct stat st {};
    return stat(listPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// An empty marker was left by a disk that filled up as it was written: it names nothing, and
// counts as absent.
bool marked(const std::string& marker) {
    return checkDir(marker.c_str()) == 1 && hasRecords(marker);
}

} // namespace

int orderingInForce() {
    return theoryOrdering();
}

int markModelOrdering(const std::string& listPath, std::string* marker) {
    *marker = besideList(listPath);
    if (marked(convertFileName(marker->c_str())))
        return 0;
    // Whole or not at all: a marker cut short would refuse every later numbering.
    return replaceWhole(*marker, std::string(orderingName(orderingInForce())) + "\n");
}

int readModelOrdering(const std::string& directory) {
    const std::string marker = directory + "/" + MarkerName;
    // A folder or a pipe there is no database without a marker, whose records would be read under
    // the older ordering.
    if (const FileStanding at = standingAt(marker); at.foreign()) {
        Alert("readModelOrdering", 0, 100302, "%s %s, not a record of the simple-current ordering",
              marker.c_str(), at.what.c_str());
        return -1;
    }
    if (!marked(convertFileName(marker.c_str())))
        return 1;
    FileReader in(marker, {.longestLine = LongestMarkerLine});
    std::string name;
    in >> name;
    if (in.cut()) {
        Alert("readModelOrdering", 0, 100302, "%s %s, not a record of the simple-current ordering",
              marker.c_str(), in.why().c_str());
        return -1;
    }
    for (int k = 0; k < 2; k++)
        if (name == orderingName(k))
            return k;
    Alert("readModelOrdering", 0, 100302, "%s names no simple-current ordering (\"%s\" or \"%s\")",
          marker.c_str(), orderingName(0), orderingName(1));
    return -1;
}

bool modelOrderingMatches(const char* routine, const std::string& listPath) {
    // Anything but a plain file at the marker is said for what it is: taken for no marker, it
    // would be blamed on the ordering of the records.
    if (!onlyPlainFilesAt(routine, 0, {besideList(listPath)}))
        return false;
    // Without the marker, records already there were written with the older ordering. The records
    // are looked at first: a database begun meanwhile by another process has its marker before its
    // first record.
    const bool records = hasRecords(listPath);
    const bool withMarker = marked(convertFileName(besideList(listPath).c_str()));
    if (!withMarker && !records)
        return true;
    const std::string folder = folderOf(listPath);
    const int ordering = withMarker ? readModelOrdering(folder) : 1;
    const int inForce = orderingInForce();
    if (ordering == inForce)
        return true;
    if (ordering < 0) {
        Alert(routine, 0, 120306, "No models numbered into %s; nothing done", folder.c_str());
        return false;
    }
    Alert(routine, 0, 120306,
          "The model database in %s was written with the \"%s\" simple-current ordering, not "
          "with \"%s\" of the theory in force; a theory built after \"set ZNX_VERSION %s\" "
          "matches it. Nothing done",
          folder.c_str(), orderingName(ordering), orderingName(inForce),
          ordering == 1 ? "on" : "off");
    return false;
}
