// What "scan tadpoles" adds to each model line besides the tadpole solver: target under 1 ms per
// line. On the Gepner model 122224 with invariant 36 (built once, outside the timing):
//  - 10,000 lines of one model that the incomplete ".analysed" beside the input already lists:
//    each is read and skipped by its key;
//  - 2,000 lines of one model that are not listed, solved by a step that answers "no solution" at
//    once: each is read, looked up, named, solved and appended to the ".analysed" (which is
//    emptied, and the scan's memory of it with it, before each run).
// And what the order of its lines costs: the same lines of two invariants (36 and 43, 300 lines of
// one model each, all listed in the incomplete ".analysed" beside the input, so that each is
// skipped by its key once its invariant is set up), grouped (all of 36, then all of 43) and in
// turn (36, 43, 36, ...). Each invariant is set up once whatever the order (its orientifolds,
// search tables and results read, its record of settings written): in turn should cost about what
// grouped costs. When each change of invariant set the search up again, the lines in turn cost
// 600 set-ups against 2; now 2.9 ms in turn against 6.2 ms grouped (4.7 and 10 us a line).
#include "base/Error.h"
#include "base/Output.h"
#include "interpreter/Interpreter.h"
#include "main/ControlUtility.h"
#include "modular/ModularFileNames.h"
#include "search/ModelScan.h"

#include "Silenced.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int Model = 7;
constexpr int ListedLines = 10000;
constexpr int SolvedLines = 2000;

std::string Dir;

// Line k of model 7 on orientifold 0: labels and multiplicities spell k, so keys differ; listed
// lines and solved lines use different multiplicities.
std::string modelLine(int k, int firstMult) {
    return std::to_string(Model) + " 122224 36 0 " + std::to_string(k % 40) + " " +
           std::to_string(k / 40 % 40) + " " + std::to_string(k / 1600) + " -1 " +
           std::to_string(firstMult) + " 2 1 0 U3U2U1_VVV_0_7 0\n";
}

void writeLines(const std::string& file, int n, int firstMult) {
    std::ofstream out(file);
    for (int k = 0; k < n; k++)
        out << modelLine(k, firstMult);
    out << "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name 0\n";
}

int noSolution(const ModelLine&) {
    return -1;
}

// The theory of the lines, and the incomplete ".analysed" listing the first file's lines, which
// the scan's first line loads when it builds the invariant.
void prepare() {
    static const bool done = [] {
        initializeAll();
        TerminalOutputOff();
        Dir = (std::filesystem::temp_directory_path() / "model-scan-bench-XXXXXX").string();
        if (!mkdtemp(Dir.data()))
            std::abort();
        std::filesystem::create_directory(Dir + "/in");
        Silenced quiet;
        executeCommandLine(("set OutputDir " + Dir).c_str());
        executeCommandLine("build cy 122224");
        executeCommandLine("set Selection symmetric on");
        executeCommandLine("set Reject permutations on");
        executeCommandLine("collect simple_current_invariants");
        executeCommandLine("select invariant 36");
        std::ofstream analysed(Dir + "/in/listed.analysed");
        for (int k = 0; k < ListedLines; k++)
            analysed << modelLine(k, 3);
        analysed.close();
        writeLines(Dir + "/in/listed.models", ListedLines, 3);
        writeLines(Dir + "/in/solved.models", SolvedLines, 4);
        ModelScan((Dir + "/in/listed.models").c_str(), Model, 1);
        return true;
    }();
    (void)done;
}

