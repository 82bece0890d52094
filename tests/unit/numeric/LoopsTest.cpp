/*
 * Checks loop stepping and loop driving against point lists written by hand, closed counts and
 * brute-force scans. The step functions work on a Loop array owned by the caller: an init call
 * sets the first point, then the test steps until the return value signals the end. The drivers
 * run that cycle themselves and call back into record, which logs points in a Calls object and
 * hands back the value the driver is to sum or obey. Upper bounds are exclusive in the box,
 * integer-weighted and squeezed steps, but inclusive in the double-weighted steps, the drivers and
 * getLoopLength, so a Max array cannot be moved between the groups unchanged.
 */
#include "numeric/Loops.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using testsupport::outputOf;

using Point = std::vector<int>;

// Copies the current loop values, because the next step overwrites the same array in place.
Point P(const int* loop, int size) {
    return Point(loop, loop + size);
}

// ---------------------------------------------------------------- box steps

TEST(LoopsIncrement, LastIndexFastestThenBackAtMin) {
    // Max is exclusive, so level 0 takes 0 and 1, level 1 takes 0, 1 and 2, giving six points.
    const int Min[2] = {0, 0}, Max[2] = {2, 3};
    int Loop[2];
    ASSERT_EQ(incrementInit(2, Min, Max, Loop), 0);
    std::vector<Point> seen{P(Loop, 2)};
    // A return of 0 means that Loop holds a new point. The final call returns something else and
    // leaves Loop back at Min, which the last check relies on.
    while (increment(2, Min, Max, Loop) == 0)
        seen.push_back(P(Loop, 2));
    EXPECT_EQ(seen, (std::vector<Point>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}));
    EXPECT_EQ(P(Loop, 2), (Point{0, 0}));
}

TEST(LoopsIncrement, CountsEveryPointOfABox) {
    const int Min[3] = {-1, 2, 0}, Max[3] = {2, 4, 5};
    int Loop[3];
    int n = 0;
    // Init and step share one return convention, so a single for loop handles both the first point
    // and the later ones.
    for (int r = incrementInit(3, Min, Max, Loop); r == 0; r = increment(3, Min, Max, Loop))
        ++n;
    // The widths are Max - Min per level: 2 - (-1) = 3, 4 - 2 = 2 and 5 - 0 = 5.
    EXPECT_EQ(n, 3 * 2 * 5);
}

TEST(LoopsIncrement, InitStopsAtAnEmptyLevel) {
    // Level 1 has Min equal to Max, which is empty under the exclusive bound. Levels 0 and 1 are
    // written before init gives up; levels 2 and 3 keep their 9.
    const int Min[4] = {0, 3, 0, 0}, Max[4] = {2, 3, 2, 2};
    int Loop[4] = {9, 9, 9, 9};
    EXPECT_EQ(incrementInit(4, Min, Max, Loop), 1);
    EXPECT_EQ(P(Loop, 4), (Point{0, 3, 9, 9}));
    // No levels: exactly one point, and nothing after it.
    EXPECT_EQ(incrementInit(0, Min, Max, Loop), 0);
    EXPECT_EQ(increment(0, Min, Max, Loop), 1);
}

TEST(LoopsIncrement, CutSkipsTheRestOfTheBranch) {
    const int Min[3] = {0, 0, 0}, Max[3] = {3, 3, 3};
    int Loop[3] = {0, 2, 0};
    // With the cut flag set, the innermost level above its minimum is reset and the level before
    // it advances. Here level 1 stands at 2, so it returns to 0 and level 0 moves to 1.
    EXPECT_EQ(incrementCut(3, Min, Max, Loop, 1), 0);
    EXPECT_EQ(P(Loop, 3), (Point{1, 0, 0}));
    // With no level above its minimum, a cut has nothing left to advance and reports the end.
    int atMin[3] = {0, 0, 0};
    EXPECT_EQ(incrementCut(3, Min, Max, atMin, 1), 1);
    int outer[3] = {2, 0, 0}; // the level above its minimum is level 0
    EXPECT_EQ(incrementCut(3, Min, Max, outer, 1), 1);
    // Level 2 is reset, level 1 goes from 2 to 3, which equals its exclusive Max, so it resets too
    // and level 0 takes the carry.
    int carry[3] = {0, 2, 1}; // level 2 above its minimum: level 1 advances, and carries
    EXPECT_EQ(incrementCut(3, Min, Max, carry, 1), 0);
    EXPECT_EQ(P(carry, 3), (Point{1, 0, 0}));
    // With the flag at 0 this is an ordinary step: levels 2 and 1 both overflow from 2 and level 0
    // becomes 1.
    int plain[3] = {0, 2, 2};
    EXPECT_EQ(incrementCut(3, Min, Max, plain, 0), 0);
    EXPECT_EQ(P(plain, 3), (Point{1, 0, 0}));
}

