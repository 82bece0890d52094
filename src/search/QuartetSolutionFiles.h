// The solution files of the quartet search: ".hsol", a readable report per accepted solution;
// ".msol", one line of integers per solution, which a resumed search reads back together with a
// ".solinfo" file of the same form.
#pragma once

#include "search/QuartetSearchState.h"

#include <cstdio>
#include <string>
#include <vector>

struct ChanPatonData;
struct VectorSpace;

namespace quartet {

// PrintSolutionInfo, the solver's analysis callback during the search (declared with the
// search's steps), accepts a solution whose global anomalies cancel; a configuration with
// uncancelled local anomalies ends the program with code 1.
void initSolutionFile(const char* fn);
// A solution file whose header was cut short (the table of simple currents missing, as a search
// stopped while it wrote the header left it) gets its header whole; the blocks after it stay.
void completeSolutionFile(const char* fn);
void printBulkInfo(FILE* ofp);
// 1 when two standard-model branes are equivalent.
int writeSMInfoToSolutionFile(FILE* ofp, ChanPatonData* CPD);
void printSolutionProfile(FILE* ofp, const int* vec, int i);
void writeMsol(FILE* ofp, const int* sumvec, VectorSpace* Representations, ChanPatonData* CPD,
               int BraneEQ, int BarCode, int nr, const int* repcnt);
// The integers of a model-solution line written as one line: the bar code and the solution
// number (the third and second from last) are followed by two blanks.
std::string msolLine(const std::vector<int>& v);
// While it lives, Print writes to f with terminal output off; afterwards the user's output file
// (one opened by "file") and the terminal state are back, and f stays open.
class PrintRedirect {
public:
    explicit PrintRedirect(FILE* f);
    ~PrintRedirect();
    PrintRedirect(const PrintRedirect&) = delete;
    PrintRedirect& operator=(const PrintRedirect&) = delete;

private:
    FILE* user_;
    int terminal_;
};

// The solution files made ready for a search: a new one writes its first closed sector in full.
// A resumed one gets the number its own solutions follow: the largest solution number of
// ".msol" (its count of lines, where that is more). The blocks at the end of ".hsol" that no line
// of ".msol" lists are dropped first, so that each solution is once in each file once the search
// has written them again; the orientifold of the last block left decides, as in a search never
// stopped, whether the next block's closed sector is "as above".
int prepareSolutionFiles(bool resumed);

// The code the ".msol" lines read back by registerPreviousSolutions give profile row p (as the
// profile's stage: 0 to 2), or ProfileStatus when no line has its profile.
int stageOnFile(int profile);

// Seam for tests: run when a solution has passed the global anomaly check and the search has
// looked at its files, before the solution is analysed and written (a folder removed meanwhile,
// say); null removes it.
using SolutionAnalysisHook = void (*)();
void setBeforeSolutionAnalysis(SolutionAnalysisHook hook);

// The version as the line's last integer: times 10,000 in extended precision, truncated.
int versionInteger(double version);

} // namespace quartet
