// What a reader of a search's record (a model scan, the instanton scan, the model browser) finds
// in force and leaves as it found it. A reader puts the record's settings, collection switches and
// build flags in force for itself; whatever it changed, on any path (the end, an error, a stop),
// is put back when it ends. The state is read from the program's own tables, not from a list of
// what a reader is known to touch.
#pragma once

#include "base/Parameters.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class UndoneAtStop;

// Every parameter of the table "Parameters" (the collection switches among them), the value of
// every setting of the table of recorded settings that is kept around a reader (those read as a
// theory is built or by the search; the values of a theory itself go with the theory built), and
// the process-wide flag of the build that leaves outer automorphisms out. A theory the reader
// built and leaves current keeps the superstring reading and grading its build set, as after the
// user's own "build cy": without them it would be dropped.
struct ReaderState {
    std::vector<ParameterState> parameters;
    std::vector<std::pair<std::string, std::string>> settings;
    int ignoreOuterAutomorphisms = 0;
    // The theory current (QueryCFT), which tells whether the reader left one of its own.
    int theory = -1;

    static ReaderState now();
    // Each part that differs from now put back: the parameters first, then the settings that are
    // no parameter, then the flags.
    void putBack() const;
    // What differs from `other`, one "name: this -> other" per part.
    std::vector<std::string> differencesTo(const ReaderState& other) const;
    // The same parameters, settings and flags (whichever theory is current).
    bool operator==(const ReaderState& other) const {
        return parameters == other.parameters && settings == other.settings &&
               ignoreOuterAutomorphisms == other.ignoreOuterAutomorphisms;
    }
};

// The state found as it is made, put back as it ends, and at a stop answered at a question, which
// leaves the reader for the prompt.
class ScanStateGuard {
public:
    ScanStateGuard();
    ~ScanStateGuard();
    ScanStateGuard(const ScanStateGuard&) = delete;
    ScanStateGuard& operator=(const ScanStateGuard&) = delete;

private:
    void restore();
    ReaderState found_;
    bool restored_ = false;
    std::unique_ptr<UndoneAtStop> atStop_;
};
