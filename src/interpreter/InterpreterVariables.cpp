// Macros, variables and procedures, the named texts of the command language, and commands called
// as functions inside expressions.
#include "interpreter/Interpreter.h"

#include "base/Error.h"
#include "base/Memory.h"
#include "base/Output.h"
#include "base/StringUtility.h"
#include "interpreter/Evaluator.h"
#include "interpreter/InterpreterInternal.h"

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace interp;

namespace {

// Keeps linked lists of names with replacement texts, one local list per procedure depth beside
// the shared ones, and rewrites commands from them. Macros are substituted in the text of a block,
// pass after pass, until nothing changes; variables replace whole words after the block is cut up,
// by swapping pointers. A procedure call fills the numbered dummies of the stored text, goes one
// level deeper and runs the result as a new command line. A function in an expression takes a
// similar way back through the interpreter, with its output captured and returned as a string. The
// depth counter selects the local list, so entering and leaving a level must stay paired.
AliasType* firstAlias = nullptr;
AliasType* firstProcedure = nullptr;
AliasType* globalVariable = nullptr;
int function_depth = 0;
// Deepest level reached since the last reset. It does not shrink when a procedure ends, so the
// local lists up to this level have their heads in place.
int maxdepth = 0;
// Entries of the area "LocalVarRoots" that hold a list head (the rest is not yet cleared).
int rootsCleared = 0;

constexpr const char* LocalRootsName = "LocalVarRoots";
constexpr int LocalRootsStart = 100;

// Macros that keep bringing each other back are stopped after this many substitutions in one
// block, or this many passes.
constexpr int MaxSubstitutions = 10000;
constexpr int MaxPasses = 1000;
// Shared by all macros of one substituteDefinitions call, which refills it. A value below zero
// means the limit was hit.
int substitutionBudget = MaxSubstitutions;

// The pointer replaceDummiesbyValues returns leads into this string, and the next call overwrites
// it. A caller that runs further commands has to copy the text first.
std::string procedureText; // the text of replaceDummiesbyValues

char* copyText(const char* text, const char* label) {
    const std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(allocate(size, &InterpreterAlloc, label));
    std::memcpy(copy, text, size);
    return copy;
}

// The size given back is computed from the present length, so a text must keep the length it was
// allocated with. That is why replaceText overwrites in place only when the lengths are equal.
void freeText(char* text, const char* label) {
    if (text)
        freespace(text, std::strlen(text) + 1, &InterpreterAlloc, label);
}

void freeEntry(AliasType* a) {
    freeText(a->alias, "Alias name");
    freeText(a->replacement, "Alias replacement");
    freespace(a, sizeof(AliasType), &InterpreterAlloc, "Alias pointer");
}

// The name of a new entry: "@" removed and backslash escapes resolved.
std::string entryName(const char* text) {
    std::vector<char> name(std::strlen(text) + 1);
    removeQuotesAndEscapes(name.data(), text, '@', '\\');
    return name.data();
}

// Continues where the last clearing stopped, so heads of lists already in use are not wiped when
// the area grows.
void clearRootsFrom(MemoryType* area) {
    for (; rootsCleared < area->Size; ++rootsCleared)
        area->AllocatedSpace.pSpace[rootsCleared] = nullptr;
}

// The area of list heads with room for at least `levels` levels.
MemoryType* localRoots(int levels) {
    MemoryType* area = findMemory(LocalRootsName);
    if (!area) {
        area = initMemory(LocalRootsName, 'p', LocalRootsStart, LocalRootsStart);
        // A new area has no cleared heads yet; a count left from an earlier one would leave
        // arbitrary pointers to be read as lists.
        rootsCleared = 0;
    }
    if (area->Size < levels)
        allocMemoryDirect(area, levels);
    clearRootsFrom(area);
    return area;
}

const char* wordAt(void** commands, int i) {
    return static_cast<const char*>(commands[i]);
}

int countWords(void** commands) {
    int n = 0;
    while (commands[n])
        ++n;
    return n;
}

// The name a procedure was called by: its command words, joined by blanks, in lower case.
std::string calledName(void** commands, int parnum) {
    int keycnt = 0;
    // Normally the arguments are the tail of BASE, so the distance is the number of name words:
    // with BASE holding my, proc, 3 and commands pointing at 3, the offset is 2 and the name "my
    // proc".
    const std::ptrdiff_t offset = commands - BASE;
    if (offset > 0 && offset <= countWords(BASE)) {
        keycnt = static_cast<int>(offset);
    } else {
        // Called from elsewhere: the words up to the first argument.
        const char* first = parnum > 0 ? wordAt(commands, 0) : nullptr;
        // Compares texts, not pointers, and stops at the first word equal to the first argument.
        // Without arguments all words of BASE form the name.
        while (BASE[keycnt] && !(first && std::strcmp(wordAt(BASE, keycnt), first) == 0))
            ++keycnt;
    }
    std::string name;
    for (int i = 0; i < keycnt; ++i) {
        if (i)
            name += ' ';
        for (const char* p = wordAt(BASE, i); *p; ++p)
            name += static_cast<char>(lower(static_cast<unsigned char>(*p)));
    }
    return name;
}

// The exact name first: with procedures ab and abc a call of ab must run ab. A name that only
// abbreviates one falls back to the first procedure it begins.
AliasType* findProcedure(const std::string& name) {
    if (AliasType* exact = findAlias(name.c_str(), firstProcedure, 1))
        return exact;
    return findAlias(name.c_str(), firstProcedure, 0);
}

void enterProcedureLevel() {
    ++function_depth;
    if (function_depth > maxdepth) {
        maxdepth = function_depth;
        // Levels count from 0, so depth 1 needs two heads.
        localRoots(maxdepth + 1);
    }
}

void leaveProcedureLevel() {
    // Must come before the depth is lowered: in the other order the caller's variables would be
    // freed and those of the ended procedure kept.
    freeVariables(getLocalVariableList(function_depth));
    --function_depth;
}

// In "a {b} c" the depth is 1 at b and 0 at c. A surplus closing brace makes it negative, which
// substitute treats like text outside braces.
int openBracesBefore(const char* begin, const char* at) {
    int depth = 0;
    for (const char* p = begin; p < at; ++p) {
        if (*p == '{')
            ++depth;
        else if (*p == '}')
            --depth;
    }
    return depth;
}

// The block becomes empty, so that nothing of it runs, and the line counts an error.
void dropBlock(CommandLine* cl) {
    const int pos = static_cast<int>(cl->beginBlock - cl->Line);
    // The length ends at the block's own terminator, so later blocks of the line survive and only
    // move towards the front.
    substitute_string(static_cast<int>(std::strlen(cl->beginBlock)), "", pos, cl);
    ++ErrorCount;
}

} // namespace

