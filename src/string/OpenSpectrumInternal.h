// What the open-spectrum sources share: the collecting of representations.
#pragma once

#include "base/Index.h"
#include "numeric/Sorting.h"

#include <cstddef>

struct ChanPatonData;

namespace openspectrum {

// Empties Reps and collects the matter of class k of the configuration into it.
void collectRepresentations(VectorSpace* Reps, ChanPatonData* CPD, int k);

} // namespace openspectrum
