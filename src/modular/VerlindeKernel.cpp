/*
 * Real dot products of a set of rows with a set of columns, and a weighted sum over products of
 * three complex vectors, both as plain loops over doubles. The matrix work is cut into tiles: two
 * rows by four columns, one row by four for an odd last row, and single products for columns left
 * over. Each tile runs through whole vector blocks first and ends with scalar steps for the
 * remaining points. Two sets of tiles exist, and the entry points without a kernel argument take
 * the one suited to the processor, asked once and remembered.
 */
#include "modular/VerlindeKernel.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

// Two doubles, the vector width every x86-64 target has. A step of the inner loop multiplies two
// rows into four columns: each load feeds two or four multiply-adds, and the eight partial sums
// are independent, so that neither the loads nor the latency of the additions bound the
// arithmetic. Going through the columns four at a time for all rows keeps those four in the
// first-level cache while every row passes them.
using Vec = double __attribute__((vector_size(16)));
// Must stay the number of doubles in a Vec: the loops advance by it, and total adds exactly two
// lanes.
constexpr int Width = 2;

// Copying the bytes lets p sit at the address of any double; reading through a Vec pointer would
// demand 16-byte alignment, which a row starting at an odd index need not have.
inline Vec load(const double* p) {
    Vec v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline double total(Vec v) {
    return v[0] + v[1];
}

// The points past the last full block, one by one, and the results stored; shared by both
// kernels.
void finishTwoByFour(const double* x0, const double* x1, const double* const* col, int m,
                     int length, double (&r)[2][4], double* out, int stride) {
    // m comes in where the vector loop stopped. With length 7 the portable kernel leaves only
    // point 6, the fused one points 4 to 6.
    for (; m < length; m++)
        for (int c = 0; c < 4; c++) {
            r[0][c] += x0[m] * col[c][m];
            r[1][c] += x1[m] * col[c][m];
        }
    // The results replace what out held and are not added to it. Four doubles go into each of the
    // two rows, so neighbouring tiles in the same output rows stay untouched.
    std::memcpy(out, r[0], sizeof r[0]);
    std::memcpy(out + stride, r[1], sizeof r[1]);
}

// The one-row tiles take two vectors per step, so up to three points are left here by the portable
// kernel and up to seven by the fused one.
void finishOneByFour(const double* x, const double* const* col, int m, int length, double (&r)[4],
                     double* out) {
    for (; m < length; m++)
        for (int c = 0; c < 4; c++)
            r[c] += x[m] * col[c][m];
    std::memcpy(out, r, sizeof r);
}

// Complex vectors hold length real parts followed by length imaginary parts, while w holds length
// real weights. Each point adds w times the real part of a*b*conj(c). For a = 1+2i, b = 3+i, c =
// 2+i: a*b = 1+7i, and 1*2 + 7*1 = 9 is what w multiplies.
double finishTripleProductSum(const double* w, const double* a, const double* b, const double* c,
                              int m, int length, double t) {
    const double *ai = a + length, *bi = b + length, *ci = c + length;
    for (; m < length; m++) {
        const double pr = a[m] * b[m] - ai[m] * bi[m], pim = a[m] * bi[m] + ai[m] * b[m];
        t += w[m] * (pr * c[m] + pim * ci[m]);
    }
    return t;
}

// out[r * stride + c] for two rows x0, x1 and four columns.
void twoByFour(const double* x0, const double* x1, const double* const* col, int length,
               double* out, int stride) {
    const double *c0 = col[0], *c1 = col[1], *c2 = col[2], *c3 = col[3];
    Vec s00{}, s01{}, s02{}, s03{}, s10{}, s11{}, s12{}, s13{};
    int m = 0;
    // Only whole blocks are read, so nothing past the end of a row or column is touched. With
    // length below Width the sums stay zero and the scalar finish does all the work.
    for (; m + Width <= length; m += Width) {
        const Vec a = load(x0 + m), b = load(x1 + m);
        const Vec v0 = load(c0 + m), v1 = load(c1 + m), v2 = load(c2 + m), v3 = load(c3 + m);
        s00 += a * v0;
        s01 += a * v1;
        s02 += a * v2;
        s03 += a * v3;
        s10 += b * v0;
        s11 += b * v1;
        s12 += b * v2;
        s13 += b * v3;
    }
    double r[2][4] = {{total(s00), total(s01), total(s02), total(s03)},
                      {total(s10), total(s11), total(s12), total(s13)}};
    finishTwoByFour(x0, x1, col, m, length, r, out, stride);
}

// With a single row, four sums would be too few to hide the latency of the additions. Two
// consecutive vectors per step, gathered in s and t, bring the independent sums back to eight.
void oneByFour(const double* x, const double* const* col, int length, double* out) {
    const double *c0 = col[0], *c1 = col[1], *c2 = col[2], *c3 = col[3];
    Vec s0{}, s1{}, s2{}, s3{}, t0{}, t1{}, t2{}, t3{};
    int m = 0;
    for (; m + 2 * Width <= length; m += 2 * Width) {
        const Vec a = load(x + m), b = load(x + m + Width);
        s0 += a * load(c0 + m);
        t0 += b * load(c0 + m + Width);
        s1 += a * load(c1 + m);
        t1 += b * load(c1 + m + Width);
        s2 += a * load(c2 + m);
        t2 += b * load(c2 + m + Width);
        s3 += a * load(c3 + m);
        t3 += b * load(c3 + m + Width);
    }
    // s and t are two parts of the same column's sum and meet only here.
    double r[4] = {total(s0 + t0), total(s1 + t1), total(s2 + t2), total(s3 + t3)};
    finishOneByFour(x, col, m, length, r, out);
}

double oneByOne(const double* x, const double* c, int length) {
    Vec s0{}, s1{}, s2{}, s3{};
    int m = 0;
    for (; m + 4 * Width <= length; m += 4 * Width) {
        s0 += load(x + m) * load(c + m);
        s1 += load(x + m + Width) * load(c + m + Width);
        s2 += load(x + m + 2 * Width) * load(c + m + 2 * Width);
        s3 += load(x + m + 3 * Width) * load(c + m + 3 * Width);
    }
    // Whole vectors that did not fill a block of four. With length 13 the first loop covers points
    // 0 to 7, this one 8 to 11, and the scalar loop point 12. It adds to s0, so the four sums may
    // be joined only afterwards.
    for (; m + Width <= length; m += Width)
        s0 += load(x + m) * load(c + m);
    double t = total((s0 + s1) + (s2 + s3));
    for (; m < length; m++)
        t += x[m] * c[m];
    return t;
}

double portableTripleProductSum(const double* w, const double* a, const double* b, const double* c,
                                int length) {
    const double *ai = a + length, *bi = b + length, *ci = c + length;
    Vec s0{}, s1{};
    int m = 0;
    for (; m + Width <= length; m += Width) {
        const Vec ar = load(a + m), aim = load(ai + m), br = load(b + m), bim = load(bi + m);
        const Vec pr = ar * br - aim * bim, pim = ar * bim + aim * br;
        const Vec wv = load(w + m);
        // s0 gathers the contributions of the real parts and s1 those of the imaginary parts. Both
        // belong to the same real result; apart, they do not wait for each other.
        s0 += wv * (pr * load(c + m));
        s1 += wv * (pim * load(ci + m));
    }
    double t = total(s0 + s1);
    return finishTripleProductSum(w, a, b, c, m, length, t);
}

// The same blocks four doubles wide with fused multiply-adds, for processors that have them:
// half the instructions per multiply-add. Only these functions are compiled for those
// instructions, and they run only after the processor has been asked.
#if defined(__x86_64__) && defined(__GNUC__)
#define TARVIK_FUSED_KERNEL 1
// Needed on every function that uses these intrinsics, the small helper included: a function is
// inlined only into callers that allow at least its own instructions.
#define FUSED __attribute__((target("avx2,fma")))

// The upper half is added to the lower, then the two lanes of that: {1, 2, 3, 4} gives {4, 6},
// then 10.
FUSED inline double total4(__m256d v) {
    const __m128d low = _mm256_castpd256_pd128(v), high = _mm256_extractf128_pd(v, 1);
    const __m128d pair = _mm_add_pd(low, high);
    return _mm_cvtsd_f64(_mm_add_sd(pair, _mm_unpackhi_pd(pair, pair)));
}

// A fused step rounds once where the portable one rounds twice, and the points are spread over
// more lanes. The two kernels can therefore differ in the last bits, and their results should be
// compared with a tolerance.
FUSED void twoByFourFused(const double* x0, const double* x1, const double* const* col, int length,
                          double* out, int stride) {
    const double *c0 = col[0], *c1 = col[1], *c2 = col[2], *c3 = col[3];
    __m256d s00 = _mm256_setzero_pd(), s01 = s00, s02 = s00, s03 = s00, s10 = s00, s11 = s00,
            s12 = s00, s13 = s00;
    int m = 0;
    for (; m + 4 <= length; m += 4) {
        const __m256d a = _mm256_loadu_pd(x0 + m), b = _mm256_loadu_pd(x1 + m);
        const __m256d v0 = _mm256_loadu_pd(c0 + m), v1 = _mm256_loadu_pd(c1 + m),
                      v2 = _mm256_loadu_pd(c2 + m), v3 = _mm256_loadu_pd(c3 + m);
        s00 = _mm256_fmadd_pd(a, v0, s00);
        s01 = _mm256_fmadd_pd(a, v1, s01);
        s02 = _mm256_fmadd_pd(a, v2, s02);
        s03 = _mm256_fmadd_pd(a, v3, s03);
        s10 = _mm256_fmadd_pd(b, v0, s10);
        s11 = _mm256_fmadd_pd(b, v1, s11);
        s12 = _mm256_fmadd_pd(b, v2, s12);
        s13 = _mm256_fmadd_pd(b, v3, s13);
    }
    double r[2][4] = {{total4(s00), total4(s01), total4(s02), total4(s03)},
                      {total4(s10), total4(s11), total4(s12), total4(s13)}};
    finishTwoByFour(x0, x1, col, m, length, r, out, stride);
}

FUSED void oneByFourFused(const double* x, const double* const* col, int length, double* out) {
    const double *c0 = col[0], *c1 = col[1], *c2 = col[2], *c3 = col[3];
    __m256d s0 = _mm256_setzero_pd(), s1 = s0, s2 = s0, s3 = s0, t0 = s0, t1 = s0, t2 = s0, t3 = s0;
    int m = 0;
    for (; m + 8 <= length; m += 8) {
        const __m256d a = _mm256_loadu_pd(x + m), b = _mm256_loadu_pd(x + m + 4);
        s0 = _mm256_fmadd_pd(a, _mm256_loadu_pd(c0 + m), s0);
        t0 = _mm256_fmadd_pd(b, _mm256_loadu_pd(c0 + m + 4), t0);
        s1 = _mm256_fmadd_pd(a, _mm256_loadu_pd(c1 + m), s1);
        t1 = _mm256_fmadd_pd(b, _mm256_loadu_pd(c1 + m + 4), t1);
        s2 = _mm256_fmadd_pd(a, _mm256_loadu_pd(c2 + m), s2);
        t2 = _mm256_fmadd_pd(b, _mm256_loadu_pd(c2 + m + 4), t2);
        s3 = _mm256_fmadd_pd(a, _mm256_loadu_pd(c3 + m), s3);
        t3 = _mm256_fmadd_pd(b, _mm256_loadu_pd(c3 + m + 4), t3);
    }
    double r[4] = {total4(_mm256_add_pd(s0, t0)), total4(_mm256_add_pd(s1, t1)),
                   total4(_mm256_add_pd(s2, t2)), total4(_mm256_add_pd(s3, t3))};
    finishOneByFour(x, col, m, length, r, out);
}

FUSED double oneByOneFused(const double* x, const double* c, int length) {
    __m256d s0 = _mm256_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
    int m = 0;
    for (; m + 16 <= length; m += 16) {
        s0 = _mm256_fmadd_pd(_mm256_loadu_pd(x + m), _mm256_loadu_pd(c + m), s0);
        s1 = _mm256_fmadd_pd(_mm256_loadu_pd(x + m + 4), _mm256_loadu_pd(c + m + 4), s1);
        s2 = _mm256_fmadd_pd(_mm256_loadu_pd(x + m + 8), _mm256_loadu_pd(c + m + 8), s2);
        s3 = _mm256_fmadd_pd(_mm256_loadu_pd(x + m + 12), _mm256_loadu_pd(c + m + 12), s3);
    }
    // At length 23 the loop above takes points 0 to 15, this one 16 to 19, and the scalar loop 20
    // to 22.
    for (; m + 4 <= length; m += 4)
        s0 = _mm256_fmadd_pd(_mm256_loadu_pd(x + m), _mm256_loadu_pd(c + m), s0);
    double t = total4(_mm256_add_pd(_mm256_add_pd(s0, s1), _mm256_add_pd(s2, s3)));
    for (; m < length; m++)
        t += x[m] * c[m];
    return t;
}

FUSED double tripleProductSumFused(const double* w, const double* a, const double* b,
                                   const double* c, int length) {
    const double *ai = a + length, *bi = b + length, *ci = c + length;
    __m256d s0 = _mm256_setzero_pd(), s1 = s0;
    int m = 0;
    for (; m + 4 <= length; m += 4) {
        const __m256d ar = _mm256_loadu_pd(a + m), aim = _mm256_loadu_pd(ai + m),
                      br = _mm256_loadu_pd(b + m), bim = _mm256_loadu_pd(bi + m);
        // Only one of the two products can be fused with the subtraction; the other is rounded
        // first.
        const __m256d pr = _mm256_fmsub_pd(ar, br, _mm256_mul_pd(aim, bim));
        const __m256d pim = _mm256_fmadd_pd(ar, bim, _mm256_mul_pd(aim, br));
        const __m256d wv = _mm256_loadu_pd(w + m);
        s0 = _mm256_fmadd_pd(wv, _mm256_mul_pd(pr, _mm256_loadu_pd(c + m)), s0);
        s1 = _mm256_fmadd_pd(wv, _mm256_mul_pd(pim, _mm256_loadu_pd(ci + m)), s1);
    }
    double t = total4(_mm256_add_pd(s0, s1));
    return finishTripleProductSum(w, a, b, c, m, length, t);
}
#endif

// Both kernels fill these with the same signatures, so the tiling in dotColumnsWith is written
// once. The int after the columns is the length, and the last one of twoByFour is the distance
// between output rows.
struct Blocks {
    void (*twoByFour)(const double*, const double*, const double* const*, int, double*, int);
    void (*oneByFour)(const double*, const double* const*, int, double*);
    double (*oneByOne)(const double*, const double*, int);
};

// The processor is not asked here: whoever names Fused must know that fusedKernelAvailable holds,
// or the program meets an illegal instruction. Where the fused functions are not compiled, Fused
// quietly gives the portable ones.
Blocks blocksOf(VerlindeKernelKind kernel) {
#ifdef TARVIK_FUSED_KERNEL
    if (kernel == VerlindeKernelKind::Fused)
        return {twoByFourFused, oneByFourFused, oneByOneFused};
#endif
    (void)kernel;
    return {twoByFour, oneByFour, oneByOne};
}

VerlindeKernelKind bestKernel() {
    // Initialised at the first call, once even with several threads; later calls only read it.
    static const VerlindeKernelKind best =
        fusedKernelAvailable() ? VerlindeKernelKind::Fused : VerlindeKernelKind::Portable;
    return best;
}

} // namespace