namespace interp {

// The work area of the local lists stays; its heads are cleared again at its next use.
void resetVariables() {
    freeVariables(&firstAlias);
    freeVariables(&firstProcedure);
    freeVariables(&globalVariable);
    // Heads from rootsCleared on were not set to null yet, so the loop ends there and not at the
    // size of the area.
    if (MemoryType* area = findMemory(LocalRootsName))
        for (int level = 0; level < rootsCleared; ++level)
            freeVariables(reinterpret_cast<AliasType**>(area->AllocatedSpace.pSpace + level));
    rootsCleared = 0;
    function_depth = 0;
    maxdepth = 0;
    substitutionBudget = MaxSubstitutions;
    procedureText.clear();
}

} // namespace interp

// ---- Lists ----

AliasType* setAlias(const char* text, const char* replacement, AliasType** start) {
    // A name already in the list keeps its entry and its place; only the text changes.
    if (AliasType* a = findAlias(text, *start, 1)) {
        replaceText(a, replacement);
        return a;
    }
    auto* a =
        static_cast<AliasType*>(allocate(sizeof(AliasType), &InterpreterAlloc, "Alias pointer"));
    a->alias = copyText(entryName(text).c_str(), "Alias name");
    a->replacement = copyText(replacement, "Alias replacement");
    a->variabletree = nullptr;
    // New entries go to the front, so searches meet the newest first. This decides which procedure
    // an abbreviated name finds.
    a->next = *start;
    *start = a;
    return a;
}

