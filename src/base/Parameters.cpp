#include "base/Parameters.h"

#include "base/Allocation.h"
#include "base/Error.h"
#include "base/StringUtility.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

AllocCount ParameterCount = ALLOC_COUNTER("Parameters");

InternalParameter* FirstPar = nullptr;
// Parameters are looked up by name in the inner loops of the tadpole and intersection set-ups:
// the index keeps that off the list. Keyed on each parameter's own name, which lives as long as it.
std::unordered_map<std::string_view, InternalParameter*> ByName;
// The checks the "set" of a parameter makes beyond its type.
std::unordered_map<std::string, ValueCheck> integerChecks;
std::unordered_map<std::string, DefaultCheck> textChecks;

InternalParameter* newParameter(const char* name) {
    auto* ip = static_cast<InternalParameter*>(
        allocate(sizeof(InternalParameter), &ParameterCount, "Internal parameter pointer"));
    std::size_t size = std::strlen(name) + 1;
    ip->name =
        static_cast<char*>(allocate(size, &ParameterCount, "Internal parameter pointer name"));
    std::memcpy(ip->name, name, size);
    ip->type = '\0';
    ip->DF = nullptr;
    ip->default_action = nullptr;
    ip->value = 0;
    ip->default_exists = 0;
    ip->next = FirstPar;
    FirstPar = ip;
    ByName[ip->name] = ip;
    return ip;
}

// "ON" and "OFF" set a switch; any other text leaves it.
void takeSwitchText(InternalParameter* ip, const char* text) {
    if (!text)
        return;
    if (std::strcmp(text, "ON") == 0)
        ip->value = 1;
    else if (std::strcmp(text, "OFF") == 0)
        ip->value = 0;
}

void takeIntegerText(InternalParameter* ip, const char* text) {
    if (text)
        ip->value = strnum(text);
}

void runAction(InternalParameter* ip) {
    if (ip->default_action)
        ip->default_action();
}

std::string textOf(const char* format, int value) {
    char text[80];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The check of the texts saved for a parameter: what its "set" takes.
std::string savedParameterRefusal(const char* name, std::string& text) {
    const InternalParameter* ip = findInternalParameter(name);
    if (!ip)
        return "no setting of this name is saved";
    if (ip->type == 't') {
        const int value = switchValueOf(text.c_str());
        if (value < 0)
            return switchRefusal(text.c_str());
        text = value == 1 ? "ON" : "OFF";
        return "";
    }
    if (ip->type == 'i') {
        const auto check = integerChecks.find(name);
        return savedIntegerRefusal(text, check == integerChecks.end() ? nullptr : check->second);
    }
    return textRefusal(name, text);
}

} // namespace

InternalParameter* addInternalParameter(const char* name, const char* value, char datatype,
                                        int addToDefaults) {
    InternalParameter* ip = getInternalParameter(name);
    if (addToDefaults == 1) {
        setDefaultCheck(name, savedParameterRefusal);
        ip->DF = findDefaultPointer(name);
        if (!ip->DF || !ip->DF->value)
            ip->DF = setDefault(name, value);
    } else {
        ip->DF = nullptr;
    }
    ip->default_exists = addToDefaults;
    ip->type = datatype;
    switch (datatype) {
    case 't':
        takeSwitchText(ip, value);
        break;
    case 'i':
        takeIntegerText(ip, value);
        break;
    case 's':
        if (!ip->DF) {
            printErrorMessage("String parameter must be in defaults data base\n");
            ip->DF = setDefault(name, value ? value : "");
        }
        break;
    default:
        printErrorMessage("Invalid parametertype\n");
    }
    return ip;
}

void getIntParDefaults() {
    for (InternalParameter* ip = FirstPar; ip; ip = ip->next) {
        if (!ip->DF)
            continue;
        if (ip->type == 't')
            takeSwitchText(ip, ip->DF->value);
        else if (ip->type == 'i')
            takeIntegerText(ip, ip->DF->value);
    }
}

