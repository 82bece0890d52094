#include "base/Defaults.h"

#include "base/Allocation.h"
#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/FileWrites.h"
#include "base/SystemUtility.h"
#include "base/Tables.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

AllocCount DefaultCount = ALLOC_COUNTER("Defaults");

DefaultType* firstDefault = nullptr;
std::string DefaultFile;
// A plain file stands where the folder of the defaults file belongs: nothing is read from it.
bool folderInTheWay = false;
DEF_SET ConvertDefaults = nullptr;
TABLE_DEF_STORE storeTablePreferences = nullptr;
TABLE_DEF_READ readTablePreference = nullptr;
TABLE_DEF_CHECK checkTablePreference = nullptr;

// The names that may be saved, with the check of their texts (null: any text).
std::map<std::string, DefaultCheck, std::less<>> savedNames;

// A line of the defaults file, read at registration and taken into the database later.
struct FileLine {
    int number;
    std::string text;
    std::string name;
    std::string value;
    std::string fault; // why the line cannot be read as a name and a value
};
std::vector<FileLine> fileLines;

// Far beyond any name and value a user sets; a longer line is no saved setting.
constexpr std::size_t MaxLine = 8192;
// Far beyond the file of every saved setting; a larger one is no defaults file, and no more than
// this is read of anything, so that a device that never ends its text cannot hold the start.
constexpr std::size_t MaxFileSize = std::size_t{1} << 20;
// Bad lines named one by one; the rest are counted.
constexpr int NamedBadLines = 5;
// The part of a bad line shown in its warning.
constexpr std::size_t ShownLine = 100;

char* countedCopy(const char* text, const char* label) {
    std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(allocate(size, &DefaultCount, label));
    std::memcpy(copy, text, size);
    return copy;
}

DefaultType* newDefault(const char* name) {
    auto* df =
        static_cast<DefaultType*>(allocate(sizeof(DefaultType), &DefaultCount, "Default pointer"));
    df->name = countedCopy(name, "Default name");
    df->value = nullptr;
    df->valueSize = 0;
    df->next = firstDefault;
    firstDefault = df;
    return df;
}

// The line of text from at, without its newline (and the carriage return of a file edited
// elsewhere); at moves past it. Of a line longer than MaxLine only the start is kept, and it is
// marked.
std::string nextLine(const std::string& text, std::size_t& at, bool& overlong) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    overlong = end - at > MaxLine;
    std::string line = text.substr(at, std::min(end - at, MaxLine));
    at = end + 1;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// The whole text of a plain file, or why it is not read ("is a named pipe", "cannot be read
// (Permission denied)", ...).
bool readWholeFile(const std::string& path, std::string& text, std::string& why) {
    return readWholeText(path, text, why, MaxFileSize);
}

std::size_t skipBlanks(const std::string& line, std::size_t at) {
    while (at < line.size() && line[at] == ' ')
        ++at;
    return at;
}

// A double-quoted field from the opening quote at: inside it \" and \\ stand for a quote and
// a backslash, so that any text is written and read back. The position after the closing quote,
// or npos when the line ends first.
std::size_t quotedField(const std::string& line, std::size_t at, std::string& field) {
    field.clear();
    for (++at; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '"')
            return at + 1;
        if (c == '\\' && at + 1 < line.size() && (line[at + 1] == '"' || line[at + 1] == '\\'))
            ++at;
        field += line[at];
    }
    return std::string::npos;
}

// A field up to the next blank.
std::size_t plainField(const std::string& line, std::size_t at, std::string& field) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    field = line.substr(at, end - at);
    return end;
}

