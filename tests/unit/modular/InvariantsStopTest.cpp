// Stops of the collection of simple-current invariants: a stopped collection is no collection,
// and the store is left as the collection found it, though a collection empties it first. What
// the store shows afterwards is what it shows where no collection ran, and the next collection is
// whole. The product A1_4 x A1_4 x A1_2 (75 fields,
// centre Z2^3) has 22 simple-current invariants that pass the default criteria, 11 of them
// distinct.
#include "SmallProductTest.h"

#include "StopMoments.h"
#include "base/Terminal.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "store/Storemanager.h"
#include "tensor/Coset.h"

#include <gtest/gtest.h>

#include <string>

using namespace invtest;

namespace {

class StoppedCollections : public SmallProductTest {
protected:
    void SetUp() override {
        SmallProductTest::SetUp();
        if (HasFatalFailure())
            return;
        fresh = shown();
        outputOf([] { buildMultipleSimpleCurrentInvariants(nullptr, 1); });
        whole = shown();
        prepare();
    }
    // What the commands after a collection show of the store: the count, the names, and the
    // invariant that "select invariant 3" makes current. The symmetries of the product are told
    // by whoever finds them first, which need not be these commands; a progress line wiped is
    // not shown.
    static std::string shown() {
        const std::string out = outputOf([] {
                                    Print("total %d\n", TotalInvariants());
                                    listBulkInvariants();
                                    if (buildInvariant("3", 1) == 0)
                                        browseBulk(nullptr, 200000, 1);
                                }).first;
        std::string kept;
        for (const std::string& line : testsupport::shownLines(out))
            if (!line.starts_with("Degeneracies:"))
                kept += line + "\n";
        return kept;
    }
    std::string fresh, whole;
};

TEST_F(StoppedCollections, TheWholeCollectionIsSeenAfterIt) {
    EXPECT_TRUE(testsupport::contains(fresh, "total 1\nInvariant_0\n")) << fresh;
    EXPECT_TRUE(testsupport::contains(whole, "total 11\n")) << whole;
    EXPECT_TRUE(testsupport::contains(whole, "Invariant_10\n")) << whole;
}

// Ctrl-C between two candidates: at info level 2 each candidate becomes the current invariant
// for a moment, which the facade tells the boundary layer.
class StopBetweenCandidates {
public:
    StopBetweenCandidates() {
        parameter("Invariant info_level") = 2;
        BoundaryHooks hooks{};
        hooks.bulkReplaced = testsupport::momentPassed;
        setBoundaryHooks(hooks);
    }
    ~StopBetweenCandidates() {
        setBoundaryHooks(BoundaryHooks{});
        parameter("Invariant info_level") = 0;
    }
    StopBetweenCandidates(const StopBetweenCandidates&) = delete;
    StopBetweenCandidates& operator=(const StopBetweenCandidates&) = delete;
};

// Stopped at any moment, "collect simple_current_invariants" leaves the store as it found it;
// the count, the names and the invariant chosen by number are those of a theory without a
// collection, and a collection run again is whole.
TEST_F(StoppedCollections, AStoppedCollectionLeavesNoCollection) {
    int stops = 0;
    for (int moment = 0; moment < 1000; moment++) {
        prepare();
        std::string said;
        bool stopped = false;
        bool committed = false;
        {
            StopBetweenCandidates probe;
            stopped = testsupport::stoppedAt(
                moment,
                [&] {
                    buildMultipleSimpleCurrentInvariants(nullptr, 1);
                    committed = resultCommitted();
                },
                &said);
        }
        if (!stopped)
            break;
        stops++;
        // A stop before the collection is committed, even as its display ends, leaves nothing;
        // one after it (Ctrl-C would then wait for the command's end) leaves the collection.
        EXPECT_EQ(shown(), committed ? whole : fresh) << "stopped at moment " << moment << "\n"
                                                      << said;
        outputOf([] { buildMultipleSimpleCurrentInvariants(nullptr, 1); });
        EXPECT_EQ(shown(), whole) << "collected again after a stop at moment " << moment;
    }
    EXPECT_GT(stops, 5);
}

} // namespace

namespace {

// "conjugate 2 A" on the product, stopped at each moment of its run (each clock reading, which
// the table of conjugates and the scan for invariant 2 take): a stopped run leaves the store as
// it was, so that the same command again stores "A" as where no stop came.
TEST_F(StoppedCollections, AConjugateStoppedAtAnyMomentStoresNothing) {
    // What the store holds: the invariant stored last, and the count of automatic names.
    const auto names = [] {
        return getLastBulkInvariant()->name + " " + std::to_string(TotalInvariants());
    };
    prepare();
    const std::string before = names();
    const auto conjugate = [] { conjugateNamedBulkInvariant("2", "A"); };
    const testsupport::StoppedRuns runs = testsupport::runAtEveryMoment(
        [&] {
            prepare();
            // The table of conjugates is made again at every run.
            TP->ConjugAvailable = 0;
        },
        [&] {
            conjugate();
            const std::string now = names();
            if (stopSignal) {
                EXPECT_EQ(now, before) << "a stopped conjugate stored something";
            }
        });
    ASSERT_TRUE(runs.ended);
    EXPECT_FALSE(runs.stopped.empty());
    EXPECT_TRUE(testsupport::contains(runs.whole, "Modular invariant stored as \"A\""))
        << runs.whole;
    for (const std::string& said : runs.stopped)
        EXPECT_FALSE(testsupport::contains(said, "stored as")) << said;
}

} // namespace
