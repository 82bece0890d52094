#include "interpreter/Interpreter.h"

#include "base/Error.h"
#include "base/FileOpening.h"
#include "base/Memory.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/StringUtility.h"
#include "base/SystemUtility.h"
#include "base/Terminal.h"
#include "interpreter/InterpreterInternal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace interp;

namespace {

constexpr char BlankMarker = 9;     // a blank inside braces
constexpr char SemicolonMarker = 7; // a ";" inside braces
constexpr int FirstCommandSize = 8;
constexpr int StoreIncrement = 200;

// The store of released records.
CommandLine** regist = nullptr;
int regist_linecnt = 0;
int regist_size = 0;
int clCount = 0;

// The record of the line being composed at the terminal.
CommandLine* terminalLine = nullptr;
// Set while the terminal's record holds a statement that a damaged line of it refused: it is
// composed to its end, so that none of its lines runs as a command of its own, and then dropped.
bool terminalLineRefused = false;

// The command file being run; fileDepth counts the files running inside each other. An error
// names LineNumber, counted from 1 as editors count, comment and empty lines included, and shows
// CurrentInputLine, the text of that line.
int fileDepth = 0;
int LineNumber = 0;
char CurrentInputFile[1024] = "";
std::string CurrentInputLine;

// The lines of the command file that make the statement being built or run, with where each
// begins in its record's text: a block that fails is named by the line it begins on, not by the
// last line of a statement that spans lines.
struct FileStatement {
    struct Piece {
        std::ptrdiff_t start;
        int number;
        std::string text;
    };
    const CommandLine* record = nullptr;
    std::vector<Piece> pieces;
    // The length of the text when it began to run. Macros are substituted in a block before it
    // runs, so a block is found by the length of the text from it to the end, which keeps its
    // length until the block's turn comes. A block a macro brought begins where the macro stood
    // (at the block placed last) or after it.
    std::ptrdiff_t length = 0;
    std::ptrdiff_t placed = 0;
};
FileStatement* fileStatement = nullptr;

bool isFileStatement(const CommandLine* cl) {
    return fileStatement && fileStatement->record == cl && !fileStatement->pieces.empty();
}

void beginFileStatement(const CommandLine* cl) {
    if (!isFileStatement(cl))
        return;
    fileStatement->length = cl->nextLine - cl->Line;
    fileStatement->placed = 0;
}

// The position of an error is the line of the file the block at `at' begins on.
void placeBlock(const CommandLine* cl, const char* at) {
    if (!isFileStatement(cl))
        return;
    const std::ptrdiff_t offset =
        std::max(fileStatement->placed, fileStatement->length - (cl->nextLine - at));
    fileStatement->placed = offset;
    const FileStatement::Piece* on = &fileStatement->pieces.front();
    for (const FileStatement::Piece& piece : fileStatement->pieces)
        if (piece.start <= offset)
            on = &piece;
    LineNumber = on->number;
    CurrentInputLine = on->text;
}

bool switchOn(const char* name) {
    InternalParameter* ip = findInternalParameter(name);
    return ip && ip->value == 1;
}

int usedLength(const CommandLine* cl) {
    return cl->Line ? static_cast<int>(cl->nextLine - cl->Line) : 0;
}

void allocateValues(CommandLine* cl, int size) {
    cl->Commands = static_cast<void**>(
        allocate(sizeof(void*) * size, &InterpreterAlloc, "Command line pointer"));
    auto* values =
        static_cast<int*>(allocate(sizeof(int) * 3 * size, &InterpreterAlloc, "Conversion space"));
    cl->Conversions = values;
    cl->Maxima = values + size;
    cl->Loop = values + 2 * size;
    cl->CommandSize = size;
}

void destroyRecord(CommandLine* cl) {
    if (cl->Line)
        freespace(cl->Line, static_cast<std::size_t>(cl->LineSize), &InterpreterAlloc,
                  "Command line");
    freespace(cl->Commands, sizeof(void*) * cl->CommandSize, &InterpreterAlloc,
              "Command line pointer");
    freespace(cl->Conversions, sizeof(int) * 3 * cl->CommandSize, &InterpreterAlloc,
              "Conversion space");
    freespace(cl, sizeof(CommandLine), &InterpreterAlloc, "Command line pointer");
}

CommandLine* createRecord() {
    auto* cl = static_cast<CommandLine*>(
        allocate(sizeof(CommandLine), &InterpreterAlloc, "Command line pointer"));
    std::memset(cl, 0, sizeof(CommandLine));
    allocateValues(cl, FirstCommandSize);
    cl->Commands[0] = nullptr;
    ++clCount;
    return cl;
}

// Appends text at the end of the record's text; returns the offset where it starts.
std::ptrdiff_t appendText(CommandLine* cl, std::string_view text) {
    const int len = static_cast<int>(text.size());
    allocLine(cl, len + 2);
    const std::ptrdiff_t start = cl->nextLine - cl->Line;
    // An empty view may point nowhere.
    if (!text.empty())
        std::memcpy(cl->nextLine, text.data(), text.size());
    cl->nextLine[len] = '\0';
    cl->nextLine += len;
    return start;
}

void cutTextAt(CommandLine* cl, char* end) {
    *end = '\0';
    cl->nextLine = end;
}

void removeTrailingBlanksOf(CommandLine* cl) {
    char* end = cl->nextLine;
    while (end > cl->Line && end[-1] == ' ')
        --end;
    cutTextAt(cl, end);
}

// The physical line appended at offset start ends in a backslash: cut it and continue.
bool continuesAfterBackslash(CommandLine* cl, std::ptrdiff_t start) {
    char* end = cl->nextLine;
    char* appended = cl->Line + start;
    while (end > appended && end[-1] == ' ')
        --end;
    if (end == appended || end[-1] != '\\')
        return false;
    cutTextAt(cl, end - 1);
    return true;
}

// An open bracket continues the line; a closing one too many discards it. Returns -1 to
// continue, 0 for a discarded line, 1 for a complete one.
int checkBrackets(CommandLine* cl, bool math) {
    const char open = math ? '(' : '{';
    const char close = math ? ')' : '}';
    const int depth = bracketcnt(cl->beginBlock, open, close);
    if (depth > 0) {
        removeTrailingBlanksOf(cl);
        if (!math && cl->nextLine > cl->Line && cl->nextLine[-1] != '{' && cl->nextLine[-1] != ';')
            appendText(cl, ";");
        appendText(cl, " ");
        return -1;
    }
    if (depth < 0) {
        unbufferErrors();
        if (math)
            Alert("buildCommandLine", 1, 100301, "Too many closing brackets [\")\"]");
        else
            Alert("buildCommandLine", 0, 100301, "Too many closing brackets (\"}\")");
        resetLine(cl);
        return 0;
    }
    return 1;
}

// Runs one block that is ready (words cut); returns its code and counts it as an error when
// it is one. An empty command (between two ";") is an error of its line, which stops there: it
// is said, so that a job whose line was cut short fails.
int runBlock(CommandLine* cl) {
    bufferErrors();
    const int code = executeCommandBlock(cl, 1, 1);
    // The end of a command: what it printed is written out, so that it survives a crash later.
    flushOutput();
    if (code > EmptyBlock)
        printErrorBuffer();
    else if (code >= 1 && code != BlockSkippedByBreak)
        ++ErrorCount;
    unbufferErrors();
    if (code == EmptyBlock)
        Alert("analyseCommandLine", 1, 100301,
              "Empty command (\";;\"); the rest of the line is not run");
    return code;
}

void prepareBlock(CommandLine* cl) {
    getNextBlock(cl);
    if (*cl->beginBlock && substituteDefinitions(cl) > 0)
        resetNextBlock(cl);
    if (getDebugLevel() >= 1) {
        printFullCommandLine(cl);
        std::printf(".... Command Block: %s\n", cl->beginBlock);
        std::fflush(stdout);
    }
    unbracket(cl);
    chopLine(cl);
    restoreString(cl);
}

void reportIgnoredRemainder(CommandLine* cl) {
    const char* rest = findFirstAlpha(cl->nextBlock);
    if (!*rest)
        return;
    bufferErrors();
    Alert("analyseCommandLine", 1, 100301, "Remainder (%s) ignored", rest);
    unbufferErrors();
}

CommandLine* recordWithText(const char* text) {
    CommandLine* cl = allocLine(nullptr, static_cast<int>(std::strlen(text)) + 2);
    appendText(cl, text);
    return cl;
}

// Keeps the position of the command file being run across nested files.
struct FilePosition {
    int lineNumber = LineNumber;
    std::string file = CurrentInputFile;
    std::string line = CurrentInputLine;
    FileStatement* statement = fileStatement;
    FilePosition() { ++fileDepth; }
    FilePosition(const FilePosition&) = delete;
    FilePosition& operator=(const FilePosition&) = delete;
    ~FilePosition() {
        --fileDepth;
        LineNumber = lineNumber;
        std::snprintf(CurrentInputFile, sizeof CurrentInputFile, "%s", file.c_str());
        CurrentInputLine = line;
        fileStatement = statement;
    }
};

// The one reader of physical lines, for the prompt and the command files alike: a line passed
// over (empty, a "#" comment) changes nothing, also inside a command being continued; any other is
// added to the command line being composed in cl (a final "\" or an open brace continues it), which
// runs once it is whole; blanks and tabs around its command are white space alike. The lines of a
// command file are noted in its statement, so that an error names the line the command began on.
// Returns -1 while the command line continues.
int takeLine(const char* line, CommandLine* cl, FileStatement* statement) {
    // What an earlier line held back is not shown with this one.
    flushErrors();
    if (isPassedOverLine(line))
        return cl->nextLine != cl->Line ? -1 : 0;
    if (statement) {
        if (cl->nextLine == cl->Line)
            statement->pieces.clear();
        statement->pieces.push_back({cl->nextLine - cl->Line, LineNumber, CurrentInputLine});
    }
    allocLine(cl, static_cast<int>(std::strlen(line)) + 2);
    return buildCommandLine(line, cl);
}

// Runs line `number' of a command file, the next of its statement.
void runFileLine(const std::string& line, int number, CommandLine* cl, FileStatement& statement) {
    LineNumber = number;
    CurrentInputLine = line;
    takeLine(line.c_str(), cl, &statement);
}

// After Ctrl-C, a stop at a question, or an error that ended the command, the rest of the file is
// left out as the rest of a line is: it is not read on (a pipe's writer is not waited for), and a
// statement it left open is dropped.
bool restOfFileLeftOut(CommandLine* cl) {
    if (!interruptRequested() && !commandFailed())
        return false;
    resetLine(cl);
    return true;
}

// Input that ends inside an open bracket, or whose last line is continued with "\", ends a command
// line that never ran: an error (named, in a command file, for the line it began on), not an end
// as any other. True when there was one.
bool reportOpenLine(CommandLine* cl, const FileStatement* statement) {
    if (!cl || !cl->Line || cl->nextLine == cl->Line)
        return false;
    const bool math = switchOn("math");
    const bool open = bracketcnt(cl->Line, math ? '(' : '{', math ? ')' : '}') > 0;
    std::string text(cl->Line, cl->nextLine);
    while (!text.empty() && (text.back() == ' ' || text.back() == ';'))
        text.pop_back();
    resetLine(cl);
    // Blanks continued to the end are no command.
    if (text.empty())
        return false;
    if (statement && !statement->pieces.empty())
        LineNumber = statement->pieces.front().number;
    CurrentInputLine = text;
    unbufferErrors();
    if (open)
        Alert("unbracket", 1, 100302, "Bracket mismatch");
    else
        Alert("buildCommandLine", 1, 100302, "Command file ends in a continued line");
    return true;
}

// A line of a command file holds at most this many bytes: the command log writes each logical
// line as one (a procedure with all its lines joined), and a copy of the log runs as a command
// file. A longer one is no command file's.
constexpr std::size_t LongestCommandFileLine = std::size_t{16} << 20;
// A plain command file up to this size is read whole before its first line runs: a zero byte in it
// is reported before anything runs, and a file that loads itself holds no file open at each depth.
constexpr long long WholeCommandFile = 16LL << 20;

// Said as the reading of a whole command file said it.
void reportUnopenedCommandFile(const char* filename, const std::string& why) {
    if (why == "is missing")
        Alert("fileToString", 0, 120306, "File %s does not exist", filename);
    else if (standingAt(filename).kind == FileStanding::Folder)
        Alert("fileToString", 1, 120306, "%s is a directory", filename);
    else
        Alert("fileToString", 1, 120306, "%s %s", filename, why.c_str());
}

// The lines of a command file in turn: a line ends at a line feed or a carriage return (one
// between two single quotes is text), and a zero byte ends the text. A plain file of up to
// WholeCommandFile bytes is read as one block before its first line runs and closed; anything
// else is read a line at a time as its lines are run.
class CommandFileLines {
public:
    CommandFileLines(std::unique_ptr<FileReader> file, const char* name)
        : file_(std::move(file)), name_(name), size_(file_->plainSize()) {
        if (size_ >= 0 && size_ <= WholeCommandFile)
            readWhole(static_cast<std::size_t>(size_));
    }
    // The next line and its number, counted from 1.
    bool next(std::string& line, int& number) {
        while (ahead_.empty() && readLine()) {
        }
        if (ahead_.empty())
            return false;
        line = std::move(ahead_.front().text);
        number = ahead_.front().number;
        ahead_.pop_front();
        // Read as it comes, the line the zero byte is in is the one at fault, when its turn comes:
        // the lines before it have run.
        if (ahead_.empty() && zeroAt_ >= 0 && !whole_) {
            LineNumber = number;
            CurrentInputLine = (line.empty() ? "" : line + " ") +
                               "(not read past a zero byte at position " + std::to_string(zeroAt_) +
                               ")";
            reportZeroByte();
        }
        return true;
    }

private:
    // The whole text, said at fault before any line runs: a zero byte ends it, and a reading cut
    // short keeps the lines read whole.
    void readWhole(std::size_t size) {
        whole_ = true;
        constexpr std::size_t Block = std::size_t{1} << 16;
        text_.reserve(size + Block);
        for (std::streamsize n = 1; n > 0;) {
            const std::size_t had = text_.size();
            text_.resize(had + Block);
            n = file_->rdbuf()->sgetn(text_.data() + had, static_cast<std::streamsize>(Block));
            text_.resize(had + static_cast<std::size_t>(std::max<std::streamsize>(n, 0)));
        }
        if (const std::size_t zero = text_.find('\0'); zero != std::string::npos) {
            zeroAt_ = static_cast<long long>(zero);
            bytesRead_ = static_cast<long long>(text_.size());
            text_.resize(zero);
            reportZeroByte();
        } else if (file_->cut()) {
            const std::size_t feed = text_.rfind('\n');
            text_.resize(feed == std::string::npos ? 0 : feed + 1);
        }
        end();
    }

