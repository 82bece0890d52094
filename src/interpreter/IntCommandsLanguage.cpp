/*
 * Turns the words of a parsed command into work on expressions, variables, macros and procedures.
 * The evaluating handlers pass their word through Value, use its text for output, for storage or
 * for the global variable "$last", and return 1 when the value is an error. A procedure lives in
 * two places: its name and parameter field are registered as a command run by execute_procedure,
 * and its body is kept in the procedure list, so defining and removing it must touch both. On
 * success a handler returns minus the number of words it used, which is 0 when it was given none.
 */
#include "interpreter/IntCommandsLanguage.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/StringUtility.h"
#include "interpreter/Evaluator.h"
#include "interpreter/Interpreter.h"
#include "numeric/LargeInteger.h"

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* word(void** commands, int i) {
    return static_cast<const char*>(commands[i]);
}

// A value of the evaluator that is given back to the store when it goes out of scope.
class Value {
public:
    explicit Value(const char* expression) {
        // evaluate_string takes a writable buffer, so it gets a private copy and the command's own
        // words stay unchanged. A null expression is evaluated as an empty one.
        std::string copy = expression ? expression : "";
        obj_ = evaluate_string(copy.data());
    }
    ~Value() { freeObj(obj_); }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    MathObj* get() const { return obj_; }
    // Several handlers call this after text(), so they count on the conversion to text leaving the
    // type of an error at 'e'.
    bool isError() const { return obj_->type == 'e'; }
    // The text the user sees: quote marks removed and escapes resolved.
    std::string text() const {
        // Converts the held object in place although the method is const. A later step, such as
        // MathObjToRat in COM_float, therefore starts from the converted object.
        MathObjToString(obj_);
        const char* raw = obj_->pointer.string ? obj_->pointer.string : "";
        // The extra byte is for the terminator; the size counts on the removal never making the
        // text longer.
        std::vector<char> out(std::strlen(raw) + 1);
        removeQuotesAndEscapes(out.data(), raw, '@', '\\');
        return out.data();
    }

private:
    MathObj* obj_;
};

void setLast(const std::string& text) {
    setAlias("$last", text.c_str(), getGlobalVariableList());
}

// Prints on the terminal and the output file even while output is captured.
void printUncaptured(const std::string& text) {
    // Print must stay between the two calls: the saved state is put back afterwards, so that an
    // enclosing capture goes on as before.
    const CaptureState outer = suspendCapture();
    Print("%s\n", text.c_str());
    resumeCapture(outer);
}

std::string lowerUnblanked(const char* text) {
    // The copy includes the terminator, because unblankString edits it in place as a C string.
    std::vector<char> name(text, text + std::strlen(text) + 1);
    unblankString(name.data());
    std::string s(name.data());
    for (char& c : s)
        c = static_cast<char>(lower(static_cast<unsigned char>(c)));
    return s;
}

// Removes one name from a list; an unknown name is reported and still counts as used, so that
// it is never run as a command of its own ("free macros a" must not become "free all").
int removeNamed(const char* name, AliasType** list) {
    unsetAlias(name, list);
    return -1;
}

// Keeps one count for each kind of bracket and refuses as soon as one drops below zero. "[a[]"
// ends with square at 1 and is refused; "][" fails at its first character although its total is
// zero.
bool bracketsBalanced(const std::string& field) {
    int square = 0;
    int round = 0;
    for (char c : field) {
        square += c == '[' ? 1 : c == ']' ? -1 : 0;
        round += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (square < 0 || round < 0)
            return false;
    }
    return square == 0 && round == 0;
}

// Square brackets and quote marks are not in the set, so replaceVarsbyDummies treats them as part
// of a word.
bool isDelimiter(char c) {
    return c == '\0' || std::strchr(" {}=()*/+-;<>,|~&!", c) != nullptr;
}

} // namespace

// ---- Expressions ----

