#include "string/Tadpole.h"

#include "base/Error.h"
#include "base/Output.h"
#include "base/Parameters.h"
#include "base/Terminal.h"
#include "boundary/CrossBound.h"
#include "modular/Modular.h"
#include "string/StringTheory.h"
#include "string/TadpoleInternal.h"

#include <array>
#include <cmath>
#include <functional>
#include <utility>

namespace {

constexpr double tiny = 1e-7;

// The orientifold was judged for this bulk invariant, orientifold choice and string reading.
std::array<int, 4> TadpoleInitiated{-10, -10, -10, -10};
// The user declined to go on with an inconsistent space-time: the request has no verdict.
bool InitRefused = false;

const int* AnnulusConjugates = nullptr;
const int* GroupTypes = nullptr;

double identityCrosscap() {
    double re = 0, im = 0;
    getCurrentCrosscapCoefficient(0, 0, &re, &im);
    return re;
}

} // namespace

namespace {

// "Super" and "Dimension" while a hold is on: the selection checks the key for every boundary
// it is asked about, and looking the parameters up by name each time costs more than the rest.
int Holds = 0;
std::array<int, 2> HeldReading{0, 0};

std::array<int, 2> reading() {
    if (Holds > 0)
        return HeldReading;
    return {tadpole::parameter("Super"), tadpole::parameter("Dimension")};
}

} // namespace

std::array<int, 4> tadpole::readingKey() {
    const auto [super, dimension] = reading();
    return {QueryBulkInvariant(), QueryOrientifold(), super, dimension};
}

tadpole::ReadingHold::ReadingHold() {
    if (Holds == 0)
        HeldReading = reading();
    Holds++;
}

tadpole::ReadingHold::~ReadingHold() {
    Holds--;
}

int getTadpoleFlip() {
    const double g = identityCrosscap();
    if (std::fabs(g) < tiny) {
        if (tadpole::parameter("Tadpole info_level") > 1)
            Alert("getTadpoleFlip", 0, 100201, "Vanishing total O-plane tension");
        return 0;
    }
    if (g < 0) {
        Alert("getTadpoleFlip", 1, 212404, "Positive O-plane tension %15.7f\n", g);
        return -1;
    }
    return 1;
}

namespace {

// The question whether to go on with an inconsistent space-time. "Stop", which leaves the command
// for good, puts the reading back first, as a refusal does.
bool refusedAsInconsistent(const std::function<void()>& readingBack) {
    const UndoneAtStop atStop(readingBack);
    return Alert("initTadpole", 2, 652209, "Space-time inconsistent; continue anyway?") == 1;
}

} // namespace

int initTadpole() {
    tadpole::debugLine("initTadpole request\n");
    InitRefused = false;
    const auto key = tadpole::readingKey();
    if (key == TadpoleInitiated)
        return 1;
    tadpole::debugLine("initTadpole started\n");
    allocTadpoleInfo();
    if (!isCrosscapAvailable()) {
        Alert("initTadpole", 0, 100302, "Crosscaps not available");
        return 0;
    }
    if (!isRefCoefAvailable()) {
        Alert("initTadpole", 1, 100302, "Reflection coefficients not available");
        return 0;
    }
    // Reading the string data switches "Super" off where there are none; a command that goes no
    // further leaves it as the user set it.
    const int super = tadpole::parameter("Super");
    const auto superBack = [super] {
        if (tadpole::parameter("Super") != super) {
            setIntPar("Super", super);
            Print(super ? "Superstring mode switched back on.\n"
                        : "Superstring mode switched back off.\n");
        }
    };
    const int dimension = CheckSpaceTime();
    // A stop is no inconsistency to ask about, nor a want of conjugates.
    if (stopSignal) {
        superBack();
        return 0;
    }
    if (dimension == -1 && refusedAsInconsistent(superBack)) {
        InitRefused = true;
        superBack();
        return 0;
    }
    OrientifoldInfo* OI = getCurrentOrientifold();
    // Without a partner for every boundary the group types mean nothing. The loader knows when the
    // tables are stale: also when the record was made for an earlier bulk invariant, which stays
    // current when the invariant is made exceptional.
    if (!loadOrientifoldConjugates(OI, 0)) {
        if (!stopSignal)
            Alert("initTadpole", 3, 100302, "Boundary conjugates not available");
        return 0;
    }
    if (std::fabs(OI->Tension) < tiny) {
        Print("Zero tension O-plane; No solution to tadpole equations\n");
        return 0;
    }
    AnnulusConjugates = &OI->Conjugates[0];
    GroupTypes = OI->GroupTypes;
    if (getTadpoleFlip() != 1)
        return 0;
    TadpoleInitiated = key;
    return 1;
}

bool tadpole::initiatedFor(const std::array<int, 4>& key) {
    return TadpoleInitiated == key;
}

bool takeTadpoleRefusal() {
    return std::exchange(InitRefused, false);
}

const int* getAnnulusConjugates() {
    return AnnulusConjugates;
}

const int* getTadpoleGroupTypes() {
    return GroupTypes;
}

int SelfIntersection(int a) {
    const int ac = getCurrentOrientifold()->Conjugates[a];
    for (int m = 0; m < getTotalPrimaries(); m++) {
        if (!masslessCharacter(m, 0))
            continue;
        if (getAnnulus(m, a, a) != 0 || (m > 0 && getAnnulus(m, a, ac) != 0))
            return 1;
    }
    return 0;
}
