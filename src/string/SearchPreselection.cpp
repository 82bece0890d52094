/*
 * Keeps one orientifold choice and four boundary choices in file-level variables that the setters
 * write and the getters, the printer and the class check read. Setters store any number unchecked,
 * so BoundaryClassPreselectionCheck does its own range tests against the current search data.
 * Type_IIB_Error clears all choices before it reports, while reportTypeIIBError leaves them.
 * refuseWithoutSuperstring takes the clearing path when the theory cannot be read as a
 * superstring.
 */
#include "string/SearchPreselection.h"

#include "base/Error.h"
#include "base/Output.h"
#include "boundary/CrossBound.h"
#include "string/Intersections.h"
#include "string/SearchSetup.h"
#include "string/StringTheory.h"

#include <array>
#include <string>

namespace {

int OrientifoldPreselection = -1;
// Positions a, b, c, d.
std::array<int, 4> BoundaryPreselection{-1, -1, -1, -1};

} // namespace

void setOrientifoldPreselection(int select) {
    OrientifoldPreselection = select;
}
void setBoundary_a_Preselection(int select) {
    BoundaryPreselection[0] = select;
}
void setBoundary_b_Preselection(int select) {
    BoundaryPreselection[1] = select;
}
void setBoundary_c_Preselection(int select) {
    BoundaryPreselection[2] = select;
}
void setBoundary_d_Preselection(int select) {
    BoundaryPreselection[3] = select;
}
int getOrientifoldPreselection() {
    return OrientifoldPreselection;
}
int getBoundary_a_Preselection() {
    return BoundaryPreselection[0];
}
int getBoundary_b_Preselection() {
    return BoundaryPreselection[1];
}
int getBoundary_c_Preselection() {
    return BoundaryPreselection[2];
}
int getBoundary_d_Preselection() {
    return BoundaryPreselection[3];
}

void PrintBoundarySelection() {
    std::string line = "Boundary selection: (";
    for (std::size_t p = 0; p < BoundaryPreselection.size(); p++) {
        const int b = BoundaryPreselection[p];
        line += b == -1 ? "*" : std::to_string(b);
        line += p + 1 < BoundaryPreselection.size() ? "," : ")\n";
    }
    Print("%s", line.c_str());
}

int reportTypeIIBError(int code) {
    struct Report {
        const char* message;
        int result;
    };
    static const Report reports[] = {{"Representation content not available", 1},
                                     {"Not a fermionic string", 2},
                                     {"Not a four-dimensional CY compactified string", 3},
                                     {"Aborted", 4},
                                     {"Unknown error", 0}};
    // Codes outside 0 to 3 go to the last row, which keeps the index inside the table: -1 and 7
    // both give position 4 and result 0.
    const int position = code >= 0 && code < 4 ? code : 4;
    Alert("Type_IIB_Error", position, 100302, "%s", reports[position].message);
    return reports[position].result;
}

int Type_IIB_Error(int code) {
    OrientifoldPreselection = -1;
    BoundaryPreselection.fill(-1);
    return reportTypeIIBError(code);
}

int refuseWithoutSuperstring() {
    // Asked aloud only where they do not fit, so that a search that goes on says nothing more.
    if (superstringReading() && (stringDataFit() || getStringData()))
        return 0;
    return Type_IIB_Error(1);
}

int BoundaryClassPreselectionCheck(int cls) {
    // Without a pre-selected orientifold there is no image to compare (list entry -1 would be
    // read): the boundaries alone decide.
    const SearchData* SD = getSearchData();
    const int o = OrientifoldPreselection;
    // OI stays null for a number outside the orientifold list, and the check then goes by the
    // boundaries alone.
    const OrientifoldInfo* OI = o >= 0 && o < SD->Ori && SD->OI ? SD->OI[o] : nullptr;
    for (int x : BoundaryPreselection) {
        // A single free position admits any class: with {5,-1,-1,-1} the answer is 1 even if class
        // cls does not hold boundary 5.
        if (x == -1)
            return 1;
        // A label beyond the current boundary count cannot match and must not index the conjugate
        // list; four such labels give 0.
        if (x < 0 || x >= SD->Bnd)
            continue;
        if (getBoundaryClass(x) == cls)
            return 1;
        if (OI && OI->Conjugates.X && getBoundaryClass(OI->Conjugates[x]) == cls)
            return 1;
    }
    return 0;
}
