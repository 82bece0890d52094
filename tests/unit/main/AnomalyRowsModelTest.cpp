// The global anomaly conditions of the Gepner model 222318 (1040 boundaries, four orientifolds of
// positive tension, two and four conditions on orientifolds 0 and 3) against a reference built in
// the test from the probe rows themselves and reduced by the int collection modulo 2: at every
// probe row the packed store gives the answer of the int collection, and after the last the same
// rows. Loading in mode 0 computes nothing; the first check on an orientifold computes its
// conditions, which are the reference's rows after the local ones, and random configurations get
// the same verdict from CheckGlobalAnomalies as from the reference rows.
#include "main/GepnerModelHelpers.h"

#include "base/Parameters.h"
#include "boundary/CrossBound.h"
#include "numeric/EquationCollections.h"
#include "numeric/Sorting.h"
#include "string/Anomalies.h"
#include "string/AnomaliesInternal.h"
#include "string/Intersections.h"
#include "string/SearchSetup.h"
#include "string/Tadpole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using gepnertest::expect;

int lookups = 0;
int countedIntersection(int a, int b, int* chir) {
    lookups++;
    return FullIntersectionForClassMember(a, b, chir);
}

bool buildModel() {
    maintest::startUp();
    setIntPar("interactive", 0);
    gepnertest::CapturedOut quiet;
    return buildSupersymmetricCY(222318, false) == 0 && initializeOpenString() == 0 &&
           initStandardModelSearch() != nullptr && InitIntersection() == 0;
}

struct Reference {
    std::vector<std::vector<int>> conditions; // rows after the local ones, n entries each
    int rank = 0;
};

// The rows of one orientifold as the anomaly module must build them, collected by both stores.
Reference referenceRows(OrientifoldInfo* OX, const std::string& tag) {
    const int n = TotalBoundaries();
    VectorSpace ints = declareVectorSpace("reference anomaly rows", 100);
    initEquationCollection(&ints, n, 100);
    PackedBinaryEquations packed;
    packed.reset(n);
    std::vector<int> v(static_cast<std::size_t>(n) + 1);
    auto collect = [&](int probe) {
        CorrectGlobalAnomaly(OX, v.data());
        v[static_cast<std::size_t>(n)] = 0;
        const int fromPacked = packed.collect(v.data());
        const int fromInts = CollectCyclicEquations(&ints, v.data(), 2);
        expect(fromPacked == fromInts, tag + " probe " + std::to_string(probe) + ": packed " +
                                           std::to_string(fromPacked) + ", ints " +
                                           std::to_string(fromInts));
    };
    for (int b = 0; b < n; b++) {
        getLocalAnomalyMod2(OX, b, v.data());
        collect(b);
    }
    const int L = ints.Nfill;
    for (int a = 0; a < n; a++) {
        if (OX->GroupTypes[a] != -1)
            continue;
        for (int c = 0; c < n; c++) {
            int chir = 0;
            const int I = FullIntersectionForClassMember(a, c, &chir);
            v[static_cast<std::size_t>(c)] = ((I % 2) + 2) % 2;
        }
        v[static_cast<std::size_t>(a)] = 0;
        collect(n + a);
    }
    Reference R;
    R.rank = ints.Nfill;
    expect(packed.rows() == ints.Nfill, tag + ": ranks differ");
    std::vector<int> unpacked(static_cast<std::size_t>(n) + 1);
    for (int r = 0; r < ints.Nfill && r < packed.rows(); r++) {
        packed.unpack(r, unpacked.data());
        const int* row = rowOf(&ints, r);
        expect(std::equal(unpacked.begin(), unpacked.end(), row) && packed.pivot(r) == row[n + 1],
               tag + ": row " + std::to_string(r) + " differs");
        if (r >= L)
            R.conditions.emplace_back(row, row + n);
    }
    freeVectorCollection(&ints);
    return R;
}

