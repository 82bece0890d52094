// The Gepner model (3,3,3,3,3) as "build cy 33333" makes it, read as a superstring, and a
// selection of its boundaries with the tadpole equations of that selection.
#pragma once

#include "GepnerStart.h"

#include "boundary/CrossBound.h"
#include "string/Tadpole.h"

inline void startQuintic() {
    if (startGepner("33333"))
        executeCommandLine("set Tadpole remove_identical off");
}

// Boundaries are switched on in label order until the system has nvar loop variables (a unitary
// pair is one variable); nvar 0 means every boundary.
inline void selectVariables(int nvar) {
    if (nvar == 0) {
        initActiveBoundaries(-3);
    } else {
        initActiveBoundaries(-2);
        int count = 0;
        for (int a = 0; a < TotalBoundaries() && count < nvar; a++)
            if (!ActiveBoundaries(a)) {
                setActBound(a, 1); // with its conjugate: one variable
                count++;
            }
    }
    getTadpoleEquations();
}
