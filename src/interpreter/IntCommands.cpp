/*
 * Registers the built-in data types, tables, commands and switches of the command language, and
 * holds the handlers that set, show and save parameters. Initialization runs once and in a fixed
 * order: types and tables first, then the evaluator, the commands and the parameters, and last the
 * links into the error system. Each parameter becomes a "set" and a "show" command whose
 * FunctionInfo points back to it, which is how the shared handlers know what to act on. Argument
 * texts pass through the CONV_ functions, which all answer through one shared result object,
 * before a handler reads them as typed values.
 */
#include "interpreter/IntCommands.h"

#include "base/Defaults.h"
#include "base/Error.h"
#include "base/Memory.h"
#include "base/Output.h"
#include "base/StringUtility.h"
#include "base/Tables.h"
#include "base/Terminal.h"
#include "interpreter/Evaluator.h"
#include "interpreter/IntCommandsControl.h"
#include "interpreter/IntCommandsLanguage.h"
#include "interpreter/IntCommandsStatus.h"
#include "interpreter/TerminalLoop.h"

#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

namespace {

// By parameter name: what addParameter was given, which help shows as the default.
std::unordered_map<std::string, std::string> builtInDefaults;

// Guards initializeGeneralCommands against a second run; resetGeneralCommands clears it so that
// the whole sequence can run again.
bool initialized = false;
// The one result that all conversions here fill and return by address. A caller must take what it
// needs before the next conversion overwrites it, and may read value and max only when rc is 0.
ConversionResult conversionResult;
// Address of the int behind the "interactive" parameter; null before initialization and after a
// reset.
int* interactive = nullptr;

// Lowers a copy and leaves the argument untouched. The text must not be null, because it goes
// straight into the std::string constructor.
std::string lowerCase(const char* text) {
    std::string s(text);
    for (char& c : s)
        c = static_cast<char>(lower(static_cast<unsigned char>(c)));
    return s;
}

// The parameter that a "set" or "show" command carries just before its first argument.
InternalParameter* parameterOf(void** commands) {
    // The slot lies in front of the array the handler receives, so this may be called only from
    // handlers whose caller fills it with a parameter. Here those are the handlers that
    // addParameter registers.
    return static_cast<InternalParameter*>(commands[-1]);
}

// Reads an argument that was already converted to an int, not its text. It fits only commands
// whose argument pattern names an integer or switch type; a text argument would be misread as a
// number.
int intArgument(void** commands, int i) {
    return *static_cast<int*>(commands[i]);
}

// Converts the text and copies the outcome into the shared result, with max equal to value. The
// return code of convertToInteger is passed on unchanged, and nothing is reported here.
ConversionResult* convertedInteger(void* Expression) {
    // Zeroed first, so that a conversion that fails without writing leaves 0 and not the number of
    // the previous argument.
    conversionResult.value = 0;
    conversionResult.rc =
        convertToInteger(static_cast<const char*>(Expression), &conversionResult.value);
    conversionResult.max = conversionResult.value;
    return &conversionResult;
}

// Marks the shared result as failed. Only rc changes: value and max keep whatever the last
// conversion left there, so they mean nothing to the caller.
ConversionResult* refused() {
    conversionResult.rc = 1;
    return &conversionResult;
}

void registerType(const char* name, CONV conversion, char type, const char* description) {
    getConversion(name, makeConversionMethod(conversion, type, description));
}

// The names are the ones used in argument patterns, such as pos_int in "[pos_int count]", and in
// the datatype argument of addParameter. A new type needs its entry here before a command can name
// it.
void registerTypes() {
    registerType("int", CONV_ExpressionToInt, 'i', "Integer");
    registerType("pos_int", CONV_ExpressionToNat, 'i', "Positive integer");
    registerType("non_neg_int", CONV_ExpressionToNat0, 'i', "Non-negative integer");
    registerType("sign", CONV_ExpressionToSign, 'i', "Sign (+1 or -1)");
    registerType("switch", CONV_Switch, 'i', "ON or OFF");
    // The text type has no conversion function, and its type letter is 'c' where the integer types
    // carry 'i'.
    registerType("id", nullptr, 'c', "String");
}

void addTableColumn(const char* table, const char* name, const char* description, int width,
                    COL_CONT content) {
    addColumn(table, makeColumn(name, description, width, content, nullptr));
}

// Each table gets its columns and a step function from one row to the next. Rows travel as void*,
// so the casts in the lambdas must agree with the first row given to printTable: a Conversion for
// DataTypes, an InternalParameter for Parameters. The compiler cannot check this.
void defineTables() {
    initTable("DataTypes");
    // The lambdas capture nothing, which is what lets them serve as plain function pointers; a
    // capture would break the conversion.
    addTableColumn("DataTypes", "Type", "Data type", 40, [](char* txt, void* row, int lbl) {
        return getDataTypeString(txt, static_cast<Conversion*>(row), 0, lbl);
    });
    addTableColumn("DataTypes", "Description", "Description", 80,
                   [](char* txt, void* row, int lbl) {
                       return getTypeDescriptionString(txt, static_cast<Conversion*>(row), 0, lbl);
                   });
    addIncrem("DataTypes",
              [](void* row) -> void* { return nextConversion(static_cast<Conversion*>(row)); });

    initTable("Parameters");
    addTableColumn("Parameters", "Name", "Parameter name", 40, [](char* txt, void* row, int lbl) {
        return getParameterNameString(txt, static_cast<InternalParameter*>(row), lbl);
    });
    addTableColumn("Parameters", "Value", "Parameter value", 20, [](char* txt, void* row, int lbl) {
        return getParameterValueString(txt, static_cast<InternalParameter*>(row), lbl);
    });
    addTableColumn("Parameters", "Default?", "Appears in defaults file?", 20,
                   [](char* txt, void* row, int lbl) {
                       return getParameterDefaultString(txt, static_cast<InternalParameter*>(row),
                                                        lbl);
                   });
    // Starting from FirstParameter(), this step function supplies each following row, so a listing
    // shows parameters in the order nextParameter walks them.
    addIncrem("Parameters", [](void* row) -> void* {
        return nextParameter(static_cast<InternalParameter*>(row));
    });

    initTable("Preferences");
    addTableColumn("Preferences", "Name", "Name of default parameter", 40,
                   [](char* txt, void* row, int lbl) {
                       return getDefaultNameString(txt, static_cast<DefaultType*>(row), lbl);
                   });
    addTableColumn("Preferences", "Value", "Current value", 20, [](char* txt, void* row, int lbl) {
        return getDefaultValueString(txt, static_cast<DefaultType*>(row), lbl);
    });
    addIncrem("Preferences",
              [](void* row) -> void* { return nextDefault(static_cast<DefaultType*>(row)); });
}

void createWorkAreas() {
    initializeLocalVariables();
}

void registerHelpCommands() {
    initCommand("verify", "[commandline]", COM_verify,
                "Execute \"commandline\" showing no output, but only errors.\nA command line with "
                "arguments goes in braces: \"verify {display 0 1}\".");
    initCommand("repeat", "[pos_int count][commandline]", COM_repeat,
                "Execute \"commandline\" \"count\" times.\nA command line with arguments goes "
                "in braces: \"repeat 2 {s 1 2}\".");
    if (CommandType* help = initCommand("help", "(command)(key_1)...(key_n)", COM_help,
                                        "General help or help for commands."))
        applyToComKey(help, disableSubstitution);
    // Longer forms such as "commands all" are registered as commands in their own right, each with
    // its own handler; the keyword is not passed to COM_commands as an argument.
    initCommand("commands", "", COM_commands, "List all commands.");
    initCommand("commands all", "", COM_commands_all, "List all commands and keywords.");
    initCommand("commands detail", "", COM_commands_detail,
                "List all commands, keywords and descriptions.");
    initCommand("commands tex", "", COM_commands_tex,
                "List all commands, keywords and descriptions in TeX format.");
    initCommand("find", "[string]", COM_find,
                "List all commands or keywords containing \"string\" as a substring.");
    initCommand("apropos", "[string]", COM_apropos,
                "List all commands or keywords containing \"string\" as a substring\n"
                "    or having \"string\" in the command description.");
}

void registerSetCommands() {
    // A null handler gives the bare word a description but nothing to run; "free" and "table" are
    // registered the same way.
    initCommand("set", "", nullptr, "Set preferences.");
    initCommand("set debug level", "[pos_int level]", COM_debug_level,
                "Set debug level to \"level\" (maximum value 4).");
    initCommand("set debug alloc_trace on", "", COM_debug_alloc_on, "Show all (re-)allocations.");
    initCommand("set debug alloc_trace off", "", COM_debug_alloc_off,
                "Stop showing all (re-)allocations.");
    // "set debug" itself is never registered with a description or a handler; it occurs only as
    // the beginning of the longer commands around it.
    makeInternal("set debug");
    initCommand("set debug off", "", COM_debug_off, "Switch debug off.");
    initCommand("set enable_sub", "[command](key_1)...(key_n)", COM_enable_sub,
                "Enable automatic substitution for parameters of\n \"command key_1 ... key_n\".");
    initCommand("set disable_sub", "[command](key_1)...(key_n)", COM_disable_sub,
                "Disable automatic substitution for parameters of\n \"command key_1 ... key_n\".");
    initCommand("continue", "", COM_continue, "Do nothing.");
}

void registerFreeCommands() {
    CommandType* free = initCommand("free", "", nullptr, "Remove macros, procedures or variables.");
    initCommand("free macros", "(macro)", COM_free_macro,
                "Remove \"macro\";\n    without parameters: remove all macro definitions.");
    initCommand("free procedures", "(procedure)", COM_free_proc,
                "Remove \"procedure\";\n    without parameters: remove all procedures.");
    initCommand("free global", "(variable)", COM_free_glob,
                "Remove \"variable\" (global);\n    without parameters: remove all global "
                "variables");
    initCommand("free local", "(variable)", COM_free_loc,
                "Remove \"variable\" (local);\n    without parameters: remove all local "
                "variables.");
    initCommand("free variable", "(variable)", COM_free_var,
                "Remove \"variable\" (local and/or global);\n    without parameters: remove all "
                "variables.");
    initCommand("free all", "", COM_free_all, "Remove all macros, procedures and variables.");
    // Done after the "free ..." commands are registered, because the change is applied to the
    // command together with its sub-commands. Their arguments are names of macros, procedures or
    // variables, and substitution could replace such a name by its value before the handler sees
    // it.
    if (free)
        applyToComKey(free, disableSubstitution);
}

void registerRunCommands() {
    initCommand("quit", "", COM_quit, "Exit program.");
    initCommand("file", "(fn)", COM_file, "Output to file; file name = fn.");
    initCommand("file append", "(fn)", COM_file_append, "Append output to file; file name = fn.");
    // Shares its handler with plain "file", just as "terminal" and "terminal on" share theirs, so
    // the "on" form and the short form behave alike.
    initCommand("file on", "(fn)", COM_file, "Output to file; file name = fn.");
    initCommand("file off", "", COM_file_off, "Close output file.");
    initCommand("terminal", "", COM_terminal_on,
                "Switch for terminal output\n    (without keyword equivalent to `Terminal On').");
    initCommand("terminal on", "", COM_terminal_on, "Switch output to terminal on.");
    initCommand("terminal off", "", COM_terminal_off, "Switch output to terminal off.");
    initCommand("prompt", "", COM_prompt, "read further input from terminal");
    initCommand("reset errors", "", COM_reseterrors,
                "Restore all error messages previously disabled with \"ignore\".");
    initCommand("system", "[cmd...]", COM_system, "Perform Unix command [cmd...].");
}

void registerStatusCommands() {
    initCommand("status memory", "", COM_showMemory, "Show total memory use.");
    initCommand("status memory detail", "", COM_showMemoryDetail,
                "Show details of memory use for various parts of the program.");
    initCommand("status memory more_detail", "", COM_showMemoryMore,
                "Show memory use for arrays in the program.");
    initCommand("status errors", "", COM_show_Errors, "Show error statistics.");
    initCommand("status definitions", "", COM_showAliases,
                "Show defined macros, variables and procedures.");
    initCommand("status parameters", "", COM_show_inpars, "Show values of internal parameters.");
    initCommand("status preferences", "", COM_show_defaults,
                "Show values of parameters in default data base.");
    initCommand("show default_file", "", COM_show_def_file, "show filename of default file");
    initCommand("save preferences", "", COM_save_prefs, "Save preferences.");
}

// Lets a registration be wrapped directly around initCommand: a null result is passed over instead
// of being dereferenced.
void withoutSubstitution(CommandType* ct) {
    if (ct)
        disableSubstitution(ct);
}

void registerLanguageCommands() {
    initCommand("global", "[assignment]", COM_global,
                "Declare global variable local and assign a value.");
    initCommand("if", "[condition][true_commandline](false_commandline)", COM_if,
                "Execute one of the two commandlines depending on \"condition\".");
    initCommand("for", "[command1][condition][command2][commandline]", COM_for,
                "Execute commandline while \"condition\" holds.\n    before execution of "
                "\"commandline\", \"command1\" is\n    executed once. After each execution of "
                "\"commandline\"\n    \"command2\" is executed.");
    initCommand("while", "[condition][commandline]", COM_while,
                "Execute \"commandline\" while \"condition\" holds.");
    initCommand("break", "(pos_int count)", COM_break,
                "Stop execution of current command line and go up\n    \"count\" steps in the "
                "command line hierarchy.\n    Without parameters: return to terminal/file level.");
    initCommand("procedure", "[name][commandline]", COM_proc, "Define a procedure.");
    // Automatic substitution is switched off for the commands that take an expression or a text to
    // print, so the argument arrives as it was written. The commands that take command lines, such
    // as "if" and "while", keep the setting they were registered with.
    withoutSubstitution(
        initCommand("evaluate", "[expression]", COM_eval, "Evaluate algebraic expression."));
    withoutSubstitution(
        initCommand("float", "[expression]", COM_float,
                    "Evaluate algebraic expression and convert to floating point number."));
    withoutSubstitution(initCommand("print", "[string]", COM_print, "Print string."));
    withoutSubstitution(initCommand("execute", "[expression]", COM_exec,
                                    "Execute algebraic expression without printing output."));
    withoutSubstitution(
        initCommand("return", "[expression]", COM_return,
                    "Execute algebraic expression and return value, but do not print it."));
    initCommand("load", "[filename]", COM_load, "Read command or procedure file.");
    initCommand("define", "[string][replacement]", COM_alias, "Macro definition for \"string\".");
    // The only command here for which substitution is switched on explicitly.
    if (CommandType* extract = initCommand(
            "extract", "[pos_int label][string]", COM_extract,
            "Extract integer nr. \"label\" from \"string\".\n(Count starts at 1)\n\"string\" is "
            "taken literally in command line use of \"extract\".\nWhen \"extract\" is used as a "
            "function, e.g.\n\"extract(1,string)\", \"string\" is evaluated as an expression."))
        enableSubstitution(extract);
    initCommand("undefine", "[string]", COM_unalias, "Remove macro definition for \"string\".");
}

void registerTableCommands() {
    initCommand("table", "", nullptr, "Table managing commands.");
    initCommand("table list", "", COM_table_list, "List output tables.");
    initCommand("table header", "[table]", COM_table_header,
                "Switch on header for table \"table\".");
    initCommand("table noheader", "[table]", COM_table_noheader,
                "Switch off header for table \"table\".");
    initCommand("table info", "[table]", COM_table_info, "Info on table \"table\".");
    initCommand("table suppress", "[table][column]", COM_table_suppress,
                "Suppress displaying of \"column\" in \"table\".");
    initCommand("table restore", "[table][column]", COM_table_restore,
                "Restore displaying of \"column\" in \"table\".");
    initCommand("table left_adjust", "[table][column]", COM_table_left,
                "left adjust \"column\" in \"table\".");
    initCommand("table right_adjust", "[table][column]", COM_table_right,
                "right adjust \"column\" in \"table\".");
    initCommand("table set_space", "[table][column][pos_int s]", COM_table_space,
                "set spacing of \"column\" in \"table\" to \"s\".");
    initCommand("time", "", COM_CPU, "Print CPU time used so far.");
    initCommand("browse datatypes", "", COM_browse_types, "Display data types.");
    initCommand("background", "", COM_set_background, "set i/o for background running.");
}

// The help functions are attached last because addHelp refers to commands by name, and those names
// are registered by the calls above. Each pair of opposite commands shares one help function.
void registerBuiltinCommands() {
    registerHelpCommands();
    registerSetCommands();
    registerFreeCommands();
    registerRunCommands();
    registerStatusCommands();
    registerLanguageCommands();
    registerTableCommands();
    addHelp("set debug level", HLP_debug);
    addHelp("set enable_sub", HLP_enable_sub);
    addHelp("set disable_sub", HLP_enable_sub);
    addHelp("define", HLP_undefine);
    addHelp("undefine", HLP_undefine);
}

// Switches created through addParameter, so each line also yields two commands: "echo" gives "set
// echo" and "show echo". All start as OFF, and the final 0 keeps them out of the defaults data
// base.
void declareSwitches() {
    addParameter("echo", "OFF", "switch", "command echoing", 0);
    addParameter("math", "OFF", "switch", "math mode", 0);
    addParameter("error_trace", "OFF", "switch", "error trace", 0);
    addParameter("log", "OFF", "switch", "log file use", 0);
    addParameter("error_log", "OFF", "switch", "error log file use", 0);
    addParameter("interactive", "OFF", "switch", "terminal input", 0);
}

// The words of a command given as arguments, joined by blanks.
std::string commandText(void** commands, int parnum) {
    std::string text;
    // The blank goes before every word but the first: "set" and "debug" become "set debug", and no
    // arguments give an empty text.
    for (int i = 0; i < parnum; ++i) {
        if (i)
            text += ' ';
        text += static_cast<const char*>(commands[i]);
    }
    return text;
}

// Looks a command up without letting a failed match print its own message, so that
// changeSubstitution can report it in its own words. Returns null when nothing matches.
CommandType* quietMatch(const std::string& command) {
    const int wasSuppressed = getErrorSuppression();
    suppressError();
    CommandType* ct = matchComKey(command.c_str());
    // Suppression is lifted only if it was off on entry; otherwise a caller that had silenced
    // errors itself would find them switched on again after this call.
    if (!wasSuppressed)
        unsuppressError();
    return ct;
}

// Shared body of the two substitution commands. With the words "set" and "debug" it looks up "set
// debug", changes that command and those below it, and returns -2. As in the other handlers here,
// minus the argument count means success and 1 means failure.
int changeSubstitution(const char* routine, const std::string& command, bool enable, int parnum) {
    CommandType* ct = quietMatch(command);
    if (!ct) {
        Alert(routine, 0, 100301, "Command %s not found", command.c_str());
        return 1;
    }
    applyToComKey(ct, enable ? enableSubstitution : disableSubstitution);
    return -parnum;
}

// The answer "Stop" leaves the running command for a terminal loop of its own, which first says
// that the command was interrupted, as Ctrl-C there does.
[[noreturn]] void terminalLoopAfterStop() {
    // The announcement has to come first, since control does not come back from the terminal loop.
    // The noreturn promise rests on readFromTerminal never returning; if it did, the behaviour
    // would be undefined.
    announceLeftCommand();
    readFromTerminal();
}

} // namespace