bool passesReference(const Reference& R, const ChanPatonData* CPD) {
    const int* conj = CPD->OI->Conjugates.X;
    for (const std::vector<int>& row : R.conditions) {
        int parity = 0;
        for (int k = 0; k < CPD->Nactive; k++) {
            const int a = CPD->Active[static_cast<std::size_t>(k)];
            parity += row[static_cast<std::size_t>(std::min(a, conj[a]))] *
                      CPD->dims[static_cast<std::size_t>(k)];
        }
        if (parity % 2 != 0)
            return false;
    }
    return true;
}

// Configurations of one to four stacks on labels below their images, multiplicities 1 to 4.
void verdictsAgree(OrientifoldInfo* OX, const Reference& R, const std::string& tag) {
    const int n = TotalBoundaries();
    std::vector<int> labels;
    for (int a = 0; a < n; a++)
        if (a <= OX->Conjugates.X[a])
            labels.push_back(a);
    std::mt19937 gen(static_cast<unsigned>(OX->SequenceNumber) + 1);
    int failing = 0;
    for (int trial = 0; trial < 200; trial++) {
        const int stacks = 1 + static_cast<int>(gen() % 4);
        std::vector<int> vars, mults;
        for (int k = 0; k < stacks; k++) {
            const int a = labels[gen() % labels.size()];
            if (std::find(vars.begin(), vars.end(), a) != vars.end())
                continue;
            vars.push_back(a);
            mults.push_back(1 + static_cast<int>(gen() % 4));
        }
        ChanPatonData* CPD = generateChanPatonData(static_cast<int>(vars.size()), OX, vars.data(),
                                                   mults.data());
        const bool reference = passesReference(R, CPD);
        failing += reference ? 0 : 1;
        expect((CheckGlobalAnomalies(CPD) == 1) == reference,
               tag + ": verdict differs in trial " + std::to_string(trial));
    }
    expect(R.conditions.empty() || failing > 0, tag + ": no configuration fails");
}

[[noreturn]] void checkModel() {
    if (!buildModel()) {
        std::fputs("model not built\n", stderr);
        std::exit(1);
    }
    expect(TotalBoundaries() == 1040, "boundaries: " + std::to_string(TotalBoundaries()));
    anomalies::setSources(countedIntersection, nullptr, nullptr);
    loadGlobalAnomalies(2);
    loadGlobalAnomalies(0);
    expect(lookups == 0, "mode 0 computed conditions");
    int total = 0, positive = 0;
    OrientifoldInfo** list = getPositiveTensionOrientifolds(&total, &positive);
    std::string counts;
    for (int o = 0; o < positive; o++) {
        OrientifoldInfo* OX = list[o];
        const std::string tag = "orientifold " + std::to_string(o);
        const Reference R = referenceRows(OX, tag);
        verdictsAgree(OX, R, tag);
        const VectorSpace* G = OX->GlobalAnomalies;
        expect(OX->GlobalAnomaliesAvailable == OX->OrientifoldNr, tag + ": not computed");
        expect(rowCount(G) == static_cast<int>(R.conditions.size()),
               tag + ": " + std::to_string(rowCount(G)) + " conditions, reference " +
                   std::to_string(R.conditions.size()));
        for (int r = 0; r < rowCount(G) && r < static_cast<int>(R.conditions.size()); r++)
            expect(std::equal(R.conditions[static_cast<std::size_t>(r)].begin(),
                              R.conditions[static_cast<std::size_t>(r)].end(), rowOf(G, r)),
                   tag + ": condition " + std::to_string(r) + " differs");
        counts += " " + std::to_string(R.conditions.size());
    }
    expect(counts == " 2 0 0 4", "conditions per orientifold:" + counts);
    expect(lookups > 0, "the checks computed nothing");
    gepnertest::report();
}

TEST(Gepner222318, GlobalAnomalyRowsMatchTheIntElimination) {
    EXPECT_EXIT(checkModel(), testing::ExitedWithCode(0), "");
}

} // namespace