void scanLines(benchmark::State& state, const char* file, int lines,
               void (*beforeEach)() = nullptr) {
    prepare();
    const std::string input = Dir + "/in/" + file;
    double seconds = 0;
    for (auto _ : state) {
        Silenced quiet;
        if (beforeEach)
            beforeEach();
        const auto start = std::chrono::steady_clock::now();
        ModelScan(input.c_str(), Model, 1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["lines"] = lines;
    state.counters["us per line"] =
        1e6 * seconds / (lines * static_cast<double>(state.iterations()));
}

constexpr int LinesEach = 300;
constexpr int Invariants[] = {36, 43};

// Line k of model 7 of the invariant on orientifold 0: the labels spell k, so keys differ.
std::string lineOf(int invariant, int k) {
    return std::to_string(Model) + " 122224 " + std::to_string(invariant) + " 0 " +
           std::to_string(k % 20) + " " + std::to_string(k / 20 % 20) + " " +
           std::to_string(k / 400) + " -1 1 1 1 0 U1U1U1_VVV_0_7 0\n";
}

// The lines of both invariants, grouped or in turn, and their ".analysed" and record of settings
// made by a first scan of each file: every later scan finds every line analysed.
void prepareOrders() {
    static const bool done = [] {
        prepare();
        Silenced quiet;
        setModelSolver(noSolution);
        for (const bool inTurn : {false, true}) {
            const std::string input = Dir + "/in/" + (inTurn ? "inturn" : "grouped") + ".models";
            std::ofstream out(input);
            for (int a = 0; a < (inTurn ? LinesEach : 2); a++)
                for (int b = 0; b < (inTurn ? 2 : LinesEach); b++)
                    out << (inTurn ? lineOf(Invariants[b], a) : lineOf(Invariants[a], b));
            out << "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name -1\n";
            out.close();
            ModelScan(input.c_str(), Model, 1);
        }
        setModelSolver(nullptr);
        return true;
    }();
    (void)done;
}

// 1 when the scan's analysed cases hold the key of listed line k.
int listed(int k) {
    const int key[ModelLine::KeySize] = {Model,    122224, 36, 0, k % 40, k / 40 % 40,
                                         k / 1600, -1,     3,  2, 1,      0};
    return isAlreadyAnalysed(key);
}

int linesOf(const std::string& file) {
    std::ifstream in(file);
    int n = 0;
    for (std::string l; std::getline(in, l);)
        n++;
    return n;
}

void ModelScanSkippedByKey(benchmark::State& state) {
    scanLines(state, "listed.models", ListedLines);
    // Every line was skipped by its key: the keys were loaded and nothing was solved, so the scan
    // added no results beside its input.
    state.counters["first and last listed"] = listed(0) + listed(ListedLines - 1);
    state.counters["results written"] = linesOf(Dir + "/in/listed.analysed") - ListedLines;
}

void scanOrder(benchmark::State& state, const std::string& name) {
    prepareOrders();
    scanLines(state, (name + ".models").c_str(), 2 * LinesEach);
    // Every line was analysed by the first scan and skipped since: nothing was appended.
    state.counters["result lines"] = linesOf(Dir + "/in/" + name + ".analysed");
}

void ModelScanLinesGrouped(benchmark::State& state) {
    scanOrder(state, "grouped");
}

void ModelScanLinesInTurn(benchmark::State& state) {
    scanOrder(state, "inturn");
}

// A fresh ".analysed": the lines are new to the scan again.
void emptyResults() {
    std::filesystem::remove(Dir + "/in/solved.analysed");
    forgetAnalysedCases();
}

void ModelScanAppended(benchmark::State& state) {
    setModelSolver(noSolution);
    // Once untimed: the scan of another ".analysed" reads its cases anew, which builds the
    // invariant again.
    {
        Silenced quiet;
        ModelScan((Dir + "/in/solved.models").c_str(), Model, 1);
    }
    scanLines(state, "solved.models", SolvedLines, emptyResults);
    setModelSolver(nullptr);
    state.counters["result lines"] = linesOf(Dir + "/in/solved.analysed");
    std::filesystem::remove_all(Dir);
}

} // namespace

BENCHMARK(ModelScanSkippedByKey)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ModelScanLinesGrouped)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ModelScanLinesInTurn)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ModelScanAppended)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
