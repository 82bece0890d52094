// Candidate records of the generic search: one record per distinct spectrum type of a run, the
// candidate's line in ".pre_models", the printed description of a chain and the commands of
// ".mipf_data" that rebuild the model.
#include "search/GenericSearchRecords.h"

#include "base/FileWrites.h"
#include "base/Output.h"
#include "modular/ModularFileNames.h"
#include "numeric/MathUtility.h"
#include "numeric/VectorUtility.h"
#include "search/GenericSearchChain.h"
#include "search/GenericSearchContext.h"
#include "search/GenericSearchMasses.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>

namespace {

// A record is kept in 81 ints: its own index is its row, and the five equivalence flags
// (-1, 0 or 1 each) share one int in fields of four bits.
constexpr int StoredSize = 81;
constexpr int FlagBits = 4;
// Added to a flag before packing so that -1, 0 and 1 become 7, 8 and 9, which fit an unsigned
// field of four bits; a flag outside -8..7 would spill into its neighbour's field.
constexpr int FlagBias = 8;

VectorSpace RunRecords = declareVectorSpace("Generic SM profiles", 10000);
int SolutionCountPerGroup = 0;

void writeFramedNote(FILE* out, const char* text) {
    std::fprintf(out, "\n\n=============================================\n%s", text);
}

// Divides Norm, the coefficients and the eigenvalues of both generators by their common divisor,
// which leaves each ratio to Norm as it was: Norm 12 with all the other numbers even and a divisor
// of 2 becomes Norm 6. A divisor of 0 or 1 changes nothing, which also keeps the divisions below
// from dividing by zero.
void reduceCharges(SMinfo& SM) {
    int g = SM.Norm;
    for (int v : SM.coefs)
        g = GCD(g, v);
    for (int k = 0; k < 2; k++)
        g = GCD(GCD(g, SM.T2_eig[k]), SM.T3_eig[k]);
    if (g <= 1)
        return;
    SM.Norm /= g;
    for (int& v : SM.coefs)
        v /= g;
    for (int k = 0; k < 2; k++) {
        SM.T2_eig[k] /= g;
        SM.T3_eig[k] /= g;
    }
}

// Lays a chain out as a full record, the layout that getGenericSMRecord gives back. The positions
// are shared with packRecord and unpackRecord, so moving a field means changing all three.
void fillRecord(const SMinfo& SM, int* w) {
    fillChainProfile(SM, w);
    // Two facts share one int: 12 stands for two massless vectors and a degenerate Y charge, 2 for
    // two without the degeneracy.
    w[47] = SM.MasslessVectors + (SM.Ycharge_degeneracy ? 10 : 0);
    std::memcpy(w + 48, SM.Sol, 8 * sizeof(int));
    const GenericSearchRun& run = genericSearchRun();
    // No model number yet; setGenericSMRecordModel puts it in later.
    w[56] = 0;
    w[57] = run.last_gsm;
    w[58] = run.last_Y;
    // The number this record gets if it turns out to be new, counted from 1: with four rows stored
    // it is 5. For a type already known it is not the number of the stored row.
    w[59] = rowCount(&RunRecords) + 1;
    std::memcpy(w + 60, SM.boundaries, 8 * sizeof(int));
    w[68] = SM.ori;
    w[69] = SM.equiv0;
    w[70] = SM.equiv1;
    w[71] = SM.equiv2;
    w[72] = SM.equiv1Y;
    w[73] = SM.equiv2Y;
    w[74] = SM.quark_doublets[0];
    w[75] = SM.quark_doublets[1];
    w[76] = SM.lepton_doublets[0];
    w[77] = SM.lepton_doublets[1];
    std::memcpy(w + 78, SM.anti_quarks, 4 * sizeof(int));
    std::memcpy(w + 82, SM.singlets, 3 * sizeof(int));
    w[85] = run.lastY_nr;
}

// Ints 0 to 58 keep their places, int 59 is dropped, 60 to 68 move down by one, the flags 69 to 73
// become int 68, and 74 to 85 land on 69 to 80. That makes 59 + 9 + 1 + 12 = 81 ints, which must
// agree with StoredSize.
void packRecord(const int* w, int* row) {
    std::memcpy(row, w, 59 * sizeof(int));
    std::memcpy(row + 59, w + 60, 9 * sizeof(int));
    int flags = 0;
    // Flags 1, 0, -1, 0, 0 give the fields 9, 8, 7, 8, 8 from the lowest bits up; the five fields
    // take 20 bits.
    for (int k = 0; k < 5; k++)
        flags |= (w[69 + k] + FlagBias) << (FlagBits * k);
    row[68] = flags;
    std::memcpy(row + 69, w + 74, 12 * sizeof(int));
}

// The reverse of packRecord. The dropped int 59 is rebuilt from the zero-based row index, so row 4
// reads back as record 5.
void unpackRecord(const int* row, int index, int* w) {
    std::memcpy(w, row, 59 * sizeof(int));
    w[59] = index + 1;
    std::memcpy(w + 60, row + 59, 9 * sizeof(int));
    for (int k = 0; k < 5; k++)
        w[69 + k] = ((row[68] >> (FlagBits * k)) & ((1 << FlagBits) - 1)) - FlagBias;
    std::memcpy(w + 74, row + 69, 12 * sizeof(int));
}

// The first 48 profile ints against the image profile; differences written to the error output.
void symmetryProblem(const SMinfo& SM, const int* own, const int* image, const char* title) {
    // A first pass looks for a difference without writing, so that agreeing profiles leave no
    // heading in the error output.
    bool differs = false;
    for (int i = 0; i < 48 && !differs; i++)
        differs = own[i] != image[i];
    if (!differs)
        return;
    writeFramedNote(ERROR_FILE, title);
    for (int i = 0; i < 48; i++)
        if (own[i] != image[i])
            std::fprintf(ERROR_FILE, "i=%d; w=%d, x=%d\n", i, own[i], image[i]);
    printCPD(SM, ERROR_FILE, -1, 1);
}

void writePreModelLine(const SMinfo& SM, int r) {
    GenericSearchContext* ctx = getGenericSearchContext();
    GenericSearchRun& run = genericSearchRun();
    // The even entries of boundaries are the stacks' own labels; the odd ones hold their
    // conjugates and are left out of the line.
    int vars[4] = {SM.boundaries[0], SM.boundaries[2], SM.boundaries[4], SM.boundaries[6]};
    int mults[4] = {SM.mults[0], SM.mults[1], SM.mults[2], SM.mults[3]};
    // The line does not carry this value itself, only a 1 when it vanishes within 1e-7 and a 0
    // otherwise.
    const double rhs = ctx->tadpoleRHS(SM.Nbnd, vars, mults);
    writePreModels("%d %d %d %d %d %d %d %d %d %d %d %d %d %d\n", r, ctx->fileId(), ctx->mipfId(),
                   SM.ori, vars[0], vars[1], vars[2], vars[3], mults[0], mults[1], mults[2],
                   mults[3], std::fabs(rhs) < 1e-7 ? 1 : 0, 0);
    run.PreModelCount++;
    char count[32];
    std::snprintf(count, sizeof count, "%d", run.PreModelCount);
    PrintNoRepeat("Number of pre-models found so far: ", count);
}

// The entry must be 0 to 5, in the pair order of brane_id. Any value but 1 gets the wording with
// the conjugate, so callers have to skip 0 themselves.
const char* identityText(int entry, int value) {
    static const char* const same[6] = {"a and b", "a and c", "a and d",
                                        "b and c", "b and d", "c and d"};
    static const char* const image[6] = {"a and bc", "a and cc", "a and dc",
                                         "b and cc", "b and dc", "c and dc"};
    return value == 1 ? same[entry] : image[entry];
}

} // namespace

