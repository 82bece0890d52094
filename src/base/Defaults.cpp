#include "base/Defaults.h"

#include "base/Allocation.h"
#include "base/Error.h"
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

// One line without its newline (and the carriage return of a file edited elsewhere); false at
// the end of the file. Of a line longer than MaxLine only the start is kept, and it is marked.
bool readLine(FILE* file, std::string& line, bool& overlong) {
    line.clear();
    overlong = false;
    int c = std::fgetc(file);
    if (c == EOF)
        return false;
    for (; c != EOF && c != '\n'; c = std::fgetc(file)) {
        if (line.size() < MaxLine)
            line += static_cast<char>(c);
        else
            overlong = true;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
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
    // fault, so it gets a plain notice instead of the report of a file that cannot be opened.
    struct stat info;
    if (::stat(DefaultFile.c_str(), &info) != 0 && errno == ENOENT) {
        // A start-up line like the banner: the terminal output is not switched on yet.
        std::printf("Using the built-in defaults; \"save preferences\" keeps your own in \"%s\"\n",
                    DefaultFile.c_str());
        std::fflush(stdout);
        return;
    }
    FILE* file = Fopen(DefaultFile.c_str(), "r");
    if (!file)
        return;
    std::string line;
    bool overlong = false;
    for (int number = 1; readLine(file, line, overlong); ++number) {
        if (skipBlanks(line, 0) == line.size() && !overlong)
            continue;
        FileLine read{number, line, "", "", ""};
        read.fault = overlong ? "longer than " + std::to_string(MaxLine) + " characters"
                              : parseDefaultLine(line, read.name, read.value);
        fileLines.push_back(std::move(read));
    }
    Fclose(file);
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
    // The folder is made when missing. A file in its way is no reason to stop or to ask at every
    // start, background runs included: the run goes on with the built-in values.
    folderInTheWay = checkDir(directory.c_str()) == 1;
    if (folderInTheWay)
        printErrorMessage("Preferences cannot be read or saved: %s is a file, not a folder\n",
                          directory.c_str());
    else if (checkDir(directory.c_str()) != 0)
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
    const int error = replaceWhole(DefaultFile, defaultsText());
    if (error != 0)
        Alert("savePreferences", 0, 100306, "%s; the preferences were not saved",
              writeFailureText(DefaultFile, error).c_str());
    return error;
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