bool fusedKernelAvailable() {
#ifdef TARVIK_FUSED_KERNEL
    __builtin_cpu_init();
    // Both are required, since FUSED lets the compiler use either set of instructions.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

// x holds the rows one after another, length doubles each; the columns are separate arrays; out
// receives rows times count values, row by row. With 3 rows and 6 columns, columns 0 to 3 take one
// two-row tile and one single-row tile, and columns 4 and 5 take six single products. The offsets
// are widened to long before multiplying, since rows times length may exceed an int.
void dotColumnsWith(VerlindeKernelKind kernel, const double* x, int rows,
                    const double* const* columns, int count, int length, double* out) {
    const Blocks k = blocksOf(kernel);
    int c = 0;
    for (; c + 4 <= count; c += 4) {
        int r = 0;
        for (; r + 2 <= rows; r += 2)
            k.twoByFour(x + static_cast<long>(r) * length, x + static_cast<long>(r + 1) * length,
                        columns + c, length, out + static_cast<long>(r) * count + c, count);
        // Rows go in pairs, so at most one is left.
        if (r < rows)
            k.oneByFour(x + static_cast<long>(r) * length, columns + c, length,
                        out + static_cast<long>(r) * count + c);
    }
    for (; c < count; c++)
        for (int r = 0; r < rows; r++)
            out[static_cast<long>(r) * count + c] =
                k.oneByOne(x + static_cast<long>(r) * length, columns[c], length);
}

void dotColumns(const double* x, int rows, const double* const* columns, int count, int length,
                double* out) {
    dotColumnsWith(bestKernel(), x, rows, columns, count, length, out);
}

// The vectors a, b and c must each hold 2 * length doubles, real parts first, and w just length.
// As with the tiles, asking for Fused presumes a processor that has it.
double tripleProductSumWith(VerlindeKernelKind kernel, const double* w, const double* a,
                            const double* b, const double* c, int length) {
#ifdef TARVIK_FUSED_KERNEL
    if (kernel == VerlindeKernelKind::Fused)
        return tripleProductSumFused(w, a, b, c, length);
#endif
    return portableTripleProductSum(w, a, b, c, length);
}

double tripleProductSum(const double* w, const double* a, const double* b, const double* c,
                        int length) {
    return tripleProductSumWith(bestKernel(), w, a, b, c, length);
}