// The rows behind this pointer are in the packed layout: past int 58 the positions differ from
// those of a full record, which getGenericSMRecord delivers.
VectorSpace* getGenericSMProfiles() {
    return &RunRecords;
}

// Here r is the zero-based row, one less than the number written to ".pre_models"; record needs
// room for GenericSMRecordSize ints.
void getGenericSMRecord(int r, int* record) {
    unpackRecord(rowOf(&RunRecords, r), r, record);
}

void setGenericSMRecordModel(int r, int nr) {
    // Int 56 lies in the part that packing leaves in place, so it can be written straight into the
    // stored row.
    rowOf(&RunRecords, r)[56] = nr;
}

// Returns true only when the line was written. The first error is kept in the run, so later calls
// write nothing after a failed line, and stopped is set to tell the search to end.
bool writePreModels(const char* fmt, ...) {
    GenericSearchRun& run = genericSearchRun();
    if (!run.preModels || run.preModelsError != 0)
        return false;
    va_list ap;
    va_start(ap, fmt);
    const std::string line = formatText(fmt, ap);
    va_end(ap);
    run.preModelsError = putText(run.preModels, line, getCurrentOutputFileName(".pre_models"));
    if (run.preModelsError == 0)
        return true;
    run.stopped = 1;
    return false;
}