void initializeGeneralCommands() {
    if (initialized)
        return;
    // Set before the work starts, so a call arriving while initialization is still running returns
    // at once instead of registering everything twice.
    initialized = true;
    makeDefaultMode();
    // Types come before the commands and parameters because their argument patterns refer to types
    // by name.
    registerTypes();
    defineTables();
    createWorkAreas();
    initEvaluator();
    installEvaluatorHooks();
    registerBuiltinCommands();
    declareSwitches();
    // Must follow declareSwitches, which creates the parameter whose address is taken here.
    interactive = static_cast<int*>(getIntParPointer("interactive"));
    initializeInterpreter();
    initializeError();
    // The error system lies below this layer and reaches it only through these.
    setNestedTerminalLoop(terminalLoopAfterStop);
    setRunEnd(endJob);
    setErrorPositionReport(printErrorInfo);
}

// Makes the next initializeGeneralCommands run in full. The pointer is dropped because it refers
// to a parameter of the earlier setup. The recorded built-in defaults stay, and addParameter
// overwrites them name by name.
void resetGeneralCommands() {
    initialized = false;
    interactive = nullptr;
    conversionResult = ConversionResult{};
}

// Creates the parameter and its "set" and "show" commands. The datatype decides everything else:
// null makes a text parameter, "switch" an ON/OFF one, and any other name an integer parameter
// checked according to that type. For example, "pos_int" gives a "set" command with the argument
// pattern "[pos_int value]".
InternalParameter* addParameter(const char* name, const char* value, const char* datatype,
                                const char* text, int addToDefaults) {
    const char kind = !datatype ? 's' : std::strcmp(datatype, "switch") == 0 ? 't' : 'i';
    InternalParameter* ip = addInternalParameter(name, value, kind, addToDefaults);
    if (kind == 'i')
        setIntegerCheck(name, integerCheckOf(datatype));
    // Stored under the name exactly as given, while the command words below use its lowercase
    // form; a name "Abc" is recorded as "Abc" but set with "set abc". A null value is recorded as
    // an empty text.
    builtInDefaults[name] = value ? value : "";
    const std::string word = lowerCase(name);
    const std::string description = text ? text : "";
    const std::string set = "set " + word;
    CommandType* setCommand = nullptr;
    if (kind == 't')
        setCommand = initCommand(set.c_str(), "(switch ON/OFF)", COM_set_switch,
                                 ("Switch " + description).c_str());
    else if (kind == 'i')
        setCommand =
            initCommand(set.c_str(), (std::string("[").append(datatype).append(" value]")).c_str(),
                        COM_set_value, ("Set " + description).c_str());
    else
        setCommand =
            initCommand(set.c_str(), "[string]", COM_set_string, ("Set " + description).c_str());
    // This link is what makes the shared handlers work: they learn which parameter is meant from
    // it alone. A null result from initCommand is skipped, and the parameter itself exists all the
    // same.
    if (setCommand)
        setCommand->FunctionInfo = ip;
    const std::string show = "show " + word;
    const std::string showHelp = (kind == 't' ? "Show setting of " : "Show ") + description;
    if (CommandType* showCommand = initCommand(show.c_str(), "", COM_show_inpar, showHelp.c_str()))
        showCommand->FunctionInfo = ip;
    return ip;
}