int unsetAlias(const char* alias, AliasType** start) {
    // Walking the links instead of the entries lets the head and an inner entry be taken out in
    // the same way.
    for (AliasType** link = start; *link; link = &(*link)->next) {
        if (std::strcmp((*link)->alias, alias) == 0) {
            AliasType* gone = *link;
            *link = gone->next;
            freeEntry(gone);
            return 0;
        }
    }
    Alert("unsetAlias", 0, 100302, "%s not defined", alias);
    return 1;
}

// The head moves on before the entry is freed, so no freed memory is read, and it ends as null,
// ready for new entries.
void freeVariables(AliasType** sd) {
    while (AliasType* a = *sd) {
        *sd = a->next;
        freeEntry(a);
    }
}

// With ExactMatch 1 the names must be equal; otherwise the given name need only begin the stored
// one, so "ab" finds "abc". An empty name then matches the first entry.
AliasType* findAlias(const char* alias, AliasType* sd, int ExactMatch) {
    const std::size_t len = std::strlen(alias);
    for (AliasType* a = sd; a; a = a->next) {
        if (ExactMatch == 1 ? std::strcmp(a->alias, alias) == 0
                            : std::strncmp(a->alias, alias, len) == 0)
            return a;
    }
    return nullptr;
}

const char* findReplacement(const char* variable, AliasType* start) {
    AliasType* a = findAlias(variable, start, 1);
    return a ? a->replacement : nullptr;
}

const char* findLocalReplacement(const char* variable) {
    return findReplacement(variable, *getLocalVariableList(function_depth));
}

const char* findGlobalReplacement(const char* variable) {
    return findReplacement(variable, globalVariable);
}

void replaceText(AliasType* sd, const char* replacement) {
    if (sd->replacement && std::strlen(sd->replacement) == std::strlen(replacement)) {
        std::strcpy(sd->replacement, replacement);
        return;
    }
    // Copied before the old text is freed, so the replacement may be a part of that old text.
    // Pointers to the old text held elsewhere end here.
    char* text = copyText(replacement, "Alias replacement");
    freeText(sd->replacement, "Alias replacement");
    sd->replacement = text;
}

// Besides a text that holds its own name, a cycle through other macros (a brings b, b brings a)
// is refused, since substituting it would never end.
int checkNewAlias(const char* alias, const char* replacement, AliasType* sd) {
    std::vector<const char*> pending{replacement};
    // Each entry is followed once, so the search ends even if the macros already defined form a
    // cycle. For a new a with text "b" and an existing b with text "a x", b's text is queued and
    // found to hold a, which gives 1.
    std::set<const AliasType*> seen;
    while (!pending.empty()) {
        const char* text = pending.back();
        pending.pop_back();
        // Looks for the name anywhere, also inside a longer word, because substitute does the
        // same: a macro ab with the text "cab" is refused.
        if (std::strstr(text, alias))
            return 1;
        for (AliasType* a = sd; a; a = a->next)
            if (std::strcmp(a->alias, alias) != 0 && !seen.count(a) &&
                std::strstr(text, a->alias)) {
                seen.insert(a);
                pending.push_back(a->replacement);
            }
    }
    return 0;
}

bool variableNameRefused(const char* routine, int position, const char* name) {
    if (std::isdigit(static_cast<unsigned char>(name[0]))) {
        Alert(routine, position, 100302, "Variable name (%s) cannot start with number", name);
        return true;
    }
    if (!name[0]) {
        Alert(routine, position + 1, 100302, "Variable without a name");
        return true;
    }
    return false;
}

int defineVariable(const char* name, const char* replacement) {
    if (variableNameRefused("defineVariable", 0, name))
        return 1;
    // Goes into the list of the current depth, so a variable set inside a procedure disappears
    // when that procedure ends.
    setAlias(name, replacement, getLocalVariableList(function_depth));
    return 0;
}