void startGenericSearchRun(FILE* preModels) {
    GenericSearchRun& run = genericSearchRun();
    // The chain in hand stays: its caller may have set it up already.
    const SMinfo chain = run.chain;
    run = GenericSearchRun{};
    run.chain = chain;
    run.preModels = preModels;
    SolutionCountPerGroup = 0;
    // Rows of earlier runs go, so record numbers start again at 1. Only the first ProfileSize ints
    // identify a type: candidates equal in these share one record, whatever the rest of their rows
    // would hold.
    initVectorCollection(&RunRecords, StoredSize, 10000);
    setIdentificationSize(&RunRecords, ProfileSize);
}

// Returns 1 when the candidate is a new spectrum type, 0 when its type is known or it is
// tachyonic. SM is changed on the way: its massless vectors are filled in and its charges reduced,
// both before the record is built from them.
int storeSMdata(SMinfo& SM) {
    GenericSearchContext* ctx = getGenericSearchContext();
    GenericSearchRun& run = genericSearchRun();
    const GenericSearchSettings& settings = genericSearchSettings();
    SolutionCountPerGroup++;
    SM.MasslessVectors = countMasslessAbelianVectors(SM, SM.Sol);
    for (int k = 0; k < 6; k++)
        if (SM.brane_id[k] < 0) {
            writeFramedNote(ERROR_FILE, "Negative brane_id\n");
            printCPD(SM, ERROR_FILE, -1, 1);
        }
    reduceCharges(SM);
    int record[GenericSMRecordSize];
    fillRecord(SM, record);
    // Tachyonic candidates leave here, before they are counted, recorded or written to
    // ".pre_models".
    if (ctx->tachyonic() == 1) {
        if (settings.infoLevel > 1)
            Print("Tachyonic open string spectrum\n");
        return 0;
    }
    if (!ctx->supersymmetric() && settings.infoLevel > 0) {
        Print("TACHYON FREE!!!!!\n");
        printCPD(SM, stdout, -1, 0);
    }
    run.SMCount++;
    VectorSpace* records = &RunRecords;
    // The full record can be looked up among packed rows because both layouts begin with the same
    // 59 ints; ProfileSize must not exceed that.
    int index = findVectorInCollection(records, record);
    const bool fresh = index < 0;
    if (fresh) {
        // The first candidate of a Y group names itself as the group's record. This has to come
        // before packing, or the stored row would keep the number of the previous group.
        if (run.last_Y == 0)
            run.lastY_nr = record[59];
        record[85] = run.lastY_nr;
        int row[StoredSize];
        packRecord(record, row);
        addVectorToCollection(records, row);
        index = rowCount(records) - 1;
        if (SM.equiv1Y == 1)
            symmetryProblem(SM, record, interChange_c(SM), "Symmetry problem (c)\n");
        if (SM.equiv2Y == 1 && SM.Nbnd == 4)
            symmetryProblem(SM, record, interChange_d(SM), "Symmetry problem (d)\n");
        if (settings.infoLevel > 0) {
            Print("\n\n");
            Print("New model type found (total types so far %d; models so far %d)\n",
                  rowCount(records), run.SMCount);
            if (ctx->supersymmetric()) {
                std::printf("Printing\n");
                printCPD(SM, stdout, -1, 0);
            }
        }
    }
    const int r = index + 1;
    // Set only after the record was filled, so the record that starts a group holds -1 in int 57
    // and later new ones hold the starter's number.
    if (run.last_gsm == -1)
        run.last_gsm = r;
    if (run.last_Y == 0)
        run.lastY_nr = r;
    run.last_Y++;
    // Known types get their line too, under the number of the record they share.
    writePreModelLine(SM, r);
    return fresh ? 1 : 0;
}