int COM_eval(void** commands, int parnum) {
    // A command running as a function has its argument evaluated already, so the word is printed
    // as it stands and "$last" is left alone.
    if (getExFunc()) {
        Print("%s\n", word(commands, 0));
        return -parnum;
    }
    const Value value(word(commands, 0));
    const std::string text = value.text();
    if (!text.empty())
        Print("%s\n", text.c_str());
    setLast(text);
    return value.isError() ? 1 : -1;
}

// An error value is reported as the failure it is.
int COM_float(void** commands, int) {
    const Value value(word(commands, 0));
    // "$last" is set before the conversion to a number, so it holds the value's text even when
    // that conversion fails.
    setLast(value.text());
    MathObjToRat(value.get());
    MathObj* v = value.get();
    if (v->type != 'r') {
        if (v->type != 'e')
            MathObjToError(v, "Not a number");
        Print("%s\n", v->pointer.string);
        return 1;
    }
    const double d = lratToDouble(v->pointer.largerat);
    // Plus or minus DBL_MAX is taken to mean that the number does not fit a double. The command
    // still counts as successful.
    if (d == DBL_MAX || d == -DBL_MAX)
        Print("Overflow\n");
    else
        Print("%30.15f\n", d);
    return -1;
}

// Leaves "$last" unchanged, unlike COM_eval. The text of an error is printed too, and the return
// code then tells of the error.
int COM_print(void** commands, int) {
    const Value value(word(commands, 0));
    printUncaptured(value.text());
    return value.isError() ? 1 : -1;
}

// Evaluates for the side effects and for "$last" and prints nothing itself, not even the text of
// an error.
int COM_exec(void** commands, int) {
    const Value value(word(commands, 0));
    setLast(value.text());
    return value.isError() ? 1 : -1;
}

// The value is printed only while getReturnToBuffer() is positive. Otherwise it is dropped, but an
// error still gives code 1.
int COM_return(void** commands, int) {
    const Value value(word(commands, 0));
    if (getReturnToBuffer() > 0)
        Print("%s\n", value.text().c_str());
    return value.isError() ? 1 : -1;
}

int COM_extract(void** commands, int parnum) {
    const int label = *static_cast<int*>(commands[0]);
    // The label counts from 1 and getNumber from 0, so label 3 asks for index 2. A null result
    // prints "---" and still counts as success.
    const char* number = getNumber(word(commands, 1), label - 1);
    if (number)
        Print("%s\n", number);
    else
        Print("---\n");
    return -parnum;
}

// The error state is not looked at here: the text of an error value is returned in the same way as
// an ordinary result.
MathObj* evaluate_string_to_string(const char* expression) {
    const Value value(expression);
    const std::string text = value.text();
    return makeStringObj(text.c_str(), static_cast<int>(text.size()));
}

// ---- Variables and macros ----

// A value that is an error is reported and not stored.
int COM_global(void** commands, int parnum) {
    const char* assignment = word(commands, 0);
    // The first "=" splits the word and later ones belong to the expression: "x=a=b" gives the
    // name "x" and the expression "a=b".
    const char* equal = std::strchr(assignment, '=');
    if (!equal) {
        Alert("COM_global", 0, 100302, "Right hand side of \"Global\" must be an assignment");
        return 1;
    }
    const std::string name(assignment, equal);
    // Checked before the right side is evaluated, so that a refused name causes none of the
    // expression's side effects.
    if (variableNameRefused("COM_global", 1, name.c_str()))
        return 1;
    const Value value(equal + 1);
    const std::string text = value.text();
    if (value.isError()) {
        Print("%s\n", text.c_str());
        return 1;
    }
    setAlias(name.c_str(), text.c_str(), getGlobalVariableList());
    return -parnum;
}