void showAllAliases() {
    for (AliasType* a = firstAlias; a; a = a->next)
        Print("Macro \"%s\"; Replacement: \"%s\"\n", a->alias, a->replacement);
    for (AliasType* a = firstProcedure; a; a = a->next)
        Print("Procedure \"%s\"; Value: \"%s\"\n", a->alias, a->replacement);
    for (AliasType* a = globalVariable; a; a = a->next)
        Print("Global variable \"%s\"; Value: \"%s\"\n", a->alias, a->replacement);
    // Levels deeper than the current one were emptied on leaving and print nothing; those of the
    // calling procedures are shown too.
    for (int level = 0; level <= maxdepth; ++level)
        for (AliasType* a = *getLocalVariableList(level); a; a = a->next)
            Print("Local var.(level %d) \"%s\"; Value: \"%s\"\n", level, a->alias, a->replacement);
}

AliasType** getMacroList() {
    return &firstAlias;
}

AliasType** getProcedureList() {
    return &firstProcedure;
}

AliasType** getGlobalVariableList() {
    return &globalVariable;
}

// The heads are kept as pointers in the work area; an entry is read as the list head it holds.
AliasType** getLocalVariableList(int level) {
    MemoryType* area = localRoots(level + 1);
    return reinterpret_cast<AliasType**>(area->AllocatedSpace.pSpace + level);
}

int getFunctionDepth() {
    return function_depth;
}

int getMaxDepth() {
    return maxdepth;
}

void initializeLocalVariables() {
    localRoots(LocalRootsStart);
}

// ---- Substitution ----

int substitute_string(int len, const char* replacement, int pos, CommandLine* cl) {
    const int newLen = static_cast<int>(std::strlen(replacement));
    const int diff = newLen - len;
    // Room is made before any pointer into the line is taken, so the pointers below hold even if
    // the line has moved. The replacement must lie outside the line, as the tail is shifted before
    // it is copied in.
    if (diff > 0)
        allocLine(cl, diff);
    char* at = cl->Line + pos;
    char* oldEnd = cl->nextLine;
    // The rest of the line, the terminators of later blocks included, moves behind the text.
    std::memmove(at + newLen, at + len, static_cast<std::size_t>(oldEnd - (at + len)) + 1);
    std::memcpy(at, replacement, static_cast<std::size_t>(newLen));
    cl->nextLine += diff;
    if (cl->nextBlock > at)
        cl->nextBlock += diff;
    // Words behind the position move with the text; one that starts exactly there keeps its
    // address. The upper bound leaves alone words outside the line, such as variable texts put in
    // by setVariables.
    for (int i = 0; i < cl->CommandSize && cl->Commands[i]; ++i) {
        auto* w = static_cast<char*>(cl->Commands[i]);
        if (w > at && w <= oldEnd)
            cl->Commands[i] = w + diff;
    }
    return pos;
}

int substitute(const char* alias, const char* replacement, CommandLine* cl) {
    const std::size_t len = std::strlen(alias);
    // An empty name would be found at every position.
    if (len == 0)
        return 0;
    int count = 0;
    const char* from = cl->beginBlock;
    while (const char* found = std::strstr(from, alias)) {
        // Text in braces is left as it is, and the search resumes one character further on.
        if (openBracesBefore(cl->beginBlock, found) > 0) {
            from = found + 1;
            continue;
        }
        if (--substitutionBudget < 0)
            break;
        // The place is passed as an offset, since a pointer into the line need not survive its
        // growth.
        const int pos = substitute_string(static_cast<int>(len), replacement,
                                          static_cast<int>(found - cl->Line), cl);
        ++count;
        // The search resumes inside the inserted text, not behind it. With x replaced by "yx" the
        // new x is found again at once, and only the budget ends the loop.
        from = cl->Line + pos + 1;
    }
    return count;
}

int substituteDefinitions(CommandLine* cl) {
    substitutionBudget = MaxSubstitutions;
    int total = 0;
    // A replacement can bring in a macro that stands earlier in the list, hence the repeated
    // passes. With b (text "c") listed before a (text "b"), the block "a" becomes "b", then "c",
    // and a third pass finds nothing; the total is 2.
    for (int pass = 0;; ++pass) {
        int count = 0;
        for (AliasType* a = firstAlias; a; a = a->next)
            count += substitute(a->alias, a->replacement, cl);
        total += count;
        if (count == 0)
            return total;
        if (substitutionBudget < 0 || pass + 1 == MaxPasses) {
            Alert("substituteDefinitions", 0, 100302, "Definition yields infinite recursion");
            dropBlock(cl);
            return total;
        }
    }
}