// The handler is compared first because FunctionInfo is an untyped pointer, and only these four
// handlers guarantee that it holds a parameter. For any other command, or null, the answer is
// nullopt, which differs from an empty text: that one means a text parameter without a value.
std::optional<std::string> parameterValueOf(const CommandType* ct) {
    if (!ct || !ct->FunctionInfo ||
        (ct->exec != COM_set_switch && ct->exec != COM_set_value && ct->exec != COM_set_string &&
         ct->exec != COM_show_inpar))
        return std::nullopt;
    const auto* ip = static_cast<const InternalParameter*>(ct->FunctionInfo);
    // Switches and integers keep their value in the parameter itself, so 12 gives "12"; texts live
    // in the default record DF.
    if (ip->type != 's')
        return std::to_string(ip->value);
    return ip->DF && ip->DF->value ? ip->DF->value : "";
}

// Accepts only the "set" commands; a "show" command gives null, unlike in parameterValueOf. The
// returned text belongs to the map entry and stays valid until addParameter is called again for
// the same name.
const char* builtInDefaultOf(const CommandType* ct) {
    if (!ct || !ct->FunctionInfo ||
        (ct->exec != COM_set_switch && ct->exec != COM_set_value && ct->exec != COM_set_string))
        return nullptr;
    const auto* ip = static_cast<const InternalParameter*>(ct->FunctionInfo);
    const auto found = builtInDefaults.find(ip->name);
    return found == builtInDefaults.end() ? nullptr : found->second.c_str();
}

