/*
 * Prints the longer explanations that go with the commands, as fixed texts that depend on no
 * argument, mode or computed result. The strings go to Print one after another. Three pages are
 * put together from others: the one on P ends with the parameters of S, the one on loading an
 * algebra ends with the list of types, and the one on checking twists begins with the definitions
 * of the twists. A change to such a shared text shows up in both places. No state is kept, so the
 * functions can be called in any order.
 */
#include "commands/Commands.h"

#include "base/Output.h"

#include <initializer_list>

namespace {

// Adds nothing between or after the strings, so each line break has to be written in the text. Two
// strings on one source line print the same as one joined string.
void lines(std::initializer_list<const char*> texts) {
    // The text is an argument and not the format, so a percent sign in a help text is printed as
    // it stands.
    for (const char* t : texts)
        Print("%s", t);
}

} // namespace

// The names seem swapped because two conjugations cancel: "Conjugation" on top of the implicit one
// leaves the diagonal invariant, while "Diagonal" keeps just the implicit one, the Cardy case.
void HLP_bulk() {
    lines({"    ALL invariants are implicitly charge conjugated in boundary\n",
           "    and crosscap computations. Hence the \"Diagonal\" invariant\n",
           "    gives the Cardy case, and \"Conjugation\" gives the diagonal\n",
           "    invariant, for which there is no built-in algorithm.\n",
           "    Closed string spectra are computed without this implicit\n",
           "    conjugation; there \"Conjugation\" really means charge\n",
           "    conjugation: \"Diagonal\" really means diagonal."});
}

// Both examples sit exactly on the limit, since 16 + 16 = 32. The symmetrization can matter for
// the first one only, where left and right are the same type.
void HLP_susy() {
    lines({"    D:    Space time dimension (should be at least 2).\n",
           "    sym:  1 symmetric, -1 antisymmetric, 0 no symmetrization\n",
           "          (the default).\n",
           "\n",
           "    The chiral supersymmetries of the left and the right\n",
           "    world-sheet side are given as the number of supercharges:\n",
           "       16, 8, 4, 2 or 0,\n",
           "    or as Fn, where n is a number of fermions.\n",
           "    Each may be followed by \"+\" or \"-\" to fix its chirality.\n",
           "    Left plus right may not exceed 32 supercharges.\n",
           "\n",
           "    The multiplets are labelled by:\n",
           "       V:  vector multiplet\n",
           "       M:  matter multiplet\n",
           "       0:  the multiplet of the identity (graviton)\n",
           "       S:  spinor multiplet\n",
           "    each optionally followed by its chirality \"+\" or \"-\".\n",
           "\n",
           "    Examples:\n",
           "       browse susy 10 16+ 16+    type IIB in ten dimensions\n",
           "       browse susy 10 16+ 16-    type IIA in ten dimensions\n",
           "\n",
           "    The first example shows the multiplets of the chiral\n",
           "    supersymmetries 16+ on both sides, the second those\n",
           "    of opposite chiralities.\n",
           "\n",
           "    Parameters that are absent are scanned:\n",
           "       no parameters:       all dimensions and all types\n",
           "       D only:              all types in dimension D\n",
           "       D and left type:     all right types that can\n",
           "                            accompany the left type\n",
           "       D, left and right:   the multiplets of that type\n",
           "\n",
           "    Without \"+\" or \"-\" both chiralities are shown\n",
           "    where the dimension distinguishes them.\n",
           "    In odd dimensions there is no chirality and\n",
           "    \"+\" and \"-\" are ignored.\n",
           "    The symmetrization sym applies to identical\n",
           "    left and right types only.\n",
           "    The multiplets are listed with their degrees of freedom.\n"});
}

// The initial 0 lies outside the range 3 to 10 and so can stand for "not set", in which case the
// first factor decides. The range is the one quoted in HLP_super.
void HLP_space_dim() {
    lines({"    The dimension \"D\" should be between 3 and 10.\n",
           "    The default value (0 initially, not selectable) \n",
           "    is given by the maximal SO(D) factor contained in the\n",
           "    first tensor factor.\n"});
}

// With the example command and a fourth factor, that factor would show rat too, because the last
// column given is repeated. With no column at all, each factor shows its label.
void HLP_decomp() {
    lines({"    The parameter col_i fixes the information that is shown\n",
           "    for tensor factor i. Its value is the name of a column\n",
           "    of the spectrum table of that factor, for instance\n",
           "       browse decomp 100 dim rat rat\n",
           "    shows the dimension of the first factor and the rational\n",
           "    conformal weights of the second and third.\n",
           "    An absent col_i repeats the last one given, or \"label\"\n",
           "    when none is given.\n"});
}

// A value that is too small does no lasting harm, as it is raised when needed; one that is too
// large costs memory. The 20 concerns the accuracy of S and is not a limit on the parameter.
void HLP_maxrank() {
    lines({"    Maximal rank is used internally for array allocation,\n",
           "    and is automatically increased if necessary.\n",
           "    Keep this parameter as small as possible to avoid\n",
           "    excessive memory allocation. \n",
           "    The computation of S becomes inaccurate for ranks larger than 20.\n"});
}