// Only whole words count, and a value put in is not looked up again. The word then points at the
// entry's own text, so it is good only while that text is neither replaced nor freed.
void setVariables(void** commands, int parnum, AliasType* sd) {
    for (int i = 0; i < parnum; ++i)
        for (AliasType* a = sd; a; a = a->next)
            if (std::strcmp(static_cast<const char*>(commands[i]), a->alias) == 0) {
                commands[i] = a->replacement;
                break;
            }
}

void setLocalVariables(void** commands, int parnum) {
    setVariables(commands, parnum, *getLocalVariableList(function_depth));
}

void setGlobalVariables(void** commands, int parnum) {
    setVariables(commands, parnum, globalVariable);
}

// ---- Procedures ----

int execute_procedure(void** commands, int parnum) {
    if (!BASE || !BASE[0]) {
        Alert("execute_procedure", 0, 212404, "Command name inconsistency");
        return 1;
    }
    const std::string name = calledName(commands, parnum);
    AliasType* procedure = findProcedure(name);
    if (!procedure) {
        Alert("execute_procedure", 1, 212404, "Procedure %s not found", name.c_str());
        return 1;
    }
    std::vector<char*> values;
    for (int i = 0; i < parnum; ++i)
        values.push_back(static_cast<char*>(commands[i]));
    // replaceDummiesbyValues counts the values up to this null.
    values.push_back(nullptr);
    // A copy of its own, so the body stays whole when commands in it call other procedures or
    // redefine this one.
    const std::string body = replaceDummiesbyValues(procedure->replacement, values.data());
    enterProcedureLevel();
    const int rc = executeCommandLine(body.c_str());
    leaveProcedureLevel();
    // An error code stays positive; success gives the negated number of arguments, so -2 for two
    // of them and 0 for none.
    return rc > 0 ? rc : -parnum;
}

// Dummies count from 0: with the values x and y, "%1 %0 %5" becomes "y x %5", as a number without
// a value is written back.
char* replaceDummiesbyValues(const char* string, char** values) {
    int count = 0;
    while (values[count])
        ++count;
    procedureText.clear();
    for (const char* p = string; *p; ++p) {
        if (*p != '%') {
            procedureText += *p;
            continue;
        }
        long n = 0;
        const char* digits = p + 1;
        // The bound stops the number long before it could overflow; digits beyond it are copied as
        // plain text.
        while (std::isdigit(static_cast<unsigned char>(*digits)) && n < 1000000)
            n = n * 10 + (*digits++ - '0');
        // Steps back to the last character used, because the loop advances once more.
        p = digits - 1;
        if (n < count)
            procedureText += values[n];
        else
            procedureText.append("%").append(std::to_string(n));
    }
    return procedureText.data();
}

// ---- Functions ----

CaptureState suspendCapture() {
    CaptureState saved;
    saved.depth = getReturnToBuffer();
    // The captured text is copied while the capture is still on; the levels are switched off only
    // afterwards.
    if (saved.depth > 0)
        saved.text.assign(getReturnBuffer(), getReturnPointer());
    for (int i = 0; i < saved.depth; ++i)
        returnBufferOff();
    return saved;
}

void resumeCapture(const CaptureState& saved) {
    // Levels the function's commands left switched on are closed first, so that exactly the saved
    // number is on again afterwards.
    while (getReturnToBuffer() > 0)
        returnBufferOff();
    for (int i = 0; i < saved.depth; ++i)
        returnBufferOn();
    if (saved.depth > 0 && !saved.text.empty()) {
        // Put back as it was, without echoing it again as new captured text.
        const int debug = getDebugLevel();
        setDebugLevel(0);
        Print("%s", saved.text.c_str());
        setDebugLevel(debug);
    }
}