// Splits a line into name and value; the fault when it holds no such pair.
std::string parseDefaultLine(const std::string& line, std::string& name, std::string& value) {
    if (line.find('\0') != std::string::npos)
        return "it holds a zero byte";
    std::size_t at = skipBlanks(line, 0);
    if (at < line.size() && line[at] == '"') {
        at = quotedField(line, at, name);
        if (at == std::string::npos)
            return "the name has no closing quote";
    } else {
        at = plainField(line, at, name);
    }
    at = skipBlanks(line, at);
    if (at >= line.size())
        return "no value";
    if (line[at] == '"') {
        at = quotedField(line, at, value);
        if (at == std::string::npos)
            return "the value has no closing quote";
    } else {
        at = plainField(line, at, value);
    }
    if (skipBlanks(line, at) < line.size())
        return "text after the value";
    return "";
}

void readDefaultFile() {
    fileLines.clear();
    if (folderInTheWay)
        return;
    // Before the first "save preferences" there is no file: that is the normal first start, not a
    // fault, so it gets a plain notice instead of the report of a file that cannot be read.
    if (standingAt(DefaultFile).kind == FileStanding::Absent) {
        // A start-up line like the banner: the terminal output is not switched on yet.
        std::printf("Using the built-in defaults; \"save preferences\" keeps your own in \"%s\"\n",
                    DefaultFile.c_str());
        std::fflush(stdout);
        return;
    }
    // Whatever stands there, the start goes on: it asks nothing, since no start may wait for an
    // answer before its options are read.
    std::string text, why;
    if (!readWholeFile(DefaultFile, text, why)) {
        printErrorMessage("Preferences not read: %s %s; the built-in values are used\n",
                          DefaultFile.c_str(), why.c_str());
        return;
    }
    bool overlong = false;
    std::size_t at = 0;
    for (int number = 1; at < text.size(); ++number) {
        const std::string line = nextLine(text, at, overlong);
        if (skipBlanks(line, 0) == line.size() && !overlong)
            continue;
        FileLine read{number, line, "", "", ""};
        read.fault = overlong ? "longer than " + std::to_string(MaxLine) + " characters"
                              : parseDefaultLine(line, read.name, read.value);
        fileLines.push_back(std::move(read));
    }
}

// Why the database does not take the line's value; empty when it does.
std::string refusalOf(FileLine& line) {
    if (!line.fault.empty())
        return line.fault;
    if (const auto known = savedNames.find(line.name); known != savedNames.end())
        return known->second ? known->second(line.name.c_str(), line.value) : "";
    if (line.name.rfind("Table:", 0) == 0 && checkTablePreference)
        return checkTablePreference(line.name.c_str(), line.value.c_str());
    return "no setting of this name is saved";
}

// The line as it stands in the file, its odd bytes escaped, cut when long.
std::string shownLine(const std::string& text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size() && i < ShownLine; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            shown += "\\\\";
        } else if (c >= 0x20 && c < 0x7f) {
            shown += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        }
    }
    return text.size() > ShownLine ? shown + "..." : shown;
}

std::string quoted(const char* text) {
    std::string field = "\"";
    for (const char* c = text; *c; ++c) {
        if (*c == '"' || *c == '\\')
            field += '\\';
        field += *c;
    }
    return field + '"';
}

std::string defaultsText() {
    std::string text;
    for (DefaultType* df = firstDefault; df; df = df->next)
        text += quoted(df->name) + " " + quoted(df->value ? df->value : "") + "\n";
    return text;
}

// A save is done when the next start can read what it wrote. The new file keeps the permissions
// of the one it replaced: the owner's file that nobody could read is made readable to its owner,
// since a save that the next start cannot read keeps nothing.
bool madeReadableToOwner() {
    struct stat st {};
    if (stat(DefaultFile.c_str(), &st) != 0 || st.st_uid != geteuid() || (st.st_mode & S_IRUSR))
        return false;
    if (chmod(DefaultFile.c_str(), (st.st_mode & 07777) | S_IRUSR) != 0)
        return false;
    printErrorMessage("Preferences file %s was not readable to its owner; it is now, so that the "
                      "next start reads it\n",
                      DefaultFile.c_str());
    return true;
}