int COM_alias(void** commands, int) {
    // A macro without a name, or named by blanks, would be put into every line.
    const char* name = word(commands, 0);
    if (name[std::strspn(name, " ")] == '\0') {
        Alert("COM_alias", 1, 100301, "Macro without a name");
        return 1;
    }
    // Checked against the list as it stands, before storing, so that a definition that would
    // expand without end never gets into it.
    if (checkNewAlias(word(commands, 0), word(commands, 1), *getMacroList())) {
        Alert("COM_alias", 0, 100301, "Definition yields infinite recursion");
        return 1;
    }
    setAlias(word(commands, 0), word(commands, 1), getMacroList());
    return -2;
}

int COM_unalias(void** commands, int) {
    unsetAlias(word(commands, 0), getMacroList());
    return -1;
}

int COM_showAliases(void**, int parnum) {
    showAllAliases();
    return -parnum;
}

// ---- Procedures ----

int processFunctionHeader(char* header, std::vector<std::string>& variables, std::string& field) {
    variables.clear();
    field.clear();
    char* open = std::strchr(header, '(');
    if (!open)
        return 0;
    // Traced with "f(a, b | c)": list becomes "a,b|c)", the header is cut to "f", the closing
    // bracket is erased, and field ends as "[a][b](c)" with a, b and c in variables.
    std::string list;
    for (const char* p = open + 1; *p; ++p)
        if (*p != ' ')
            list += *p;
    *open = '\0';
    const std::size_t close = list.find(')');
    // A missing ")" is reported, but the names are still used. With one present, it and whatever
    // follows it are dropped.
    if (close == std::string::npos)
        Alert("processFunctionHeader", 0, 100302, "Brackets not closed");
    else
        list.erase(close);
    bool optional = false;
    std::string name;
    // Closes the name collected so far. An empty name, as in "f()" or "a,,b", is skipped and takes
    // no index.
    auto take = [&] {
        if (!name.empty()) {
            field += optional ? "(" + name + ")" : "[" + name + "]";
            variables.push_back(name);
        }
        name.clear();
    };
    for (char c : list) {
        if (c == ',' || c == '|') {
            // The name before the mark is taken first, so in "b|c" b is still mandatory. From the
            // first "|" on, every further name is optional.
            take();
            optional = optional || c == '|';
        } else {
            name += c;
        }
    }
    take();
    return 0;
}

// Copies delimiters unchanged and compares whole words: with the variables a and b, "eval a*ab+b"
// becomes "eval %0*ab+%1". If two parameters share a name, the index of the first is used.
std::string replaceVarsbyDummies(const char* string, const std::vector<std::string>& variables) {
    std::string out;
    const char* p = string;
    while (*p) {
        if (isDelimiter(*p)) {
            out += *p++;
            continue;
        }
        const char* end = p;
        while (!isDelimiter(*end))
            ++end;
        const std::string w(p, end);
        std::size_t index = 0;
        while (index < variables.size() && variables[index] != w)
            ++index;
        if (index < variables.size())
            out.append("%").append(std::to_string(index));
        else
            out += w;
        p = end;
    }
    return out;
}

namespace {

// Why a procedure of this name could never be called, or an empty text: the name is typed as the
// words of a command, so it holds no character that ends or changes a command line there.
std::string procedureNameFault(const std::string& name) {
    if (name.empty())
        return "Procedure without a name";
    const std::string shown = "Procedure name " + name + " unusable: ";
    if (name[0] == '#' || name[0] == '@')
        return shown + "a command line cannot begin with \"" + name[0] + "\"";
    for (const char c : name) {
        // Without the cast, characters from 0x80 up would be negative where char is signed and
        // would be refused as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (std::strchr(";={}%\\", c))
            return shown + "a command word cannot hold \"" + c + "\"";
        if (byte < 0x20 || byte == 0x7f)
            return shown + "a command word cannot hold control characters";
    }
    return "";
}

} // namespace