// Points (a, b) with a + b <= 2 in a 4 x 4 box: cutting where the sum is exceeded must give
// exactly the points a plain scan accepts.
TEST(LoopsIncrement, CutAgreesWithMonotoneRejection) {
    const int Min[2] = {0, 0}, Max[2] = {4, 4};
    int Loop[2];
    std::vector<Point> kept;
    int r = incrementInit(2, Min, Max, Loop);
    while (r == 0) {
        // The cut is valid because the sum grows with each coordinate: once a point fails, raising
        // a coordinate cannot repair it. For example (1, 2) fails and the cut goes to (2, 0),
        // skipping (1, 3). At (3, 0) only level 0 is above its minimum, so the cut ends the scan.
        bool reject = Loop[0] + Loop[1] > 2;
        if (!reject)
            kept.push_back(P(Loop, 2));
        r = incrementCut(2, Min, Max, Loop, reject);
    }
    EXPECT_EQ(kept, (std::vector<Point>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {2, 0}}));
}

// ---------------------------------------------------------------- weighted steps

TEST(LoopsBounded, IntegerWeights) {
    const int Max[2] = {3, 3}, Coeff[2] = {1, 2};
    // left starts at a value no valid point can have, so the check for 3 shows that init wrote it.
    int Loop[2], left = -1;
    ASSERT_EQ(incrementBoundedInit(2, Max, Loop, Coeff, 3, &left), 0);
    EXPECT_EQ(left, 3);
    std::vector<Point> seen{P(Loop, 2)};
    std::vector<int> leftOvers{left};
    // left is the limit minus the weighted sum of the current point. From (0, 1) with 1 left, (0,
    // 2) would cost 4 against a limit of 3, so the step carries to (1, 0) with 2 left.
    while (incrementBounded(2, Max, Loop, Coeff, 3, &left) == 0) {
        seen.push_back(P(Loop, 2));
        leftOvers.push_back(left);
    }
    EXPECT_EQ(seen, (std::vector<Point>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}));
    EXPECT_EQ(leftOvers, (std::vector<int>{3, 1, 2, 0, 1}));
}

