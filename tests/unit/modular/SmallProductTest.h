// Invariant tests on the product A1_4 x A1_4 x A1_2 (75 fields, centre Z2^3), whose scan meets
// 22 simple-current invariants that pass the default criteria, 11 of them distinct.
#pragma once

#include "InvariantsTestHelpers.h"
#include "ProductTestHelpers.h"

#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "tensor/Coset.h"

#include <gtest/gtest.h>

namespace invtest {

class SmallProductTest : public InvariantsTest {
protected:
    void SetUp() override {
        TP = producttest::startProductTest();
        resetCoset(TP);
        for (int level : {4, 4, 2})
            addTensorFactor(TP, SM_getData(1, 1, level), 0);
        ASSERT_EQ(computeTensorSpectrum(TP), 0);
        producttest::makeCurrent(TP);
        registerParameters();
        prepare();
    }
    void TearDown() override {
        parameter("Autostore") = 0;
        InvariantsTest::TearDown();
        producttest::withdrawProduct(TP);
    }
    // The theory as computing it leaves it: its caches made afresh, the diagonal invariant current
    // and stored alone, as "Invariant_0".
    static void prepare() {
        CFTChanged();
        resetInvariantStore();
        resetCurrentBulkToDiagonal();
        storeBulkInvariant(nullptr, *getCurrentBulk(), 1, 0);
    }
    TensorProduct* TP = nullptr;
};

} // namespace invtest
