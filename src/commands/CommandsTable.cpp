/*
 * Joins two sources into the registered commands: the definitions that the command families hand
 * over through addCommandFamily, and a fixed table that gives each command its mode, hook and
 * place in the order. registerApplicationCommands walks the table once per mode, looks up each
 * row's definition by exact words within its family, and registers it under the current mode and
 * pre-command. Help extenders follow once the commands of their mode exist. The families must
 * therefore be handed over before that call, which does its work only once. At the end,
 * definitions that no row claimed are reported.
 */
#include "commands/CommandsInternal.h"

#include "base/Error.h"
#include "boundary/CrossBound.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <set>
#include <vector>

namespace {

// The modes in which commands can be registered. A new value needs a case in makeModeOf and an
// entry in the list that registerApplicationCommands loops over, otherwise its rows are never
// visited.
enum class Mode { D, SA, T, M, B };
// Plain: an ordinary command (in the Boundary mode: under the full open-string hook); Oriented:
// a Boundary command under the oriented hook; Keyword: a node without handler; Disabled: a
// command disabled as soon as it is registered.
enum class RowKind { Plain, Oriented, Keyword, Disabled };

// One place in the registration. The row carries no handler: words and family together are the key
// to the CommandDefinition that does, and the words must match it exactly, capitals included. A
// definition handed over under another family is not found.
struct CommandRow {
    Mode mode;
    CommandFamily family;
    const char* words;
    // Only Oriented, Keyword and Disabled rows have to name their kind.
    RowKind kind = RowKind::Plain;
    // Read for Keyword rows alone; the other rows take their help text from the definition.
    const char* keywordHelp = "";
};

using M = Mode;
using F = CommandFamily;
using R = RowKind;

// Every application command, mode by mode, in the order of registration. The order fixes the
// mode and hooks each command gets.
const CommandRow commandTable[] = {
    // Default
    {M::D, F::Spectrum, "status"},
    {M::D, F::Spectrum, "compute spectrum"},
    {M::D, F::Spectrum, "compute massless_spectrum"},
    {M::D, F::Spectrum, "compute simple_current_spectrum"},
    {M::D, F::Spectrum, "list"},
    {M::D, F::Spectrum, "unlist"},
    {M::D, F::Spectrum, "total extensions"},
    {M::D, F::Spectrum, "total primaries"},
    {M::D, F::Spectrum, "supersymmetric"},
    {M::D, F::Spectrum, "chiral"},
    {M::D, F::Orientifold, "cancellableTachyon"},
    {M::D, F::Spectrum, "total invariants"},
    {M::D, F::Orientifold, "Total Orientifolds"},
    {M::D, F::Orientifold, "Total All_orientifolds"},
    {M::D, F::Theory, "single"},
    {M::D, F::Theory, "tensor"},
    {M::D, F::Theory, "build non_susy_cy"},
    {M::D, F::Theory, "build cy"},
    {M::D, F::Theory, "list cy"},
    {M::D, F::Tadpole, "branescan"},
    {M::D, F::Tadpole, "build brane_configuration"},
    {M::D, F::Search, "scan instanton"},
    {M::D, F::Search, "set instanton intersection"},
    {M::D, F::Search, "scan tadpoles"},
    {M::D, F::String, "search tachyons"},
    {M::D, F::Scan, "finish"},
    {M::D, F::Scan, "take up"},
    {M::D, F::Spectrum, "browse central_charge"},
    {M::D, F::Spectrum, "display"},
    {M::D, F::Spectrum, "display massless"},
    {M::D, F::Spectrum, "display simple"},
    {M::D, F::Spectrum, "display entry"},
    {M::D, F::Invariants, "set autoselect"},
    {M::D, F::Invariants, "set autoselect off"},
    {M::D, F::Invariants, "show autoselect"},
    {M::D, F::Theory, "h", R::Keyword, "Add coset denominator factor."},
    {M::D, F::Spectrum, "find basis"},
    {M::D, F::Theory, "h cft"},
    {M::D, F::Theory, "h a"},
    {M::D, F::Theory, "h b"},
    {M::D, F::Theory, "h c"},
    {M::D, F::Theory, "h d"},
    {M::D, F::Theory, "h e"},
    {M::D, F::Theory, "h f"},
    {M::D, F::Theory, "h g"},
    {M::D, F::Theory, "h at"},
    {M::D, F::Theory, "h bt"},
    {M::D, F::Theory, "h bc"},
    {M::D, F::Theory, "h ct"},
    {M::D, F::Theory, "h ft"},
    {M::D, F::Theory, "h gt"},
    {M::D, F::Theory, "h u"},
    {M::D, F::Theory, "g", R::Keyword, "Add tensor factor or coset numerator factor."},
    {M::D, F::Theory, "g cft"},
    {M::D, F::Theory, "g minimal"},
    {M::D, F::Theory, "g orbifold"},
    {M::D, F::Theory, "g a"},
    {M::D, F::Theory, "g b"},
    {M::D, F::Theory, "g c"},
    {M::D, F::Theory, "g d"},
    {M::D, F::Theory, "g e"},
    {M::D, F::Theory, "g f"},
    {M::D, F::Theory, "g g"},
    {M::D, F::Theory, "g at"},
    {M::D, F::Theory, "g bt"},
    {M::D, F::Theory, "g bc"},
    {M::D, F::Theory, "g ct"},
    {M::D, F::Theory, "g ft"},
    {M::D, F::Theory, "g gt"},
    {M::D, F::Theory, "g u"},
    {M::D, F::Spectrum, "browse algebras"},
    {M::D, F::Spectrum, "new column"},
    {M::D, F::Browse, "check branching"},
    {M::D, F::Browse, "browse susy"},
    {M::D, F::Browse, "browse Lorentz"},
    {M::D, F::Browse, "Browse permutations"},
    {M::D, F::Search, "browse standard_model"},
    {M::D, F::Fusing, "Initialize"},
    {M::D, F::Tadpole, "initialize simple_solution_stat"},
    {M::D, F::Tadpole, "browse stat_simplesol"},
    {M::D, F::Invariants, "start subgroup"},
    {M::D, F::Theory, "set custom_perm"},
    {M::D, F::Invariants, "set require extension"},
    {M::D, F::String, "select rep"},
    // SingleAlgebra
    {M::SA, F::Theory, "algebra cft"},
    {M::SA, F::Theory, "algebra fcft"},
    {M::SA, F::Theory, "algebra orbifold"},
    {M::SA, F::Theory, "get fcft"},
    {M::SA, F::Theory, "algebra minimal"},
    {M::SA, F::Theory, "algebra", R::Keyword, "Load algebra of type indicated by keyword."},
    {M::SA, F::Theory, "algebra a"},
    {M::SA, F::Theory, "algebra b"},
    {M::SA, F::Theory, "algebra c"},
    {M::SA, F::Theory, "algebra d"},
    {M::SA, F::Theory, "algebra e"},
    {M::SA, F::Theory, "algebra f"},
    {M::SA, F::Theory, "algebra g"},
    {M::SA, F::Theory, "algebra at"},
    {M::SA, F::Theory, "algebra bt"},
    {M::SA, F::Theory, "algebra bc"},
    {M::SA, F::Theory, "algebra ct"},
    {M::SA, F::Theory, "algebra ft"},
    {M::SA, F::Theory, "algebra gt"},
    {M::SA, F::Theory, "algebra u"},
    {M::SA, F::Lie, "browse Cartan"},
    {M::SA, F::Spectrum, "dynkin"},
    {M::SA, F::Lie, "get fp_fusion"},
    {M::SA, F::Lie, "get fcft_shift"},
    {M::SA, F::Lie, "check classes"},
    {M::SA, F::Lie, "Weyl reflection"},
    {M::SA, F::Lie, "Weyl orbit"},
    {M::SA, F::Lie, "Weyl Parity Orbits"},
    {M::SA, F::Lie, "Weyl Group"},
    {M::SA, F::Lie, "Weyl Order"},
    {M::SA, F::Lie, "Weyl Multiply"},
    {M::SA, F::Lie, "Compute Gauss_sum"},
    {M::SA, F::Lie, "Compute Gauss_sum Orbits"},
    {M::SA, F::Theory, "create permutation"},
    {M::SA, F::Lie, "browse twists"},
    {M::SA, F::Lie, "browse etatwists"},
    // Tensor
    {M::T, F::Theory, "reset tensor"},
    {M::T, F::Theory, "reset currents"},
    {M::T, F::Theory, "current"},
    {M::T, F::Browse, "browse chiral_algebra"},
    {M::T, F::Browse, "browse decomposition"},
    {M::T, F::Browse, "browse groundstate"},
    {M::T, F::String, "identify"},
    {M::T, F::Spectrum, "collect extensions"},
    {M::T, F::Theory, "select extension"},
    {M::T, F::Theory, "create CFT"},
    {M::T, F::Theory, "assign extension_number"},
    {M::T, F::String, "compute heterotic"},
    {M::T, F::String, "add filter"},
    {M::T, F::String, "filter random"},
    {M::T, F::String, "reset filter"},
    {M::T, F::String, "compute filter"},
    {M::T, F::String, "name rep"},
    {M::T, F::String, "pattern reset"},
    {M::T, F::String, "pattern algebra"},
    // Modular
    {M::M, F::Search, "search non_susy_sm"},
    {M::M, F::String, "check tachyon"},
    {M::M, F::String, "check tachyon all"},
    {M::M, F::String, "check tachyon oriented"},
    {M::M, F::String, "check tachyon unoriented"},
    {M::M, F::Checks, "grade"},
    {M::M, F::Checks, "check pmat"},
    {M::M, F::ModularData, "s"},
    {M::M, F::ModularData, "pmatrix"},
    {M::M, F::ModularData, "fusion"},
    {M::M, F::ModularData, "simple_fusion"},
    {M::M, F::Checks, "orbit"},
    {M::M, F::Checks, "browse fixed_points"},
    {M::M, F::ModularData, "benchmark fusion"},
    {M::M, F::ModularData, "pfusion"},
    {M::M, F::ModularData, "check fusion"},
    {M::M, F::Checks, "check homomorphism"},
    {M::M, F::ModularData, "compute S_sum"},
    {M::M, F::ModularData, "get schur"},
    {M::M, F::ModularData, "get g_schur"},
    {M::M, F::Checks, "check twists"},
    {M::M, F::Checks, "check simple"},
    {M::M, F::Checks, "check twist_prod"},
    {M::M, F::Invariants, "check invariant"},
    {M::M, F::Checks, "check modular"},
    {M::M, F::Checks, "check unitarity"},
    {M::M, F::Checks, "check hopf"},
    {M::M, F::Checks, "check orbits"},
    {M::M, F::Checks, "check symmetry"},
    {M::M, F::ModularData, "get order"},
    {M::M, F::ModularData, "get weight"},
    {M::M, F::ModularData, "get charge"},
    {M::M, F::ModularData, "get twist"},
    {M::M, F::ModularData, "get conjugate"},
    {M::M, F::Checks, "check conjugates"},
    {M::M, F::Checks, "check fp_conj"},
    {M::M, F::Checks, "compute galois_orbits"},
    {M::M, F::Checks, "compute scale_orbits"},
    {M::M, F::Invariants, "browse integral_spin"},
    {M::M, F::Invariants, "check algebra"},
    {M::M, F::Checks, "search galois_invariants"},
    {M::M, F::Checks, "browse simple_currents"},
    {M::M, F::Browse, "browse stabilizer", R::Disabled},
    {M::M, F::Checks, "browse eta"},
    {M::M, F::Checks, "check eta"},
    {M::M, F::Browse, "browse Lie"},
    {M::M, F::Browse, "browse CFT"},
    {M::M, F::Spectrum, "dimension"},
    {M::M, F::Lie, "expand"},
    {M::M, F::Spectrum, "indices"},
    {M::M, F::String, "browse heterotic"},
    {M::M, F::String, "browse heterotic decomposition"},
    {M::M, F::String, "browse heterotic flipped"},
    {M::M, F::String, "browse heterotic flipped decomposition"},
    {M::M, F::String, "browse type-II"},
    {M::M, F::String, "browse type-II decomposition"},
    {M::M, F::String, "browse type-II flipped"},
    {M::M, F::String, "browse type-II flipped decomposition"},
    {M::M, F::Scan, "collect MIPF_data"},
    {M::M, F::Scan, "scan MIPF_data"},
    {M::M, F::Scan, "collect hodge_numbers"},
    {M::M, F::Scan, "scan hodge_numbers"},
    {M::M, F::Scan, "account heterotic"},
    {M::M, F::String, "record tachyon-free"},
    {M::M, F::Spectrum, "total simple_currents"},
    {M::M, F::ModularData, "Compute S_analytic"},
    {M::M, F::Checks, "Check P-Gauss"},
    {M::M, F::ModularData, "get S_fix"},
    {M::M, F::ModularData, "get S_ola"},
    {M::M, F::Invariants, "search MIPF extension"},
    {M::M, F::Invariants, "search MIPF automorphism"},
    {M::M, F::Invariants, "search MIPF built_in"},
    {M::M, F::Invariants, "search MIPF simple_current"},
    {M::M, F::Invariants, "search MIPF"},
    {M::M, F::Invariants, "select simple_current_invariant"},
    {M::M, F::Invariants, "select invariant"},
    {M::M, F::Invariants, "generate simple_current_invariants"},
    {M::M, F::Invariants, "collect simple_current_invariants"},
    {M::M, F::Invariants, "Scan Simple_current_invariants"},
    {M::M, F::Invariants, "Scan Invariants"},
    {M::M, F::Invariants, "select conjugation_invariant"},
    {M::M, F::Invariants, "select exceptional_invariant"},
    {M::M, F::Boundary, "select diagonal_invariant"},
    {M::M, F::Invariants, "conjugate"},
    {M::M, F::Invariants, "transpose"},
    {M::M, F::Invariants, "make bulk exceptional"},
    {M::M, F::Invariants, "browse bulk_invariant"},
    {M::M, F::Invariants, "browse MIPF"},
    {M::M, F::Invariants, "reset selection"},
    {M::M, F::Invariants, "reset invariants"},
    {M::M, F::Invariants, "set require left"},
    {M::M, F::Invariants, "set require right"},
    {M::M, F::Invariants, "set present left"},
    {M::M, F::Invariants, "set present right"},
    {M::M, F::Invariants, "set forbid left"},
    {M::M, F::Invariants, "set forbid right"},
    {M::M, F::Invariants, "set selection automorphism"},
    {M::M, F::Invariants, "show selection criteria"},
    {M::M, F::Invariants, "set loop_command"},
    {M::M, F::Invariants, "store"},
    {M::M, F::Invariants, "browse invariants"},
    {M::M, F::Invariants, "multiply"},
    {M::M, F::Invariants, "multiply close"},
    {M::M, F::Invariants, "multiply close display"},
    {M::M, F::Invariants, "Check Compare_algebras"},
    {M::M, F::ModularData, "get permutation"},
    {M::M, F::ModularData, "compute permutations"},
    {M::M, F::Invariants, "set Primary_selection tachyons"},
    {M::M, F::Invariants, "set Primary_selection vacuum"},
    {M::M, F::Invariants, "set Primary_selection massless"},
    // Boundary
    {M::B, F::Boundary, "get class_alg", R::Oriented},
    {M::B, F::Boundary, "get reflection", R::Oriented},
    {M::B, F::Boundary, "check oriented_annulus", R::Oriented},
    {M::B, F::Boundary, "browse boundary", R::Oriented},
    {M::B, F::Boundary, "browse reps boundary", R::Oriented},
    {M::B, F::Boundary, "browse orbit boundary", R::Oriented},
    {M::B, F::Boundary, "browse conjugation boundary", R::Oriented},
    {M::B, F::Boundary, "browse orbit Ishibashi", R::Oriented},
    {M::B, F::Boundary, "browse Ishibashi", R::Oriented},
    {M::B, F::Orientifold, "browse current Orientifold", R::Oriented},
    {M::B, F::Orientifold, "browse Orientifolds", R::Oriented},
    {M::B, F::Orientifold, "identify Orientifold", R::Oriented},
    {M::B, F::String, "browse type-I", R::Oriented},
    {M::B, F::Boundary, "check completeness", R::Oriented},
    {M::B, F::Boundary, "check reflection", R::Oriented},
    {M::B, F::Boundary, "browse signs", R::Oriented},
    {M::B, F::Boundary, "total boundaries", R::Oriented},
    {M::B, F::Boundary, "total ishibashi", R::Oriented},
    {M::B, F::Boundary, "get bfusion", R::Oriented},
    {M::B, F::Boundary, "get NIMrep", R::Oriented},
    {M::B, F::Boundary, "check NIMrep", R::Oriented},
    {M::B, F::Boundary, "Intersect", R::Oriented},
    {M::B, F::Boundary, "check UNIMrep moebius"},
    {M::B, F::Boundary, "check UNIMrep klein"},
    {M::B, F::Boundary, "check trace_formula"},
    {M::B, F::Boundary, "get crosscap"},
    {M::B, F::Boundary, "browse metric"},
    {M::B, F::Boundary, "check closed"},
    {M::B, F::Boundary, "check open"},
    {M::B, F::Boundary, "check klein"},
    {M::B, F::Boundary, "check full_open"},
    {M::B, F::Boundary, "check annulus"},
    {M::B, F::Tadpole, "reset tadpole"},
    {M::B, F::Tadpole, "browse tadpole equations"},
    {M::B, F::Tadpole, "browse tadpole kernel"},
    {M::B, F::Tadpole, "browse tadpole bounds"},
    {M::B, F::Tadpole, "check CP"},
    {M::B, F::Tadpole, "browse brane-spectrum"},
    {M::B, F::Tadpole, "check CP_instanton"},
    {M::B, F::Tadpole, "check tadpole solution"},
    {M::B, F::Tadpole, "check tadpole parameters"},
    {M::B, F::Boundary, "search boundaries"},
    {M::B, F::Boundary, "search NIMrep"},
    {M::B, F::Boundary, "Localize crosscap"},
    {M::B, F::Boundary, "Localize boundary"},
    {M::B, F::Orientifold, "search Moebius"},
    {M::B, F::Orientifold, "search crosscap"},
    {M::B, F::Boundary, "try boundary"},
    {M::B, F::Boundary, "assemble"},
    {M::B, F::Tadpole, "solve tadpole"},
    {M::B, F::Tadpole, "solve tadpole SCB"},
    {M::B, F::Tadpole, "solve tadpole simple"},
    {M::B, F::Orientifold, "set kleinbottle"},
    {M::B, F::Boundary, "reset boundary_search"},
    {M::B, F::Tadpole, "fix CPmult"},
    {M::B, F::Tadpole, "solve tadpole loops"},
    {M::B, F::Tadpole, "solve tadpole bounds"},
    {M::B, F::Tadpole, "solve tadpole kernel"},
    {M::B, F::Boundary, "klein"},
    {M::B, F::Boundary, "moebius"},
    {M::B, F::Boundary, "annulus"},
    {M::B, F::Orientifold, "select klein"},
    {M::B, F::Orientifold, "select klein nr"},
    {M::B, F::Orientifold, "select boundary_set"},
    {M::B, F::Orientifold, "search Klein_bottle"},
    {M::B, F::Orientifold, "search Klein_bottle kbc"},
    {M::B, F::Orientifold, "search Klein_bottle trace"},
    {M::B, F::Orientifold, "search Klein_bottle all"},
    {M::B, F::Orientifold, "reset Orientifold"},
    {M::B, F::Orientifold, "set crosscap_signs"},
    {M::B, F::Tadpole, "browse CP"},
    {M::B, F::Boundary, "reset bulk"},
    {M::B, F::Orientifold, "compute boundary permutations"},
    {M::B, F::Search, "search sm_solution"},
    {M::B, F::Search, "search generic_sm"},
    {M::B, F::Search, "search standard_model"},
    {M::B, F::Orientifold, "collect orientifolds"},
    {M::B, F::Orientifold, "select orientifold"},
    {M::B, F::Orientifold, "check susy_locality"},
};

// Ties a command's words to the closing text of a failed background run. The words must also occur
// in commandTable, which reportUnplacedDefinitions checks.
struct DriverEnd {
    const char* words;
    const char* end;
};

constexpr const char* NothingSearched = "Nothing searched";
constexpr const char* NothingScanned = "Nothing scanned";

// The commands that search, scan or browse the models, and the end a background run that one of
// them fails names: its refusals (a theory it cannot search, a limit, its files) are no error of
// the line typed. A driver that stops part way says so itself ("Search not completed", "Scan not
// completed").
const DriverEnd driverEnds[] = {
    {"search generic_sm", NothingSearched},  {"search non_susy_sm", NothingSearched},
    {"search standard_model", NothingSearched}, {"search sm_solution", NothingSearched},
    {"branescan", NothingScanned},           {"scan tadpoles", NothingScanned},
    {"scan instanton", NothingScanned},      {"scan hodge_numbers", NothingScanned},
    {"collect hodge_numbers", NothingScanned}, {"scan MIPF_data", NothingScanned},
    {"collect MIPF_data", NothingScanned},   {"browse standard_model", "Nothing browsed"},
};

// Looks for the full words, so "scan MIPF_data" yields "Nothing scanned" while a longer or shorter
// command does not inherit it.
const char* driverEndOf(const char* words) {
    for (const DriverEnd& d : driverEnds)
        if (std::strcmp(d.words, words) == 0)
            return d.end;
    // Null is the normal answer for commands that are no drivers; registerRow then sets no
    // background end.
    return nullptr;
}

// Help to be added to a command that is already registered. The words have to be those of a
// registered row in full: an extender for "g" belongs to the keyword node and not to "g minimal",
// which has its own entry.
struct ExtenderRow {
    Mode mode;
    CommandFamily family;
    const char* words;
    HLP hlp;
};

// Attached after the commands of their mode.
const ExtenderRow extenderTable[] = {
    {M::D, F::Spectrum, "list", HLP_restore},
    {M::D, F::Spectrum, "unlist", HLP_restore},
    {M::D, F::Spectrum, "compute massless_spectrum", HLP_restricted_spectrum},
    {M::D, F::Spectrum, "compute simple_current_spectrum", HLP_restricted_spectrum},
    {M::D, F::Spectrum, "new column", HLP_newcol},
    {M::D, F::Browse, "browse susy", HLP_susy},
    {M::D, F::Theory, "h", HLP_types},
    {M::D, F::Theory, "g", HLP_types},
    {M::D, F::Theory, "g minimal", HLP_minimal},
    {M::SA, F::Theory, "algebra", HLP_algebra},
    {M::SA, F::Theory, "algebra minimal", HLP_minimal},
    {M::SA, F::Lie, "browse etatwists", HLP_twists},
    {M::T, F::Browse, "browse decomposition", HLP_decomp},
    {M::T, F::Browse, "browse groundstate", HLP_decomp},
    {M::T, F::Theory, "create CFT", HLP_create},
    {M::T, F::Theory, "current", HLP_current},
    {M::M, F::Invariants, "select", HLP_bulk},
    {M::M, F::Invariants, "conjugate", HLP_bulk},
    {M::M, F::Invariants, "make bulk exceptional", HLP_bulk},
    {M::M, F::Invariants, "browse bulk_invariant", HLP_bulk},
    {M::M, F::ModularData, "pfusion", HLP_pfusion},
    {M::M, F::ModularData, "fusion", HLP_fusion},
    {M::M, F::ModularData, "pmatrix", HLP_pmatrix},
    {M::M, F::ModularData, "s", HLP_s},
    {M::M, F::Checks, "check unitarity", HLP_s},
    {M::M, F::Checks, "check twists", HLP_check_twists},
    {M::B, F::Boundary, "reset bulk", HLP_bulk},
};

// Names a kind of parameter and the converter that reads it. Parameter strings of the definitions
// use these names, as in "[field i]".
struct ArgumentType {
    const char* name;
    CONV converter;
    const char* description;
};

// An entry is installed only if its name has no conversion yet, so adding a line here does not
// override an existing one.
const ArgumentType argumentTypes[] = {
    {"current", CONV_getCurrent, "Simple current"},
    {"fcur", CONV_getfcur, "Simple current in tensor factor"},
    {"fprim", CONV_getffield, "CFT primary in tensor factor"},
    {"field", CONV_getLabel, "Primary field label"},
    {"simple_root", CONV_getRoot, "Simple root"},
    {"N_susy", CONV_getN_susy, "Number of supersymmetries"},
    {"level", CONV_getlevel, "Level (central charge)"},
    {"radius", CONV_getradius, "Circle radius (defined as number of primaries)"},
    {"rank", CONV_getrank, "Rank of horizontal algebra"},
    {"dim", CONV_getdim, "Space-time dimension in superstring mode"},
    {"bound", CONV_getBound, "Boundary label"},
    {"Ishibashi", CONV_getIshibashi, "Ishibashi label"},
};

// A family may arrive in parts, each handed over on its own.
using FamilyParts = std::vector<std::span<const CommandDefinition>>;

// Relies on Fusing being the last enumerator and on the values running from 0 without gaps. A
// family added after Fusing would index past the end of the array, so the constant has to follow
// the enum.
constexpr std::size_t FamilyCount = static_cast<std::size_t>(CommandFamily::Fusing) + 1;
// Holds views, not copies: the arrays behind them stay with the families and must live as long as
// these lists are used.
std::array<FamilyParts, FamilyCount> families{};
// The words of the rows registered so far, keyword nodes included, in order of registration. The
// extenders consult it, and registeredApplicationCommands exposes it.
std::vector<const char*> registered;
// Identifies definitions by address. This works because definitionOf and reportUnplacedDefinitions
// both walk the same handed-over arrays, so one definition has one address throughout.
std::set<const CommandDefinition*> used;

// Returns a reference because addCommandFamily appends through it.
FamilyParts& familyOf(CommandFamily family) {
    return families[static_cast<std::size_t>(family)];
}

// Searches the parts in the order they were handed over, and the first match wins. A second
// definition with the same words in the family stays out of the used set and is reported at the
// end.
const CommandDefinition* definitionOf(const CommandRow& row) {
    for (std::span<const CommandDefinition> part : familyOf(row.family))
        for (const CommandDefinition& def : part)
            if (std::strcmp(def.words, row.words) == 0)
                return &def;
    // Null is no error here; registerRow skips the row.
    return nullptr;
}

// A keyword node is made only once its family has a command beneath it.
bool hasCommandsBelow(const CommandRow& row) {
    // The match needs the keyword followed by a space: for "h", "h cft" counts but "help" would
    // not. The index is within the string, because strncmp has just found the first length
    // characters equal, so the next one is at worst the terminator.
    const std::size_t length = std::strlen(row.words);
    for (std::span<const CommandDefinition> part : familyOf(row.family))
        for (const CommandDefinition& def : part)
            if (std::strncmp(def.words, row.words, length) == 0 && def.words[length] == ' ')
                return true;
    return false;
}

// Compares words alone, without the mode. A command registered under an earlier mode is found as
// well, so the caller checks the mode itself.
bool isRegistered(const char* words) {
    for (const char* w : registered)
        if (std::strcmp(w, words) == 0)
            return true;
    return false;
}

// Leaves existing conversions alone, so a type of the same name that was set up earlier keeps its
// converter.
void registerArgumentTypes() {
    for (const ArgumentType& type : argumentTypes)
        if (!findConversion(type.name))
            getConversion(type.name, makeConversionMethod(type.converter, 'i', type.description));
}

// Shared by the Modular and Boundary modes, so that the two refusals cannot drift apart.
constexpr const char* NoModularData = "No modular data; type \"compute spectrum\" first.";

// Supplies the mode that the following registrations belong to. Except for the default mode, each
// call makes a new one and overwrites the variable that holds it, so a second call would leave the
// commands registered earlier tied to a mode that the variable no longer points to. Each mode is
// therefore made once.
ModeType* makeModeOf(Mode mode) {
    switch (mode) {
    // The default mode already exists and is only fetched.
    case Mode::D:
        return getDefaultMode();
    // The refusal names the command that switches the mode, so a user left in the other mode
    // after a product or a single algebra knows the way back.
    case Mode::SA:
        // The mode is both stored and returned: the caller makes it current, while the stored
        // pointer gives access to it afterwards.
        return SingleAlgebraMode = makeMode(
                   "Command only works in single algebra mode; type \"single\" to return to it.");
    case Mode::T:
        return TensorMode =
                   makeMode("Command only works in tensor mode; type \"tensor\" to enter it.");
    case Mode::M:
        return ModularMode = makeMode(NoModularData);
    // The Boundary mode is off exactly while the Modular mode is (they are switched together),
    // so its commands are refused as the Modular ones are: one message, no question about two.
    case Mode::B:
        BoundaryMode = makeMode(NoModularData);
        // The refusal function is attached before the mode is returned, hence before any Boundary
        // command is registered under it.
        addModeFunction(BoundaryMode, refuseBoundaryCommand);
        return BoundaryMode;
    }
    // Not reached for the five enumerators; it gives a value that is none of them the default
    // mode.
    return getDefaultMode();
}

// Chooses what runs ahead of a command. "browse boundary" is an Oriented row and gets
// initializeOrientedOpenString; "check klein" is Plain and gets initializeOpenString.
PRECOM hookOf(const CommandRow& row) {
    // The mode is tested first, so the row kind has no influence on the hook outside the Boundary
    // mode.
    if (row.mode != Mode::B)
        return nullptr;
    return row.kind == RowKind::Oriented ? initializeOrientedOpenString : initializeOpenString;
}

// A row whose command has not been handed over (yet) is skipped.
void registerRow(const CommandRow& row) {
    // Keyword rows come first because they have no definition: definitionOf would find none and
    // the node would be dropped without a word.
    if (row.kind == RowKind::Keyword) {
        // Looks at the definitions handed over, not at those already registered, so a keyword can
        // stand before its commands, as "h" does, or after some of them, as "algebra" does.
        if (!hasCommandsBelow(row))
            return;
        // No parameters and a null handler: the node contributes its help text and nothing to run.
        initCommand(row.words, "", nullptr, row.keywordHelp);
        registered.push_back(row.words);
        return;
    }
    // Skipping before anything is set leaves no trace of the row: it is missing from the
    // registered list, so its extenders are passed over too.
    const CommandDefinition* def = definitionOf(row);
    if (!def)
        return;
    // The pre-command is a current setting that initCommand works under, so it is set for each
    // row, to null where no hook is wanted. Otherwise a command could take over the hook of the
    // row before it.
    setCurrentPreCommand(hookOf(row));
    initCommand(def->words, def->parms, def->exec, def->help);
    // Follows initCommand, since the end is attached by words to a command that has to exist. For
    // "branescan" the text is "Nothing scanned"; for most rows there is none.
    if (const char* end = driverEndOf(row.words))
        setBackgroundEnd(row.words, end);
    // The command is registered first and then switched off, so it still counts as placed and
    // appears in the registered list. "browse stabilizer" is such a row.
    if (row.kind == RowKind::Disabled)
        disableCommand(row.words);
    // Marks the definition as placed; without this reportUnplacedDefinitions would raise an alert
    // for it.
    used.insert(def);
    registered.push_back(row.words);
}

// Runs after the rows of the mode, because isRegistered must already know them. An extender whose
// command was not handed over is passed by, so help is not added to a command that does not exist.
void attachExtenders(Mode mode) {
    for (const ExtenderRow& ext : extenderTable)
        if (ext.mode == mode && isRegistered(ext.words))
            addHelp(ext.words, ext.hlp);
}

// Registers one mode from start to finish. The mode must be current before the first row, since
// the rows themselves do not pass it to initCommand.
void registerMode(Mode mode) {
    setCurrentMode(makeModeOf(mode));
    // Filters the whole table on each pass, so the order within a mode is the order of the rows,
    // while the order of the modes comes from the caller. Rows of one mode need not be adjacent.
    for (const CommandRow& row : commandTable)
        if (row.mode == mode)
            registerRow(row);
    // Clears the hook of the last row, so that what is registered afterwards, such as the fusing
    // commands, does not run under an open-string hook.
    setCurrentPreCommand(nullptr);
    attachExtenders(mode);
}

// A definition without a row would never be registered; say so rather than lose it.
void reportUnplacedDefinitions() {
    // Uses the used set and is therefore meaningful only after all modes have been registered;
    // earlier it would report commands whose turn had not come. A definition ends up here if its
    // words differ from the row, if it sits in another family, or if it repeats an earlier one.
    for (const FamilyParts& family : families)
        for (std::span<const CommandDefinition> part : family)
            for (const CommandDefinition& def : part)
                if (!used.count(&def))
                    Alert("registerApplicationCommands", 1, 212404,
                          "Command \"%s\" has no place in the command table", def.words);
    // This check is against the table and not the registered list: a driver whose family was not
    // handed over raises no alert, but a misspelled or renamed entry does.
    for (const DriverEnd& d : driverEnds)
        if (std::none_of(std::begin(commandTable), std::end(commandTable),
                         [&](const CommandRow& row) { return std::strcmp(row.words, d.words) == 0; }))
            Alert("registerApplicationCommands", 2, 212404,
                  "Command \"%s\" has an end but no place in the command table", d.words);
}

} // namespace