TEST(LoopsBounded, ZeroWeightLeavesOnlyTheBox) {
    // Level 0 costs nothing, so only its Max of 2 can end it. Level 1 stops at 1 because of the
    // limit, although its Max would allow 2.
    const int Max[2] = {2, 3}, Coeff[2] = {0, 1};
    int Loop[2], left;
    ASSERT_EQ(incrementBoundedInit(2, Max, Loop, Coeff, 1, &left), 0);
    std::vector<Point> seen{P(Loop, 2)};
    while (incrementBounded(2, Max, Loop, Coeff, 1, &left) == 0)
        seen.push_back(P(Loop, 2));
    EXPECT_EQ(seen, (std::vector<Point>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
}

// Weighted points of a simplex: sum of c_i x_i <= L, counted against a direct scan.
TEST(LoopsBounded, AgreesWithDirectCount) {
    const int Max[3] = {6, 6, 6}, Coeff[3] = {1, 2, 3};
    const int Limit = 7;
    int expected = 0;
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b)
            for (int c = 0; c < 6; ++c)
                expected += a + 2 * b + 3 * c <= Limit;
    // Each point is checked as it comes, since a running remainder that is not restored properly
    // on a carry would disturb every later bound.
    int Loop[3], left, n = 0;
    for (int r = incrementBoundedInit(3, Max, Loop, Coeff, Limit, &left); r == 0;
         r = incrementBounded(3, Max, Loop, Coeff, Limit, &left)) {
        ++n;
        EXPECT_EQ(left, Limit - (Loop[0] + 2 * Loop[1] + 3 * Loop[2]));
        EXPECT_GE(left, 0);
    }
    EXPECT_EQ(n, expected);
}

TEST(LoopsBounded, InitRefusesEmptyLevelsAndNegativeWeights) {
    // A Max of 0 leaves level 1 empty under the exclusive bound. The refusal prints nothing, and
    // level 2 keeps its 7 because init stops at the empty level.
    const int Max[3] = {2, 0, 2}, Coeff[3] = {1, 1, 1};
    int Loop[3] = {7, 7, 7}, left = -5;
    std::string out =
        outputOf([&] { EXPECT_EQ(incrementBoundedInit(3, Max, Loop, Coeff, 4, &left), 1); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(P(Loop, 3), (Point{0, 0, 7}));
    // A negative weight would let a larger loop value lower the sum, so exceeding the limit would
    // no longer rule out the values after it. Init refuses it with a message, unlike the silent
    // empty level.
    const int Max2[2] = {2, 2}, Negative[2] = {1, -1};
    out = outputOf([&] { EXPECT_EQ(incrementBoundedInit(2, Max2, Loop, Negative, 4, &left), 1); });
    EXPECT_NE(out.find("Negative coefficient"), std::string::npos) << out;
    // Zero levels still make one point, the empty one, with the whole limit left over.
    EXPECT_EQ(incrementBoundedInit(0, Max2, Loop, Coeff, 4, &left), 0);
    EXPECT_EQ(left, 4);
}

TEST(LoopsBounded, DoubleWeightsWithInclusiveBounds) {
    // Max is inclusive in this variant, so both levels may reach 2. The point (2, 0) in the
    // expected list depends on that; it uses up the limit exactly.
    const int Min[2] = {0, 0}, Max[2] = {2, 2};
    const double Coeff[2] = {1.0, 1.5};
    int Loop[2];
    double left = 0;
    // Init takes no Min and starts at zero, while the step function does take Min. The two agree
    // here because Min is zero.
    ASSERT_EQ(incrementBoundedInit_Double(2, Max, Loop, Coeff, 2.0, &left), 0);
    EXPECT_EQ(left, 2.0);
    std::vector<Point> seen{P(Loop, 2)};
    while (incrementBounded_Double(2, Min, Max, Loop, Coeff, 2.0, &left) == 0) {
        seen.push_back(P(Loop, 2));
        EXPECT_DOUBLE_EQ(left, 2.0 - Loop[0] - 1.5 * Loop[1]);
    }
    // x + 1.5 y <= 2 with 0 <= x, y <= 2.
    EXPECT_EQ(seen, (std::vector<Point>{{0, 0}, {0, 1}, {1, 0}, {2, 0}}));
}

TEST(LoopsBounded, DoubleInitRefusals) {
    const int Max[2] = {0, -1};
    const double Coeff[2] = {1.0, 1.0};
    int Loop[2] = {5, 5};
    double left = -1;
    // Max 0 is one value under the inclusive convention; -1 is empty.
    EXPECT_EQ(incrementBoundedInit_Double(2, Max, Loop, Coeff, 1.0, &left), 1);
    // Both entries are 0, so level 1 was written before its empty range was noticed.
    EXPECT_EQ(P(Loop, 2), (Point{0, 0}));
    const int Max2[1] = {3};
    const double Negative[1] = {-0.5};
    std::string out = outputOf(
        [&] { EXPECT_EQ(incrementBoundedInit_Double(1, Max2, Loop, Negative, 1.0, &left), 1); });
    EXPECT_NE(out.find("Negative coefficient"), std::string::npos) << out;
}

// ---------------------------------------------------------------- squeezed and binomial steps

// Level i may not exceed the value of level i - 1 (a weakly decreasing vector).
int decreasing(int Size, int level, int* Loop, int* Max, int*, void* Data) {
    // Data points to the caller's call counter, which the test compares with the number of points.
    ++*static_cast<int*>(Data);
    // A level equal to Size asks for all inner bounds; otherwise only levels inside the given one
    // are rebuilt, as they depend on the value that just changed. Max is exclusive, hence the + 1:
    // with Loop[0] = 2, level 1 gets Max 3 and runs over 0, 1 and 2.
    for (int i = level == Size ? 1 : level + 1; i < Size; ++i)
        Max[i] = Loop[i - 1] + 1;
    return 0;
}

TEST(LoopsSqueezed, CallbackShapesTheInnerLevels) {
    // Max cannot be const here, because the callback rewrites its inner entries during the scan.
    int Loop[2], Min[2] = {0, 0}, Max[2] = {3, 3};
    int calls = 0;
    // The second argument selects the action: 1 sets up the first point, 0 advances from the
    // current one.
    ASSERT_EQ(incrementSqueezed(2, 1, Loop, Max, Min, &calls, decreasing), 0);
    std::vector<Point> seen{P(Loop, 2)};
    while (incrementSqueezed(2, 0, Loop, Max, Min, &calls, decreasing) == 0)
        seen.push_back(P(Loop, 2));
    EXPECT_EQ(seen, (std::vector<Point>{{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}}));
    EXPECT_EQ(calls, 6); // once per point, not at exhaustion
    // With no levels the setup call reports the end at once, whereas incrementInit yields one
    // empty point.
    EXPECT_EQ(incrementSqueezed(0, 1, Loop, Max, Min, &calls, decreasing), 1);
}

TEST(LoopsBinomial, SubsetsOfFourChooseTwo) {
    // The caller supplies the first subset itself; there is no init call for this stepper.
    int set[2] = {0, 1};
    std::vector<Point> seen{P(set, 2)};
    // The convention is the reverse of increment: 1 means a further subset was produced, 0 means
    // the last one has been passed.
    while (incrementBinomial(4, 2, set, nullptr, nullptr) == 1)
        seen.push_back(P(set, 2));
    EXPECT_EQ(seen, (std::vector<Point>{{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}));
    EXPECT_EQ(incrementBinomial(4, 0, set, nullptr, nullptr), 0);
}

// Builds the reference list without the stepper: every n-bit mask stands for a subset, and those
// with k bits set are kept. For n = 4, mask 5 is binary 0101 and gives {0, 2}. The shift needs n
// below the bit width of int.
std::vector<Point> subsetsByMasks(int n, int k) {
    std::vector<Point> all;
    for (int mask = 0; mask < (1 << n); ++mask) {
        Point s;
        for (int b = 0; b < n; ++b)
            if (mask >> b & 1)
                s.push_back(b);
        if (static_cast<int>(s.size()) == k)
            all.push_back(s);
    }
    // Masks count in another order than the stepper: {1, 2} is mask 6 and comes before {0, 3},
    // mask 9. Sorting gives lexicographic order.
    std::sort(all.begin(), all.end());
    return all;
}

TEST(LoopsBinomial, EnumeratesAllSubsetsInLexicographicOrder) {
    // Each row holds n, k and the expected number of subsets, including the single-element and
    // full-set ends.
    const int choose[][3] = {{5, 1, 5}, {5, 5, 1}, {7, 3, 35}, {8, 4, 70}, {10, 2, 45}};
    for (const auto& c : choose) {
        int n = c[0], k = c[1];
        Point set(k);
        for (int i = 0; i < k; ++i)
            set[i] = i;
        std::vector<Point> seen{set};
        while (incrementBinomial(n, k, set.data(), nullptr, nullptr) == 1)
            seen.push_back(set);
        EXPECT_EQ(static_cast<int>(seen.size()), c[2]) << n << " " << k;
        EXPECT_EQ(seen, subsetsByMasks(n, k)) << n << " " << k;
    }
}

// ---------------------------------------------------------------- drivers

struct Calls {
    std::vector<Point> points;
    int stopAt = -1; // call number (1-based) that returns `code`
    int code = 0;
    // Returned by every call other than number stopAt; the drivers add it to their total.
    int result = 1;
};

int record(int Size, int* Loop, void* Data) {
    auto* c = static_cast<Calls*>(Data);
    c->points.push_back(P(Loop, Size));
    // The point is stored before the comparison, so size() is the number of the current call. With
    // stopAt at -1 the comparison never holds and result is returned throughout.
    return static_cast<int>(c->points.size()) == c->stopAt ? c->code : c->result;
}

TEST(LoopsNested, VisitsTheInclusiveBoxInOrder) {
    // Max is inclusive for the drivers: 2 values times 3 values give six calls, each returning 1,
    // hence the total of 6.
    int Min[2] = {0, 0}, Max[2] = {1, 2}, Loop[2];
    Calls c;
    EXPECT_EQ(NestedLoops(2, Min, Max, Loop, &c, nullptr, record), 6);
    EXPECT_EQ(c.points, (std::vector<Point>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}));
}

TEST(LoopsNested, CallbackCodes) {
    int Min[2] = {0, 0}, Max[2] = {1, 2}, Loop[2];
    struct Case {
        int code, expected;
    };
    // Third point: -1 counts it and ends, -2 ends without it, below -2 is passed on.
    const Case cases[] = {{-1, 3}, {-2, 2}, {-3, -3}, {-5, -5}};
    for (const Case& k : cases) {
        // A fresh log per case is needed, since the call number is derived from the number of
        // stored points.
        Calls c;
        c.stopAt = 3;
        c.code = k.code;
        EXPECT_EQ(NestedLoops(2, Min, Max, Loop, &c, nullptr, record), k.expected) << k.code;
        // The third point is logged for all four codes, and none is visited after it; the codes
        // differ only in the total returned.
        EXPECT_EQ(c.points.size(), 3u);
    }
    Calls zero;
    zero.result = 0;
    EXPECT_EQ(NestedLoops(2, Min, Max, Loop, &zero, nullptr, record), 0);
    EXPECT_EQ(zero.points.size(), 6u);
    Calls two;
    // The total is the sum of the callback values, not the number of points: 6 points times 2
    // gives 12.
    two.result = 2;
    EXPECT_EQ(NestedLoops(2, Min, Max, Loop, &two, nullptr, record), 12);
}

TEST(LoopsNested, EmptyInnerRangeStillEvaluatesMin) {
    // Level 1 would run from 3 to 1. Without a squeeze function the driver still evaluates the
    // starting point (0, 3) once and then ends, without trying level 0 at 1 or 2.
    int Min[2] = {0, 3}, Max[2] = {2, 1}, Loop[2];
    Calls c;
    EXPECT_EQ(NestedLoops(2, Min, Max, Loop, &c, nullptr, record), 1);
    EXPECT_EQ(c.points, (std::vector<Point>{{0, 3}}));
    // Zero levels make no call at all, so the log still holds just the point from the run above.
    EXPECT_EQ(NestedLoops(0, Min, Max, Loop, &c, nullptr, record), 0);
    EXPECT_EQ(c.points.size(), 1u);
}

// Level i runs from 0 to the value of level i - 1: a triangle of 1 + 2 + 3 + 4 points.
void triangle(int, int level, int* Loop, int* Min, int* Max, int* lo, int* hi, void*) {
    *lo = Min[level];
    *hi = level == 0 ? Max[0] : Loop[level - 1];
}

TEST(LoopsNested, SqueezeGivesRangesFromOuterLevels) {
    int Min[2] = {0, 0}, Max[2] = {3, 3}, Loop[2];
    Calls c;
    EXPECT_EQ(NestedLoops(2, Min, Max, Loop, &c, triangle, record), 10);
    for (const Point& p : c.points)
        EXPECT_LE(p[1], p[0]);
    EXPECT_EQ(c.points.front(), (Point{0, 0}));
    EXPECT_EQ(c.points.back(), (Point{3, 3}));
    // Three levels: weakly decreasing triples with entries up to 3, C(3 + 3, 3) = 20 of them.
    int Min3[3] = {0, 0, 0}, Max3[3] = {3, 3, 3}, Loop3[3];
    Calls d;
    EXPECT_EQ(NestedLoops(3, Min3, Max3, Loop3, &d, triangle, record), 20);
}

// Odd values of level 0 leave level 1 empty; the driver must carry past them.
void oddEmpty(int, int level, int* Loop, int* Min, int* Max, int* lo, int* hi, void*) {
    *lo = Min[level];
    *hi = level == 1 && Loop[0] % 2 == 1 ? Min[level] - 1 : Max[level];
}

TEST(LoopsNested, SqueezeMaySkipEmptyBranches) {
    // Level 0 takes 0 to 4, but 1 and 3 have no inner values, leaving 3 * 2 = 6 points. Here an
    // empty level is passed over, not evaluated at its minimum as it is without a squeeze
    // function.
    int Min[2] = {0, 0}, Max[2] = {4, 1}, Loop[2];
    Calls c;
    EXPECT_EQ(NestedLoops(2, Min, Max, Loop, &c, oddEmpty, record), 6);
    EXPECT_EQ(c.points, (std::vector<Point>{{0, 0}, {0, 1}, {2, 0}, {2, 1}, {4, 0}, {4, 1}}));
}

// Bounds at the ends of the int range end the loop there instead of stepping past them.
TEST(LoopsNested, StopsAtTheLargestInt) {
    // Level 0 has two values and level 1 has three. Stepping beyond INT_MAX to detect the end
    // would be signed overflow, so the end must be recognised while the value still equals Max.
    int Min[2] = {INT_MAX - 1, INT_MAX - 2}, Max[2] = {INT_MAX, INT_MAX}, Loop[2];
    Calls c;
    EXPECT_EQ(NestedLoops(2, Min, Max, Loop, &c, nullptr, record), 6);
    EXPECT_EQ(c.points.back(), (Point{INT_MAX, INT_MAX}));
    int Min1[1] = {INT_MIN}, Max1[1] = {INT_MIN + 1}, Loop1[1];
    Calls d;
    EXPECT_EQ(NestedLoops(1, Min1, Max1, Loop1, &d, nullptr, record), 2);
}

TEST(LoopsBounded, DoubleStopsAtTheLargestInt) {
    const int Min[1] = {0}, Max[1] = {INT_MAX};
    // The zero weight never uses up the limit, so only the inclusive Max can stop the loop.
    const double Coeff[1] = {0.0};
    // Starting one below the end reaches the boundary in one step, without walking the range.
    int Loop[1] = {INT_MAX - 1};
    double left = 1.0;
    EXPECT_EQ(incrementBounded_Double(1, Min, Max, Loop, Coeff, 1.0, &left), 0);
    EXPECT_EQ(Loop[0], INT_MAX);
    EXPECT_EQ(incrementBounded_Double(1, Min, Max, Loop, Coeff, 1.0, &left), 1);
    EXPECT_EQ(Loop[0], 0);
}

TEST(LoopsRandomized, SamplesTheWholeIntRange) {
    // The number of values, 2 to the power 32, does not fit in an int, nor does Max - Min. The
    // test checks that 20 samples are drawn and summed over such a range.
    int Min[1] = {INT_MIN}, Max[1] = {INT_MAX}, Loop[1];
    Calls c;
    c.result = 0;
    EXPECT_EQ(RandomizedLoops(1, Min, Max, Loop, &c, 20, record), 0);
    EXPECT_EQ(c.points.size(), 20u);
}

TEST(LoopsRandomized, SamplesInsideTheBox) {
    // Level 1 has the single value 5, so every sample must show it, while level 0 may be anything
    // from -2 to 2 with both ends included.
    int Min[2] = {-2, 5}, Max[2] = {2, 5}, Loop[2];
    Calls none;
    // Neither zero samples nor zero levels leads to a callback, even when samples are requested.
    EXPECT_EQ(RandomizedLoops(2, Min, Max, Loop, &none, 0, record), 0);
    EXPECT_TRUE(none.points.empty());
    EXPECT_EQ(RandomizedLoops(0, Min, Max, Loop, &none, 10, record), 0);
    EXPECT_TRUE(none.points.empty());
    Calls zero;
    zero.result = 0;
    EXPECT_EQ(RandomizedLoops(2, Min, Max, Loop, &zero, 50, record), 0);
    ASSERT_EQ(zero.points.size(), 50u);
    for (const Point& p : zero.points) {
        EXPECT_GE(p[0], -2);
        EXPECT_LE(p[0], 2);
        EXPECT_EQ(p[1], 5);
    }
    Calls ones;
    EXPECT_EQ(RandomizedLoops(2, Min, Max, Loop, &ones, 30, record), 30);
    // Stop codes mean the same as in NestedLoops, here on the fourth call: -1 gives 3 + 1 = 4, -2
    // gives 3, and -5 replaces the total.
    const int codes[][2] = {{-1, 4}, {-2, 3}, {-5, -5}};
    for (const auto& k : codes) {
        Calls c;
        c.stopAt = 4;
        c.code = k[0];
        EXPECT_EQ(RandomizedLoops(2, Min, Max, Loop, &c, 30, record), k[1]);
        EXPECT_EQ(c.points.size(), 4u);
    }
}

TEST(LoopsLength, ProductOfInclusiveRanges) {
    const int Min[2] = {0, 1}, Max[2] = {4, 1};
    EXPECT_EQ(getLoopLength(2, Min, Max), 5.0);
    EXPECT_EQ(getLoopLength(0, Min, Max), 1.0);
    // The range 3 to 2 has 2 - 3 + 1 = 0 values, which makes the whole product zero.
    const int EMin[2] = {0, 3}, EMax[2] = {4, 2};
    EXPECT_EQ(getLoopLength(2, EMin, EMax), 0.0);
    // Each range has 2000 values and 2000 cubed is 8e9, which is why the length is a
    // floating-point number.
    const int BMin[3] = {0, 0, 0}, BMax[3] = {1999, 1999, 1999};
    EXPECT_EQ(getLoopLength(3, BMin, BMax), 8e9); // beyond the int range
}

} // namespace
