// Scans over the simple-current invariants of the current superstring theory: one line of
// Hodge numbers, heterotic singlets and supersymmetries per invariant in a data file of the
// output directory, counted summaries of the distinct lines, and restart after an interruption.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// Hands the commands over to the registration.
void installScanCommands();

// The path of name in the output directory, which is made when it does not exist yet.
std::string outputDirFile(const std::string& name);

// Mode 0 Hodge numbers (".hodge"), 1 invariant data (".mipf_data"); store 1 keeps the invariants.
// 1 when a write failed (reported), else 0.
int HodgeScan(std::string file, int mode, int store);
// The invariant labels a data file holds, a bit each however many there are (a collection may hold
// millions), in whatever order they come: each label read is put in place at once, and the lowest
// one absent is found a word of 64 labels at a time. The labels from 0 up to sixteen times as many
// as are held (at least 2^26) are bits, which grow with them; a label below 0 or far above the
// others (an edited line) is kept apart in a small ordered set.
class LabelSet {
public:
    // False when the label is held already.
    bool insert(int label);
    bool contains(int label) const;
    bool empty() const { return size() == 0; }
    std::size_t size() const { return held_ + apart_.size(); }
    int lowest() const;
    // The highest label; the set is not empty.
    int highest() const;
    // How many of the labels are below label.
    std::size_t countBelow(int label) const;
    // The lowest label from `from` on that is not held.
    int firstAbsentFrom(int from) const;
    // The reading is done: the bits past the highest label are given back.
    void settle();

private:
    static constexpr long long DenseLabels = 1LL << 26;
    long long capacity() const;
    long long growthLimit() const;
    // The bits made to reach label, and the labels kept apart that they now reach put in.
    void grow(int label);
    std::vector<std::uint64_t> bits_;
    std::size_t held_ = 0; // labels among the bits
    int lowestBit_ = INT_MAX, highestBit_ = -1;
    // Each below 0 or at or past the bits' end.
    std::set<int> apart_;
};

// What a data file holds, whatever the order of its lines (sorted, merged, edited): the labels of
// the invariants it records, and where a scan goes on.
struct HodgeResume {
    LabelSet labels;
    // The lowest label it lacks.
    int next = 0;
    // The highest subgroup and its lowest label; a scan goes on there when every label before
    // that one is held, else it goes through all subgroups again.
    int subgroup = 0;
    int label = -1;
    bool fromStart = true;
    // The last line it counted, as the file holds it.
    std::string lastLine;
};
// Rebuilds the scan collection from a data file, each label counted once and only from lines of
// the theory named `theory` (the last field of a line): a line of another is named and skipped,
// and so is one whose label or subgroup no invariant or subgroup has (below 0; at or past
// `subgroups`, the number of subgroups, where it is known). With `subgroups` known the file is
// being read again, and only the lines of subgroups past the last are said. 1 when it is complete:
// an end line of this theory (one that ends its lines, not another theory's) that no line of this
// theory follows; -1 when a write failed (reported).
int readHodgeData(const std::string& file, const std::string& theory, HodgeResume& resume,
                  int subgroups = -1);
// 1 when row a comes before row b in a summary, -1 when after, 0 when equal.
int compareHodgeVec(int size, const int* a, const int* b);
// Empties the scan collection; rows of mode + 10 entries told apart by their first mode + 8.
void resetScanCollection(int mode);
