// Ctrl-C in the set-ups of the orbit table, of the S columns and of the orbit check of
// "check modular": a stop requested at any of their moments ends them, leaves nothing half built
// that a later call would take as whole, and the call after it gives what an unstopped one gives.
#include "modular/Modular.h"
#include "modular/ModularInternal.h"

#include "ModularTestHelpers.h"
#include "ProductTestHelpers.h"
#include "StopMoments.h"
#include "base/Parameters.h"
#include "base/Terminal.h"
#include "tensor/Coset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using V = std::vector<int>;

class StoppedSetUps : public testing::Test {
protected:
    void SetUp() override { TP = producttest::startProductTest(); }
    void TearDown() override {
        modular_internal::setOrbitCheckFields(1000);
        setIntPar("S_matrix maxsize", 400);
        producttest::withdrawProduct(TP);
    }
    void useProduct(const std::vector<V>& factors, const std::vector<V>& currents) {
        resetCoset(TP);
        for (const V& f : factors)
            addTensorFactor(TP, SM_getData(1, f[0], f[1]), 0);
        for (V c : currents)
            ASSERT_EQ(addNewCurrent(TP, c.data()), 0);
        ASSERT_EQ(computeTensorSpectrum(TP), 0);
        producttest::makeCurrent(TP);
    }
    TensorProduct* TP = nullptr;
};

// The orbit table as numbers: per field its orbit start, its current and its charges.
V orbitTable() {
    V table;
    const int G = modular_internal::groupOrder();
    for (int x = 0; x < getTotalPrimaries(); x++) {
        const OrbitInfo* o = getOrbitInfo(x);
        table.insert(table.end(), {o->orbit_start, o->current, o->length});
        table.insert(table.end(), o->charge, o->charge + G);
    }
    return table;
}

// A1_3 x A2_2 x A1_4: 120 fields, 12 currents. A stop while the orbits or the charges are
// computed leaves the table unstamped (one that comes as the last display ends leaves it whole);
// asked for again, it is built whole.
TEST_F(StoppedSetUps, AStoppedOrbitTableIsBuiltWholeWhenNextAskedFor) {
    useProduct({{1, 3}, {2, 2}, {1, 4}}, {});
    initOrbitData();
    ASSERT_EQ(ModularOrbitsAvailable(), QueryCFT());
    const V whole = orbitTable();
    int cut = 0;
    for (int moment = 0; moment < 100; moment++) {
        CFTChanged();
        if (!testsupport::stoppedAt(moment, [] { initOrbitData(); }))
            break;
        if (ModularOrbitsAvailable() == QueryCFT())
            EXPECT_EQ(orbitTable(), whole) << "stamped after a stop at moment " << moment;
        else
            cut++;
        initOrbitData();
        ASSERT_EQ(ModularOrbitsAvailable(), QueryCFT()) << moment;
        EXPECT_EQ(orbitTable(), whole) << moment;
    }
    EXPECT_GE(cut, 3) << "as it starts, in the orbits and in the charges";
}

// The S columns of the fusion sums, on orbit starts and on every field.
TEST_F(StoppedSetUps, StoppedSColumnsAreBuiltWholeWhenNextAskedFor) {
    useProduct({{1, 2}, {1, 2}, {1, 2}, {1, 2}}, {{1, 1, 0, 0}, {0, 0, 1, 1}});
    for (bool onOrbits : {true, false}) {
        initSMATRIX();
        const modular_internal::FusionColumns* t = modular_internal::fusionColumns(onOrbits, true);
        ASSERT_NE(t, nullptr);
        const int N = getTotalPrimaries(), L = t->points();
        std::vector<double> whole;
        for (int k = 0; k < N; k++)
            whole.insert(whole.end(), t->column(k), t->column(k) + 2 * L);
        int cut = 0;
        for (int moment = 0; moment < 100; moment++) {
            CFTChanged();
            initSMATRIX();
            const modular_internal::FusionColumns* got = nullptr;
            if (!testsupport::stoppedAt(
                    moment, [&] { got = modular_internal::fusionColumns(onOrbits, true); }))
                break;
            // Given after a stop, the table is whole; refused, it is not kept either.
            if (got)
                EXPECT_EQ(got, modular_internal::fusionColumns(onOrbits, false));
            else
                EXPECT_EQ(modular_internal::fusionColumns(onOrbits, false), nullptr) << moment;
            cut += got == nullptr;
            got = modular_internal::fusionColumns(onOrbits, true);
            ASSERT_NE(got, nullptr);
            std::vector<double> columns;
            for (int k = 0; k < N; k++)
                columns.insert(columns.end(), got->column(k), got->column(k) + 2 * L);
            EXPECT_EQ(columns, whole) << onOrbits << " " << moment;
        }
        EXPECT_GE(cut, 2) << onOrbits << ": as it starts and in its display";
    }
}

// The unitarity and (ST)^3 = S^2 check on the orbit structure (S rebuilt from orbit starts),
// inside a display of its caller's: stopped at each moment, it gives no verdict, ends every
// display it started and leaves the caller's to it; run again, it reports what an unstopped run
// reports.
TEST_F(StoppedSetUps, AStoppedOrbitCheckIsWholeWhenRunAgain) {
    setIntPar("S_matrix maxsize", 0);
    modular_internal::setOrbitCheckFields(0);
    useProduct({{1, 2}, {1, 2}, {1, 2}, {1, 2}}, {{1, 1, 0, 0}, {0, 0, 1, 1}});
    auto check = [] {
        std::vector<char> txt(100000);
        *STcheck(txt.data(), 100000) = '\0';
        return std::string(txt.data());
    };
    std::string whole;
    {
        testsupport::Captured quiet;
        whole = check();
    }
    ASSERT_NE(whole.find("ST^3 = S^2 and unitarity test OK"), std::string::npos) << whole;
    int stops = 0;
    for (int moment = 0; moment < 1000; moment++) {
        CFTChanged();
        std::string said;
        bool stopped = false; // in the check, not as the caller's display ends
        testsupport::stoppedAt(moment, [&] {
            startProgressInfo("Outer", 1e6, 1);
            said = check();
            stopped = stopSignal != 0;
            EXPECT_EQ(isRunningModal, 1) << "the caller's display runs on";
            stopProgressInfo("Outer");
        });
        EXPECT_EQ(isRunningModal, 0) << moment;
        if (!stopped) {
            EXPECT_EQ(said, whole);
            break;
        }
        stops++;
        EXPECT_EQ(said.find("test OK"), std::string::npos) << moment << "\n" << said;
        std::string again;
        {
            testsupport::Captured quiet;
            again = check();
        }
        EXPECT_EQ(again, whole) << "run again after a stop at moment " << moment;
    }
    EXPECT_GE(stops, 6) << "as it starts, in the orbits, the charges, the S columns, the "
                           "characters and the steps";
}

} // namespace
