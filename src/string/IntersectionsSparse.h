// Intersection rows of one boundary read off fusion: for the Cardy boundaries of the trivial
// invariant of an extended product, I(a,b) is the sum over the massless fields m of w_m N_{a m*}^b,
// non-zero only on the fusion products a * m*, whose factors' products are short. A row costs the
// size of those products instead of a sum over every Ishibashi label for every partner b.
#pragma once

#include <map>
#include <utility>
#include <vector>

namespace intersections {

// I(a,b) (ab) and I(b,a) (ba) for every boundary b; open[b] where the fusion of the extended
// product needs the resolution matrices (a and b both fixed), and the closed-field sums must
// answer: 1 alone, 2 with ab and ba holding the totals over the copies of b's labels instead.
struct FusionRow {
    int leader = -1;
    std::vector<int> ab, ba;
    std::vector<unsigned char> open;
    std::map<int, std::pair<int, int>> known; // sums found for open partners: I(a,b), I(b,a)
};

// Whether rows of the current invariant come from fusion: a product of factors with known fusion,
// one of them N=2 minimal, whose boundaries are its fields, with the trivial bulk invariant and
// unfixed massless fields.
bool fusionRowsApply();
// The row of boundary a; false (row empty) when the route does not apply, or a is fixed with a
// resolution of multiplicity above 1.
bool fusionRow(int a, FusionRow& row);
// I(a,x) and *chir = I(a,x) - I(x,a) from a's kept row, if the search reads leader rows off
// fusion (on products large enough for a row to cost less than the sums it saves) and the row
// holds them.
bool leaderRowNumbers(int a, int x, long long* I, long long* chir);
// Sets the number of fields from which leader rows pay (for tests); answers the previous number.
int setLeaderRowsFrom(int fields);
// How many leader rows were made.
long long leaderRowsMade();
// I(a,x) and *chir = I(a,x) - I(x,a) of an open partner x of a's row, from sums(a, x, chir); the
// last copy of x's labels is what the total leaves once the sums have answered for the others.
int openIntersection(FusionRow& row, int x, int* chir, int (*sums)(int, int, int*));

} // namespace intersections

// I(a,x) and *chir = I(a,x) - I(x,a) of a class leader a, as ComputeIntersectionUsingTranspose
// gives them; on large products the leader's row comes from fusion where that applies and is kept
// for the next x.
int LeaderIntersection(int a, int x, int* chir);
// Whether a's row (made now if needed) holds I(a,x) without closed-field sums.
bool LeaderRowAnswers(int a, int x);
