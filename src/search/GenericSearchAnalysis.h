// The anomaly checks of a model's particle spectrum and the model scan's acceptance of the
// tadpole solutions it finds.
#pragma once

#include "numeric/Sorting.h"

#include <array>
#include <cstdio>
#include <functional>
#include <string>

struct ChanPatonData;
struct SMinfo;

// The SU(3), SU(2) and Y^3 anomaly rows over the stack U(1)s a..d of a counted particle
// collection (19-int rows). A row of no standard-model representation (checkSpectrum's invalid
// one, whose 6Y may be the placeholder of an undivided hypercharge) is left out.
using AnomalyRow = std::array<long long, 4>;
std::array<AnomalyRow, 3> anomalyRows(VectorSpace* spectrum);
int anomalyEquations(const SMinfo& SM, VectorSpace* spectrum, int nr);
// The cubic anomalies of the two extra U(1)s over an ordered spectrum (21-int rows); a sum beyond
// the range of long long is given as its nearest end, so that it is never taken for 0.
void extraAnomalySums(const SMinfo& SM, VectorSpace* OrderedSpectrum, long long* s1, long long* s2);
void checkExtraAnomalies(const SMinfo& SM, VectorSpace* OrderedSpectrum);
// The model scan's tadpole analysis: 1 accepts a solution, 0 rejects it. The block of an accepted
// solution is held until the scan knows the line's verdict: then written to its model data file,
// or dropped when a stop cut the line short.
int analyseGenericSM(ChanPatonData* CPD);
// The candidate the solver is given next, as the twelve integers of its model line before the
// spectrum code: its blocks name it.
void setSolvedCandidate(const std::string& candidate);
// The blocks held for the line appended to their model data files, all of a file with one write;
// 0, or the error of the first that failed (its file named in failedFile), the blocks written
// before it taken back; EINTR when a stop ended the wait for another process's lock on a file.
// Blocks of the candidate that the file holds already (a process ended before it recorded the
// line in results) are dropped first. Nothing is held afterwards.
int writeHeldSolutions(const std::string& results, std::string* failedFile);
// The blocks the last writeHeldSolutions wrote taken back, when the line's result could not be
// written: a rerun solves the line again. A block another process has written after is left.
void takeBackHeldSolutions();
void dropHeldSolutions();
// The model data file accepted solutions are appended to; empty for none.
void setModelDataFile(const std::string& path);
const std::string& getModelDataFile();
std::string formatLine(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The part of a solution block both scans print: invariant, orientifold, multiplicities and the
// active stacks (with their conjugates when asked).
std::string solutionStacks(ChanPatonData* CPD, bool withConjugates);
// 1 when the configuration meets the global anomaly conditions; otherwise the status line.
bool globalAnomaliesCancel(ChanPatonData* CPD);