    // The next line of the text, up to its line feed; last when none follows it.
    bool readRaw(std::string& raw, bool& last) {
        if (whole_) {
            if (at_ >= text_.size())
                return false;
            const std::size_t feed = text_.find('\n', at_);
            last = feed == std::string::npos;
            const std::size_t end = last ? text_.size() : feed;
            raw.assign(text_, at_, end - at_);
            at_ = end + 1;
            return true;
        }
        if (!file_)
            return false;
        if (!std::getline(*file_, raw)) {
            end();
            return false;
        }
        // Without a line feed after it, the line ends the text.
        last = file_->eof();
        return true;
    }

    // The pieces of the next line of the file put ahead; false at the end of the text.
    bool readLine() {
        std::string raw;
        bool last = false;
        if (!readRaw(raw, last))
            return false;
        if (whole_) {
            splitAtCarriageReturns(raw, last);
            return true;
        }
        const long long read = offset_ + static_cast<long long>(raw.size()) + (last ? 0 : 1);
        if (const std::size_t zero = raw.find('\0'); zero != std::string::npos) {
            zeroAt_ = offset_ + static_cast<long long>(zero);
            bytesRead_ = read;
            raw.resize(zero);
            last = true;
        }
        offset_ = read;
        splitAtCarriageReturns(raw, last);
        if (last)
            end();
        return true;
    }