// ---- Conversions ----

ConversionResult* CONV_ExpressionToInt(void* Expression, int) {
    return convertedInteger(Expression);
}

namespace {

// A converted integer that the check refuses is reported by the conversion's routine.
ConversionResult* checkedInteger(void* Expression, ValueCheck check, const char* routine) {
    // A conversion that already failed is handed back as it is, without a message from here; the
    // check sees only integers that were really read. An empty text from the check means accepted,
    // and anything else is the reason, which is reported under the routine name given.
    ConversionResult* r = convertedInteger(Expression);
    if (r->rc != 0)
        return r;
    if (const std::string why = check(r->value); !why.empty()) {
        Alert(routine, 0, 100301, "%s", why.c_str());
        return refused();
    }
    return r;
}

} // namespace

// The three restricted integer types differ only in the check and in the name used for the
// message. The unused int parameter is there to match the CONV signature.
ConversionResult* CONV_ExpressionToNat(void* Expression, int) {
    return checkedInteger(Expression, positiveRefusal, "CONV_ExpressionToNat");
}

ConversionResult* CONV_ExpressionToNat0(void* Expression, int) {
    return checkedInteger(Expression, nonNegativeRefusal, "CONV_ExpressionToNat0");
}

ConversionResult* CONV_ExpressionToSign(void* Expression, int) {
    return checkedInteger(Expression, signRefusal, "CONV_ExpressionToSign");
}