void* getIntParPointer(const char* name) {
    InternalParameter* ip = findInternalParameter(name);
    if (!ip) {
        printErrorMessage("Parameter %s not found\n", name);
        return nullptr;
    }
    if (ip->type == 's')
        return ip->DF ? ip->DF->value : nullptr;
    return &ip->value;
}

void setIntPar(const char* name, int value) {
    InternalParameter* ip = findInternalParameter(name);
    if (!ip)
        printErrorMessage("Parameter %s not found\n", name);
    else if (ip->type == 't')
        set_switch(ip, value);
    else if (ip->type == 'i')
        set_value(ip, value);
    else
        printErrorMessage("Invalid parameter type for parameter %s\n", name);
}

void set_switch(InternalParameter* ip, int value) {
    const bool changed = ip->value != value;
    ip->value = value;
    if (changed)
        runAction(ip);
    if (ip->DF && (value == 0 || value == 1))
        changeDefault(ip->DF, value == 1 ? "ON" : "OFF");
}

void set_value(InternalParameter* ip, int value) {
    const bool changed = ip->value != value;
    ip->value = value;
    if (ip->DF)
        changeDefault(ip->DF, numstr(value));
    if (changed)
        runAction(ip);
}

void addDefaultAction(const char* name, DFACT action) {
    InternalParameter* ip = findInternalParameter(name);
    if (!ip) {
        printErrorMessage("Parameter %s not found\n", name);
        return;
    }
    ip->default_action = action;
}

InternalParameter* findInternalParameter(const char* name) {
    const auto it = ByName.find(name);
    return it == ByName.end() ? nullptr : it->second;
}

InternalParameter* getInternalParameter(const char* name) {
    InternalParameter* ip = findInternalParameter(name);
    return ip ? ip : newParameter(name);
}

void resetParameterState() {
    ByName.clear();
    integerChecks.clear();
    textChecks.clear();
    while (InternalParameter* ip = FirstPar) {
        FirstPar = ip->next;
        freespace(ip->name, std::strlen(ip->name) + 1, &ParameterCount,
                  "Internal parameter pointer name");
        freespace(ip, sizeof(InternalParameter), &ParameterCount, "Internal parameter pointer");
    }
}

std::string positiveRefusal(int value) {
    return value > 0 ? "" : textOf("Parameter (%d) must be positive", value);
}

std::string nonNegativeRefusal(int value) {
    return value >= 0 ? "" : textOf("Parameter (%d) must be positive or zero", value);
}

std::string signRefusal(int value) {
    return value == 1 || value == -1 ? "" : textOf("Parameter (%d) must be 1 or -1", value);
}

ValueCheck integerCheckOf(const char* datatype) {
    if (!datatype)
        return nullptr;
    if (std::strcmp(datatype, "pos_int") == 0)
        return positiveRefusal;
    if (std::strcmp(datatype, "non_neg_int") == 0)
        return nonNegativeRefusal;
    if (std::strcmp(datatype, "sign") == 0)
        return signRefusal;
    return nullptr;
}

void setIntegerCheck(const char* name, ValueCheck check) {
    integerChecks[name] = check;
}

void setTextCheck(const char* name, DefaultCheck check) {
    textChecks[name] = check;
}

std::string textRefusal(const char* name, std::string& text) {
    // A text parameter's text lives in the defaults database: one that no start reads back is
    // refused when it is set, not lost at the next start.
    if (std::string why = savedLineRefusal(name, text); !why.empty())
        return why;
    const auto check = textChecks.find(name);
    return check == textChecks.end() || !check->second ? "" : check->second(name, text);
}

int switchValueOf(const char* text) {
    if (std::strlen(text) < 4 && lowercmp(text, "on") == 0)
        return 1;
    if (std::strlen(text) < 4 && lowercmp(text, "off") == 0)
        return 0;
    return -1;
}