    // The lines are numbered as an editor numbers them: a carriage return followed by the line
    // feed ends one line.
    void splitAtCarriageReturns(std::string& raw, bool last) {
        std::size_t begin = 0;
        for (std::size_t at = 0; at < raw.size(); at++)
            if (raw[at] == '\r' &&
                !(at > 0 && raw[at - 1] == '\'' && at + 1 < raw.size() && raw[at + 1] == '\'')) {
                ahead_.push_back({raw.substr(begin, at - begin), nextNumber_});
                begin = at + 1;
                if (at + 1 < raw.size() || last)
                    ++nextNumber_;
            }
        // The text ends with the carriage return: nothing follows it, unless a zero byte that a
        // line is named for.
        if (last && begin == raw.size() && !(zeroAt_ >= 0 && !whole_))
            return;
        ahead_.push_back({begin == 0 ? std::move(raw) : raw.substr(begin), nextNumber_});
        ++nextNumber_;
    }

    void reportZeroByte() {
        const long long bytes = size_ > 0 ? size_ : bytesRead_;
        Alert("fileToString", 4, 120306, "Rubbish in file %s at position %d", name_.c_str(),
              static_cast<int>(zeroAt_));
        Alert("fileToString", 5, 120306, "Length mismatch for file %s (%d/%d)\n", name_.c_str(),
              static_cast<int>(bytes), static_cast<int>(zeroAt_));
    }

