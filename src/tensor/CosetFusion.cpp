// Fusion coefficients of the extended product read off its factors. Where no element of the
// chiral algebra fixes any of the three fields, the resolution matrices do not enter the Verlinde
// sum and N_ab^c is the sum, over the orbit of c, of the products of the factors' coefficients:
// sums that grow with the factors, not with the product.
#include "tensor/Coset.h"

#include "numeric/MathUtility.h"
#include "store/Storemanager.h"
#include "tensor/CosetInternal.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <utility>
#include <vector>

using namespace coset_internal;

namespace {

// N_xy^z of one factor for every z by its own Verlinde sum; -1 where the sum is no integer. A
// denominator factor reads S conjugated, which leaves its coefficients as they are.
std::vector<int> verlindeRow(SpectrumData* sd, int x, int y) {
    const int n = sd->Nprimaries;
    std::vector<Complex> w(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++)
        w[static_cast<std::size_t>(i)] =
            factorS(sd, 1, x, i) * factorS(sd, 1, y, i) / factorS(sd, 1, 0, i);
    std::vector<int> row(static_cast<std::size_t>(n));
    for (int z = 0; z < n; z++) {
        Complex sum = 0.0;
        for (int i = 0; i < n; i++)
            sum += w[static_cast<std::size_t>(i)] * std::conj(factorS(sd, 1, z, i));
        const double r = std::round(sum.real());
        row[static_cast<std::size_t>(z)] =
            std::abs(sum - Complex(r, 0.0)) > 1e-6 || r < 0 ? -1 : static_cast<int>(r);
    }
    return row;
}

} // namespace

bool UnfixedFusion::fixed(int lbl) const {
    const FPType* T = TP->Stabilizers[lbl];
    return T && T->stab_order != 1;
}

void UnfixedFusion::limitKeptProducts(std::size_t n) {
    if (known.size() > n)
        known.clear();
}

int UnfixedFusion::minimalLabel(int k, int l, int m, int s) {
    SpectrumData* sd = factor(TP, k);
    const int level = sd->level;
    const int M = 2 * level + 4;
    auto index = [M, level](int ll, int mm, int ss) {
        return (static_cast<std::size_t>(ll) * M + static_cast<std::size_t>(mm + level + 2)) * 4 +
               static_cast<std::size_t>(ss + 1);
    };
    auto found = minimalLabels.find(k);
    if (found == minimalLabels.end()) {
        std::vector<int> labels(static_cast<std::size_t>(level + 1) * M * 4, -1);
        for (int f = 0; f < sd->Nprimaries; f++) {
            const int* t = SM_getRep(sd, f);
            labels[index(t[0], t[1], t[2])] = f;
        }
        found = minimalLabels.emplace(k, std::move(labels)).first;
    }
    SM_minimalStandardForm(level, &l, &m, &s);
    return found->second[index(l, m, s)];
}

std::pair<int, int> minimalFusionRange(int k, int lx, int ly) {
    return {std::abs(lx - ly), std::min(lx + ly, 2 * k - lx - ly)};
}

const FusionSupport* UnfixedFusion::factorSupport(int k, int x, int y) {
    const std::array<int, 3> key{k, x, y};
    auto found = known.find(key);
    if (found != known.end())
        return found->second.integral ? &found->second.terms : nullptr;
    SpectrumData* sd = factor(TP, k);
    Product p;
    // The N=2 minimal model is su(2) x u(1) over u(1) without fixed points of the
    // identification, so x * y is the su(2) range of l with the charges m and s added, each field
    // once.
    if (sd->type == MinimalModelType) {
        const int level = sd->level;
        const int* tx = SM_getRep(sd, x);
        const int* ty = SM_getRep(sd, y);
        const auto [lo, hi] = minimalFusionRange(level, tx[0], ty[0]);
        for (int l = lo; l <= hi; l += 2) {
            const int z = minimalLabel(k, l, tx[1] + ty[1], tx[2] + ty[2]);
            if (z < 0)
                p.integral = false;
            p.terms.emplace_back(z, 1);
        }
        std::sort(p.terms.begin(), p.terms.end());
    } else {
        const std::vector<int> row = verlindeRow(sd, x, y);
        for (std::size_t z = 0; z < row.size(); z++) {
            if (row[z] < 0)
                p.integral = false;
            else if (row[z] > 0)
                p.terms.emplace_back(static_cast<int>(z), row[z]);
        }
    }
    found = known.emplace(key, std::move(p)).first;
    return found->second.integral ? &found->second.terms : nullptr;
}

const std::vector<int>& UnfixedFusion::orbitOf(int c) {
    auto found = orbits.find(c);
    if (found != orbits.end())
        return found->second;
    const int N = TP->NTensor;
    const int* fc = TensorField(TP, c);
    // A graded product identifies fields under the grade flips as well.
    const int K = rowCount(TP->ChiralAlgebra);
    std::vector<int> images(static_cast<std::size_t>(K) * static_cast<std::size_t>(N + 1));
    for (int k = 0; k < K; k++)
        tensorSimpleAction(TP, rowOf(TP->ChiralAlgebra, k), fc,
                           images.data() + static_cast<std::size_t>(k) * (N + 1));
    return orbits.emplace(c, std::move(images)).first->second;
}

int UnfixedFusion::operator()(int a, int b, int c) {
    if (fixed(a) || fixed(b) || fixed(c))
        return -1;
    const int N = TP->NTensor;
    const int* fa = TensorField(TP, a);
    const int* fb = TensorField(TP, b);
    std::vector<const FusionSupport*> products;
    for (int k = 0; k < N; k++) {
        products.push_back(factorSupport(k, fa[k], fb[k]));
        if (!products.back())
            return -1;
    }
    const std::vector<int>& images = orbitOf(c);
    int total = 0;
    for (std::size_t p = 0; p < images.size(); p += static_cast<std::size_t>(N) + 1) {
        int product = 1;
        for (int k = 0; k < N && product != 0; k++) {
            const FusionSupport& terms = *products[static_cast<std::size_t>(k)];
            const int z = images[p + static_cast<std::size_t>(k)];
            const auto it = std::lower_bound(terms.begin(), terms.end(), std::pair<int, int>{z, 0});
            product *= it != terms.end() && it->first == z ? it->second : 0;
        }
        total += product;
    }
    return total;
}
