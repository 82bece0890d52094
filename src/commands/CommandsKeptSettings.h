// Settings a command changes for its own use and puts back on every way out.
#pragma once

#include "base/Parameters.h"
#include "base/Terminal.h"

// An integer parameter put back as it was found, through its change action, whichever way the
// command ends: also by the answer "Stop" to a question, which leaves the command for a nested
// terminal loop that never returns to it.
class KeptIntPar {
public:
    explicit KeptIntPar(const char* name)
        : name(name), value(static_cast<int*>(getIntParPointer(name))), saved(value ? *value : 0) {}
    ~KeptIntPar() { restore(); }
    KeptIntPar(const KeptIntPar&) = delete;
    KeptIntPar& operator=(const KeptIntPar&) = delete;

private:
    void restore() const {
        if (value)
            setIntPar(name, saved);
    }
    const char* name;
    int* value;
    int saved;
    UndoneAtStop atStop{[this] { restore(); }};
};