// The choice is between work and memory. Elements within a simple current orbit differ by a phase,
// so one computed element serves the whole orbit; with 0, a theory of 100 fields needs all 100 x
// 100 pairs. A value of 3 acts as 2.
void HLP_use_orbits() {
    lines({"    This parameter determines whether simple current orbits\n",
           "    are used in the computation of modular matrices.\n", "    Possible values:\n",
           "       0: orbits are ignored; every matrix element is\n",
           "          computed for each pair of fields;\n",
           "       1: orbits are used, but the matrix elements are\n", "          not stored;\n",
           "       2: orbits are used and the matrix elements are\n", "          stored.\n",
           "    Larger values act as 2. Changing this parameter\n",
           "    erases all modular data.\n"});
}

// The two totals differ by 8, the central charge of E_8 at level 1. For D = 4 they are 26 - 4 = 22
// with the E_8 factor present and 18 - 4 = 14 with it implied.
void HLP_super() {
    lines({"    This enables spectrum analysis for CFT's that can be\n",
           "    interpreted as heterotic or type-II strings in D=3 to 10\n",
           "    space-time dimensions. The first tensor factor must be\n",
           "    B_4, D_5, B_5, D_6, B_6, D_7, B_7 or D_8 at level 1,\n",
           "    describing the space-time fermions.\n",
           "    The total central charge must be 26-D, with an E_8\n",
           "    level 1 factor for the heterotic case; when the total\n",
           "    is 18-D, the E_8 level 1 factor is implicit.\n",
           "    Otherwise the spectrum is analysed as a plain CFT.\n"});
}

// Mixing NS with R would spoil the world-sheet supersymmetry of the product. For two graded
// factors, NS-NS and R-R remain of the four combinations.
void HLP_graded() {
    lines({"    When this switch is on tensor products are computed that\n",
           "    combine only purely NS or purely R sectors of the graded\n", "    factors.\n",
           "    A factor is graded with the command \"grade\".\n",
           "    N=2 minimal models are graded automatically.\n",
           "    Factors that are not graded are tensored normally.\n",
           "    When the switch is off all factors are tensored\n",
           "    normally. Changing this switch erases all modular\n", "    data.\n"});
}

// The modular matrix S connects each field with all the others, so a list cut down to some of the
// fields is not enough for it.
void HLP_restricted_spectrum() {
    lines({"    If the spectrum computation is limited to massless states or\n",
           "    simple currents, modular properties do not work afterwards;\n",
           "    they need the full spectrum (\"compute spectrum\").\n",
           "    In single algebra mode the full spectrum is always\n", "    computed.\n",
           "    The command \"display massless\" always computes the full\n", "    spectrum.\n"});
}

// The short forms act on both tables at once, whereas "Table" names one. HLP_newcol describes the
// other case, a column that goes only into the table of the current mode.
void HLP_restore() {
    lines({"    Valid choices for \"column\" are those listed by the command\n",
           "    \"Table info spectrum\". The \"list\" and \"unlist\" \n",
           "    commands are in fact short forms for \"Table suppress Spectrum [col.]\"\n",
           "    or \"Table restore Spectrum [col.]\" plus the same for TensorSpectrum\n"});
}

// The replacement works on the text of the expression before it is evaluated: in row 3 the example
// 2*# becomes 2*3 and shows 6.
void HLP_newcol() {
    lines({"    The column is added to the \"Spectrum\" or \"TensorSpectrum\" table,\n",
           "    whichever belongs to the current mode.\n",
           "    The name of the column is also its header.\n",
           "    The expression is evaluated for each row i, with every\n",
           "    \"#\" in it replaced by i, and its value is shown in the\n", "    column.\n",
           "    Example: new column twice 2*#\n"});
}

// The warning about labels matters for anyone who has noted field numbers of the coset: they need
// not mean the same field once the theory is stored.
void HLP_create() {
    lines({"    Add the current coset/tensor theory as a new CFT to the\n",
           "    store. It is stored on an equal footing with the affine\n",
           "    algebras, and can be tensored with anything in store.\n",
           "    Note that the labels of the fields usually change,\n",
           "    because the fields of a coset are regrouped into\n", "    simple current orbits.\n",
           "    The new CFT is selected with \"algebra cft [name]\".\n"});
}

void HLP_current() {
    lines({"    Current_i must be a valid current in the i-th factor\n",
           "    Currents are labelled 0-N, where 0 is the identity\n",
           "    and N the order of the center.\n",
           "    The current label is the one shown by `show labels'.\n"});
}

// Each further parameter narrows the output. In SU(2) level 1, with the fields 0 and 1, the labels
// 1 1 give (0), so 1 1 0 gives the coefficient 1 and 1 1 1 gives 0.
void HLP_fusion() {
    lines({"    No parameters:                display all\n",
           "    One parameter  (i):           display i x (all)\n",
           "    Two parameters (i)(j):        display i x j = sum N_i_j^k (k)\n",
           "    Three parameters (i)(j)(k):   display N_i_j^k\n",
           "    A negative label -i stands for the conjugate of field i.\n"});
}