    // The file is closed; a reading cut short by a line too long or a failed read is said, and
    // the lines from there on are not run. After a stop nothing is said: the stop is.
    void end() {
        if (file_->cut() && !file_->stopped()) {
            // Read as it comes, the line the error is at is the one not read, not the last one
            // run; a file read whole is at fault before its lines run.
            if (!whole_) {
                LineNumber = nextNumber_;
                CurrentInputLine = "(not read: the file " + file_->why() + ")";
            }
            Alert("executeCommandFile", 0, 120306,
                  "Command file %s %s; its lines from there on are not run", name_.c_str(),
                  file_->why().c_str());
        }
        file_.reset();
    }

    std::unique_ptr<FileReader> file_;
    std::string name_;
    // The size of a plain file at the opening; -1 for a stream.
    long long size_;
    struct Line {
        std::string text;
        int number;
    };
    std::deque<Line> ahead_;
    // The number of the next line read.
    int nextNumber_ = 1;
    // Read whole: the text and where its next line begins.
    bool whole_ = false;
    std::string text_;
    std::size_t at_ = 0;
    // Read as it comes: the bytes of the file before the next line.
    long long offset_ = 0;
    // Where a zero byte ended the text, and the bytes read up to the end of its line; -1: none.
    long long zeroAt_ = -1;
    long long bytesRead_ = 0;
};

} // namespace

