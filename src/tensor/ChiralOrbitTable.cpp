/*
 * Applies every element (row) of a tensor product's chiral algebra to a field, and finds the
 * images by table look-up instead of acting anew for each element. The constructor gathers the
 * distinct currents of each factor, so the action on a field is computed once per distinct current
 * and an element only holds positions into those results. One route calls setField and then
 * keptElements or member, which select the elements whose image has the field's weight. The other
 * calls actOn, then prepareGradedImages, then gradedImage for single elements. Both routes write
 * the shared action_ array, so what was prepared for one field does not serve the next. Weights
 * are compared as integers over a common denominator where possible, in 64 bits when a bound
 * allows it, otherwise as rationals.
 */
#include "tensor/ChiralOrbitTable.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>

namespace coset_internal {

namespace {

// Cross-multiplies in 64 bits, so the fractions need not be reduced: 1/2 and 2/4 compare 1*4 with
// 2*2.
bool sameRat(const rat& a, const rat& b) {
    return static_cast<long long>(a.num) * b.den == static_cast<long long>(b.num) * a.den;
}

} // namespace

// Plans how to get the images under all currents of one factor by repeated use of a single
// current, step_. The list must be sorted, since it is searched by bisection. Chaining relies on
// the step applied to the image under c being the image under the step's product with c.
CurrentChains::CurrentChains(SpectrumData* sd, std::vector<int> currents)
    : sd_(sd), currents_(std::move(currents)) {
    // Chaining looks up products of currents as labels in the list, which makes sense only if each
    // current is itself the label of its action on field 0. Otherwise step_ becomes 0 and each
    // current is applied directly.
    const bool labelsAreFields = std::all_of(currents_.begin(), currents_.end(), [&](int c) {
        return c >= 0 && c < sd->Nprimaries && simpleAction(sd, c, 0) == c;
    });
    const bool hasOne = std::binary_search(currents_.begin(), currents_.end(), 1);
    step_ = !labelsAreFields ? 0 : hasOne ? 1 : (currents_.size() > 1 ? currents_[1] : 0);
    auto indexOf = [&](int c) {
        const auto it = std::lower_bound(currents_.begin(), currents_.end(), c);
        return it != currents_.end() && *it == c ? static_cast<int>(it - currents_.begin()) : -1;
    };
    std::vector<char> planned(currents_.size(), 0);
    for (std::size_t d = 0; d < currents_.size(); d++) {
        if (planned[d])
            continue;
        planned[d] = 1;
        plan_.push_back({static_cast<int>(d), -1});
        if (step_ <= 0)
            continue;
        // Follows the step from current to current until the product leaves the list or is already
        // planned. If the list is 0, 1, 2, 3 and the step 1 takes each to the next and 3 back to
        // 0, the plan is 0 directly, then 1 from 0, 2 from 1 and 3 from 2, and stops at 0.
        for (int from = static_cast<int>(d);;) {
            const int next =
                indexOf(simpleAction(sd, step_, currents_[static_cast<std::size_t>(from)]));
            if (next < 0 || planned[static_cast<std::size_t>(next)])
                break;
            planned[static_cast<std::size_t>(next)] = 1;
            plan_.push_back({next, from});
            from = next;
        }
    }
}

// Writes the image of x under current i to out[i]. Steps must run in plan order, because a chained
// step reads an entry written by an earlier one.
void CurrentChains::act(int x, int* out) const {
    for (const Step& s : plan_)
        out[s.index] = s.from < 0
                           ? simpleAction(sd_, currents_[static_cast<std::size_t>(s.index)], x)
                           : simpleAction(sd_, step_, out[s.from]);
}

// Keeps the steps for the marked currents and for those their chains pass through. Going backwards
// lets a newly marked source mark its own source in the same pass. Indices are unchanged, so act
// still needs an output array of full length and leaves the dropped entries untouched.
CurrentChains CurrentChains::restrictedTo(std::vector<char> marked) const {
    // A step's source comes before it in the plan.
    for (auto s = plan_.rbegin(); s != plan_.rend(); ++s)
        if (marked[static_cast<std::size_t>(s->index)] && s->from >= 0)
            marked[static_cast<std::size_t>(s->from)] = 1;
    CurrentChains restricted(*this);
    restricted.plan_.clear();
    for (const Step& s : plan_)
        if (marked[static_cast<std::size_t>(s.index)])
            restricted.plan_.push_back(s);
    return restricted;
}

// The order of the steps matters: positions need the sorted columns and offsets, groups need the
// positions, and the buckets need the groups.
ChiralOrbitTable::ChiralOrbitTable(TensorProduct* TP)
    : TP_(TP), N_(TP->NTensor), rows_(rowCount(TP->ChiralAlgebra)) {
    const std::size_t N = static_cast<std::size_t>(N_);
    currents_.resize(N);
    offset_.resize(N + 1, 0);
    for (std::size_t k = 0; k < N; k++) {
        std::vector<int>& column = currents_[k];
        for (int J = 0; J < rows_; J++)
            column.push_back(rowOf(TP->ChiralAlgebra, J)[k]);
        std::sort(column.begin(), column.end());
        column.erase(std::unique(column.begin(), column.end()), column.end());
        // Factor k owns the slots offset_[k] up to offset_[k + 1] in every per-position array.
        // Currents 0, 0, 2, 2 reduce to the column 0, 2; with offset 5, an element with current 2
        // gets position 6.
        offset_[k + 1] = offset_[k] + static_cast<int>(column.size());
    }
    position_.resize(static_cast<std::size_t>(rows_) * N);
    for (int J = 0; J < rows_; J++)
        for (std::size_t k = 0; k < N; k++) {
            const std::vector<int>& column = currents_[k];
            const int c = rowOf(TP->ChiralAlgebra, J)[k];
            position_[static_cast<std::size_t>(J) * N + k] =
                offset_[k] + static_cast<int>(std::lower_bound(column.begin(), column.end(), c) -
                                              column.begin());
        }
    groupFactors();
    bucketByLeadGroup();
    // The lead factor is the one with the most distinct currents, the earliest on a tie. Its
    // labels are the ones prepareGradedImages puts off.
    for (std::size_t k = 0; k < N; k++)
        if (offset_[k + 1] - offset_[k] > offset_[lead_ + 1] - offset_[lead_])
            lead_ = static_cast<int>(k);
    if (N > 0) {
        const auto leadSize = static_cast<std::size_t>(offset_[lead_ + 1] - offset_[lead_]);
        leadLow_.resize(leadSize);
        labelStamp_.assign(leadSize, 0);
    }
    action_.resize(static_cast<std::size_t>(offset_[N]));
    allPositions_.resize(action_.size());
    std::iota(allPositions_.begin(), allPositions_.end(), 0);
    firstPositions_.resize(N);
    term_.resize(action_.size());
    term64_.resize(action_.size());
    for (std::size_t k = 0; k < N; k++)
        chains_.emplace_back(factor(TP, static_cast<int>(k)), currents_[k]);
    // A coset's weights count modulo 1: its images are compared by their rational weights.
    exact_ = !TP->genuineCoset && commonDenominator();
}

// Neighbouring factors of few currents are read as one: a group's position is the mixed-radix
// number of its factors' positions, and its terms, per combination set, the sums of theirs.
void ChiralOrbitTable::groupFactors() {
    // The cap on the combinations of one group. A factor that exceeds it alone still forms a group
    // by itself. With 10, 20 and 30 currents, the first two join (200 terms), the third would make
    // 6000 and starts a new group, and groupTermStart_ becomes 0, 200, 230.
    constexpr int GroupTerms = 4096;
    std::vector<int> firstOf;
    int size = 0;
    for (int k = 0; k < N_; k++) {
        const int n = offset_[k + 1] - offset_[k];
        if (firstOf.empty() || static_cast<long long>(size) * n > GroupTerms) {
            firstOf.push_back(k);
            groupTermStart_.push_back(groupTermStart_.empty() ? 0 : groupTermStart_.back() + size);
            size = 1;
        }
        size *= n;
    }
    firstOf.push_back(N_);
    groupTermStart_.push_back((groupTermStart_.empty() ? 0 : groupTermStart_.back()) + size);
    groupFirst_ = firstOf;
    const std::size_t groups = firstOf.size() - 1;
    columnPosition_.assign(groups, std::vector<int>(static_cast<std::size_t>(rows_)));
    for (std::size_t g = 0; g < groups; g++)
        for (int J = 0; J < rows_; J++) {
            int code = 0;
            // Running from the last factor down makes the first count fastest, the layout
            // fillGroupTerms writes. In a group of 10 and 20 currents, positions 3 and 4 give 4 *
            // 10 + 3 = 43.
            for (int k = firstOf[g + 1] - 1; k >= firstOf[g]; k--)
                code = code * (offset_[k + 1] - offset_[k]) +
                       position_[static_cast<std::size_t>(J) * N_ + k] - offset_[k];
            columnPosition_[g][static_cast<std::size_t>(J)] = groupTermStart_[g] + code;
        }
    groupTerm_.resize(static_cast<std::size_t>(groupTermStart_.back()));
}

// A counting sort of the elements by their position in the group of the most terms; each
// bucket keeps its elements in ascending order.
void ChiralOrbitTable::bucketByLeadGroup() {
    const std::size_t groups = groupFirst_.size() - 1;
    bucketStart_.assign(1, 0);
    if (groups == 0)
        return;
    for (std::size_t g = 0; g < groups; g++)
        if (groupTermStart_[g + 1] - groupTermStart_[g] >
            groupTermStart_[leadGroup_ + 1] - groupTermStart_[leadGroup_])
            leadGroup_ = g;
    const int terms = groupTermStart_[leadGroup_ + 1] - groupTermStart_[leadGroup_];
    bucketStart_.assign(static_cast<std::size_t>(terms) + 1, 0);
    bucketElements_.resize(static_cast<std::size_t>(rows_));
    const std::vector<int>& code = columnPosition_[leadGroup_];
    const int first = groupTermStart_[leadGroup_];
    // Counts go one slot high so that the running sum turns them into bucket starts. Codes 1, 0, 1
    // for elements 0, 1, 2 give starts 0, 1, 3 and the element order 1, 0, 2.
    for (int J = 0; J < rows_; J++)
        bucketStart_[static_cast<std::size_t>(code[static_cast<std::size_t>(J)] - first) + 1]++;
    for (std::size_t p = 0; p < static_cast<std::size_t>(terms); p++)
        bucketStart_[p + 1] += bucketStart_[p];
    std::vector<int> next(bucketStart_.begin(), bucketStart_.end() - 1);
    for (int J = 0; J < rows_; J++)
        bucketElements_[static_cast<std::size_t>(
            next[static_cast<std::size_t>(code[static_cast<std::size_t>(J)] - first)]++)] = J;
}

// The terms of each group for the present combination: factor k's terms summed over its
// combinations with the factors before it in the group, the first factor counting fastest.
void ChiralOrbitTable::fillGroupTerms() {
    for (std::size_t g = 0; g + 1 < groupFirst_.size(); g++) {
        std::int64_t* out = groupTerm_.data() + groupTermStart_[g];
        int filled = 1;
        out[0] = 0;
        for (int k = groupFirst_[g]; k < groupFirst_[g + 1]; k++) {
            const int n = offset_[k + 1] - offset_[k];
            // Combination c of the factors before k, position p of k: entry p * filled + c.
            for (int p = n - 1; p >= 0; p--)
                for (int c = filled - 1; c >= 0; c--)
                    out[p * filled + c] =
                        out[c] + term64_[static_cast<std::size_t>(offset_[k] + p)];
            filled *= n;
        }
    }
}

// Computes the images of v under the currents that the first rows elements use; a larger count is
// cut to the whole algebra. The restricted plans are rebuilt only when the row count changes. With
// fewer rows, action_ entries outside those plans keep values from earlier fields, so readers must
// go through activePositions.
void ChiralOrbitTable::actOn(const int* v, int rows) {
    rows = std::min(rows, rows_);
    if (rows < rows_ && rows != firstRows_)
        restrictToFirst(rows);
    activeRows_ = rows;
    const std::vector<CurrentChains>& chains = rows < rows_ ? firstChains_ : chains_;
    for (int k = 0; k < N_; k++)
        chains[static_cast<std::size_t>(k)].act(v[k], action_.data() + offset_[k]);
}

// Graded products read only the graded part of the algebra, which in a factor of many currents
// may use half its column.
void ChiralOrbitTable::restrictToFirst(int rows) {
    firstRows_ = rows;
    firstChains_.clear();
    for (int k = 0; k < N_; k++) {
        std::vector<char> marked(static_cast<std::size_t>(offset_[k + 1] - offset_[k]), 0);
        for (int J = 0; J < rows; J++)
            marked[static_cast<std::size_t>(
                position_[static_cast<std::size_t>(J) * N_ + static_cast<std::size_t>(k)] -
                offset_[k])] = 1;
        // restrictedTo takes a copy of the marks, so the chain sources it adds are computed but do
        // not enter the list of used positions, which feeds the weight bounds.
        firstChains_.push_back(chains_[static_cast<std::size_t>(k)].restrictedTo(marked));
        std::vector<int>& used = firstPositions_[static_cast<std::size_t>(k)];
        used.clear();
        for (std::size_t p = 0; p < marked.size(); p++)
            if (marked[p])
                used.push_back(offset_[k] + static_cast<int>(p));
    }
}

// The positions the elements below activeRows_ use in factor k, as a list when they are not all.
std::span<const int> ChiralOrbitTable::activePositions(int k) const {
    if (activeRows_ < rows_)
        return firstPositions_[static_cast<std::size_t>(k)];
    return {allPositions_.data() + offset_[k],
            static_cast<std::size_t>(offset_[k + 1] - offset_[k])};
}

// Prepares the comparison of v with its images under the whole algebra; keptElements and member
// read what is stored here.
void ChiralOrbitTable::setField(const int* v) {
    actOn(v, rows_);
    TensorRatWeight(TP_, v, &fieldWeight_);
    fieldScaled_ = 0;
    // The largest sum of terms, one from each factor, bounds every weight compared.
    __int128 bound = 0;
    for (int k = 0; k < N_; k++) {
        for (int at = offset_[k]; at < offset_[k + 1]; at++)
            term_[static_cast<std::size_t>(at)] =
                exact_ ? scaledWeight(k, action_[static_cast<std::size_t>(at)]) : 0;
        __int128 largest = 0;
        for (int at = offset_[k]; at < offset_[k + 1]; at++) {
            const __int128 t = term_[static_cast<std::size_t>(at)];
            largest = std::max(largest, t < 0 ? -t : t);
        }
        bound += largest;
        // The field's own weight is summed apart from the bound, and is checked against the limit
        // separately below, because v need not be among the images.
        if (exact_)
            fieldScaled_ += scaledWeight(k, v[k]);
    }
    // With every partial sum below 2^62 in size, the group tables and the sums in keptElements
    // cannot overflow 64 bits. Past the limit the 128-bit terms are used instead.
    const __int128 limit = __int128{1} << 62;
    fits64_ = exact_ && bound < limit && fieldScaled_ < limit && -fieldScaled_ < limit;
    if (fits64_) {
        for (std::size_t at = 0; at < term_.size(); at++)
            term64_[at] = static_cast<std::int64_t>(term_[at]);
        fillGroupTerms();
    }
}

// The terms are those of tensorWeight and the flips those of GradedMinimalForm, factor by
// factor, so that an image costs look-ups only.
void ChiralOrbitTable::prepareLabel(int k, int at) {
    SpectrumData* sd = factor(TP_, k);
    const int sign = signOf(TP_, k);
    auto term = [&](int label) {
        return sign * static_cast<double>(sd->Weight_num[label]) / sd->Weight_denom;
    };
    GradedLabel& g = gradedLabel_[static_cast<std::size_t>(at)];
    const int a = action_[static_cast<std::size_t>(at)];
    g = GradedLabel{a, a, 0.0, 0.0, 0, false, false};
    // Stamped before the early return, so that a refused label also counts as prepared for this
    // round.
    if (k == lead_)
        labelStamp_[static_cast<std::size_t>(at - offset_[k])] = stamp_;
    // A label the block refused (reported there) is left as it is.
    if (a < 0)
        return;
    if (gradedMode_ && sd->graded) {
        const int p = sd->multiplets[a];
        const int d = sd->Weight_num[p] - sd->Weight_num[a];
        g.graded = true;
        // The partner is taken when its weight numerator is smaller, or on a tie when its label is
        // smaller. For label 7 with numerator 5 and partner 3 with numerator 2, d is -3, so label
        // 3 is chosen at distance 3.
        g.flips = d < 0 || (d == 0 && a > p);
        g.distance = std::abs(d);
        g.label = g.flips ? p : a;
        g.flipped = sd->multiplets[g.label];
        g.flippedTerm = term(g.flipped);
    }
    g.term = term(g.label);
}

// The other factors are prepared whole; the lead factor only bounded, its labels made when an
// element passes the bound. The bound of a term is the lesser of the two an image can take.
void ChiralOrbitTable::prepareGradedImages() {
    // Must follow actOn for the same field. Afterwards othersLow_ plus the leadLow_ entry of an
    // element's lead position is a lower bound, less BoundAllowance, for the weight gradedImage
    // returns for it.
    gradedMode_ = graded() != 0;
    gradedLabel_.resize(action_.size());
    if (N_ == 0)
        return;
    // A new stamp makes all lead labels of the last field stale at once. When the counter wraps to
    // 0 the stamps are cleared, or an old one could pass for current.
    if (++stamp_ == 0) {
        std::fill(labelStamp_.begin(), labelStamp_.end(), 0);
        stamp_ = 1;
    }
    othersLow_ = -BoundAllowance;
    for (int k = 0; k < N_; k++) {
        if (k == lead_)
            continue;
        double low = 0.0;
        bool any = false;
        for (int at : activePositions(k)) {
            prepareLabel(k, at);
            const GradedLabel& g = gradedLabel_[static_cast<std::size_t>(at)];
            // Either term may enter an image, and with a negative factor sign the chosen label can
            // have the larger one, so both are considered.
            const double least = g.graded ? std::min(g.term, g.flippedTerm) : g.term;
            low = any ? std::min(low, least) : least;
            any = true;
        }
        othersLow_ += low;
    }
    SpectrumData* sd = factor(TP_, lead_);
    const double scale = signOf(TP_, lead_) / static_cast<double>(sd->Weight_denom);
    const bool flipping = gradedMode_ && sd->graded;
    for (int at : activePositions(lead_)) {
        const int a = action_[static_cast<std::size_t>(at)];
        double low = 0.0;
        if (a >= 0) {
            int label = a;
            int flipped = a;
            if (flipping) {
                const int p = sd->multiplets[a];
                const int d = sd->Weight_num[p] - sd->Weight_num[a];
                // The same choice as in prepareLabel; if the two differed, the bound could exceed
                // the weight of an image it should cover.
                label = d < 0 || (d == 0 && a > p) ? p : a;
                flipped = sd->multiplets[label];
            }
            low = std::min(sd->Weight_num[label] * scale, sd->Weight_num[flipped] * scale);
        }
        leadLow_[static_cast<std::size_t>(at - offset_[lead_])] = low;
    }
}

// Writes the image of element J to m, one label per factor, and returns its weight. J must be
// among the rows last given to actOn, since only their labels are prepared.
double ChiralOrbitTable::gradedImage(int J, int* m) {
    const int* position = position_.data() + static_cast<std::size_t>(J) * N_;
    int flips = 0, tracked = -1, trackedDistance = 0;
    if (N_ > 0)
        prepareLeadLabel(position[lead_]);
    for (int k = 0; k < N_; k++) {
        const GradedLabel& g = gradedLabel_[static_cast<std::size_t>(position[k])];
        m[k] = g.label;
        if (!g.graded)
            continue;
        // Remembers the graded factor with the least distance, the first on a tie. With flips in
        // three factors at distances 3, 2 and 1, the count is odd and the last one takes its other
        // label and term. An odd count implies a graded factor, so one is tracked whenever it is
        // needed.
        if (tracked < 0 || g.distance < trackedDistance) {
            tracked = k;
            trackedDistance = g.distance;
        }
        flips += g.flips ? 1 : 0;
    }
    // An odd number of flips leaves the sector: the cheapest factor is flipped once more.
    if (flips % 2 == 0)
        tracked = -1;
    double h = 0.0;
    for (int k = 0; k < N_; k++) {
        const GradedLabel& g = gradedLabel_[static_cast<std::size_t>(position[k])];
        if (k == tracked) {
            m[k] = g.flipped;
            h += g.flippedTerm;
        } else {
            h += g.term;
        }
    }
    return h;
}

// Returns the elements whose image has the field's weight, in ascending order. The result is a
// reference to a member that the next call overwrites.
const std::vector<int>& ChiralOrbitTable::keptElements() {
    kept_.clear();
    if (!fits64_) {
        std::vector<int> m(static_cast<std::size_t>(N_) + 1);
        for (int J = 0; J < rows_; J++)
            if (member(J, m.data()))
                kept_.push_back(J);
        return kept_;
    }
    // The other groups add between lo and hi to a lead term; the sums stay below 2^63.
    const auto target = static_cast<std::int64_t>(fieldScaled_);
    const std::size_t groups = columnPosition_.size();
    if (groups == 0) {
        for (int J = 0; J < rows_ && target == 0; J++)
            kept_.push_back(J);
        return kept_;
    }
    std::int64_t lo = 0, hi = 0;
    for (std::size_t g = 0; g < groups; g++) {
        if (g == leadGroup_)
            continue;
        const auto first = groupTerm_.begin() + groupTermStart_[g];
        // The extremes run over all combinations of a group, also those no element uses, so the
        // range may be too wide but never excludes a match.
        const auto [least, most] =
            std::minmax_element(first, groupTerm_.begin() + groupTermStart_[g + 1]);
        lo += *least;
        hi += *most;
    }
    const std::int64_t* leadTerm = groupTerm_.data() + groupTermStart_[leadGroup_];
    const int terms = groupTermStart_[leadGroup_ + 1] - groupTermStart_[leadGroup_];
    for (int p = 0; p < terms; p++) {
        const std::int64_t t = leadTerm[p];
        // A whole bucket is skipped when no sum can reach the target: with target 10, lead term 3
        // and others between -2 and 5, the most is 8.
        if (t + lo > target || t + hi < target)
            continue;
        for (int i = bucketStart_[static_cast<std::size_t>(p)];
             i < bucketStart_[static_cast<std::size_t>(p) + 1]; i++) {
            const int J = bucketElements_[static_cast<std::size_t>(i)];
            std::int64_t weight = t;
            for (std::size_t g = 0; g < groups; g++)
                if (g != leadGroup_)
                    weight += groupTerm_[static_cast<std::size_t>(
                        columnPosition_[g][static_cast<std::size_t>(J)])];
            if (weight == target)
                kept_.push_back(J);
        }
    }
    // Buckets are visited in order of lead position, so the elements must be sorted to match the
    // order of the member loop above.
    std::sort(kept_.begin(), kept_.end());
    return kept_;
}

// Tests one element against the field of the last setField and writes its image to m, which must
// hold one label per factor. On the exact path m is left alone when the weights differ; on the
// rational path it is written either way.
bool ChiralOrbitTable::member(int J, int* m) const {
    if (exact_) {
        const int* position = position_.data() + static_cast<std::size_t>(J) * N_;
        __int128 weight = 0;
        for (int k = 0; k < N_; k++)
            weight += term_[static_cast<std::size_t>(position[k])];
        if (weight != fieldScaled_)
            return false;
        image(J, m);
        return true;
    }
    image(J, m);
    rat hm;
    TensorRatWeight(TP_, m, &hm);
    return sameRat(fieldWeight_, hm);
}

// Finds the least common multiple of the weight denominators and each factor's signed multiplier
// to reach it. Denominators 6 and 4 give 12 and multipliers 2 and 3, so 5/6 + 1/4 becomes 10 + 3 =
// 13. A denominator that is not positive, missing numerators or an overflow returns false, and
// weights are then compared as rationals.
bool ChiralOrbitTable::commonDenominator() {
    std::int64_t common = 1;
    for (int k = 0; k < N_; k++) {
        const int den = factor(TP_, k)->Weight_denom;
        if (den <= 0 || !factor(TP_, k)->Weight_num)
            return false;
        const std::int64_t g = std::gcd(common, std::int64_t{den});
        // Dividing by the common divisor first keeps the product as small as possible, so it
        // overflows only if the multiple itself does not fit.
        if (__builtin_mul_overflow(common / g, std::int64_t{den}, &common))
            return false;
    }
    for (int k = 0; k < N_; k++)
        scale_.push_back(signOf(TP_, k) * (common / factor(TP_, k)->Weight_denom));
    return true;
}

// A label the block refused (reported there) adds nothing rather than reading outside.
__int128 ChiralOrbitTable::scaledWeight(int k, int label) const {
    if (label < 0)
        return 0;
    // Widened before multiplying, because a numerator times a large multiplier may not fit in 64
    // bits.
    return static_cast<__int128>(factor(TP_, k)->Weight_num[label]) *
           scale_[static_cast<std::size_t>(k)];
}

} // namespace coset_internal