int readBack(const std::string& written) {
    std::string text, why;
    bool read = readWholeFile(DefaultFile, text, why);
    if (!read && madeReadableToOwner())
        read = readWholeFile(DefaultFile, text, why);
    if (read && text == written)
        return 0;
    Alert("savePreferences", 2, 100306,
          "Preferences written to %s, but the file %s: the next start would not read them",
          DefaultFile.c_str(), read ? "reads back otherwise" : why.c_str());
    return EIO;
}

} // namespace

void registerDefaults(const char* owner, const BS_defaults* DV, DEF_SET setDef) {
    setDefaults(DV);
    for (; DV && DV->name; ++DV)
        savedNames[DV->name] = DV->check;
    setDefaultFile(owner);
    ConvertDefaults = setDef;
    readDefaultFile();
}

void setDefaultFile(const char* owner) {
    const char* home = std::getenv("HOME");
    std::string directory = std::string(home ? home : "") + "/.Defaults";
    // The folder is made when missing. Anything else in its way is no reason to stop or to ask at
    // every start, background runs included: the run goes on with the built-in values.
    const FileStanding at = standingAt(directory);
    folderInTheWay = at.kind == FileStanding::PlainFile || at.kind == FileStanding::Other;
    if (folderInTheWay)
        printErrorMessage("Preferences cannot be read or saved: %s %s, not a folder\n",
                          directory.c_str(),
                          at.kind == FileStanding::PlainFile ? "is a file" : at.what.c_str());
    else if (at.kind != FileStanding::Folder)
        CreateDir(directory.c_str());
    DefaultFile = directory + "/" + owner;
}

const char* getDefaultFile() {
    return DefaultFile.c_str();
}

DefaultType* setDefault(const char* name, const char* value) {
    DefaultType* df = findDefaultPointer(name);
    if (!df)
        df = newDefault(name);
    changeDefault(df, value);
    return df;
}

void changeDefault(DefaultType* sd, const char* value) {
    if (!sd || !value)
        return;
    int size = static_cast<int>(std::strlen(value)) + 1;
    if (!sd->value) {
        sd->value = static_cast<char*>(allocate(size, &DefaultCount, "Default value"));
        sd->valueSize = size;
    } else if (size > sd->valueSize) {
        sd->value = static_cast<char*>(
            reallocate(sd->value, size, sd->valueSize, &DefaultCount, "Default value"));
        sd->valueSize = size;
    }
    std::memmove(sd->value, value, static_cast<std::size_t>(size));
}

DefaultType* findDefaultPointer(const char* name) {
    for (DefaultType* df = firstDefault; df; df = df->next)
        if (std::strcmp(df->name, name) == 0)
            return df;
    return nullptr;
}

DefaultType* getDefaultPointer(const char* name) {
    DefaultType* df = findDefaultPointer(name);
    return df ? df : newDefault(name);
}

char* getDefaultValue(const char* name) {
    return getDefaultPointer(name)->value;
}

const char* getDefault(const char* name) {
    const char* value = getDefaultValue(name);
    return value ? value : "";
}

void setDefaults(const BS_defaults* DV) {
    for (; DV && DV->name; ++DV)
        setDefault(DV->name, DV->value);
}

void setDefaultCheck(const char* name, DefaultCheck check) {
    savedNames[name] = check;
}

std::string savedLineRefusal(const char* name, const std::string& text) {
    const std::size_t length = quoted(name).size() + 1 + quoted(text.c_str()).size();
    if (length <= MaxLine)
        return "";
    return "too long to be saved: a line of the defaults file holds " + std::to_string(MaxLine) +
           " characters, name and quotes included";
}