namespace interp {

// Runs between command lines, when every record but the terminal's is back in the store.
void resetCommandLines() {
    if (terminalLine)
        destroyRecord(terminalLine);
    terminalLine = nullptr;
    for (int i = 0; i < regist_linecnt; ++i)
        destroyRecord(regist[i]);
    if (regist)
        freespace(regist, sizeof(CommandLine*) * regist_size, &InterpreterAlloc,
                  "Command line store");
    regist = nullptr;
    regist_linecnt = 0;
    regist_size = 0;
    clCount = 0;
    fileDepth = 0;
    fileStatement = nullptr;
    LineNumber = 0;
    CurrentInputFile[0] = '\0';
    CurrentInputLine.clear();
}

} // namespace interp

// ---- Records ----

CommandLine* allocLine(CommandLine* cl, int addlen) {
    if (!cl)
        cl = newCommandLine();
    const int used = usedLength(cl);
    if (cl->LineSize >= used + addlen + 10)
        return cl;
    const int size = used + addlen + 100;
    auto* line = static_cast<char*>(
        allocate(static_cast<std::size_t>(size), &InterpreterAlloc, "Command line"));
    char* old = cl->Line;
    if (old)
        std::memcpy(line, old, static_cast<std::size_t>(used) + 1);
    else
        line[0] = '\0';
    auto moved = [&](char* p) { return old ? line + (p - old) : line; };
    for (int i = 0; i < cl->CommandSize && cl->Commands[i]; ++i) {
        auto* w = static_cast<char*>(cl->Commands[i]);
        if (old && w >= old && w <= old + used)
            cl->Commands[i] = moved(w);
    }
    cl->beginBlock = moved(cl->beginBlock);
    cl->nextBlock = moved(cl->nextBlock);
    cl->nextLine = moved(cl->nextLine);
    if (old)
        freespace(old, static_cast<std::size_t>(cl->LineSize), &InterpreterAlloc, "Command line");
    cl->Line = line;
    cl->LineSize = size;
    return cl;
}

CommandLine* findAvailableCommandLine() {
    if (regist_linecnt == 0)
        return nullptr;
    return regist[--regist_linecnt];
}

CommandLine* newCommandLine() {
    CommandLine* cl = findAvailableCommandLine();
    if (!cl)
        cl = createRecord();
    resetLine(cl);
    return cl;
}

