// The browser of a read-only model database: "Models.stat", "Models.data" and "Models.list" in
// the directory of the parameter "ModelDir". One model is rebuilt, its counts recomputed and
// compared with the stored ones, and its spectrum printed.
#pragma once

inline constexpr int ModelStatisticsSize = 25000;

// The bounds of a model record's multiplicities, counts (tensors, intersections) and charges
// (hypercharge coefficients, Norm, generator eigenvalues, extra U(1)s), far above any a search
// finds: a record beyond them is damaged, and is refused where it is read. Within them a model's
// particle rows and their sums stay within the integers.
inline constexpr int LargestRecordMultiplicity = 100;
inline constexpr int LargestRecordCount = 1000;
inline constexpr int LargestRecordCharge = 10000;

// One model's line of "Models.stat"; flag 0 none, 1 a solution with a hidden sector, 2 one
// without.
struct ModelStatistics {
    int identical = 0;
    int invariants = 0;
    int flag = 0;
};

// Prints the statistics of model reqnr; the table of all ModelStatisticsSize models, or null
// after the alert.
const ModelStatistics* readModelStatistics(int reqnr);
// Builds the model's theory with the simple-current ordering its database was written with
// (the parameter "ZNX_VERSION" is set to it).
void BrowseGeneric(int reqnr, int info_level);
// The directory texts are printed again, as before the first browse of the process.
void resetModelBrowser();
