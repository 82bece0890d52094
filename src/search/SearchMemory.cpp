/*
 * Prepares the state that the standard-model searches share and words the refusals when a search
 * cannot run. Both the lookup of the search data and the full preparation get their context from
 * initStandardModelSearch; the lookup reports a failure, while the preparation only returns a
 * code. The orientifold check works on a context already obtained, so it comes after one of them.
 */
#include "search/SearchMemory.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "modular/Invariants.h"
#include "search/ModelScan.h"
#include "search/QuartetSearch.h"
#include "search/QuartetSearchState.h"
#include "search/Quartets.h"
#include "string/Anomalies.h"
#include "string/Intersections.h"
#include "string/SearchPreselection.h"
#include "string/SearchSetup.h"
#include "string/StringTheory.h"

#include <string>
#include <string_view>

SearchData* searchDataOrRefusal(const char* end, const char* routine, int position) {
    SearchData* SD = initStandardModelSearch();
    // A context that was obtained is returned even if a stop is pending; the two flags only decide
    // whether a null one goes unreported.
    if (SD || stopSignal || commandFailed())
        return SD;
    // "Nothing searched" says "nothing is searched".
    const std::string_view nothing = "Nothing ";
    // The verb is cut from the end text: "Nothing scanned" gives "nothing is scanned", and a text
    // with another beginning gives "nothing is done".
    const std::string_view named = end;
    const std::string what(named.starts_with(nothing) ? named.substr(nothing.size()) : "done");
    reportNotDone(end, routine, position,
                  std::string(TotalBoundaries() == 0 ? "This invariant has no boundaries"
                                                     : "Representation content not available") +
                      "; nothing is " + what);
    return nullptr;
}

int initSearchMemory() {
    if (const int refused = refuseWithoutSuperstring())
        return refused;
    SearchData* SD = initStandardModelSearch();
    if (!SD)
        return 1;
    if (quartet::value(quartet::parameters().OrientifoldInfo, 0) != 0)
        printOrientifoldsConsidered(SD);
    resetGlobalAnomalyCount();
    if (CY_Check('B') == 0)
        Print("Non-chiral bulk extension\n");
    // From here on 0 does not mean that the tables were filled: this return and the one for four
    // or fewer boundaries leave before the labels, the pair tree and the anomalies are touched.
    if (CY_Check('I') == 0)
        return 0;
    if (SD->bndcnt <= 4) {
        Print("Too few usable boundaries (%d)\n", SD->bndcnt);
        return 0;
    }
    Print("Number of usable boundaries: %d (out of %d)\n", SD->bndcnt, SD->Bnd);
    getTwoFormLabels();
    int unused = 0;
    // All three outputs go to one variable and are discarded; the call counts only for what it
    // does besides.
    CheckChirality(0, 0, 0, &unused, &unused, &unused);
    quartet::freeIntersectionPairs();
    loadGlobalAnomalies(2);
    return 0;
}

bool refuseWithoutOrientifolds(const SearchData* SD, const char* routine, int position) {
    if (SD->Ori > 0)
        return false;
    // The invariant may be null: the text then says "This invariant" and ends with the general
    // reason.
    const BulkInvariant* bi = *getCurrentBulk();
    std::string text = bi && bi->MD ? "Invariant " + std::to_string(MIPFIdentifier(bi))
                                    : std::string("This invariant");
    text += " has no orientifold list to search";
    // The Klein bottles and crosscaps of an exceptional invariant are chosen one at a time for
    // the commands of the current orientifold; the searches never see them.
    if (bi && !bi->simpleCurrentInvariant)
        text += ": the searches run over the list of a symmetric simple-current invariant, and an "
                "exceptional invariant's orientifolds, which \"search Klein_bottle\" and \"search "
                "Moebius\" find, are chosen one at a time (\"select klein nr\") and make no list";
    else
        text += " (its orientifolds could not be listed)";
    reportNotDone("Nothing searched", routine, position, text + "; nothing is searched");
    return true;
}