void freeCommandLine(CommandLine* cl) {
    if (!cl)
        return;
    if (regist_linecnt + 11 > regist_size) {
        const int size = regist_size + StoreIncrement;
        regist =
            static_cast<CommandLine**>(regist ? reallocate(regist, sizeof(CommandLine*) * size,
                                                           sizeof(CommandLine*) * regist_size,
                                                           &InterpreterAlloc, "Command line store")
                                              : allocate(sizeof(CommandLine*) * size,
                                                         &InterpreterAlloc, "Command line store"));
        regist_size = size;
    }
    regist[regist_linecnt++] = cl;
}

void resetLine(CommandLine* cl) {
    if (!cl)
        return;
    if (cl->Line)
        cl->Line[0] = '\0';
    cl->beginBlock = cl->nextBlock = cl->nextLine = cl->Line;
    cl->Commands[0] = nullptr;
}

void reallocCommands(CommandLine* cl) {
    const int old = cl->CommandSize;
    void** commands = cl->Commands;
    int* values = cl->Conversions;
    allocateValues(cl, 2 * old);
    std::memcpy(cl->Commands, commands, sizeof(void*) * old);
    std::memcpy(cl->Conversions, values, sizeof(int) * old);
    std::memcpy(cl->Maxima, values + old, sizeof(int) * old);
    std::memcpy(cl->Loop, values + 2 * old, sizeof(int) * old);
    freespace(commands, sizeof(void*) * old, &InterpreterAlloc, "Command line pointer");
    freespace(values, sizeof(int) * 3 * old, &InterpreterAlloc, "Conversion space");
}

// ---- Blocks and words ----

void getNextBlock(CommandLine* cl) {
    int depth = 0;
    char* p = cl->beginBlock;
    for (; *p; ++p) {
        if (*p == '{')
            ++depth;
        else if (*p == '}')
            --depth;
        else if (*p == ';') {
            if (depth <= 0)
                break;
            *p = SemicolonMarker;
        }
    }
    if (*p == ';') {
        // Tabs before the ";" are white space around the command, as blanks are.
        for (char* q = p; q > cl->beginBlock && (q[-1] == '\t' || q[-1] == ' ');)
            *--q = ' ';
        *p = '\0';
        cl->nextBlock = p + 1;
    } else {
        cl->nextBlock = p;
    }
    if (cl->nextBlock > cl->nextLine)
        Alert("getNextBlock", 0, 212404, "Inconsistency in command block termination");
}

// A macro may have brought a ";": the block is cut again from its start.
void resetNextBlock(CommandLine* cl) {
    char* end = cl->beginBlock + std::strlen(cl->beginBlock);
    if (end < cl->nextLine)
        *end = ';';
    getNextBlock(cl);
    if (cl->nextBlock > cl->nextLine)
        Alert("resetNextBlock", 0, 212404, "Inconsistency in command block termination");
}

void unbracket(CommandLine* cl) {
    int depth = 0;
    for (char* p = cl->beginBlock; *p; ++p) {
        if (*p == '{') {
            if (depth == 0)
                *p = ' ';
            ++depth;
        } else if (*p == '}') {
            --depth;
            if (depth == 0) {
                *p = ' ';
            } else if (depth < 0) {
                Alert("unbracket", 0, 100302, "Bracket mismatch");
                depth = 0;
            }
        } else if (*p == ' ' && depth >= 1) {
            *p = BlankMarker;
        }
    }
    if (depth > 0)
        Alert("unbracket", 1, 100302, "Bracket mismatch");
}

void chopLine(CommandLine* cl) {
    int n = 0;
    char* p = cl->beginBlock;
    for (;;) {
        while (*p == ' ')
            *p++ = '\0';
        if (!*p)
            break;
        if (n + 2 > cl->CommandSize)
            reallocCommands(cl);
        cl->Commands[n++] = p;
        while (*p && *p != ' ')
            ++p;
    }
    cl->Commands[n] = nullptr;
}

void restoreString(CommandLine* cl) {
    for (char* p = cl->beginBlock; p < cl->nextLine; ++p) {
        if (*p == BlankMarker)
            *p = ' ';
        else if (*p == SemicolonMarker)
            *p = ';';
    }
}

void stripComment(char* comment, CommandLine* cl) {
    if (comment && comment >= cl->Line && comment < cl->nextLine)
        cutTextAt(cl, comment);
}