// The octal escape 057 prints a slash. Written this way, the source has no star followed by a
// slash, which would end a block comment placed around the function. Unlike fusion coefficients,
// the Y can be negative.
void HLP_pfusion() {
    lines({"    Definition: Y_(i,j,k)=Sum_n S_in P_jn (P_kn)^*\057 S_0n \n",
           "       (see \"help pmatrix\" for the definition of P)\n\n",
           "    No parameters:                display all\n",
           "    One parameter  (i):           display i x (all)\n",
           "    Two parameters (i)(j):        display i x j = sum N_i_j^k (k)\n",
           "    Notation: (i) x (j) = Sum_k Y_i_j^k (k) \n"});
}

// Also printed as the end of HLP_pmatrix, so what it says about the parameters has to hold for P
// as well.
void HLP_s() {
    lines({"    No parameters:           display all\n",
           "    One parameter  (i):      display row i\n",
           "    Two parameters (i)(j):   display row S(i,j)\n"});
}

void HLP_pmatrix() {
    // This string is itself the format of Print, unlike those given to lines, so a percent sign
    // added here would have to be doubled.
    Print("    Definition: P=T^(1/2) S T^2 S T^(1/2)\n");
    HLP_s();
}

// Also the second half of HLP_algebra. The example for U agrees with the rule above it: SU(2) at
// level k has k + 1 primaries, which is 2 at level 1.
void HLP_types() {
    lines({"    The following algebra types are allowed:\n\n",
           "    type = A-E (untwisted affine Lie algebras)\n",
           "    type = At, Bt, Ct, Ft, Gt (twisted affine Lie algebras)\n",
           "    type = Bc (twisted B-tilde)\n", "    type = U  (U(1))\n\n",
           "    All types except U require two parameters, rank and level\n",
           "    Type U has only one parameter, namely the number of primaries.\n",
           "    (For example, `Algebra U 2' is SU(2) level 1)\n\n"});
}

void HLP_algebra() {
    lines({"    In Single Algebra mode this command automatically\n",
           "    computes the spectrum and enables the computation of \n",
           "    modular properties when available. To display the\n",
           "    spectrum use the command `Display'.\n\n"});
    // The text above ends in an empty line, which sets the list of types apart from it.
    HLP_types();
}

// F comes from conformal spins in the fixed-point CFT and G from the product of two eta matrices.
// Because they are found in different ways, comparing them is a real test, the one
// HLP_check_twists describes.
void HLP_twists() {
    lines({"    The simple current twists F and G are computed, as well\n",
           "    as the fixed-point CFT of each current.\n",
           "    F(J,K) is the shift of the conformal spin of the current\n",
           "    induced by J in the fixed-point CFT of K.\n",
           "    G(J,K) is defined by eta_J eta_K = G(J,K) eta_JK.\n",
           "    For WZW models F and G should be equal.\n"});
}

void HLP_check_twists() {
    HLP_twists();
    // The definitions just printed end in a single line break, so this leading one makes the empty
    // line between the two parts.
    lines({"\n", "    `Check twists' is the same as `Browse etatwists',\n",
           "    but it does not show the twists.\n",
           "    Only cases with F unequal to G are reported.\n",
           "    Nothing is shown if the check was successful.\n"});
}

// Even t is NS and odd t is R, and the two members of a supermultiplet differ by 2 in t. The
// fourth label f is needed for even k, where a fixed point is resolved into two fields with the
// same r, s and t.
void HLP_minimal() {
    lines({"    Labels for minimal model representations\n",
           "    ----------------------------------------\n", "    N=0:          (r,s,t)\n",
           "    N=1 (k odd):  (r,s,t)\n", "    N=1 (k even): (r,s,t,f)\n",
           "    N=2:           (l,q,s)  (standard notation)\n",
           "    t=0: NS ground state, t=2: NS excited state,\n",
           "    t=1: R ground state,  t=3: R excited state;\n",
           "    f=-1: not a fixed point, f=0 or 1: resolved fixed point.\n", "\n",
           "    Note that N=1 and N=2 are treated as ordinary CFT's \n",
           "    i.e. both supermultiplet members are primaries. \n"});
}

// Begins with an unindented title, which the other pages lack. What it says about single algebra
// mode is also said in HLP_algebra and HLP_restricted_spectrum, so the three have to be changed
// together.
void HLP_compute() {
    lines({"Compute\n", "    The spectrum of the current theory is computed,\n",
           "    but not displayed.\n", "    In single algebra mode this has no effect, since the\n",
           "    spectrum is computed when the algebra is loaded.\n",
           "    In tensor mode it starts the computation of the\n",
           "    spectrum of the extended tensor product, and enables\n",
           "    the computation of S and of the other modular\n", "    properties.\n",
           "    Use \"display\" to show the result.\n"});
}