ConversionResult* CONV_Switch(void* Expression, int) {
    const char* word = static_cast<const char*>(Expression);
    const int value = switchValueOf(word);
    // A negative number from switchValueOf means that the word is no switch setting, so valid
    // settings must never be negative.
    if (value < 0) {
        Alert("CONV_Switch", 0, 100301, "%s", switchRefusal(word).c_str());
        return refused();
    }
    conversionResult.rc = 0;
    conversionResult.value = value;
    conversionResult.max = value;
    return &conversionResult;
}

// ---- Parameter commands ----

int COM_set_switch(void** commands, int parnum) {
    // The argument is optional: "set echo" alone passes 1, the same as switching it on. The count
    // has to be tested first, because without an argument commands[0] must not be read.
    set_switch(parameterOf(commands), parnum >= 1 ? intArgument(commands, 0) : 1);
    return -parnum;
}

int COM_set_value(void** commands, int parnum) {
    // Reads the argument without testing parnum, relying on the square-bracket pattern under which
    // addParameter registers it, which makes the argument required.
    set_value(parameterOf(commands), intArgument(commands, 0));
    return -parnum;
}

int COM_set_string(void** commands, int parnum) {
    InternalParameter* ip = parameterOf(commands);
    std::string text = static_cast<const char*>(commands[0]);
    // The check runs before anything is changed, so a refused text leaves the old value in place
    // and the command returns 1.
    if (const std::string why = textRefusal(ip->name, text); !why.empty()) {
        Alert("COM_set_string", 0, 100302, "%s", why.c_str());
        return 1;
    }
    // A text parameter is stored by changing its default record, the same place parameterValueOf
    // reads it from.
    changeDefault(ip->DF, text.c_str());
    return -parnum;
}

