// What the tadpole sources share among themselves.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace tadpole {

// Looked up at each use: start-up registers the parameters after the modules start.
int parameter(const char* name);
// A "##init: " trace line while "Init_debug" is on.
void debugLine(const char* text);

} // namespace tadpole

namespace tadpole {

// Every change of the boundary selection moves the counter the equations are keyed by.
void selectionChanged();
// Back to every boundary active, once a selection was ever made.
void resetSelection();
// Switches off a boundary and its conjugate for the present equations only (identical columns,
// group-type criteria); the user's selection keeps it.
void switchOffDerived(int a);
// ActiveBoundaries and FixedVariables of label after label, with the selection's stamps checked
// once when the reader is made instead of at every label: for a stretch of work under a
// ReadingHold, in which only switchOffDerived changes the selection (the reader sees it).
class SelectionReader {
public:
    SelectionReader();
    // Inline: a build asks them for every boundary of the product, 10^5 of them.
    int active(int a) const {
        const auto k = static_cast<std::size_t>(a);
        if (a >= 0 && k < off_.size() && off_[k] != 0)
            return 0;
        if (!set_)
            return 1;
        return a >= 0 && k < act_.size() ? act_[k] : 0;
    }
    int fixed(int a) const {
        const auto k = static_cast<std::size_t>(a);
        if (!set_ || a < 0 || k >= act_.size())
            return -1;
        return fix_[k];
    }

private:
    const std::vector<int>& act_;
    const std::vector<int>& fix_;
    const std::vector<char>& off_;
    const int& set_;
};

// What the equations and all derived from them hold for: bulk invariant, orientifold and the
// reading ("Super", "Dimension"), which decides the space-time dimension and the massless labels.
std::array<int, 4> readingKey();
// initTadpole accepted the orientifold of `key`, whose conjugates and group types it now gives.
bool initiatedFor(const std::array<int, 4>& key);

// Keeps the reading's parameters as they are at its start for the keys taken while it lives,
// for a stretch of work that cannot change them.
class ReadingHold {
public:
    ReadingHold();
    ~ReadingHold();
    ReadingHold(const ReadingHold&) = delete;
    ReadingHold& operator=(const ReadingHold&) = delete;
};

} // namespace tadpole

namespace tadpole {

// Bounds and kernel of the cached system are computed again at their next use.
void advanceEquationCounter();
// The built rows the last build took from the build before it instead of computing them.
int rowsTakenOver();
// The last build took its independent rows from the reduction of the build before it.
bool reductionTakenOver();
// The reflection coefficients the builds keep, in entries; the old value. What is kept is given
// up, and the next build computes its system afresh.
std::size_t setReflectionCeiling(std::size_t entries);

} // namespace tadpole
