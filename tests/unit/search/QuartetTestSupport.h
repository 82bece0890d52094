// What the quartet-search tests share: the parameters the search binds at start-up, registered
// for a test program that has no start-up, with the search bound to them; a hand-made context of
// eight boundaries; a file's text.
#pragma once

#include "base/Parameters.h"
#include "search/QuartetSearch.h"
#include "search/QuartetSearchRecord.h"
#include "search/Quartets.h"

#include <array>
#include <complex>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace quartettest {

inline void registerSwitch(const char* name, const char* value) {
    if (!findInternalParameter(name))
        addInternalParameter(name, value, 'i', 0);
}

inline void registerQuartetParameters() {
    for (const char* name : {"SM_search new_search", "SM_search pati-salam", "SM_search No_frac",
                             "Tadpole info_level", "Orientifold info_level"})
        registerSwitch(name, "0");
    for (const char* name : {"SM_search check_moebius", "Tadpole remove_identical"})
        registerSwitch(name, "1");
    registerSwitch("SM_search Nfamily", "3");
}

// A ".stat" holding the record of a search of `types` with the settings in force, as such a
// search begins it: a search of the same settings goes on from the files beside it.
inline void writeSearchRecord(const std::string& stat, const int* types) {
    std::ofstream(stat) << quartet::SearchRecord::current(types).line() << "\n";
}

constexpr int Bnd = 8;
constexpr std::array<int, Bnd> Image{1, 0, 3, 2, 5, 4, 6, 7};
constexpr std::array<double, Bnd> Tension{0.2, 0.2, 0.3, 0.3, 0.1, 0.1, 0.4, 0.4};

// Boundaries that each lead their own class, with no class cache, counts |I|, empty diagonal
// sectors and room for ten branes; the contexts of the tests give the rest.
class OwnLeaders : public quartet::QuartetContext {
public:
    explicit OwnLeaders(int boundaries) {
        for (int x = 0; x < boundaries; x++)
            for (int k : {x, 0, -1})
                Orbits.push_back(k);
    }
    int classCount() override { return static_cast<int>(Orbits.size()) / 3; }
    int classReality(int) override { return 0; }
    int classPreselected(int) override { return 1; }
    int classLeader(int k) override { return k; }
    const int* orbits() override { return Orbits.data(); }
    int fusion(int, int x) override { return x; }
    void resetSlot() override {}
    void storeInSlot(int, int, int) override {}
    void keepSlot(int) override {}
    void dumpSlot(int) override {}
    void nextSlot() override {}
    int leaderIntersection(int a, int x, int* chirality) override {
        return fullIntersection(a, x, chirality);
    }
    int fullIntersection(int x, int y, int* chirality) override {
        *chirality = intersection(x, y);
        return std::abs(*chirality);
    }
    int diagonalChirality(int, int) override { return 0; }
    void diagonalInfo(int, int, int* A, int* M, int* Adj) override { *A = *M = *Adj = 0; }
    int maximalCP(int, int) override { return 10; }
    bool masslessIshibashi(int) override { return true; }
    void loadGlobalAnomalies() override {}

private:
    std::vector<int> Orbits;
};

// One orientifold of tension 1 and three families; boundaries 0-7 each lead their own class:
// a, a', c, c', d, d' = 0-5 with tensions 0.2, 0.2, 0.3, 0.3, 0.1, 0.1, and b = 6, e = 7 their own
// images of tension 0.4 with Moebius coefficients -1 and +1. I(a,c) = I(a,c') = I(d,c) = I(d,c')
// = -3, I(a,b) = I(d,b) = I(a,e) = I(d,e) = 3, completed by I(y,x) = -I(x,y) and I(x',y') =
// -I(x,y); counts are |I|, diagonal sectors empty, no two-forms.
class HandContext : public OwnLeaders {
public:
    HandContext() : OwnLeaders(Bnd) {
        const int given[][3] = {{0, 2, -3}, {0, 3, -3}, {4, 2, -3}, {4, 3, -3},
                                {0, 6, 3},  {4, 6, 3},  {0, 7, 3},  {4, 7, 3}};
        for (const auto& g : given) {
            const int x = g[0], y = g[1], v = g[2];
            const int xc = Image[static_cast<std::size_t>(x)];
            const int yc = Image[static_cast<std::size_t>(y)];
            I[{x, y}] = v;
            I[{y, x}] = -v;
            I[{xc, yc}] = -v;
            I[{yc, xc}] = v;
        }
    }
    int intersection(int x, int y) override {
        const auto it = I.find({x, y});
        return it == I.end() ? 0 : it->second;
    }
    int moebius(int, int x) override { return x == 6 ? -1 : x == 7 ? 1 : 0; }
    std::complex<double> reflection(int m, int x) override {
        return m == 0 ? Tension[static_cast<std::size_t>(x)] : 0.0;
    }
    void metric(int, int* n, int* d) override { *n = 0, *d = 1; }
    const IntegerList* twoFormLabels() override { return nullptr; }

private:
    std::map<std::pair<int, int>, int> I;
};

inline void bindSearchParameters() {
    registerQuartetParameters();
    initializeZNX_SearchSM();
}

inline std::string fileText(const std::string& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace quartettest