int COM_proc(void** commands, int parnum) {
    std::string header = word(commands, 0);
    std::vector<std::string> variables;
    std::string field;
    // Cuts header down to the name, so the name can be read from it only after this call.
    processFunctionHeader(header.data(), variables, field);
    const std::string name = lowerUnblanked(header.c_str());
    if (const std::string fault = procedureNameFault(name); !fault.empty()) {
        Alert("COM_proc", 2, 100302, "%s", fault.c_str());
        return 1;
    }
    // Not finding the name is the normal case here, so the lookup runs with errors suppressed.
    // Suppression that was already on stays on.
    const int wasSuppressed = getErrorSuppression();
    suppressError();
    CommandType* existing = matchComKey(name.c_str());
    if (!wasSuppressed)
        unsuppressError();
    // Any word in use is refused, also a command of another mode or a word that only groups
    // keywords: registering the procedure over it would re-initialise it.
    if (existing) {
        Alert("COM_proc", 0, 100302, "Command %s is already in use", name.c_str());
        return 1;
    }
    // A parameter name may itself hold a bracket: "f(a[)" gives the field "[a[]". It has to be
    // refused before initCommand, which counts parameters by their brackets.
    if (!bracketsBalanced(field)) {
        Alert("COM_proc", 1, 100302, "Bracket mismatch in parameter field: %s", field.c_str());
        return 1;
    }
    // The command and the list entry get the same lowercased name; COM_free_proc relies on this to
    // find both.
    initCommand(name.c_str(), field.c_str(), execute_procedure, "");
    const std::string body = replaceVarsbyDummies(word(commands, 1), variables);
    setAlias(name.c_str(), body.c_str(), getProcedureList());
    return -parnum;
}

// ---- Removal ----

int COM_free_macro(void** commands, int parnum) {
    if (parnum == 0) {
        freeVariables(getMacroList());
        return 0;
    }
    return removeNamed(word(commands, 0), getMacroList());
}

int COM_free_proc(void** commands, int parnum) {
    if (parnum == 0) {
        // The commands are found through the names in the procedure list, so they must go before
        // the list is emptied.
        removeAllCommands(getProcedureList());
        freeVariables(getProcedureList());
        return 0;
    }
    const std::string name = lowerUnblanked(word(commands, 0));
    // Only a name that was in the procedure list reaches removeCommand, so a built-in command is
    // not removed this way.
    if (unsetAlias(name.c_str(), getProcedureList()) == 0)
        removeCommand(name.c_str());
    return -1;
}

int COM_free_glob(void** commands, int parnum) {
    if (parnum == 0) {
        freeVariables(getGlobalVariableList());
        return 0;
    }
    return removeNamed(word(commands, 0), getGlobalVariableList());
}

int COM_free_loc(void** commands, int parnum) {
    if (parnum == 0) {
        freeVariables(getLocalVariableList(0));
        return 0;
    }
    return removeNamed(word(commands, 0), getLocalVariableList(0));
}

int COM_free_var(void** commands, int parnum) {
    if (parnum == 0) {
        freeVariables(getGlobalVariableList());
        freeVariables(getLocalVariableList(0));
        return 0;
    }
    // Only a list that holds the name is asked to remove it, so that a name found in one of
    // the two lists is removed without any report.
    const char* name = word(commands, 0);
    bool found = false;
    for (AliasType** list : {getGlobalVariableList(), getLocalVariableList(0)})
        if (findAlias(name, *list, 1)) {
            unsetAlias(name, list);
            found = true;
        }
    if (!found)
        Alert("COM_free_var", 0, 100301, "Variable %s not found", name);
    return -1;
}

int COM_free_all(void** commands, int parnum) {
    if (parnum == 0) {
        // Without an argument all four lists are emptied; the procedure commands again go before
        // the list that names them.
        freeVariables(getMacroList());
        removeAllCommands(getProcedureList());
        freeVariables(getProcedureList());
        freeVariables(getGlobalVariableList());
        freeVariables(getLocalVariableList(0));
        return 0;
    }
    const char* name = word(commands, 0);
    unsetAlias(name, getMacroList());
    if (unsetAlias(name, getProcedureList()) == 0)
        removeCommand(name);
    unsetAlias(name, getGlobalVariableList());
    unsetAlias(name, getLocalVariableList(0));
    return -1;
}
