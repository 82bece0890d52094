// Fusion coefficients of the extended product read off its factors. Where no element of the
// chiral algebra fixes any of the three fields, the resolution matrices do not enter the Verlinde
// sum and N_ab^c is the sum, over the orbit of c, of the products of the factors' coefficients:
// sums that grow with the factors, not with the product.
#include "tensor/Coset.h"

#include "numeric/MathUtility.h"
#include "store/Storemanager.h"
#include "tensor/CosetInternal.h"

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

using namespace coset_internal;

namespace {

using Complex = std::complex<double>;

Complex factorElement(SpectrumData* sd, int a, int b) {
    double re = 0.0, im = 0.0;
    SM_getS(sd, a, b, &re, &im);
    return {re, im};
}

// N_xy^z of one factor for every z by its own Verlinde sum; -1 where the sum is no integer. A
// denominator factor reads S conjugated, which leaves its coefficients as they are.
std::vector<int> verlindeRow(SpectrumData* sd, int x, int y) {
    const int n = sd->Nprimaries;
    std::vector<Complex> w(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++)
        w[static_cast<std::size_t>(i)] =
            factorElement(sd, x, i) * factorElement(sd, y, i) / factorElement(sd, 0, i);
    std::vector<int> row(static_cast<std::size_t>(n));
    for (int z = 0; z < n; z++) {
        Complex sum = 0.0;
        for (int i = 0; i < n; i++)
            sum += w[static_cast<std::size_t>(i)] * std::conj(factorElement(sd, z, i));
        const double r = std::round(sum.real());
        row[static_cast<std::size_t>(z)] =
            std::abs(sum - Complex(r, 0.0)) > 1e-6 || r < 0 ? -1 : static_cast<int>(r);
    }
    return row;
}

bool unfixed(TensorProduct* TP, int lbl) {
    const FPType* T = TP->Stabilizers[lbl];
    return !T || T->stab_order == 1;
}

} // namespace

const std::vector<int>& UnfixedFusion::factorProduct(int k, int x, int y) {
    const std::array<int, 3> key{k, x, y};
    auto found = known.find(key);
    if (found == known.end())
        found = known.emplace(key, verlindeRow(factor(TP, k), x, y)).first;
    return found->second;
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
    if (!unfixed(TP, a) || !unfixed(TP, b) || !unfixed(TP, c))
        return -1;
    const int N = TP->NTensor;
    const int* fa = TensorField(TP, a);
    const int* fb = TensorField(TP, b);
    std::vector<const std::vector<int>*> products;
    for (int k = 0; k < N; k++)
        products.push_back(&factorProduct(k, fa[k], fb[k]));
    const std::vector<int>& images = orbitOf(c);
    int total = 0;
    for (std::size_t p = 0; p < images.size(); p += static_cast<std::size_t>(N) + 1) {
        int product = 1;
        for (int k = 0; k < N && product != 0; k++) {
            const auto z = static_cast<std::size_t>(images[p + static_cast<std::size_t>(k)]);
            const int n = (*products[static_cast<std::size_t>(k)])[z];
            if (n < 0)
                return -1;
            product *= n;
        }
        total += product;
    }
    return total;
}