// May be called several times for one family; the parts are kept in the order of the calls. A part
// added after registerApplicationCommands has run is stored but not registered, as the table is
// walked only once.
void addCommandFamily(CommandFamily family, std::span<const CommandDefinition> commands) {
    if (!commands.empty())
        familyOf(family).push_back(commands);
}

// A view of the live list, to be taken after registration: it is empty before, and an append may
// move the storage it points to. Rows that were skipped are absent.
std::span<const char* const> registeredApplicationCommands() {
    return registered;
}

// The entry point. Everything it needs from the families has to be in place when it is first
// called.
void registerApplicationCommands() {
    // Guards against a second run, which would register every command again and replace the mode
    // objects.
    static bool done = false;
    if (done)
        return;
    done = true;
    // Comes before the commands, so that the type names in their parameter strings are known when
    // initCommand receives them.
    registerArgumentTypes();
    // The order given here is the order of registration across modes. It matters beyond
    // appearance, since makeModeOf creates the modes on the way.
    for (Mode mode : {Mode::D, Mode::SA, Mode::T, Mode::M, Mode::B})
        registerMode(mode);
    // Follows the table, with the pre-command already cleared by the last registerMode. The
    // current mode is then still the Boundary mode.
    registerFusingCommands();
    // Leaves the default mode current, so that a command registered later by other code does not
    // fall under the Boundary mode.
    setCurrentMode(getDefaultMode());
    // Last, when the set of placed definitions is complete.
    reportUnplacedDefinitions();
}