void takeDefaultsFile() {
    int bad = 0;
    for (FileLine& line : fileLines) {
        const std::string refusal = refusalOf(line);
        if (refusal.empty()) {
            setDefault(line.name.c_str(), line.value.c_str());
        } else if (++bad <= NamedBadLines) {
            printErrorMessage("Defaults file %s, line %d skipped (%s): %s\n", DefaultFile.c_str(),
                              line.number, refusal.c_str(), shownLine(line.text).c_str());
        }
    }
    if (bad > NamedBadLines)
        printErrorMessage("Defaults file %s: %d more bad line%s skipped\n", DefaultFile.c_str(),
                          bad - NamedBadLines, bad - NamedBadLines == 1 ? "" : "s");
    fileLines.clear();
}

int savePreferences() {
    if (ConvertDefaults)
        ConvertDefaults();
    if (storeTablePreferences)
        storeTablePreferences();
    return writeDefaults();
}

int writeDefaults() {
    // A background run that a failed save ends says so, not "Syntax error".
    const NamedBackgroundEnd failure("Preferences not saved");
    // What no start reads (a pipe, a folder, a link that leads nowhere) is left alone: replacing
    // it would destroy what the user put there, and a write into a pipe waits for its reader.
    if (const FileStanding at = standingAt(DefaultFile);
        at.kind == FileStanding::Folder || at.kind == FileStanding::Other) {
        Alert("savePreferences", 1, 100306, "Preferences not saved: %s %s", DefaultFile.c_str(),
              at.what.c_str());
        return at.error;
    }
    // Nor a file too large for a start to read: its values were never taken, and would be lost.
    if (struct stat st{}; stat(DefaultFile.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                          static_cast<std::size_t>(st.st_size) > MaxFileSize) {
        Alert("savePreferences", 3, 100306,
              "Preferences not saved: %s is larger than %zu bytes, which no start reads; it is "
              "left as it is",
              DefaultFile.c_str(), MaxFileSize);
        return EFBIG;
    }
    const std::string text = defaultsText();
    const int error = replaceWhole(DefaultFile, text);
    if (error != 0) {
        Alert("savePreferences", 0, 100306, "%s; the preferences were not saved",
              writeFailureText(DefaultFile, error).c_str());
        return error;
    }
    return readBack(text);
}

void printDefaults() {
    std::fputs(defaultsText().c_str(), stdout);
}

void displayDefaults() {
    printTable("Preferences", 0, 1000, 1, 0, firstDefault, stdout);
}

char* getDefaultNameString(char* txt, DefaultType* df, int) {
    return txt + std::sprintf(txt, "%s ", df->name);
}

char* getDefaultValueString(char* txt, DefaultType* df, int) {
    return txt + std::sprintf(txt, "%s", df->value ? df->value : "");
}

void getTableDefaults() {
    if (!readTablePreference)
        return;
    for (DefaultType* df = firstDefault; df; df = df->next)
        if (std::strncmp(df->name, "Table:", 6) == 0)
            readTablePreference(df->name, df->value ? df->value : "");
}

DefaultType* getFirstDefault() {
    return firstDefault;
}

DefaultType* nextDefault(DefaultType* df) {
    return df ? df->next : nullptr;
}

int getValue(const int* parameter) {
    return parameter ? *parameter : 0;
}

void setTablePreferenceHandlers(TABLE_DEF_STORE store, TABLE_DEF_READ read, TABLE_DEF_CHECK check) {
    storeTablePreferences = store;
    readTablePreference = read;
    checkTablePreference = check;
}

void resetDefaultState() {
    while (DefaultType* df = firstDefault) {
        firstDefault = df->next;
        if (df->value)
            freespace(df->value, static_cast<std::size_t>(df->valueSize), &DefaultCount,
                      "Default value");
        freespace(df->name, std::strlen(df->name) + 1, &DefaultCount, "Default name");
        freespace(df, sizeof(DefaultType), &DefaultCount, "Default pointer");
    }
    DefaultFile.clear();
    folderInTheWay = false;
    savedNames.clear();
    fileLines.clear();
    ConvertDefaults = nullptr;
    storeTablePreferences = nullptr;
    readTablePreference = nullptr;
    checkTablePreference = nullptr;
}