std::string switchRefusal(const char* text) {
    return std::string("Parameter (") + text + ") must be ON or OFF";
}

std::string savedIntegerRefusal(std::string& text, ValueCheck check) {
    // The evaluator that reads a typed value is above this layer; a saved one is a plain number.
    int value = 0;
    const int rc = plainInteger(text.c_str(), &value);
    if (rc == 2)
        return "Integer too large";
    if (rc != 0)
        return "Non-numerical parameter: " + text;
    if (std::string why = check ? check(value) : ""; !why.empty())
        return why;
    text = std::to_string(value);
    return "";
}

std::vector<ParameterState> parameterStates() {
    std::vector<ParameterState> states;
    for (const InternalParameter* ip = FirstPar; ip; ip = ip->next) {
        ParameterState state{ip->name, ip->type == 's' ? 0 : ip->value, false, {}};
        if (ip->DF && ip->DF->value) {
            state.hasSaved = true;
            state.saved = ip->DF->value;
        }
        states.push_back(std::move(state));
    }
    return states;
}

namespace {

// One parameter given back its value and saved text; true when anything was given back.
bool restoreParameter(const ParameterState& state) {
    InternalParameter* ip = findInternalParameter(state.name.c_str());
    if (!ip)
        return false;
    bool changed = false;
    if (ip->type != 's' && ip->value != state.value) {
        changed = true;
        if (ip->type == 't')
            set_switch(ip, state.value);
        else
            set_value(ip, state.value);
    }
    // A switch the run turned off for itself keeps its saved text, and so does the value put
    // back: the text goes back after it.
    if (state.hasSaved && ip->DF && (!ip->DF->value || state.saved != ip->DF->value)) {
        changed = true;
        changeDefault(ip->DF, state.saved.c_str());
    }
    return changed;
}

} // namespace

void restoreParameterStates(const std::vector<ParameterState>& states) {
    // The action of one parameter may set others (a switch that empties the invariant store
    // resets the loop range): the values go back until none is changed so.
    for (int pass = 0; pass < 4; pass++) {
        bool changed = false;
        for (const ParameterState& state : states)
            changed = restoreParameter(state) || changed;
        if (!changed)
            return;
    }
}

InternalParameter* FirstParameter() {
    return FirstPar;
}

InternalParameter* nextParameter(InternalParameter* ip) {
    return ip ? ip->next : nullptr;
}

char* getParameterNameString(char* txt, InternalParameter* ip, int) {
    return txt + std::sprintf(txt, "%s ", ip->name);
}

std::string parameterValueText(const InternalParameter* ip) {
    if (ip->type == 't') {
        const char* inUse = ip->value == 1 ? "ON" : ip->value == 0 ? "OFF" : "Undefined";
        // A switch the run turned off for itself (a log that cannot be written) keeps its saved
        // text, which is not what the run does.
        if (ip->DF && ip->DF->value && (ip->value == 0 || ip->value == 1) &&
            std::strcmp(ip->DF->value, inUse) != 0)
            return std::string(inUse) + " for this run";
        if (!ip->DF)
            return inUse;
    }
    if (ip->DF)
        return ip->DF->value ? ip->DF->value : "";
    return std::to_string(ip->value);
}

char* getParameterValueString(char* txt, InternalParameter* ip, int) {
    if (ip->DF)
        return txt + std::sprintf(txt, "%s", ip->DF->value ? ip->DF->value : "");
    if (ip->type == 't') {
        const char* text = ip->value == 1 ? "ON" : ip->value == 0 ? "OFF" : "Undefined";
        return txt + std::sprintf(txt, "%s", text);
    }
    return txt + std::sprintf(txt, "%d", ip->value);
}

char* getParameterDefaultString(char* txt, InternalParameter* ip, int) {
    if (ip->default_exists == 1)
        return txt + std::sprintf(txt, "(*)");
    *txt = '\0';
    return txt;
}
