// The criteria under which invariants are selected: required, present and forbidden currents of
// the chiral algebras, automorphism pairings, the fields invariants are built for, the MIPF
// numbers to visit, the automatic choice and the loop command; their tests, display and the
// command lines that set them again.
#include "modular/Invariants.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "modular/InvariantsInternal.h"
#include "modular/KeptSearchSettings.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <utility>

using namespace invariants_internal;

namespace {

// setLoopCommand puts this end in place, together with start 0, when the command is taken away.
constexpr int ClearedLoopEnd = 2000000;

// The caller's lists, ended by -1; null while the criterion is off.
int* LeftSelection = nullptr;
int* RightSelection = nullptr;
// Means something only while LeftSelection is set: 1 asks for each listed current, 0 for at least
// one. Both setters of the list write it too, so the resets can drop the list and leave this flag
// alone.
int ReqAllLeft = 1;
int ReqAllRight = 1;
int* LeftForbidden = nullptr;
int* RightForbidden = nullptr;

// The one shared record. searchCriteria() hands out a reference to it, so a change made through
// that reference is seen at once by the tests here.
SearchCriteria criteria;

int infoLevel() {
    return param(Par::InfoLevel);
}

// A rejection; its reason shows from info level 2 on.
int reject(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The result is 0 at any info level, so a test can reject and leave with a single return
// statement.
int reject(const char* fmt, ...) {
    if (infoLevel() < 2)
        return 0;
    // vsnprintf cuts a longer reason at 199 characters plus the closing zero. The finished text
    // goes out through "%s", so a percent sign in it is not read as a format again.
    char text[200];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    Print("%s", text);
    return 0;
}

// The closing -1 is not counted: {4, 7, -1} gives 2. The list must not be null, and -1 can't be an
// entry.
int listLength(const int* list) {
    int n = 0;
    while (list[n] != -1)
        n++;
    return n;
}

// The algebra arrays are bounded by their size, not by a closing -1 as the criteria lists are;
// size 0 contains nothing.
bool contains(int size, const int* algebra, int current) {
    for (int k = 0; k < size; k++)
        if (algebra[k] == current)
            return true;
    return false;
}

// The required currents of one side: all of them, or at least one.
int checkRequired(const int* required, int all, int size, const int* algebra, const char* side) {
    // Null and empty differ: null means the criterion is off and passes, while a list holding just
    // -1 reaches the end with n = 0 and rejects in both modes.
    if (!required)
        return 1;
    const int n = listLength(required);
    bool any = false;
    for (int k = 0; k < n; k++) {
        const bool present = contains(size, algebra, required[k]);
        // In the "all" mode the first missing current ends the test. A non-empty list that
        // survives the loop in this mode has set any, so the test below rejects only empty lists
        // and failures of the "any" mode.
        if (all && !present)
            return reject("Rejected; does not contain current %d\n", required[k]);
        any = any || present;
    }
    if (n == 0 || !any)
        return reject("Rejected; does not contain any required %s current\n", side);
    return 1;
}

// The message is used as a format and must take exactly one %d, the current found. An empty list
// passes here, unlike in checkRequired.
int checkForbidden(const int* forbidden, int size, const int* algebra, const char* message) {
    if (!forbidden)
        return 1;
    for (int k = 0; forbidden[k] != -1; k++)
        if (contains(size, algebra, forbidden[k]))
            return reject(message, forbidden[k]);
    return 1;
}

// Tests the size of the left algebra first, then the required pairs. It does not look at the
// SelectionAutomorphism switch; its callers do that.
int checkPairings(const BulkInvariant* bi) {
    if (bi->left_extension_size >= 2)
        return reject("Rejected: not an automorphism\n");
    if (!criteria.AutomorphismSelection)
        return 1;
    // The pairs lie flat, field then partner, and only the field position is tested for the end.
    // So {3, 5, 5, 3, -1} asks that 3 goes to 5 and 5 to 3, and the -1 must stand where a field
    // would.
    for (const int* p = criteria.AutomorphismSelection; p[0] != -1; p += 2) {
        const int i = p[0], j = p[1];
        // The order of these tests matters: the range check guards both arrays, and the length
        // check guards orbits[i], which is null for a row laid out empty. Only the first partner
        // in the row is compared.
        const bool paired =
            i >= 0 && i < bi->Nprimaries && bi->orbitlength[i] > 0 && bi->orbits[i][0] == j;
        if (!paired)
            return reject("Rejected: does not map %d to %d\n", i, j);
    }
    return 1;
}

void printCurrents(const char* label, const int* currents) {
    Print("%s", label);
    for (int k = 0; currents[k] != -1; k++)
        Print(" %d", currents[k]);
    Print("\n");
}

// Writes one replayable line: "set require left" with {3, 8, -1} gives "set require left 3 8".
void writeCurrents(FILE* file, const char* command, const int* currents) {
    std::fprintf(file, "%s", command);
    for (int k = 0; currents[k] != -1; k++)
        std::fprintf(file, " %d", currents[k]);
    std::fprintf(file, "\n");
}

} // namespace

namespace invariants_internal {

SearchCriteria& searchCriteria() {
    return criteria;
}

int currentSubgroupLabel() {
    return criteria.SubgroupLabel;
}

// Looks at the pointers alone, so an empty list counts as a restriction. That agrees with
// checkRequired, which rejects everything on an empty required list.
int algebraRestrictionsSet() {
    return LeftSelection || RightSelection || LeftForbidden || RightForbidden ? 1 : 0;
}

void clearPrimarySelection() {
    criteria.PrimarySelection = nullptr;
}

// Acts on first use only: once storage is reserved, an existing selection and its position are
// left untouched.
void prepareMIPFSelection() {
    if (criteria.MIPFSelection.reserved())
        return;
    criteria.MIPFSelection.reserve(10);
    criteria.MIPFSelection[0] = -1;
    criteria.NextSelectedMIPF = 0;
}

// The storage has to exist before element 0 is written, hence the call first. When it already
// existed, that call does nothing and the two lines below do the clearing.
void clearMIPFSelection() {
    prepareMIPFSelection();
    criteria.MIPFSelection[0] = -1;
    criteria.NextSelectedMIPF = 0;
}

} // namespace invariants_internal

// ============================================================ Setters and resets

void setRequireLeft(int* currents) {
    // The array is kept by pointer, not copied, so it must live as long as the criterion is in
    // force. The "all" and "any" setters share this pointer: the later call replaces the earlier
    // one, and null turns the criterion off.
    LeftSelection = currents;
    ReqAllLeft = 1;
}

void setRequireRight(int* currents) {
    RightSelection = currents;
    ReqAllRight = 1;
}

void setRequireLeftAny(int* currents) {
    LeftSelection = currents;
    ReqAllLeft = 0;
}

void setRequireRightAny(int* currents) {
    RightSelection = currents;
    ReqAllRight = 0;
}

void setForbidLeft(int* currents) {
    LeftForbidden = currents;
}

void setForbidRight(int* currents) {
    RightForbidden = currents;
}

// Null turns off the switch but keeps the stored pairs, which checkSelectionCriteria and
// checkAutomorphismSelectionCriteria do not reach while the switch is 0.
void setRequireAuto(int* pairs) {
    if (!pairs) {
        setParam(Par::SelectionAutomorphism, 0);
        return;
    }
    criteria.AutomorphismSelection = pairs;
    setParam(Par::SelectionAutomorphism, 1);
}

// While a list is set, makeSimpleCurrentBulkInvariant lays out rows for the vacuum and the listed
// fields' orbits only, and marks the result truncated if the group has more than one element.
void setPrimarySelection(IntegerList* list) {
    criteria.PrimarySelection = list;
}

IntegerList* getPrimarySelection() {
    return criteria.PrimarySelection;
}

// Unlike the current lists, this selection is copied, so the caller's array may go afterwards.
// Null stores -2 at the head, which keeps it apart from the -1 of an empty selection.
void setMIPFSelection(const int* selection) {
    if (!selection) {
        criteria.MIPFSelection.reserve(100);
        criteria.MIPFSelection[0] = -2;
    } else {
        const int n = listLength(selection);
        criteria.MIPFSelection.reserve(n + 1);
        // The bound is inclusive so that the closing -1 is copied too; that is why n + 1 places
        // are reserved.
        for (int k = 0; k <= n; k++)
            criteria.MIPFSelection[k] = selection[k];
    }
    // The old position belonged to the replaced list.
    criteria.NextSelectedMIPF = 0;
}

// Any number of random samples makes the scan random, so no candidate has a fixed number.
void setSelection(int value) {
    if (param(Par::MIPFRandom) != 0) {
        Alert("setSelection", 0, 100302, "Autoselect is inconsistent with randomization");
        value = 0;
    }
    // 0 stands for no automatic choice, as displaySelectionCriteria reads it.
    criteria.AutoSelectionNumber = value;
}

int getSelection() {
    return criteria.AutoSelectionNumber;
}

void setSubgroupStart(int sgstart, int tmstart) {
    criteria.SubgroupStart = sgstart;
    criteria.ScanMIPFCountStart = tmstart;
    // A start that skips no subgroup leaves the numbers a collection gives as they are.
    if (sgstart > 0 && param(Par::Autostore))
        Alert("setSubgroupStart", 0, 100302, "Non-zero loop start is inconsistent with autostore");
}

void getSubgroupStart(int* sgstart, int* tmstart) {
    *sgstart = criteria.SubgroupStart;
    *tmstart = criteria.ScanMIPFCountStart;
}

// Turns "no start given" into -1 for both results. A negative subgroup or the pair (0, 0) gives
// (-1, -1), while (0, 5) and (2, 0) come back unchanged.
void invariants_internal::numberingStart(int* subgroup, int* count) {
    const bool none = criteria.SubgroupStart < 0 ||
                      (criteria.SubgroupStart == 0 && criteria.ScanMIPFCountStart == 0);
    *subgroup = none ? -1 : criteria.SubgroupStart;
    *count = none ? -1 : criteria.ScanMIPFCountStart;
}

// Taking the command away also resets the loop range. Setting one leaves the range alone, so the
// range may be chosen before or after the command.
void setLoopCommand(char* command) {
    criteria.LoopCommand = command;
    if (command)
        return;
    setParam(Par::LoopStart, 0);
    setParam(Par::LoopEnd, ClearedLoopEnd);
}

void setSubgroupsListedHook(std::function<bool(int count)> hook) {
    criteria.SubgroupsListed = std::move(hook);
}

// Takes a snapshot of the settings and hands the same restore to atStop. The lambda holds this
// object's address, so the object must stay in place while atStop can still call it.
KeptSearchSettings::KeptSearchSettings()
    : loopCommand(criteria.LoopCommand), subgroupsListed(criteria.SubgroupsListed),
      loopStart(param(Par::LoopStart)), loopEnd(param(Par::LoopEnd)),
      subgroupStart(criteria.SubgroupStart), scanCountStart(criteria.ScanMIPFCountStart),
      primarySelection(criteria.PrimarySelection),
      atStop(std::make_unique<UndoneAtStop>([this] { restore(); })) {}

// Restoring only writes saved values back, so it does no harm if atStop has already done it.
KeptSearchSettings::~KeptSearchSettings() {
    restore();
}

// Put back as they were, without the warnings that setting them gives.
void KeptSearchSettings::restore() const {
    // Written straight into the record: setLoopCommand with a null command would also overwrite
    // the loop range.
    criteria.LoopCommand = loopCommand;
    criteria.SubgroupsListed = subgroupsListed;
    setParam(Par::LoopStart, loopStart);
    setParam(Par::LoopEnd, loopEnd);
    criteria.SubgroupStart = subgroupStart;
    criteria.ScanMIPFCountStart = scanCountStart;
    criteria.PrimarySelection = primarySelection;
}

// The SelectionAutomorphism switch is left as it is. If it is on, checkPairings still refuses a
// left algebra of two or more currents but asks for no particular pairs.
void resetAlgebraRequirements() {
    LeftSelection = RightSelection = LeftForbidden = RightForbidden = nullptr;
    criteria.PrimarySelection = nullptr;
    criteria.AutomorphismSelection = nullptr;
}

void resetSelectionCriteria() {
    LeftSelection = RightSelection = LeftForbidden = RightForbidden = nullptr;
    criteria.PrimarySelection = nullptr;
    setParam(Par::SelectionSymmetric, 0);
    setParam(Par::SelectionExtension, 0);
    setParam(Par::SelectionAutomorphism, 0);
    criteria.AutoSelectionNumber = 0;
}

// Hands rc back unchanged, so a caller can reset and return its result in one statement; the next
// two functions do the same.
int resetSubgroupAutoSelection(int rc) {
    criteria.PerformSubgroupSelection = criteria.SubgroupSelectionCount = 0;
    return rc;
}

int resetSubgroupLabel(int rc) {
    criteria.SubgroupLabel = -1;
    if (infoLevel() <= 1)
        stopModal();
    return rc;
}

int invariantSelectionInformation(const char* text, int rc) {
    if (infoLevel() >= 4)
        Inform("%s", text);
    return rc;
}

// ============================================================ Tests

int checkSelectionCriteria(const BulkInvariant* bi) {
    // Only the value 0 is refused; any other value of symmetric passes.
    if (param(Par::SelectionSymmetric) && bi->symmetric == 0)
        return reject("Rejected: not symmetric\n");
    // Size 1 is the vacuum alone. With the automorphism switch on as well, sizes 1 and above are
    // all refused, by one test or the other.
    if (param(Par::SelectionExtension) && bi->left_extension_size == 1)
        return reject("Rejected: pure automorphism\n");
    if (param(Par::SelectionAutomorphism) && !checkPairings(bi))
        return 0;
    // The right algebra is the vacuum's row: its length is orbitlength[0], and the builder of
    // simple-current invariants points right_extension at orbits[0].
    return checkAlgebraSelectionCriteria(bi->left_extension_size, bi->left_extension,
                                         bi->orbitlength[0], bi->right_extension);
}

int checkAlgebraSelectionCriteria(int LeftSize, const int* LeftAlgebra, int RightSize,
                                  const int* RightAlgebra) {
    // The chain stops at the first failure, so at most one reason is printed for each candidate.
    return checkRequired(LeftSelection, ReqAllLeft, LeftSize, LeftAlgebra, "left") &&
           checkRequired(RightSelection, ReqAllRight, RightSize, RightAlgebra, "right") &&
           checkForbidden(LeftForbidden, LeftSize, LeftAlgebra,
                          "Rejected; Left algebra contains forbidden current %d\n") &&
           checkForbidden(RightForbidden, RightSize, RightAlgebra,
                          "Rejected; Right algebra contains forbidden current %d\n");
}

int checkAutomorphismSelectionCriteria(const BulkInvariant* bi) {
    if (!param(Par::SelectionAutomorphism))
        return 1;
    return checkPairings(bi);
}

// ============================================================ Display and output

void displaySelectionCriteria(int request) {
    // Remembers whether a criterion was shown. With none, request 1 gets an explicit line and
    // other values stay silent.
    bool any = false;
    auto show = [&any](const char* text) {
        Print("%s", text);
        any = true;
    };
    if (param(Par::SelectionSymmetric))
        show("Selection restricted to symmetric invariants\n");
    if (param(Par::SelectionExtension))
        show("Selection restricted to non-trivial chiral algebra extensions\n");
    if (param(Par::SelectionAutomorphism)) {
        show("Selection restricted to automorphism invariants\n");
        if (criteria.AutomorphismSelection && criteria.AutomorphismSelection[0] != -1) {
            Print("Required pairings: ");
            for (const int* p = criteria.AutomorphismSelection; p[0] != -1; p += 2)
                Print(" %d:%d", p[0], p[1]);
            Print("\n");
        }
    }
    const char* leftLabel =
        ReqAllLeft ? "Required left currents (all): " : "Required left currents (any): ";
    const char* rightLabel =
        ReqAllRight ? "Required right currents (all): " : "Required right currents (any): ";
    for (const auto& [list, label] :
         {std::pair{LeftSelection, leftLabel}, std::pair{RightSelection, rightLabel},
          std::pair{LeftForbidden, "Forbidden left currents: "},
          std::pair{RightForbidden, "Forbidden right currents: "}})
        if (list) {
            printCurrents(label, list);
            any = true;
        }
    if (criteria.AutoSelectionNumber != 0) {
        Print("Auto selection: nr. %d\n", criteria.AutoSelectionNumber);
        any = true;
    }
    if (!any && request == 1)
        Print("No selection criteria\n");
}

namespace {

// The "any" mode is written as "present" and the "all" mode as "require", so the lines keep the
// difference that the flags hold. Automorphism pairs are not written here;
// writeInvariantRequirements adds them.
void writeCurrentRequirements(FILE* file) {
    if (LeftSelection)
        writeCurrents(file, ReqAllLeft ? "set require left" : "set present left", LeftSelection);
    if (RightSelection)
        writeCurrents(file, ReqAllRight ? "set require right" : "set present right",
                      RightSelection);
    if (LeftForbidden)
        writeCurrents(file, "set forbid left ", LeftForbidden);
    if (RightForbidden)
        writeCurrents(file, "set forbid right ", RightForbidden);
}

// The lines after the switches: autostore and the current requirements now in force.
void writeStoreAndCurrentCriteria(FILE* file) {
    // A value other than 0 or 1 writes no autostore line.
    if (param(Par::Autostore) == 1)
        std::fprintf(file, "set autostore on\n");
    else if (param(Par::Autostore) == 0)
        std::fprintf(file, "set autostore off\n");
    writeCurrentRequirements(file);
}

} // namespace

void writeInvariantSelectionCriteria(FILE* file) {
    if (param(Par::SelectionSymmetric))
        std::fprintf(file, "set selection symmetric\n");
    if (param(Par::SelectionExtension))
        std::fprintf(file, "set selection extension\n");
    if (param(Par::SelectionAutomorphism))
        std::fprintf(file, "set selection automorphism\n");
    if (param(Par::RejectPermutations))
        std::fprintf(file, "set reject permutations\n");
    writeStoreAndCurrentCriteria(file);
}

// The switches come from the collected record, not from the present parameters that
// writeInvariantSelectionCriteria reads.
void writeInvariantCollectionCriteria(FILE* file, const SCData* collected) {
    // Off switches are written too: the replay may start from other defaults, and permutations
    // are rejected unless said otherwise.
    auto write = [file](const char* name, int on) {
        // Both formats take the one name: "reject permutations" with 0 gives "set reject
        // permutations off".
        std::fprintf(file, on ? "set %s\n" : "set %s off\n", name);
    };
    write("selection symmetric", collected->SymmetryRequired);
    write("selection extension", collected->Extension);
    if (collected->Automorphism)
        std::fprintf(file, "set selection automorphism\n");
    write("reject permutations", collected->RejectPermutations);
    writeStoreAndCurrentCriteria(file);
}

void writeInvariantRequirements(FILE* file) {
    writeCurrentRequirements(file);
    const int* pairs = criteria.AutomorphismSelection;
    // The switch without pairs is no requirement on particular fields, so it writes no line here.
    if (!param(Par::SelectionAutomorphism) || !pairs || pairs[0] == -1)
        return;
    std::fprintf(file, "set selection automorphism");
    // Pairs are joined by colons: {3, 5, 5, 3, -1} ends the line with " 3:5 5:3".
    for (const int* p = pairs; p[0] != -1; p += 2)
        std::fprintf(file, " %d:%d", p[0], p[1]);
    std::fprintf(file, "\n");
}

// A summary in words, not commands to replay; the line is ended even if no switch is on.
void printInvariantSelectionCriteria(FILE* file) {
    if (param(Par::SelectionSymmetric))
        std::fprintf(file, "Symmetric ");
    if (param(Par::SelectionExtension))
        std::fprintf(file, "Extension ");
    if (param(Par::SelectionAutomorphism))
        std::fprintf(file, "Automorphism ");
    if (param(Par::MIPFRandom) != 0)
        std::fprintf(file, "(Randomized) ");
    if (param(Par::RejectPermutations))
        std::fprintf(file, "(Permutations suppressed)");
    std::fprintf(file, "\n");
}

// The first warning is certain, as the diagonal invariant extends nothing. The second says "may"
// because the lists can still be met: requiring only current 0, the vacuum, is satisfied.
void generateDiagonalSelectionWarning() {
    if (param(Par::SelectionExtension))
        Print("WARNING: the diagonal invariant does not satisfy the chosen selection criteria\n");
    if (algebraRestrictionsSet())
        Print("WARNING: the diagonal invariant may not satisfy the chosen selection criteria\n");
}