// The first object becomes the bare command, the others are put in braces so that blanks inside
// them do not split an argument: sum and "a b" give "sum {a b} ". An error object anywhere in the
// stack replaces the whole line by "break all".
void makeCommandLine(CommandLine* fct, MathObj* stack) {
    std::string line;
    for (MathObj* v = stack; v; v = v->next) {
        if (v->type == 'e') {
            line = "break all";
            break;
        }
        const char* text = v->type == 's' && v->pointer.string ? v->pointer.string : "";
        if (v != stack)
            line += '{';
        bool quoted = false;
        for (const char* p = text; *p; ++p) {
            if (*p == '\'')
                quoted = !quoted;
            // A line feed outside single quotes becomes a blank. The quote state starts afresh
            // with each argument.
            line += (*p == '\n' && !quoted) ? ' ' : *p;
        }
        line += v != stack ? "} " : " ";
    }
    allocLine(fct, static_cast<int>(line.size()) + 2);
    std::memcpy(fct->Line, line.c_str(), line.size() + 1);
    // Points at the terminator, which substitute_string moves along with the text when the line
    // changes.
    fct->nextLine = fct->Line + line.size();
    fct->beginBlock = fct->Line;
    fct->nextBlock = fct->nextLine;
    fct->Commands[0] = nullptr;
}

int analyseFunctionCommandLine(CommandLine* cl) {
    // After an earlier error nothing runs; the positive count makes execute_function return an
    // error object.
    if (ErrorCount > 0)
        return ErrorCount;
    cl->beginBlock = cl->Line;
    cl->nextBlock = cl->nextLine;
    if (!*findFirstAlpha(cl->beginBlock)) {
        Alert("analyseFunctionCommandLine", 1, 212404, "empty function");
        return EmptyBlock;
    }
    if (getDebugLevel() >= 1) {
        printFullCommandLine(cl);
        std::printf(".... Function Command Block: %s\n", cl->beginBlock);
    }
    unbracket(cl);
    chopLine(cl);
    restoreString(cl);
    bufferErrors();
    // Errors are held back while the block runs. A code above EmptyBlock prints them, while a
    // lower positive one only raises the count, except for a block skipped by a break.
    const int rc = executeCommandBlock(cl, 0, 1);
    if (rc > EmptyBlock)
        printErrorBuffer();
    else if (rc >= 1 && rc != BlockSkippedByBreak)
        ++ErrorCount;
    unbufferErrors();
    if (ErrorCount == 0)
        flushErrors();
    return rc;
}

MathObj* execute_function(MathObj* stack) {
    const std::string name =
        stack && stack->type == 's' && stack->pointer.string ? stack->pointer.string : "";
    CommandLine* cl = newCommandLine();
    makeCommandLine(cl, stack);
    // The output captured so far for an enclosing function is set aside, so that the buffer below
    // holds this function's output alone.
    const CaptureState outer = suspendCapture();
    returnBufferOn();
    // Functions can be nested, so the former value is put back instead of 0.
    const int savedExFunc = ExFunc;
    ExFunc = 1;
    const int rc = analyseFunctionCommandLine(cl);
    ExFunc = savedExFunc;
    // Has to be read before the capture is switched off, and the outer text may return only after
    // that.
    std::string captured(getReturnBuffer(), getReturnPointer());
    returnBufferOff();
    resumeCapture(outer);
    freeCommandLine(cl);
    if (rc > 0) {
        MathObj* error = makeStringObj("", 0);
        // Why it failed was reported as it failed; the block's code means nothing to the user.
        MathObjToError(error, ("Function " + name + " failed").c_str());
        return error;
    }
    // Just one line feed is dropped: "5\n" gives "5", while "5\n\n" keeps one.
    if (!captured.empty() && captured.back() == '\n')
        captured.pop_back();
    return makeStringObj(captured.c_str(), static_cast<int>(captured.size()));
}

int checkConditionalExpression(const char* expression) {
    // check_condition takes writable text, so it gets a copy; a null expression counts as an empty
    // one.
    std::string text = expression ? expression : "";
    return check_condition(text.data());
}

void installEvaluatorHooks() {
    EvaluatorHooks hooks;
    // These functions look up the depth at each call, so the evaluator reads and sets the
    // variables of whichever procedure is running at that moment.
    hooks.findLocalReplacement = findLocalReplacement;
    hooks.findGlobalReplacement = findGlobalReplacement;
    hooks.defineVariable = defineVariable;
    hooks.executeFunction = execute_function;
    setEvaluatorHooks(hooks);
}