int COM_show_inpar(void** commands, int parnum) {
    display_inpar(parameterOf(commands));
    Print("\n");
    return -parnum;
}

// Prints the value without a line end, so a caller can place it inside a line of its own;
// COM_show_inpar adds the newline itself.
void display_inpar(InternalParameter* ip) {
    Print("%s", parameterValueText(ip).c_str());
}

int COM_show_inpars(void**, int parnum) {
    // An empty parameter list counts as failure and prints nothing, not even the heading.
    if (!FirstParameter())
        return 1;
    Print("Parameters labelled with \"(*)\" are in default data base\n");
    printTable("Parameters", 0, 1000, 1, 0, FirstParameter(), stdout);
    return -parnum;
}

int COM_show_defaults(void**, int parnum) {
    displayDefaults();
    return -parnum;
}

int COM_show_def_file(void**, int parnum) {
    Print("%s\n", getDefaultFile());
    return -parnum;
}

int COM_save_prefs(void**, int parnum) {
    // The file is the whole result: written only where no stop came first, then written whole.
    if (!commitUnlessStopped())
        return -parnum;
    return savePreferences() == 0 ? -parnum : 1;
}

int COM_set_background(void**, int parnum) {
    setBackground(1);
    return -parnum;
}

int COM_enable_sub(void** commands, int parnum) {
    return changeSubstitution("COM_enable_sub", lowerCase(commandText(commands, parnum).c_str()),
                              true, parnum);
}

int COM_disable_sub(void** commands, int parnum) {
    return changeSubstitution("COM_disable_sub", commandText(commands, parnum), false, parnum);
}

int COM_browse_types(void**, int parnum) {
    displayDataTypes(getOutputFile());
    return -parnum;
}

// Prints to the terminal when terminal output is on, and also to the given stream when that is a
// separate file. The comparison with stdout prevents the same table from appearing twice; a null
// stream is allowed and skipped.
void displayDataTypes(FILE* out) {
    const bool onTerminal = OutputStatus() != 0;
    if (onTerminal)
        printTable("DataTypes", 0, 1000, 1, 0, getFirstConversion(), stdout);
    if (out && out != stdout)
        printTable("DataTypes", 0, 1000, 1, onTerminal ? 2 : 0, getFirstConversion(), out);
}

void HLP_enable_sub() {
    Print("    Parameters can be a command with any valid sequence of keywords\n"
          "    (this sequence should not be enclosed by curly brackets!).\n");
    Print("    The action is applied to the command-keyword combination\n");
    Print("    and all sub-commands.\n");
}

void HLP_undefine() {
    Print("    To avoid macro substitution within a macro (un)definition,\n");
    Print("    use curly brackets around the argument of \"undefine\".\n");
}
