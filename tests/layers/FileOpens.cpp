// Every file the program opens is opened by the pair of functions of src/base/FileOpening.cpp,
// which neither waits unheard on a named pipe, reads a device without end, nor replaces what is
// not a plain file. Code under src/ that opens a file any other way (a standard stream, the C
// library, the system call) is named here with its file and line. Not opens of a file: popen
// (a shell command, as "system" runs it), opendir and the folder iterators, and the streams on
// memory (open_memstream, fopencookie over a descriptor the pair opened).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The one file allowed to open files itself.
const fs::path Opener = fs::path("src") / "base" / "FileOpening.cpp";

// The code of a source text with its comments and the contents of its string and character
// literals blanked (newlines kept), so that a message "Could not open file" or a comment naming
// std::ifstream counts for nothing.
std::string codeOnly(const std::string& text) {
    std::string code = text;
    enum { Code, Line, Block, String, Char } state = Code;
    for (std::size_t i = 0; i < code.size(); i++) {
        const char c = code[i];
        const char next = i + 1 < code.size() ? code[i + 1] : '\0';
        switch (state) {
        case Code:
            if (c == '/' && next == '/')
                state = Line;
            else if (c == '/' && next == '*')
                state = Block;
            else if (c == '"')
                state = String;
            else if (c == '\'')
                state = Char;
            if (state == Line || state == Block)
                code[i] = ' ';
            break;
        case Line:
            if (c == '\n')
                state = Code;
            else
                code[i] = ' ';
            break;
        case Block:
            if (c == '*' && next == '/') {
                code[i] = code[i + 1] = ' ';
                i++;
                state = Code;
            } else if (c != '\n') {
                code[i] = ' ';
            }
            break;
        case String:
        case Char:
            if (c == '\\' && next != '\n') {
                code[i] = code[i + 1] = ' ';
                i++;
            } else if (c == (state == String ? '"' : '\'')) {
                state = Code;
            } else if (c != '\n') {
                code[i] = ' ';
            }
            break;
        }
    }
    return code;
}

// The ways of opening a file that bypass the pair, found in one line of code.
const std::vector<std::regex>& openings() {
    static const std::vector<std::regex> forms = {
        // The standard file streams, however named.
        std::regex(R"(\b(basic_)?(i|o)?fstream\b|\b(basic_)?filebuf\b)"),
        // The C library's.
        std::regex(R"((^|[^\w.>])(std\s*::\s*)?(fopen|fopen64|fdopen|freopen|tmpfile)\s*\()"),
        // The system calls: open called in an expression with a name and flags (not a member
        // open() or in.open(name), nor a variable of that name), the others whatever their
        // arguments.
        std::regex(
            R"((^|[=(,!:&|?]|\breturn)\s*(::\s*)?(open|open64)\s*\([^()]*(\([^()]*\))?[^()]*,)"),
        std::regex(R"((^|[^\w.>])(::\s*)?(openat|openat2|creat|mkstemp|mkostemp|mkstemps)\s*\()"),
    };
    return forms;
}

bool opensAFile(const std::string& codeLine) {
    // Most lines hold none of the words: the patterns are not tried on them.
    static const char* const words[] = {"open", "fstream", "filebuf", "creat", "mkst", "tmpfile"};
    if (std::none_of(std::begin(words), std::end(words),
                     [&](const char* word) { return codeLine.find(word) != std::string::npos; }))
        return false;
    for (const std::regex& form : openings())
        if (std::regex_search(codeLine, form))
            return true;
    return false;
}

bool isSource(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".cpp" || ext == ".h";
}

} // namespace

TEST(FileOpens, OpeningsAreTold) {
    struct Case {
        const char* line;
        bool opens;
    };
    const Case cases[] = {
        {"std::ifstream in(path);", true},
        {"    std::ofstream out(name, std::ios::app);", true},
        {"std::fstream both;", true},
        {"std::basic_filebuf<char> buffer;", true},
        {"FILE* f = std::fopen(name.c_str(), \"r\");", true},
        {"FILE* f = fopen(fn, mode);", true},
        {"FILE* g = fdopen(fd, \"r\");", true},
        {"const int fd = open(path.c_str(), O_RDONLY);", true},
        {"fd_ = ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT, 0666);", true},
        {"fd_ = open(path_.c_str(), Flags);", true},
        {"const int fd = open(convertFileName(name), O_RDWR);", true},
        {"const int fd = mkstemp(name.data());", true},
        {"int fd = openat(dir, name, O_RDONLY);", true},
        // Not opens of a file.
        {"bool open() {", false},
        {"if (!list.open()) {", false},
        {"in.open(file);", false},
        {"std::vector<int> open(static_cast<std::size_t>(N), 0);", false},
        {"FILE* pipe = popen(command, \"r\");", false},
        {"DIR* dfd = opendir(dir);", false},
        {"FILE* f = open_memstream(&data, &size);", false},
        {"FILE* f = fopencookie(s.get(), \"w\", io);", false},
        {"const int fd = openFileToRead(name, &why);", false},
        {"FILE* ifp = Fopen(fn, \"r\");", false},
        {"bool reopened = isOpen(x, y);", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(opensAFile(codeOnly(c.line)), c.opens) << c.line;
}

TEST(FileOpens, CommentsAndTextsAreNoCode) {
    const std::string text = "// std::ifstream in(path);\n"
                             "Alert(\"Could not open(file, \\\"x\\\")\");\n"
                             "/* fopen(name, \"r\")\n open(a, b) */ int x = 1;\n"
                             "char q = '\"'; std::ifstream in;\n";
    std::istringstream lines(codeOnly(text));
    std::vector<bool> found;
    for (std::string line; std::getline(lines, line);)
        found.push_back(opensAFile(line));
    EXPECT_EQ(found, (std::vector<bool>{false, false, false, false, true}));
}

TEST(FileOpens, SourcesOpenFilesOnlyThroughThePair) {
    const fs::path root = TARVIK_SOURCE_DIR;
    for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
        if (!entry.is_regular_file() || !isSource(entry.path()))
            continue;
        const fs::path relative = fs::relative(entry.path(), root);
        if (relative == Opener)
            continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        std::istringstream code(codeOnly(text.str()));
        std::istringstream original(text.str());
        std::string line, shown;
        for (int number = 1; std::getline(code, line); ++number) {
            std::getline(original, shown);
            // An include opens nothing.
            if (shown.find_first_not_of(" \t") != std::string::npos &&
                shown[shown.find_first_not_of(" \t")] == '#')
                continue;
            if (opensAFile(line))
                ADD_FAILURE() << relative.string() << ":" << number << ": " << shown;
        }
    }
}