// ---- Lines ----

int analyseCommandLine(CommandLine* cl) {
    if (ErrorCount > 0)
        return ErrorCount;
    // Procedures, loops and command files recurse through here. Counted as an error of the
    // line, so that every enclosing line stops as well; the rest of the stack is left to the
    // handlers and expressions of the deepest line.
    if (stackNearlyExhausted(70)) {
        Alert("analyseCommandLine", 2, 100302, "Command lines nested too deeply");
        return ++ErrorCount;
    }
    if (std::strchr(cl->beginBlock, '\n')) {
        Alert("analyseCommandLine", 0, 100301, "Line feed not allowed in command line");
        ++ErrorCount;
        return LineFeedInLine;
    }
    cl->beginBlock = cl->Line;
    // A line of white space alone (a comment line, a blank line of a block) gives no command;
    // after a stop it goes on below, so that a loop with an empty body hears it.
    if (cl->Line[std::strspn(cl->Line, " \t")] == '\0' && !interruptRequested())
        return 0;
    beginFileStatement(cl);
    for (;;) {
        placeBlock(cl, cl->beginBlock);
        prepareBlock(cl);
        const int code = runBlock(cl);
        if (ErrorCount != 0) {
            reportIgnoredRemainder(cl);
            return code;
        }
        flushErrors();
        char* next = findFirstAlpha(cl->nextBlock);
        if (!*next)
            return code;
        cl->beginBlock = next;
    }
}

int buildCommandLine(const char* line, CommandLine* base) {
    const std::ptrdiff_t start = appendText(base, commandOfLine(line));
    if (continuesAfterBackslash(base, start))
        return -1;
    const bool math = switchOn("math");
    const int brackets = checkBrackets(base, math);
    if (brackets < 1)
        return brackets;
    removeTrailingBlanksOf(base);
    if (base == terminalLine && terminalLineRefused) {
        resetLine(base);
        return 0;
    }
    if (switchOn("echo"))
        Print("%s\n", base->Line);
    writeLog("%s\n", base->Line);
    ErrorCount = 0;
    BreakParameter = 0;
    ExFunc = 0;
    const int code = math ? analyseEvaluationLine(base) : analyseCommandLine(base);
    resetLine(base);
    return code;
}

int composeCommandLine(const char* line) {
    if (!terminalLine)
        terminalLine = newCommandLine();
    if (!line) {
        resetLine(terminalLine);
        terminalLineRefused = false;
        return 0;
    }
    const int code = takeLine(line, terminalLine, nullptr);
    if (code != -1)
        terminalLineRefused = false;
    return code;
}

int refuseTerminalLine(const char* line) {
    if (!terminalLine)
        terminalLine = newCommandLine();
    terminalLineRefused = true;
    return composeCommandLine(line);
}

bool reportOpenTerminalLine() {
    terminalLineRefused = false;
    return reportOpenLine(terminalLine, nullptr);
}

int executeCommandLine(const char* line) {
    CommandLine* cl = recordWithText(findFirstAlpha(line));
    ExFunc = 0;
    const int code = analyseCommandLine(cl);
    freeCommandLine(cl);
    return code;
}

int analyseEvaluationLine(CommandLine* base) {
    beginFileStatement(base);
    placeBlock(base, base->Line);
    const std::string text = std::string("evaluate {") + base->Line + "};";
    CommandLine* cl = recordWithText(text.c_str());
    const int code = analyseCommandLine(cl);
    freeCommandLine(cl);
    return code;
}

// ---- Files ----

std::unique_ptr<FileReader> openCommandFile(const char* filename) {
    return std::make_unique<FileReader>(
        filename, ReadBound{.longestLine = LongestCommandFileLine, .from = ReadFrom::AnyStream});
}

int executeCommandFile(const char* filename, int inter) {
    std::unique_ptr<FileReader> file = openCommandFile(filename);
    if (!file->is_open()) {
        reportUnopenedCommandFile(filename, file->why());
        return 1;
    }
    return executeCommandFile(std::move(file), filename, inter);
}

