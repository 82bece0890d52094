// The table of chiral intersections between usable boundaries.
#include "string/IntersectionsTable.h"

#include "string/SearchSetup.h"

// Without search data both sizes are 0, so usable() answers -1 for every label and chirality()
// computes each number directly.
void UsableIntersectionTable::reset() {
    SearchData* SD = getSearchData();
    const int B = SD ? SD->Bnd : 0;
    const int n = SD ? SD->bndcnt : 0;
    U = static_cast<std::size_t>(n);
    UsableOf.assign(SD ? SD->BoundaryMap.X : nullptr, SD ? SD->BoundaryMap.X + B : nullptr);
    Labels.assign(SD ? SD->InverseBoundaryMap : nullptr, SD ? SD->InverseBoundaryMap + n : nullptr);
    Table.assign(U * U, Unknown);
    RowReady.assign(U, 0);
}

// Rows lie one after another, entry (ux, uy) at ux * U + uy, the index chirality() reads. An entry
// holding Unknown is computed again at each read even once the row is ready.
void UsableIntersectionTable::fillRow(int ux) {
    const int x = Labels[static_cast<std::size_t>(ux)];
    signed char* row = &Table[static_cast<std::size_t>(ux) * U];
    for (std::size_t uy = 0; uy < U; uy++)
        storeCharacterEntry(&row[uy], ComputeIntersectionForClassMember(x, Labels[uy]));
    RowReady[static_cast<std::size_t>(ux)] = 1;
}