// An nr of -1 leaves out the model number, and a reason of 1 adds the warning used when the chain
// is printed after an error, perhaps half filled. Output to stdout also depends on the tadpoleInfo
// setting.
void printCPD(const SMinfo& SM, FILE* ofp, int nr, int reason) {
    GenericSearchContext* ctx = getGenericSearchContext();
    if (!ctx || !ofp)
        return;
    if (ofp == stdout && genericSearchSettings().tadpoleInfo == 0)
        return;
    int vars[4] = {SM.boundaries[0], SM.boundaries[2], SM.boundaries[4], SM.boundaries[6]};
    printVec(4, vars, "vars");
    std::fprintf(ofp, "%s", DescriptionOpening);
    if (nr != -1)
        std::fprintf(ofp, "Model nr %d\n", nr);
    std::fprintf(ofp, "CY %d; MIPF %d\n", ctx->fileId(), ctx->mipfId());
    printVecToFile(8, SM.boundaries, "boundaries", ofp);
    std::fprintf(ofp, "Orientifold nr: %d\n", SM.ori);
    ctx->printOrientation(ofp);
    for (int k = 0; k < SM.Nbnd; k++)
        Print("Brane tension for brane nr. %d (label %d): %15.7f\n", k, SM.boundaries[2 * k],
              ctx->tension(SM.boundaries[2 * k]));
    if (reason == 1)
        std::fprintf(ofp, "WARNING: possibly not all the following data apply to this case!\n");
    printVecToFile(SM.Nbnd, SM.types, "types", ofp);
    printVecToFile(SM.Nbnd, SM.mults, "multiplicities", ofp);
    // Identical c and d are left to the loop below, which reports them as such.
    if (SM.equiv0 == 1 && SM.brane_id[5] == 0)
        std::fprintf(ofp, "branes c and d are equivalent\n");
    if (SM.equiv1Y == 1)
        std::fprintf(ofp, "branes c and cc are equivalent\n");
    if (SM.equiv2Y == 1 && SM.Nbnd == 4)
        std::fprintf(ofp, "branes d and dc are equivalent\n");
    for (int k = 0; k < 6; k++)
        if (SM.brane_id[k] != 0)
            std::fprintf(ofp, "branes %s are identical\n", identityText(k, SM.brane_id[k]));
    printVecToFile(4, SM.A, "Chiral antisymmetric tensors", ofp);
    printVecToFile(4, SM.S, "Chiral symmetric tensors", ofp);
    printVecToFile(6, SM.Gamma, "Gamma", ofp);
    printVecToFile(6, SM.Delta, "Delta", ofp);
    char label[64];
    std::snprintf(label, sizeof label, "Y charge coefficients; Norm %d", SM.Norm);
    printVecToFile(4, SM.coefs, label, ofp);
    std::fprintf(ofp, "Generator c: (%d x %d, %d x %d)\n", SM.T2_mult[0], SM.T2_eig[0],
                 SM.T2_mult[1], SM.T2_eig[1]);
    std::fprintf(ofp, "Generator d: (%d x %d, %d x %d)\n", SM.T3_mult[0], SM.T3_eig[0],
                 SM.T3_mult[1], SM.T3_eig[1]);
    std::fprintf(ofp, "Number of massless U(1)'s : %d\n", SM.MasslessVectors);
    printVecToFile(2, SM.quark_doublets, "Quark doublets and mirrors", ofp);
    printVecToFile(2, SM.lepton_doublets, "Lepton doublets and mirrors", ofp);
    printVecToFile(4, SM.anti_quarks, "anti-quarks (u,d) and mirrors", ofp);
    printVecToFile(3, SM.singlets, "Singlets, charges 1,0,-1", ofp);
    if (SM.Ycharge_degeneracy == 1)
        std::fprintf(ofp, "Degenerate Y-charge\n");
    if (SM.MasslessVectors == 0) {
        std::fprintf(ofp, "No extra massless abelian vectors\n");
    } else {
        printVecToFile(4, SM.Sol, "Extra U(1)  ", ofp);
        if (SM.MasslessVectors >= 2)
            printVecToFile(4, SM.Sol + 4, "Extra U(1)'", ofp);
        // Sol has room for two generators of four ints, so any beyond the second is only
        // mentioned.
        if (SM.MasslessVectors > 2)
            std::fprintf(ofp, "One more U(1) not computed\n");
    }
    // A report after an error stops here, without the open sector and with its own end line.
    if (ofp == stderr || ofp == ERROR_FILE) {
        std::fprintf(ofp, "\n--------------- End of spectrum analysis (after error) ----\n\n");
        return;
    }
    ctx->printOpenSector(ofp);
    std::fprintf(ofp, "%s", DescriptionClosing);
}