int executeCommandFile(std::unique_ptr<FileReader> file, const char* filename, int inter) {
    // A file read whole is read before its position is set, as it always was.
    CommandFileLines lines(std::move(file), filename);
    if (inter == 0)
        setIntPar("interactive", 0);
    const FilePosition outer;
    LineNumber = 0;
    std::snprintf(CurrentInputFile, sizeof CurrentInputFile, "%s", filename);
    CommandLine* cl = newCommandLine();
    FileStatement statement;
    statement.record = cl;
    fileStatement = &statement;
    int number = 0;
    for (std::string line; lines.next(line, number);) {
        runFileLine(line, number, cl, statement);
        if (restOfFileLeftOut(cl))
            break;
    }
    reportOpenLine(cl, &statement);
    freeCommandLine(cl);
    setIntPar("interactive", 1);
    return 0;
}

int readCommandFile(FILE* ifp, int inter) {
    if (!ifp)
        return 1;
    if (inter == 0)
        setIntPar("interactive", 0);
    const FilePosition outer;
    LineNumber = 0;
    CommandLine* cl = newCommandLine();
    FileStatement statement;
    statement.record = cl;
    fileStatement = &statement;
    for (int number = 1;; ++number) {
        const char* read = readLineToBuffer("CommandLineBuffer", ifp);
        if (!read)
            break;
        const bool atEnd = read[std::strlen(read) + 1] == '\n';
        const std::string line(read);
        if (!(atEnd && line.empty()))
            runFileLine(line, number, cl, statement);
        if (atEnd || restOfFileLeftOut(cl))
            break;
    }
    reportOpenLine(cl, &statement);
    freeCommandLine(cl);
    setIntPar("interactive", 1);
    return 0;
}

// Outside a command file there is no position to tell.
void printErrorInfo() {
    if (fileDepth == 0)
        return;
    flushOutput();
    std::fprintf(ERROR_FILE, "Error occurred on line %d, file %s\n", LineNumber, CurrentInputFile);
    // A line of thousands of characters (the matrix of an invariant a record selects) is shown
    // by its start.
    constexpr std::size_t Longest = 1000, Shown = 200;
    if (CurrentInputLine.size() > Longest)
        std::fprintf(ERROR_FILE, "Line: %.*s... (%zu characters)\n", static_cast<int>(Shown),
                     CurrentInputLine.c_str(), CurrentInputLine.size());
    else
        std::fprintf(ERROR_FILE, "Line: %s\n", CurrentInputLine.c_str());
    std::fflush(ERROR_FILE);
}

// ---- Diagnostics ----

void printFullCommandLine(CommandLine* cl) {
    std::printf(".... Command Line : ");
    for (const char* p = cl->Line; p < cl->nextLine; ++p)
        std::putchar(*p ? *p : '|');
    std::printf("\n");
}

void printAllInterpretedCommands(void** commands) {
    for (int i = 0; commands[i]; ++i)
        std::printf("........ Commands[%d]: |%s|\n", i, static_cast<const char*>(commands[i]));
}

void checkCommandLine(const char* st, CommandLine* cl) {
    if (!cl->Line)
        return;
    if (*cl->nextLine != '\0')
        Print("Unterminated line (call from %s)\n", st);
    if (!(cl->Line <= cl->beginBlock && cl->beginBlock <= cl->nextBlock &&
          cl->nextBlock <= cl->nextLine))
        Print("Ordering problem: %d %d %d (call from %s)\n",
              static_cast<int>(cl->beginBlock - cl->Line),
              static_cast<int>(cl->nextBlock - cl->Line), static_cast<int>(cl->nextLine - cl->Line),
              st);
    for (int i = 0; i < cl->CommandSize && cl->Commands[i]; ++i) {
        auto* w = static_cast<char*>(cl->Commands[i]);
        if (w < cl->Line)
            Print("Command %d out of range (call from %s)\n", i, st);
        else if (w != cl->beginBlock && w > cl->Line && w[-1] != '\0')
            Print("Command termination problem for nr. %d (call from %s)\n", i, st);
    }
}

long showCommandLinesUsed(int level) {
    long bytes = 0;
    for (int i = 0; i < regist_linecnt; ++i)
        bytes += regist[i]->LineSize;
    bytes += static_cast<long>(clCount) *
             static_cast<long>(sizeof(CommandLine) + (sizeof(void*) + 3 * sizeof(int)) * 8);
    if (level > 0)
        Alert("showCommandLinesUsed", 0, 100208,
              "Number of Command lines allocated: %d; %d bytes\n", clCount,
              static_cast<int>(bytes));
    return bytes;
}
