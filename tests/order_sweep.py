"""One command does not change what another answers: the order sweep of check_then_sweep.py.

The commands of the program's table that set, fix, select, collect, scan or reset, those that take
an invariant's name or number (each form), and each setting ("set NAME VALUE") given a new value
and given the value it has, are the "movers". Each mover A is run with each other mover B of a
theory in both orders (A then B, B then A), each pair in a "-b" run of its own after the theory's
set-up, followed by the theory's later commands (those that solve, browse, total and print). What
the later commands print must be what the same state prints when reached another way:
- a mover that is meant to change nothing (a check or browse given an invariant, a setting given
  the value it has, a selection of what is selected, the invariant in force included) leaves the
  answers of the other alone;
- two movers of different parts of the state give the same answers in either order;
- two of one part: the later one's answers (a second choice replaces the first);
- an edit of the orientifold in force ("set kleinbottle", "set crosscap_signs") before a choice of
  the orientifold: the choice's answers alone (the edit is of the one in force, never the list);
- a mover whose part is reset by the other, before it: the reset's answers alone. Where the
  program prescribes such a reset it is named in RESETS with the reason.
The movers that change nothing are run as a block before and after each other mover, and one by
one only where a block differs. A mover of the table that is neither given here nor exempted with
its reason fails the sweep.

The orientifold and invariant commands (each theory's "sequences") run besides in pairs and in
triples, each in every order in a run of its own: runs whose movers leave the same in force (what
a later choice, reset or edit leaves of the earlier movers: see reduced) answer alike, and as the
set-up, or the one mover alone, where that is what they leave. The pairs take every form of each
command; the triples one form of each, of the commands the theory's "triples" names (a triple of
every form would cost the cube of their number; see triple_movers).

Every run, whatever its movers, must end on no internal error, show each listed orientifold
selected again as the list first showed it, and, where no mover lists the orientifolds anew, show
the set-up's list (and a search over it writes the set-up's files); a search's record, run in a
fresh process, lists the orientifolds the search went over (see OrderSweep.verify).

Stored whole: on a theory whose set-up sets a primary selection before it chooses its invariant,
each sequence that stores, moves or rebuilds an invariant is run with and without the selection
(each such mover alone and beside each other one in both orders, and the operations that store in
triples in every order).
What is stored (each stored invariant by its name) and what the boundaries and orientifolds answer
must be alike, and each matrix stored a modular invariant, as "check invariant" of it says in a
process of its own (see OrderSweep.twin).

The quick part (--quick, what CTest runs) runs many pairs in one process, as each process costs
about a second under the sanitizers: the movers that change something fall in groups where none
resets, reads or chooses what another sets, and each group runs in its order and reversed, beside
the movers meant to change nothing (see OrderSweep.grouped). It pairs every mover it runs, but not
every pair: the sweep without --quick does. Beside it, a few triples of the orientifold and
invariant commands on the products in every order, and the stored-whole check of the routes that
store, move or rebuild an invariant under each primary selection (QUICK_SEQUENCES, QUICK_TWIN).
"""

import collections
import concurrent.futures
import glob
import itertools
import os
import re
import shutil
import subprocess
import tempfile
import threading

WAIT = 600
# The most movers whose differing runs the quick sweep sweeps pair by pair to name the pair.
LOCATE = 12

# ---- What movers do ----

# What a mover does to the state: ("noop",) changes nothing; ("noop", part) chooses what its
# part holds already; ("state", part); ("reset", part, parts) sets its part and resets those parts
# (what was set there before is gone); ("edit", part, field) edits one field of what is chosen in
# its part (the orientifold in force, never the list it was chosen from), so that a later choice
# of the part drops the edit.
NOOP = ("noop",)
BULK_RESETS = ("ori", "fix", "bset", "bulk")
BULK = ("state", "bulk")
# "conjugate" and "transpose" of the invariant in force store the result and make it current,
# which is a change of the invariant.
ON_CURRENT = ("reset", "bulk", BULK_RESETS)
# What emptying the invariant store puts back beside the store.
STORE_RESETS = ("store", "primaries", "setting loop start", "setting loop end")
# The filters of the collection of invariants: each adds to what the next collection keeps.
FILTER = ("state", "filter")
ALL_PARTS = "*"
# Parts where two movers add up, in the order given: the pair is only run.
ORDERED_PARTS = {"store": "each invariant stored is numbered in the order it came",
                 "filter": "the filters add up"}

# ---- The theories ----

# Each: its set-up, the later commands, and the arguments its movers take ("FIX": multiplicities
# to fix, "ORI": an orientifold other than the one in force, "OWN_ORI": the one in force, "KLEIN":
# a Klein bottle current other than its own, "SIGNS": crosscap signs other than its own, where it
# has any; a mover whose argument the theory has not is not run there).
# "quick": the movers of the grouped part CTest runs (see QUICK); "in_force": the lines that
# select the invariant in force, meant to change nothing; "extra": movers of this theory alone;
# "sequences": the movers run in pairs and triples in every order (see OrderSweep.sequences;
# "triples": False where in pairs alone), and "quick_sequences" the sets of them CTest runs;
# "twin": the set-up sets a primary selection, and what is stored is compared with the same
# without it (see OrderSweep.twin; "quick_twin" the sequences CTest compares); "pairs": False
# where the pairs of every mover are not run. A later command "@files" stands for the files a
# search wrote (see run_lines).


def listed_again(n):
    """Each listed orientifold selected again at the end, to be compared with the list."""
    return [line for i in range(n)
            for line in ("select orientifold %d" % i, "browse current orientifold")]


ORI_LATER = ["browse current orientifold", "browse Orientifolds", "total orientifolds"]
SU2_LATER = ["solve tadpole", "browse tadpole equations"] + ORI_LATER + [
    "total boundaries", "total invariants", "browse invariants", "klein 0", "annulus 0 0 0",
    "moebius 0 0", "display", "status parameters"] + listed_again(2)
PRODUCT_LATER = ["solve tadpole", "browse tadpole equations"] + ORI_LATER + [
    "total boundaries", "total invariants", "browse invariants", "annulus 0 0 4", "display",
    "status parameters"] + listed_again(3)
# su(3)_1 x su(2)_2 and su(3)_1 x su(3)_1: the space-time dimension is not an integer, so that
# the tadpole commands refuse them.
SU3_LATER = ORI_LATER + ["total boundaries", "klein 0", "moebius 0 0", "annulus 0 0 1",
                         "total invariants", "browse invariants", "browse bulk_invariant",
                         "status parameters"]


# The part CTest runs, on su(2) at levels 1 and 2: every mover meant to change nothing and every
# setting given a new value that resets nothing, and of the others those that begin as listed here
# (each process costs a second under the sanitizers, and a mover that resets what the others set
# needs two of its own): the tadpole solver's choices, and the resets the program prescribes,
# shared out between the two levels.
QUICK = {
    1: ("fix cpmult", "select orientifold", "set kleinbottle", "collect simple_current_invariants",
        "reset tadpole", "store", "set use_orbits", "set znx_version",
        "set tadpole unitary_groups_only", "set primary_selection massless", "reset invariants",
        "make bulk exceptional"),
    2: ("select orientifold", "set kleinbottle", "select invariant 1", "set reject permutations",
        "set graded", "set orientifold off", "reset selection", "conjugate 1", "set forbid left",
        "set autostore", "set autoselect 1", "collect orientifolds", "reset bulk"),
}


# On the products CTest runs a few sets of the orientifold and invariant commands, each set in
# every order: an orientifold chosen from the list and edited, then the list's own selected again,
# and the invariant in force selected again beside them; the transpose of the non-symmetric
# invariant.
QUICK_SEQUENCES = {
    "su3xsu2_i1": [("select orientifold 1", "set kleinbottle 3", "set crosscap_signs 1"),
                   ("set kleinbottle 3", "set crosscap_signs 1", "select orientifold 0"),
                   ("select orientifold 1", "set crosscap_signs 1", "select invariant 1"),
                   # The orientifold in force read, a switch that makes the list again, an edit.
                   ("select orientifold 0", "set reject permutations off", "set kleinbottle 3")],
    "su3xsu3": [("select invariant 4", "transpose")],
}
# And what is stored under a primary selection, against the same without it: each operation and
# route that stores, moves or rebuilds the invariant in force, which the selection truncated; and
# an invariant built under the selection with "Autostore" on.
QUICK_TWIN = {
    "su3xsu2_i1_massless": [("conjugate",), ("multiply 1 1",), ("store Kept",),
                            ("reset invariants",), ("make bulk exceptional",),
                            ("set Reject permutations off",)],
    "su3xsu3_vacuum": [("set Autostore on", "select invariant 4"),
                       ("select invariant 4", "transpose")],
    "su2_16_tachyons": [("store Kept", "reset selection")],
}


# The lines that select the diagonal invariant where it is in force: the stored one by its name
# is that invariant too.
DIAGONAL_IN_FORCE = ("select diagonal_invariant", "select invariant Invariant_0")


def su2(level):
    # The tadpole conditions are those of a string only where the central charge 3k/(k+2) is an
    # integer (k = 1, 4 here): elsewhere "solve tadpole" refuses the theory, and the sweep would
    # find that out one run after another.
    later = SU2_LATER if 3 * level % (level + 2) == 0 else [
        c for c in SU2_LATER if c not in ("solve tadpole", "browse tadpole equations")]
    # The orientifold is selected from the list, so that selecting it again changes nothing (the
    # choice in force before is the user's own record, not the list's first).
    return {"setup": ["set Super off", "algebra a 1 %d" % level, "select orientifold 0",
                      "set Tadpole show_solution on"],
            "later": later, "quick": QUICK.get(level, ()),
            "in_force": DIAGONAL_IN_FORCE,
            "values": {"NAME": "Invariant_0", "FIX": "0:2", "ORI": "1", "KLEIN": "0",
                       "OWN_ORI": "0", "NUMBER": "1", "CURRENT": "1"}}


def product(orientifold):
    return {"setup": ["set Super off", "tensor", "reset tensor", "g a 1 2", "g a 1 2",
                      "compute spectrum", "select orientifold %d" % orientifold,
                      "set Tadpole show_solution on"],
            "later": PRODUCT_LATER, "quick": (),
            "in_force": DIAGONAL_IN_FORCE,
            "values": {"NAME": "Invariant_0", "FIX": "1:2", "ORI": "0" if orientifold else "1",
                       "OWN_ORI": str(orientifold), "KLEIN": "1", "NUMBER": "1",
                       "CURRENT": "1"}}


SU3 = ["set Super off", "tensor", "reset tensor", "g a 2 1"]
# The orientifold and invariant commands of the pairs and triples: the choice of the orientifold
# and its edits, the invariant in force selected again and another one, the operations on
# invariants and what stores, empties or switches the store.
ORI_SEQUENCES = ("select orientifold", "set kleinbottle", "set crosscap_signs",
                 "collect orientifolds", "reset orientifold")
INV_SEQUENCES = ("select invariant", "select diagonal_invariant", "conjugate", "transpose",
                 "multiply", "store", "reset invariants", "set autostore on",
                 "make bulk exceptional", "set reject permutations off")


def selected(theory, selection):
    """The theory with a primary selection set before its invariant is chosen, which truncates
    that invariant; its orientifold is not chosen, as the choice would recompute it whole. Its
    twin is the same without the selection (see OrderSweep.twin)."""
    theory = dict(theory, values=dict(theory["values"]), twin=True, triples=False, pairs=False)
    setup = [line for line in theory["setup"] if not line.startswith("select orientifold")]
    at = next((i for i, line in enumerate(setup) if line.startswith("select ")), len(setup))
    theory["setup"] = setup[:at] + ["set primary_selection " + selection] + setup[at:]
    del theory["values"]["OWN_ORI"]
    return theory


def su3_su2(invariant=None):
    """su(3)_1 x su(2)_2: two listed orientifolds of the diagonal invariant (Klein bottle
    currents 1 and 0), and of its simple-current invariant 1 (crosscap signs -1 and 1)."""
    chosen = ["select invariant %d" % invariant] if invariant else []
    theory = {
        "setup": SU3 + ["g a 1 2", "compute spectrum"] + chosen + ["select orientifold 0"],
        "later": SU3_LATER + listed_again(2), "quick": (),
        "in_force": tuple(chosen) or DIAGONAL_IN_FORCE,
        # The transpose of a symmetric invariant is the invariant in force.
        "extra": [("conjugate", ON_CURRENT)],
        "sequences": ORI_SEQUENCES + INV_SEQUENCES,
        # The orientifold commands in triples with the invariant in force selected again, its
        # conjugate and what stores it, on the invariant with crosscap signs; the diagonal
        # invariant's in pairs.
        "triples": ORI_SEQUENCES + ("select invariant 1", "conjugate", "store") if invariant else
        False,
        # The pairs of every mover on the invariant with crosscap signs alone: each product
        # costs some 3,500 runs of them.
        "pairs": bool(invariant),
        "values": {"NAME": "Invariant_0", "FIX": "0:2", "ORI": "1", "OWN_ORI": "0",
                   "KLEIN": "3" if invariant else "0", "NUMBER": "1", "CURRENT": "3"}}
    if invariant:
        theory["values"]["SIGNS"] = "1"
    return theory


def su3_su3():
    """su(3)_1 x su(3)_1 with the diagonal invariant in force: its invariant 4 is the
    non-symmetric automorphism invariant, without orientifolds."""
    return {
        "setup": SU3 + ["g a 2 1", "compute spectrum", "select orientifold 0"],
        "later": SU3_LATER + listed_again(1), "quick": (),
        "in_force": DIAGONAL_IN_FORCE,
        # The transpose of invariant 4 in force (after "select invariant 4") is another one.
        "extra": [("conjugate", ON_CURRENT), ("transpose", ON_CURRENT)],
        "sequences": INV_SEQUENCES + ("select orientifold",),
        "triples": ("select invariant", "select diagonal_invariant", "transpose", "multiply",
                    "store", "set autostore on", "reset invariants", "make bulk exceptional"),
        "pairs": False,
        "values": {"NAME": "Invariant_0", "FIX": "0:2", "OWN_ORI": "0", "KLEIN": "1",
                   "NUMBER": "4", "CURRENT": "4"}}


def su2_16():
    """su(2)_16 with its simple-current (D-type) invariant 1 in force: (0+1)^2 + (4+5)^2 +
    (8+9)^2 + (12+13)^2 + 2*(16)^2 among its terms, which a primary selection of the tachyons
    truncates."""
    return {
        "setup": ["set Super off", "algebra a 1 16", "select invariant 1", "select orientifold 0"],
        "later": ORI_LATER + ["total boundaries", "total ishibashi", "klein 0", "moebius 0 0",
                              "total invariants", "browse invariants", "browse bulk_invariant",
                              "status parameters"] + listed_again(2),
        "quick": (), "in_force": ("select invariant 1",),
        "extra": [("conjugate", ON_CURRENT)],
        "sequences": INV_SEQUENCES + ("select orientifold", "set kleinbottle"),
        # Its truncation is what it is here for: in pairs, and in triples under the selection.
        "triples": False, "pairs": False,
        "values": {"NAME": "Invariant_0", "FIX": "0:2", "ORI": "1", "OWN_ORI": "0", "KLEIN": "1",
                   "NUMBER": "1", "CURRENT": "1"}}


THEORIES = {
    "su2_1": su2(1), "su2_2": su2(2), "su2_3": su2(3), "su2_4": su2(4),
    # The product has three orientifolds.
    **{"su2_2xsu2_2_o%d" % o: product(o) for o in range(3)},
    # The E6 invariant of su(2) at level 10, its boundaries and Moebius strip searched.
    "su2_10_e6": {"setup": ["set Super off", "algebra a 1 10", "select exceptional_invariant",
                            "search boundaries 3", "search Moebius",
                            "set Tadpole show_solution on"],
                  "later": ["solve tadpole", "browse tadpole equations",
                            "browse current orientifold", "total boundaries",
                            "total invariants", "klein 0", "moebius 0 0", "display",
                            "status parameters"],
                  "quick": (), "in_force": ("select exceptional_invariant",),
                  "values": {"NAME": "Invariant_0", "FIX": "0:2", "ORI": "1", "OWN_ORI": "0",
                             "KLEIN": "1", "NUMBER": "1", "CURRENT": "1"}},
    # A Gepner model with a simple-current invariant and its one orientifold.
    "gepner": {"setup": ["build cy 33333", "collect simple_current_invariants",
                         "select invariant 1", "select orientifold 0",
                         "set Tadpole show_solution on"],
               "later": ["solve tadpole", "browse current orientifold", "total boundaries",
                         "total orientifolds", "total invariants", "annulus 0 0 1",
                         "status parameters"],
               "quick": (), "in_force": ("select invariant Invariant_1",),
               "values": {"NAME": "Invariant_1", "FIX": "775:2", "ORI": "1", "OWN_ORI": "0",
                          "KLEIN": "1", "NUMBER": "2", "CURRENT": "1"}},
    "su3xsu2": su3_su2(),
    "su3xsu2_i1": su3_su2(1),
    "su3xsu3": su3_su3(),
    "su2_16": su2_16(),
    # Each primary selection, where it truncates the invariant chosen after it (the tachyons of
    # the two products are all their fields).
    **{"su3xsu2_i1_" + s: selected(su3_su2(1), s) for s in ("massless", "vacuum")},
    **{"su3xsu3_" + s: selected(su3_su3(), s) for s in ("massless", "vacuum")},
    "su2_16_tachyons": selected(su2_16(), "tachyons"),
    # A Gepner model with four listed orientifolds, two of them of zero tension.
    "cy222222": {"setup": ["build cy 222222", "select orientifold 0"],
                 "later": ORI_LATER + ["total boundaries", "total invariants", "browse invariants",
                                       "klein 0", "status parameters"] + listed_again(4),
                 "quick": (), "in_force": DIAGONAL_IN_FORCE,
                 "sequences": ORI_SEQUENCES + ("select invariant", "select diagonal_invariant",
                                               "store", "reset invariants", "set autostore on"),
                 # Each run costs seconds: the orientifold commands alone in triples, and no
                 # pairs of every mover.
                 "triples": ORI_SEQUENCES, "pairs": False,
                 "values": {"NAME": "Invariant_0", "FIX": "0:2", "ORI": "1", "OWN_ORI": "0",
                            "KLEIN": "21", "NUMBER": "1", "CURRENT": "1"}},
    # The generic search on the Gepner model 14444 with its symmetric invariant 16 and five
    # listed orientifolds (eight without "Reject permutations"): the search's files, and the
    # orientifolds its record rebuilds in a fresh process. Its orientifold commands alone, in
    # pairs and triples: each run costs a search.
    "cy14444_search": {
        "setup": ["build cy 14444", "set Selection symmetric on",
                  "collect simple_current_invariants", "select invariant 16",
                  "select orientifold 0"],
        "later": ORI_LATER + ["search generic_sm", "@files"], "quick": (), "pairs": False,
        "triples": False,
        "in_force": ("select invariant 16", "select invariant Invariant_16"),
        "sequences": ("select orientifold", "set kleinbottle", "set crosscap_signs",
                      "collect orientifolds", "reset orientifold", "set reject permutations off",
                      "select invariant 16"),
        "values": {"NAME": "Invariant_16", "FIX": "0:2", "ORI": "1", "OWN_ORI": "0", "KLEIN": "6",
                   "SIGNS": "1 1", "NUMBER": "16", "CURRENT": "1"}},
}

for _name, _theory in THEORIES.items():
    _theory.setdefault("quick_sequences", QUICK_SEQUENCES.get(_name, ()))
    _theory.setdefault("quick_twin", QUICK_TWIN.get(_name, ()))

# ---- The movers ----

# The first words of the commands that set, fix, select, collect, scan or reset, and the kinds of
# parameter that name an invariant: each such command of the table is a mover.
MOVER_WORDS = ("set", "fix", "select", "collect", "scan", "reset")
INVARIANT_KINDS = re.compile(r"invariant|name(_?\d)?$")

# The parts a reset prescribed by the program puts back, with why: a pair of a mover of such a
# part before the reset is expected to answer as the reset alone, and the other order is only run.
RESETS = {
    "collect simple_current_invariants": (
        BULK_RESETS + ("store", "filter"), "puts the invariant back as a replaced one: the "
        "collection is built anew and the current invariant with its orientifold and boundaries "
        "is reset"),
    "scan simple_current_invariants": (
        BULK_RESETS + ("store", "filter"), "puts the invariant back as a replaced one, as the "
                                           "collection does"),
    "set Orientifold": (
        ("ori", "fix", "bset"), "switching the orientifold rebuilds the boundaries and resets "
                                "the orientifold choice"),
    "set Use_orbits": (
        ALL_PARTS, "the modular data are rebuilt another way, and what was built on them reset"),
    "set Reject permutations": (
        BULK_RESETS + STORE_RESETS, "its change empties the invariant store, makes the local "
                                    "invariant current and puts the loop bounds back, as the "
                                    "switch's own action does"),
    "set ZNX_VERSION": (
        BULK_RESETS, "the current invariant's data and its orientifolds are made under it: a "
                     "real change makes them again"),
    **{"set Tadpole " + c: (
        ("fix",), "a change of the criteria puts the selection back to every boundary active, "
                  "unfixed") for c in ("unitary_groups_only", "orthogonal_groups_only",
                                       "symplectic_groups_only", "real_groups_only",
                                       "require_confinement", "allow_OH_matter",
                                       "remove_identical", "allow_tachyons")},
    "set Autostore": (
        STORE_RESETS, "switched on, it empties the store as resetting it does and stores the "
                      "invariant in force"),
    "set Graded": (
        ALL_PARTS, "the modular data are rebuilt graded or not, and what was built on them "
                     "reset"),
    "select invariant": (BULK_RESETS, "selects another bulk invariant: what was built on the "
                                      "one before is gone (the invariant in force selected "
                                      "again changes nothing: each theory's \"in_force\")"),
    "make bulk exceptional": (BULK_RESETS, "the invariant in force is taken as an exceptional "
                                           "one: its boundaries and orientifolds are built anew"),
    "select diagonal_invariant": (BULK_RESETS, "selects a bulk invariant"),
    "select conjugation_invariant": (BULK_RESETS, "selects a bulk invariant"),
    "select exceptional_invariant": (BULK_RESETS, "selects a bulk invariant"),
    "select simple_current_invariant": (BULK_RESETS, "selects a bulk invariant"),
    "reset bulk": (BULK_RESETS, "empties the bulk invariant and what was built on it"),
    "reset Orientifold": (("ori", "fix"), "empties the orientifold choice"),
    "collect orientifolds": (("ori", "fix"), "collects the orientifolds anew: the choice among "
                                             "them is made again"),
    "reset boundary_search": (("bset",), "empties the boundaries searched"),
    "reset tadpole": (("fix",), "empties the fixed multiplicities"),
    "reset invariants": (STORE_RESETS, "empties the store of invariants, clears the primary "
                                       "selection and puts the loop bounds back"),
    "reset selection": (("setting selection symmetric", "setting selection extension",
                         "setting selection automorphism", "filter", "primaries", "autoselect"),
                        "clears every criterion of the selection: the switches, the current "
                        "lists, the primary selection and the automatic choice"),
    "reset tensor": (ALL_PARTS, "empties the product: no theory is left"),
}

# The argument lines of each mover command, each with what it does: its part, or NOOP. Words in
# capitals are the theory's values.
MOVERS = {
    "fix cpmult": [("FIX", ("state", "fix"))],
    "select orientifold": [("ORI", ("state", "ori")), ("OWN_ORI", ("noop", "ori"))],
    "set kleinbottle": [("KLEIN", ("edit", "ori", "klein"))],
    "set crosscap_signs": [("SIGNS", ("edit", "ori", "signs"))],
    "select klein nr": [("0", ("state", "ori"))],
    "select boundary_set": [("0", ("state", "bset"))],
    "select invariant": [("NAME", BULK), ("NUMBER", BULK)],
    "select diagonal_invariant": [("", BULK)],
    "select conjugation_invariant": [("", BULK)],
    "select exceptional_invariant": [("", BULK)],
    "select simple_current_invariant": [("CURRENT", BULK)],
    "collect simple_current_invariants": [("", BULK)],
    "scan simple_current_invariants": [("", BULK)],
    "collect orientifolds": [("", ("state", "ori"))],
    "collect extensions": [("", ("state", "store"))],
    "reset bulk": [("", BULK)],
    "reset orientifold": [("", None)],
    "reset boundary_search": [("", None)],
    "reset tadpole": [("", None)],
    "reset invariants": [("", ("state", "store"))],
    "reset tensor": [("", None)],
    "reset currents": [("", None)],
    "reset filter": [("", None)],
    "reset selection": [("", None)],
    "set forbid left": [("CURRENT", FILTER)],
    "set forbid right": [("CURRENT", FILTER)],
    "set present left": [("CURRENT", FILTER)],
    "set present right": [("CURRENT", FILTER)],
    "set require left": [("CURRENT", FILTER)],
    "set require right": [("CURRENT", FILTER)],
    "set require extension": [("CURRENT", FILTER)],
    "set selection automorphism": [("", ("state", "setting selection automorphism"))],
    "set primary_selection massless": [("", ("state", "primaries"))],
    "set primary_selection tachyons": [("", ("state", "primaries"))],
    "set primary_selection vacuum": [("", ("state", "primaries"))],
    "set autoselect": [("1", ("state", "autoselect"))],
    "set autoselect off": [("", ("state", "autoselect"))],
    "check invariant": [("NAME", NOOP), ("NUMBER", NOOP)],
    "browse bulk_invariant": [("NAME", NOOP), ("NUMBER", NOOP)],
    "browse mipf": [("NAME", NOOP), ("NUMBER", NOOP)],
    "conjugate": [("NAME", ("state", "store")), ("NUMBER", ("state", "store"))],
    "transpose": [("NAME", ("state", "store")), ("NUMBER", ("state", "store"))],
    "multiply": [("NAME NAME", ("state", "store")), ("NUMBER NUMBER", ("state", "store"))],
    "store": [("Kept", ("state", "store"))],
    "make bulk exceptional": [("", BULK)],
}

# Movers of the table that are not run in pairs, by a pattern of their words, with why.
EXEMPT = [
    (r"set (custom_perm|loop_command)|scan (tadpoles|instanton|hodge_numbers|mipf_data)|"
     r"collect (hodge_numbers|mipf_data)|set instanton intersection",
     "reads or writes a run's files (a permutation, a command line, a model or data file): no "
     "theory of the sweep has one"),
    (r"select klein|select rep|select extension|name rep|scan invariants",
     "needs what a search found first (a Klein bottle, a representation, an extension, a scan's "
     "selection) that the theories here do not search"),
    (r"set (debug .*|disable_sub|enable_sub)|reset errors",
     "the command language, its debugging, and the messages a run was told to ignore: no state "
     "of a theory"),
    (r"check compare_algebras|create permutation|new column|procedure",
     "takes a name, but of an algebra, a permutation file, a column or a procedure, and no "
     "invariant"),
]

# The settings not given the value they have (nor one given none), with why.
OWN_REFUSED = {
    "dimension": "its initial value 0 cannot be given by \"set\"",
}

# The settings given no new value, with why; each is still given its own.
SETTING_KEPT = {
    "modeldir": "a folder the run's files are read from",
    "outputfileprefix": "names the files a run writes",
    "outputfilepostfix": "names the files a run writes",
    "maxrank": "the largest rank an algebra may have",
    "outputdir": "the folder the run's files are written to",
    "tadpole show_solution": "the set-up gives it: the sweep reads the solutions it shows",
    "super": "the set-up gives it",
    "interactive": "how the run reads its lines", "echo": "prints each line read",
    "log": "a log of the run", "error_log": "a log of the run's errors",
    "error_trace": "prints where each error came from", "math": "reads lines as expressions",
    "init_debug": "prints how each theory is built",
}


# Movers that build with what settings, filters or the primary selection hold (the collection,
# an invariant built by number: a primary selection makes it truncated), or that read the store or
# the invariant in force: beside a mover that sets those, the order decides what is built, so the
# pair is run only.
READS = [(r"(collect|scan) simple_current_invariants|select (invariant|simple_current_invariant|"
          r"exceptional_invariant|diagonal_invariant|conjugation_invariant|extension)|conjugate|"
          r"transpose|multiply|set autoselect|collect orientifolds|reset bulk",
          r"filter|primaries|setting (selection .*|loop .*|autostore|mipf random|maxcurrent|"
          r"maxperm|reject .*|invariant .*)"),
         # "store" keeps the invariant in force; a number given to "select invariant" names the
         # stored invariant of that automatic name first, which a product stored may be.
         (r"store", r"bulk"), (r"select invariant", r"store")]


def same_part(c, m):
    """Whether a mover meant to change nothing, m, is one beside c: a choice of what is chosen is
    one only while nothing of its part changed."""
    return c is not None and (m.name.lower() == c.name.lower() or reads(m, c) or (
        m.part is not None and (m.part == c.part or c.effect[0] == "reset")))


def quick_plan(movers, theory):
    """The quick sweep's movers: those meant to change nothing, those that change something, and
    the units of its first block: each setting given a new value that resets nothing with its
    own value, then each other mover meant to change nothing."""
    noops = [m for m in movers if m.effect[0] == "noop"]
    changers = [m for m in movers if m.effect[0] != "noop" and (
        (m.effect[0] == "state" and m.part.startswith("setting ")) or
        m.line.lower().startswith(theory["quick"]))]
    back = [(c, m) for c in changers for m in noops
            if c.name.lower() == m.name.lower() and reset_of(c.line) is None]
    own = {m for _, m in back}
    return noops, changers, back + [(m,) for m in noops if m not in own]


def orders(units, keep):
    """A block's two runs: its units in order after keep, and reversed before it. A unit of two
    (a setting's new value, its own) runs its first before the others and its second after the
    firsts."""
    two = [u for u in units if len(u) > 1]
    forward = [u[0] for u in two] + [u[1] for u in two] + [u[0] for u in units if len(u) < 2]
    backward = [u[0] for u in reversed(two)] + [u[1] for u in reversed(two)] + \
        list(reversed(forward[2 * len(two):]))
    return [keep + forward, backward + keep]


def wiped(c, m, theory):
    """Whether c wipes what a mover meant to change nothing, m, reads: beside a mover that
    resets everything only the settings' own values run, and beside one that empties the store
    no look-up of a stored invariant by its name."""
    if c.effect[0] != "reset":
        return False
    if c.effect[2] == ALL_PARTS:
        # The selection's switches are set on the modular data, which are not built again yet.
        return not m.line.startswith("set ") or m.line.lower().startswith("set selection ")
    return "store" in c.effect[2] and m.line.endswith(" " + theory["values"]["NAME"])


def interact(a, b):
    """Whether two movers that change something answer by their order as the program means: one
    resets what the other set, both choose one part, or one builds with what
    the other sets."""
    return a.resets(b) or b.resets(a) or a.name.lower() == b.name.lower() or \
        (a.part is not None and a.part == b.part) or reads(a, b) or reads(b, a) or \
        builds_on(a, b) or builds_on(b, a) or (stores(a) and (stores(b) or empties(b))) or \
        (stores(b) and empties(a))


def stores(m):
    """Whether m stores an invariant: what it stores is numbered, or found stored already, by
    what was stored before."""
    return m.part == "store" or m.line.lower() in STORE_AND_CHOOSE


def empties(m):
    """Whether m empties the store; which makes the local invariant current too."""
    return m.effect[0] == "reset" and (m.effect[2] == ALL_PARTS or "store" in m.effect[2])


# The lines that work on the invariant in force: beside a mover that chooses another, the order
# decides what they work on.
WORK_ON_CURRENT = ("make bulk exceptional", "conjugate", "transpose", "store kept")


def builds_on(a, b):
    """Whether a works on what b chose: an edit on the choice of its part, an operation on the
    invariant in force."""
    return (a.effect[0] == "edit" and b.part == a.part and b.effect[0] != "edit") or \
        (a.line.lower() in WORK_ON_CURRENT and b.part == "bulk")


def reads(a, b):
    """Whether a builds with what b sets, or with what b resets."""
    parts = [b.part] if b.part else []
    if b.effect[0] == "reset":
        parts += ["bulk", "store", "primaries", "filter"] if b.effect[2] == ALL_PARTS else \
            list(b.effect[2])
    return any(re.match(who, a.name.lower()) and re.fullmatch(what, part.lower())
               for who, what in READS for part in parts)


def exempt_reason(name):
    return next((reason for pattern, reason in EXEMPT if re.fullmatch(pattern, name)), None)


def is_mover(name, params):
    return name.split()[0] in MOVER_WORDS or any(INVARIANT_KINDS.match(k) for k in params)


def check_movers(table, setting_names):
    """What is wrong with the movers' lists for the commands of the table; a command "set NAME"
    of a setting is run as the setting is."""
    names = {name for name, _ in table}
    problems = []
    for name, params in sorted(table):
        if name.startswith("set ") and name[4:] in setting_names:
            continue
        if is_mover(name, params) and name not in MOVERS and not exempt_reason(name):
            problems.append('"%s" sets, selects, resets or takes an invariant and is neither run '
                            'in pairs nor exempted from them with the reason' % name)
    for name in sorted(set(MOVERS) - names):
        problems.append('"%s" is a mover of the order sweep but no command of the table' % name)
    for name in sorted(RESETS):
        if name.lower() not in names and not name.startswith("set "):
            problems.append('"%s" is a reset of the order sweep but no command' % name)
    return problems


def reset_of(line):
    """The parts a mover line resets, or None."""
    low = line.lower()
    for name, (parts, _) in RESETS.items():
        name = name.lower()
        if low == name or (low.startswith(name + " ") and
                           (not name.startswith("set ") or len(low.split()) == len(name.split()) + 1)):
            return parts
    return None


def settings(tarvik, setup=()):
    """Each setting of the program with its kind and value after the set-up: [(name, kind,
    value)], the kind read off the value ("switch", "int" or "text")."""
    out = run_lines(tarvik, list(setup) + ["print %s" % MARK, "status parameters"])
    out = out.split(MARK)[-1]
    found = []
    column = None
    for line in out.splitlines():
        if re.match(r"Name\s+Value\s", line):
            column = line.index("Value")
        elif column and not line.strip():
            break
        elif column and len(line) > column and re.fullmatch(r"[\w -]+", line[:column].strip()):
            name, value = line[:column].strip(), line[column:].split("(*)")[0].strip()
            kind = "switch" if value.upper() in ("ON", "OFF") else \
                "int" if re.fullmatch(r"-?\d+", value) else "text"
            found.append((name, kind, value))
    return found


def new_value(name, kind, value):
    if kind == "switch":
        return "off" if value.upper() == "ON" else "on"
    if kind == "int":
        return str(int(value) + 1) if name != "dimension" else "4" if value != "4" else "10"
    return None


class Mover:
    def __init__(self, line, effect, name=None):
        self.line, self.name = line, name or line
        if effect[0] != "noop" and reset_of(line) is not None:
            part = effect[1] if effect and effect[0] == "state" else line
            self.effect = ("reset", part, reset_of(line))
        else:
            self.effect = effect

    @property
    def part(self):
        return self.effect[1] if len(self.effect) > 1 else None

    @property
    def field(self):
        """The field an edit edits."""
        return self.effect[2] if self.effect[0] == "edit" else None

    def resets(self, other):
        if self.effect[0] != "reset" or other.part is None:
            return False
        return self.effect[2] == ALL_PARTS or other.part in self.effect[2] or \
            other.part == self.part


def movers_of(table, theory, setting_list):
    values = theory["values"]
    in_force = {line.lower() for line in theory.get("in_force", ())}
    lines = []
    for name, _ in table:
        for args, effect in MOVERS.get(name, []):
            # A value the theory has not (crosscap signs of an invariant without them): the line
            # is not run there.
            if any(w.isupper() and w not in values for w in args.split()):
                continue
            line = (name + " " + " ".join(values.get(w, w) for w in args.split())).strip()
            # The invariant in force selected again.
            if line.lower() in in_force:
                effect = ("noop", "bulk")
            # A command given no part here has one of its own.
            lines.append(Mover(line, effect or ("state", name), name))
    names = sorted((name for name, _ in table), key=len, reverse=True)
    for line, effect in theory.get("extra", ()):
        if all(m.line != line for m in lines):
            lines.append(Mover(line, effect, next(n for n in names
                                                   if (line + " ").startswith(n + " "))))
    for name, kind, value in setting_list:
        # A setting whose "set" line is a command of the sweep runs as that command.
        if "set " + name.lower() in MOVERS:
            continue
        own = "set %s %s" % (name, value)
        if value and name.lower() not in OWN_REFUSED:
            lines.append(Mover(own, NOOP, "set " + name))
        new = new_value(name.lower(), kind, value)
        if new is not None and name.lower() not in SETTING_KEPT:
            lines.append(Mover("set %s %s" % (name, new), ("state", "setting " + name.lower()),
                               "set " + name))
    return lines


# ---- Sequences: pairs and triples in every order ----

def own_part(m):
    """The part of a mover: what it chooses or sets, or, for a setting given its own value, the
    setting."""
    if m.part is not None:
        return m.part
    return "setting " + m.name[4:].lower() if m.name.lower().startswith("set ") else None


def touches(x, part):
    return x.part == part or (x.effect[0] == "reset" and (x.effect[2] == ALL_PARTS or
                                                          part in x.effect[2]))


# Operations on the invariant in force that store their result: a later choice of another
# invariant leaves what they stored.
STORE_AND_CHOOSE = ("conjugate", "transpose")


# The resets that put what they reset back to the same whatever came before: the choice of an
# invariant (its orientifold, fixes and boundaries made anew for it), the fixes and boundaries
# emptied, the selection criteria cleared, the product emptied. The others put back what depends
# on what came before ("Reject permutations" and emptying the store make the local invariant
# current, switching "Autostore" on stores the invariant in force, "reset Orientifold" and
# "collect orientifolds" make the user's own orientifold current as it was left): beside them
# only the runs that leave the same in force answer alike.
CLEAN_RESETS = re.compile(r"select (invariant|diagonal_invariant|conjugation_invariant|"
                          r"exceptional_invariant|simple_current_invariant)|reset (bulk|tadpole|"
                          r"boundary_search|selection|tensor)|set tadpole |make bulk exceptional|"
                          r"conjugate$|transpose$", re.I)


def replaces(m, x, storing):
    """Whether m, a choice or a reset, leaves nothing in force of the earlier x."""
    if builds_on(m, x) or reads(m, x):
        return False
    if m.effect[0] == "reset" and not CLEAN_RESETS.match(m.line):
        return False
    empties = m.effect[0] == "reset" and (m.effect[2] == ALL_PARTS or "store" in m.effect[2])
    # What x stored stays unless the store is emptied ("Autostore" on: each invariant built is
    # stored).
    if (x.line.lower() in STORE_AND_CHOOSE or (storing and x.part == "bulk")) and not empties:
        return False
    if m.effect[0] == "reset":
        if m.effect[2] == ALL_PARTS or x.part in m.effect[2] or x.part == m.part:
            return True
        # An earlier reset that this one makes again, with nothing of its own left.
        return x.effect[0] == "reset" and x.effect[2] != ALL_PARTS and x.part == x.line and \
            set(x.effect[2]) <= set(m.effect[2]) | {m.part}
    return x.part == m.part and m.part not in ORDERED_PARTS


def reduced(seq):
    """What a sequence of movers leaves in force, as the movers that made it: a later choice of a
    part drops the earlier movers of that part, a reset those of the parts it resets, an edit an
    earlier edit of its field; a mover meant to change nothing drops out, unless something before
    it changed its part: then it chooses it again, with the resets that choice prescribes (a
    choice without resets, whose part nothing but choices and edits changed, puts the set-up's
    back and drops out with them). An edit a choice drops is kept by the user's own record, which
    a reset that puts that record back (not a clean one) makes current again."""
    out = []
    kept = []
    # Where each mover came, so that an edit made current again is put back in its place.
    at = {}
    storing = False
    for n, m in enumerate(seq):
        at.setdefault(id(m), n)
        low = m.line.lower()
        if low == "set autostore on":
            storing = True
        elif low == "set autostore off":
            storing = False
        if m.effect[0] == "noop":
            part = own_part(m)
            touched = [x for x in out if part is not None and touches(x, part)]
            # With "Autostore" on, the invariant in force built again is stored; after an
            # invariant was stored, a number names the stored invariant of that automatic name.
            again = part == "bulk" and (storing or any(stores(x) for x in out))
            if not touched and not again:
                continue
            replaced = [x for x in touched if x.part == part and x.effect[0] != "reset"]
            kept += [x for x in replaced if x.effect[0] == "edit"]
            out = [x for x in out if x not in replaced]
            chooser = Mover(m.line, ("state", part), m.name)
            if len(replaced) == len(touched) and chooser.effect[0] == "state" and not again:
                continue
            at[id(chooser)] = n
            out.append(chooser)
            continue
        if m.effect[0] == "edit":
            gone = [x for x in out if x.effect[0] == "edit" and x.part == m.part and
                    x.field == m.field]
            kept = [x for x in kept if x.part != m.part or x.field != m.field]
        else:
            if m.effect[0] == "reset" and any(touches(m, x.part) for x in kept):
                back = [x for x in kept if touches(m, x.part)]
                kept = [x for x in kept if x not in back]
                if not CLEAN_RESETS.match(m.line):
                    out = sorted(out + back, key=lambda x: at[id(x)])
            gone = [x for x in out if replaces(m, x, storing)]
            if m.effect[0] == "state":
                kept += [x for x in gone if x.effect[0] == "edit"]
        # What a later mover worked on stays with it.
        out = [x for i, x in enumerate(out) if x not in gone or
               any(builds_on(y, x) for y in out[i + 1:])]
        out.append(m)
    return out


def commute(a, b):
    if a.effect[0] == "edit" and b.effect[0] == "edit" and a.part == b.part:
        return a.field != b.field
    return not interact(a, b)


def canonical(movers):
    """One order of what is left in force: of the orders that swap only movers that commute, the
    first by their lines."""
    rest, key = list(movers), []
    while rest:
        free = [m for i, m in enumerate(rest) if all(commute(x, m) for x in rest[:i])]
        m = min(free, key=lambda m: m.line)
        key.append(m.line)
        rest.remove(m)
    return tuple(key)


def sequence_movers(movers, theory):
    """The movers of a theory's pairs and triples: those that begin as its "sequences" list."""
    return [m for m in movers if m.line.lower().startswith(tuple(theory.get("sequences", ())))]


def triple_movers(movers, theory):
    """The movers of the triples, of those of the pairs: each command in one form for each thing
    it does (the shortest line: the invariant in force before a number, a number before a name),
    of the commands that begin as the theory's "triples" list where it gives one. The other
    forms meet the rest in pairs: a triple of each form costs the cube of their number."""
    wanted = theory.get("triples", True)
    kept = {}
    for m in movers:
        if wanted is not True and not m.line.lower().startswith(tuple(wanted)):
            continue
        key = (m.name.lower(), m.effect[0])
        if key not in kept or len(m.line) < len(kept[key].line):
            kept[key] = m
    return [m for m in movers if m in kept.values()]


# ---- What every run answers, whatever its movers ----

# An end that no command may come to: an internal error, or the sanitizers.
FATAL = re.compile(r"Fatal error|Too many boundaries|ERROR: AddressSanitizer|runtime error:|"
                   r"^@@(exit|timeout).*", re.M)
# The later commands that read the orientifold list (and the files of a search over it).
LIST_READERS = ("browse orientifolds", "total orientifolds", "@files")
# The parts whose change lists the orientifolds anew.
LIST_PARTS = ("bulk", "setting reject permutations", "setting znx_version", "setting use_orbits",
              "setting graded", "setting orientifold")
ROW = re.compile(r"^\s*(\d+) \|\s+(-?[\d.]+) \|\s+(\d+) \|([-\d ]*)$")


def changes_list(m):
    """Whether a mover may list the orientifolds anew: a change of the invariant, a switch they
    are made under, or a reset of everything."""
    if m.effect[0] == "noop":
        return False
    return m.part in LIST_PARTS or (m.effect[0] == "reset" and (
        m.effect[2] == ALL_PARTS or any(p in LIST_PARTS for p in m.effect[2])))


def later_of(script):
    """The later commands of a script, as later_script wrote them."""
    return ["@files" if script[i + 1] == "print " + FILES else script[i + 1]
            for i, line in enumerate(script[:-1])
            if line.startswith("print " + MARK) and not line.endswith("_end")]


def movers_in(script, setup):
    first = next((i for i, line in enumerate(script) if line.startswith("print " + MARK)),
                 len(script))
    return script[len(setup):first]


def listed_rows(lines):
    """The rows of "browse Orientifolds": (number, tension, Klein bottle current, signs), each
    number once (at "Orientifold info_level" 1 the list is shown as it is made, and again)."""
    rows = {}
    for line in lines:
        m = ROW.match(line)
        if m:
            rows[int(m.group(1))] = (int(m.group(1)), m.group(2), m.group(3),
                                     tuple(m.group(4).split()))
    return [rows[n] for n in sorted(rows)]


def current_orientifold(lines):
    """The tension, Klein bottle current and crosscap signs "browse current orientifold" shows."""
    found = {"signs": ()}
    for line in lines:
        if line.startswith("Klein bottle current:"):
            found["kbc"] = line.split(":")[1].strip()
        elif line.startswith("Selected crosscap signs:"):
            found["signs"] = tuple(re.findall(r"-?\d+", line.split(":")[1]))
        elif line.startswith("O-plane tension:"):
            found["tension"] = line.split(":")[1].strip()
    return found


def listed_again_problems(later, got):
    """An orientifold selected from the list again that is not the one the list first shows."""
    rows = None
    problems = []
    for n, (command, answer) in enumerate(zip(later, got)):
        if command.lower() == "browse orientifolds" and rows is None:
            rows = {r[0]: r for r in listed_rows(answer)}
        m = re.fullmatch(r"select orientifold (\d+)", command)
        if m and rows and n + 1 < len(got) and later[n + 1] == "browse current orientifold" \
                and not answer:
            i = int(m.group(1))
            shown = current_orientifold(got[n + 1])
            if i in rows and "tension" in shown:
                _, tension, kbc, signs = rows[i]
                if (shown["tension"], shown["kbc"], shown["signs"]) != (tension, kbc, signs):
                    problems.append("orientifold %d selected again: tension %s, Klein bottle "
                                    "current %s, signs (%s); listed first: %s, %s, (%s)" % (
                                        i, shown["tension"], shown["kbc"],
                                        " ".join(shown["signs"]), tension, kbc, " ".join(signs)))
    return problems


# ---- Stored whole: a primary selection limits what is shown, never what is stored ----

# Notices of a truncated invariant, shown under a primary selection alone.
TRUNCATION = re.compile(r"MIPF is truncated because of primary selection|^Recomputing MIPF")
# The lines that may store, make or rebuild an invariant.
STORING = re.compile(r"(conjugate|transpose|multiply|store|reset invariants|set autostore on|"
                     r"make bulk exceptional|set reject permutations off|select "
                     r"(invariant|diagonal_invariant|conjugation_invariant))\b", re.I)
# Of them, those that store or rebuild the invariant in force, or store one made of it.
OPERATION = re.compile(r"(conjugate|transpose|multiply|store|reset invariants|set autostore on|"
                       r"make bulk exceptional)\b", re.I)


def stored_names(lines):
    return [line.strip() for line in lines if re.fullmatch(r"\s*\S+\s*", line)]


def twin_observers(names):
    """What is stored, each stored invariant by its name, then what the boundaries and
    orientifolds of the invariant in force answer (which may stop a run)."""
    return ["browse invariants", "total invariants"] + [
        line for name in names
        for line in ("browse bulk_invariant " + name, "check invariant " + name)] + [
        "total boundaries", "browse Orientifolds", "total orientifolds"]


def formula(lines):
    """The matrix "browse bulk_invariant" shows, as "check invariant" reads one, or None where
    it is not shown whole."""
    try:
        start = lines.index("Invariant:")
    except ValueError:
        return None
    terms = []
    for line in lines[start + 1:]:
        if not line.strip().startswith(("(", "+")) and not re.match(r"\s*\d+\*", line):
            break
        terms.append(line.strip())
    text = "".join(terms).replace(" ", "")
    return text if text and "..." not in text else None


# ---- Running ----

MARK = "ZZLATER"
TIMES = re.compile(r"-?\d+(\.\d+)?\s*(sec\b|seconds\b)|CPU time used.*|"
                   r"(?<=^Error occurred on line )\d+")
ONCE = re.compile(r"will not be repeated|^Implicit E_8 factor assumed|"
                  r"^Allocated \d+ x \d+ integers for |^All previous modular data|"
                  r"^WARNING: MIPF selection numbers|^Recomputing MIPF \(because of previous "
                  r"truncation\)")
STOPPED = re.compile(r"terminating execution|Error occurred on line")


def run_lines(tarvik, lines, limit=WAIT):
    root = tempfile.mkdtemp(prefix="order_sweep_")
    try:
        path = os.path.join(root, "c.cmd")
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        try:
            run = subprocess.run([tarvik, "-b", "c.cmd"], cwd=root, env=dict(os.environ, HOME=root),
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, timeout=limit)
        except subprocess.TimeoutExpired:
            return "@@timeout after %d s" % limit
        # The folder of the run is named at random: the files named in it are compared.
        text = run.stdout.decode(errors="replace").replace(root, "@run")
        if run.returncode < 0 or run.returncode > 1:
            text += "\n@@exit %d" % run.returncode
        if "print " + FILES in lines:
            text = text.replace(FILES + "\n", FILES + "\n" + files_written(tarvik, root, limit), 1)
        return text
    finally:
        shutil.rmtree(root, ignore_errors=True)


FILES = "ZZFILES"


def files_written(tarvik, root, limit):
    """What a search wrote, as lines: the lines of each ".analysed" by orientifold number, each
    ".mipf_data", and the orientifolds that record lists when a fresh process runs it."""
    out = []
    for path in sorted(glob.glob(os.path.join(root, "**", "*.analysed"), recursive=True)):
        with open(path, errors="replace") as f:
            rows = [line.split() for line in f if line.strip()]
        by = collections.Counter(r[3] for r in rows if len(r) > 3 and r[0] != "-1")
        out.append("%s: %d lines; by orientifold: %s" % (
            os.path.basename(path), len(rows),
            " ".join("%s:%d" % kv for kv in sorted(by.items(), key=lambda kv: int(kv[0])))))
    for path in sorted(glob.glob(os.path.join(root, "**", "*.mipf_data"), recursive=True)):
        with open(path, errors="replace") as f:
            record = [line.rstrip("\n") for line in f]
        out += ["%s: %s" % (os.path.basename(path), line) for line in record]
        fresh = os.path.join(root, "fresh")
        os.makedirs(fresh, exist_ok=True)
        with open(os.path.join(fresh, "r.cmd"), "w") as f:
            f.write("\n".join([line for line in record if line.strip() != "spectrum_action"] +
                              ["print " + MARK + "rebuilt", "browse Orientifolds"]) + "\n")
        try:
            again = subprocess.run([tarvik, "-b", "r.cmd"], cwd=fresh,
                                   env=dict(os.environ, HOME=fresh), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   timeout=limit).stdout.decode(errors="replace")
        except subprocess.TimeoutExpired:
            again = ""
        out += ["rebuilt from %s: %s" % (os.path.basename(path), line.strip())
                for line in again.split(MARK + "rebuilt")[-1].splitlines() if ROW.match(line)]
    return "".join(line + "\n" for line in out) or "(no files)\n"


def later_script(theory, movers):
    lines = list(theory["setup"]) + [m.line for m in movers]
    for n, line in enumerate(theory["later"]):
        # "@files": the files the run wrote, read after its end.
        lines += ["print %s%d" % (MARK, n), "print " + FILES if line == "@files" else line]
    return lines + ["print %s_end" % MARK]


def script_of(setup, movers, later):
    return later_script({"setup": setup, "later": later}, list(movers))


def answers(text, once):
    """What each later command printed, without times and notices given once."""
    # A line the program overwrites at the terminal ends where the carriage return is.
    parts = re.split(r"^%s" % MARK, text.replace("\r", "\n"), flags=re.M)
    got = []
    for n, part in enumerate(parts[1:]):
        if part.startswith("_end"):
            break
        body = part.split("\n")[1:]
        # What a search wrote is read after the run: no notice of the run's is among it.
        files = bool(body) and body[0].strip() == FILES
        got.append(tuple(TIMES.sub("#", l).rstrip() for l in body
                         if l.strip() and (files or (not ONCE.search(l) and
                                                     l.rstrip() not in once))))
    stopped = [l for l in text.splitlines() if l.startswith("@@")]
    return tuple(got), tuple(stopped)


# The runs of the theory without its primary selection that name what it stores, kept for each
# theory of that selection.
SHARED = {}
SHARED_LOCK = threading.Lock()


class OrderSweep:
    def __init__(self, tarvik, jobs, verbose=False, limit=WAIT, pool=None):
        self.tarvik, self.jobs, self.verbose, self.limit = tarvik, jobs, verbose, limit
        self.pool = pool or concurrent.futures.ThreadPoolExecutor(max_workers=jobs)
        self.runs = 0
        self.pairs = 0
        self.sequences_run = 0
        self.twins = 0
        self.differences = []
        self.refused = []
        self.refused_pairs = 0
        self.exempt = 0
        self.ahead = {}
        # What each run is checked against whatever its movers (see verify).
        self.base, self.once, self.setup, self.by_line = None, set(), [], {}
        self.problems = {}

    @staticmethod
    def merged(sweeps):
        """One sweep's figures of several."""
        total = OrderSweep.__new__(OrderSweep)
        for key in ("runs", "pairs", "refused_pairs", "exempt", "sequences_run", "twins"):
            setattr(total, key, sum(getattr(s, key) for s in sweeps))
        for key in ("differences", "refused"):
            setattr(total, key, [x for s in sweeps for x in getattr(s, key)])
        return total

    def many(self, scripts, ahead=()):
        """The output of each script; those of ahead are run beside them and kept for a later
        call that asks for the same script. Each output is checked as every run's is."""
        wanted = [s for s in scripts if tuple(s) not in self.ahead]
        self.runs += len(wanted) + len(ahead)
        texts = list(self.pool.map(lambda s: run_lines(self.tarvik, s, self.limit),
                                   wanted + list(ahead)))
        self.ahead.update((tuple(s), t) for s, t in zip(ahead, texts[len(wanted):]))
        got = iter(texts)
        done = [self.ahead.pop(tuple(s)) if tuple(s) in self.ahead else next(got)
                for s in scripts]
        for script, text in zip(scripts, done):
            self.verify(script, text)
        return done

    def shared(self, scripts):
        """many() for runs that several theories ask for alike."""
        with SHARED_LOCK:
            wanted = [s for s in scripts if tuple(s) not in SHARED]
            for s in wanted:
                SHARED[tuple(s)] = concurrent.futures.Future()
        if wanted:
            for s, text in zip(wanted, self.many(wanted)):
                SHARED[tuple(s)].set_result(text)
        return [SHARED[tuple(s)].result() for s in scripts]

    def flag(self, kind, movers, detail):
        """A run that answers what no run may; kept for the movers that show it fewest."""
        self.problems.setdefault(kind, {}).setdefault(frozenset(movers), (movers, detail))

    def settle(self, name):
        """The runs flagged, each with the fewest movers that show it: one with more movers that
        shows the same is counted with it."""
        for kind, found in self.problems.items():
            for key, (movers, detail) in sorted(found.items(), key=lambda kv: len(kv[0])):
                also = sum(1 for k in found if key < k)
                if any(k < key for k in found):
                    continue
                self.differences.append((name, " ; ".join(movers) or "the set-up", "%s: %s%s" % (
                    kind, detail, " (and %d runs with more movers)" % also if also else "")))
        self.problems = {}

    def verify(self, script, text):
        """What every run must answer, whatever its movers: no internal error; an orientifold
        selected again from the list is the one the list first showed; where no mover lists the
        orientifolds anew, the list (and a search over it) is the set-up's; a search's record
        lists in a fresh process what the search went over."""
        if tuple(script[:len(self.setup)]) != tuple(self.setup) or not self.setup:
            return
        movers = movers_in(script, self.setup)
        fatal = FATAL.search(text)
        if fatal:
            self.flag("ends on an internal error", movers, fatal.group(0).strip())
        later = later_of(script)
        got = answers(text, self.once)[0]
        for problem in listed_again_problems(later, got):
            self.flag("the list is not what it first showed", movers, problem)
        if "@files" in later:
            n = later.index("@files")
            listed = next((listed_rows(got[k]) for k in range(n)
                           if k < len(got) and later[k].lower() == "browse orientifolds"), None)
            rebuilt = [line.split(": ", 1)[1] for line in (got[n] if n < len(got) else ())
                       if line.startswith("rebuilt from ")]
            if listed is not None and rebuilt and listed_rows(rebuilt) != listed:
                self.flag("the search's record rebuilds other orientifolds", movers,
                          "%d listed where it searched, %d rebuilt from its record" % (
                              len(listed), len(listed_rows(rebuilt))))
        if self.base is None or not movers or any(line not in self.by_line for line in movers):
            return
        seq = [self.by_line[line] for line in movers]
        if any(changes_list(m) for m in seq + reduced(seq)):
            return
        base_later, base = self.base
        for n, command in enumerate(later):
            if command.lower() in LIST_READERS and command in base_later and n < len(got):
                k = base_later.index(command)
                # The rows alone of the list: a setting may show more of each.
                shown = (listed_rows(got[n]), listed_rows(base[k])) if \
                    command.lower() == "browse orientifolds" else (got[n], base[k])
                if k < len(base) and shown[0] != shown[1]:
                    self.flag("changes the listed orientifolds (no mover lists them anew)",
                              movers, first_difference([command], ((got[n],), ()),
                                                       ((base[k],), ())))

    def theory(self, name, theory, table, setting_list, quick=False):
        """Sweeps one theory; returns the number of movers and of pairs run."""
        theory = dict(theory)
        movers = movers_of(table, theory, setting_list)
        self.setup, self.by_line = list(theory["setup"]), {m.line: m for m in movers}
        grouping = quick and theory["quick"]
        sequences = theory.get("quick_sequences" if quick else "sequences")
        if quick and not grouping and not sequences:
            # The stored invariants alone: the twin's runs are its answers.
            self.twin(name, theory, movers, quick)
            self.settle(name)
            return 0, self.pairs
        while True:
            # The run of the later commands twice goes with the first: it is wanted as it is
            # unless a later command stops.
            base = later_script(theory, [])
            # The quick sweep's first runs go with them too: they are wanted as they are unless
            # a later command stops.
            ahead = [later_script(theory, o) for o in orders(
                quick_plan(movers, theory)[2], [])] if grouping and theory["later"] == \
                THEORIES[name]["later"] else []
            first, twice = self.many([base, base + [c for c in theory["later"] if c[0] != "@"]],
                                     ahead)
            stop = STOPPED.search(first)
            if not stop:
                break
            # A later command that stops on the theory as set up is left out.
            n = first[:stop.start()].replace("\r", "\n").count("\n" + MARK) - 1
            if n < 0:
                self.differences.append((name, "set-up", "the set-up stops: %s" %
                                         " / ".join(first.splitlines()[-4:])))
                return 0, 0
            if self.verbose:
                print("ORDER %s: \"%s\" stops on the set-up; left out" % (
                    name, theory["later"][n]))
            theory["later"] = theory["later"][:n] + theory["later"][n + 1:]
        # The notices a later command gives once in a process.
        once = set()
        tail = twice.split("%s_end" % MARK)[-1].replace("\r", "\n").splitlines()
        for line in first.split(MARK + "0")[-1].replace("\r", "\n").splitlines():
            if line.strip() and line not in tail:
                once.add(line.rstrip())
        self.once = once
        self.base = theory["later"], answers(first, once)[0]
        count = 0
        if grouping:
            self.prepared = first, once
            count = self.grouped(name, theory, movers, first, once)[0]
        elif not quick and theory.get("pairs", True):
            count = self.pairwise(name, theory, movers, first, once)[0]
        if sequences:
            count = max(count, self.sequences(name, theory, movers, first, once, quick))
        if theory.get("twin"):
            self.twin(name, theory, movers, quick)
        self.settle(name)
        return count, self.pairs

    def listed(self, name, movers, sets):
        """The movers of the lines of a quick list; a line that is no mover of the theory fails
        the sweep."""
        by = {m.line.lower(): m for m in movers}
        for line in {line for lines in sets for line in lines if line.lower() not in by}:
            self.differences.append((name, line, "is in a quick list but no mover here"))
        return [tuple(by[line.lower()] for line in lines if line.lower() in by)
                for lines in sets]

    def sequences(self, name, theory, movers, first, once, quick):
        """The orientifold and invariant commands in pairs and triples, each in every order, each
        order in a run of its own: runs whose movers leave the same in force (see reduced and
        canonical) answer alike, and as the set-up where they leave nothing, as the one mover
        where they leave one. With --quick, the theory's "quick_sequences" alone. Returns the
        number of movers run."""
        if quick:
            sets = self.listed(name, movers, theory["quick_sequences"])
            chosen = list(dict.fromkeys(m for s in sets for m in s))
            runs = [(m,) for m in chosen] + list(dict.fromkeys(
                p for s in sets for p in itertools.permutations(s)))
        else:
            chosen = sequence_movers(movers, theory)
            runs = [p for k in (1, 2) for p in itertools.permutations(chosen, k)]
            if theory.get("triples", True):
                runs += list(itertools.permutations(triple_movers(chosen, theory), 3))
        texts = self.many([later_script(theory, list(r)) for r in runs])
        self.sequences_run += len(runs)
        base = answers(first, once)
        classes = collections.defaultdict(list)
        refused = set()
        for r, text in zip(runs, texts):
            if STOPPED.search(text.split(MARK + "0")[0]):
                if len(r) == 1:
                    refused.add(r[0])
                else:
                    self.refused_pairs += 1
                continue
            classes[canonical(reduced(r))].append((r, answers(text, once)))
        self.refused += [(name, m.line) for m in refused]
        # What a class leaves in force, run as it is where no run of the class is that.
        by = {m.line: m for r in runs for m in r}
        missing = [key for key, members in classes.items() if len(key) > 1 and
                   all(tuple(m.line for m in r) != key for r, _ in members)]
        for key, text in zip(missing, self.many([later_script(theory, [by[line] for line in key])
                                                 for key in missing])):
            if not STOPPED.search(text.split(MARK + "0")[0]):
                classes[key].append((tuple(by[line] for line in key), answers(text, once)))
        self.sequences_run += len(missing)
        for key, members in classes.items():
            members = [(r, got) for r, got in members if not set(r) & refused]
            if not members:
                continue
            if not key:
                reference, what = base, "the set-up alone"
            else:
                here = [(r, got) for r, got in members if tuple(m.line for m in r) == key]
                if not here:
                    here = sorted(members, key=lambda rg: len(rg[0]))
                reference, what = here[0][1], "\"%s\"" % " ; ".join(m.line for m in here[0][0])
            for r, got in members:
                if got == reference:
                    continue
                if not got[0] or not reference[0]:
                    self.refused_pairs += 1
                    continue
                if any(described(name, " ; ".join(m.line for m in run), got, reference)
                       for run in (r, here[0][0] if key else ())):
                    self.exempt += 1
                    continue
                self.differences.append((name, " ; ".join(m.line for m in r), (
                    "answers other than %s, which leaves in force what it leaves (%s): %s" % (
                        what, " ; ".join(key) or "nothing", first_difference(
                            theory["later"], got, reference)))))
        if self.verbose:
            print("ORDER %s: %d runs of %d movers in pairs and triples, %d classes" % (
                name, len(runs), len(chosen), len(classes)))
        return len(chosen)

    def twin(self, name, theory, movers, quick):
        """What is stored under a primary selection is what the same commands store without it:
        each sequence run from the theory and from its twin without the selection, the stored
        invariants named by the twin's run, then compared by their names (and with what the
        boundaries and orientifolds of the invariant in force answer); each matrix stored must
        commute with S and T, as "check invariant" of it, in a process of its own, says."""
        other = {"setup": [line for line in theory["setup"]
                           if not line.startswith("set primary_selection")]}
        if quick:
            runs = self.listed(name, movers, theory["quick_twin"])
        else:
            # Each mover that stores or rebuilds, alone, beside each other mover in both orders,
            # and the operations that store in triples of them in every order.
            every = sequence_movers(movers, theory)
            chosen = [m for m in every if STORING.match(m.line)]
            operations = list({m.name.lower(): m for m in reversed(triple_movers(chosen, {}))
                               if OPERATION.match(m.line)}.values())
            runs = [p for k in (1, 2) for p in itertools.permutations(every, k)
                    if any(m in chosen for m in p)] + list(itertools.permutations(operations, 3))
        named = self.shared([script_of(other["setup"], r, ["browse invariants"]) for r in runs])
        plans = []
        for r, text in zip(runs, named):
            if STOPPED.search(text.split(MARK + "0")[0]):
                continue
            got = answers(text, set())[0]
            plans.append((r, twin_observers(stored_names(got[0]) if got else [])))
        scripts = [script_of(theory["setup"], r, obs) for r, obs in plans]
        mine = self.many(scripts)
        theirs = self.shared([script_of(other["setup"], r, obs) for r, obs in plans])
        self.twins += len(plans)
        matrices = collections.defaultdict(list)
        for (r, obs), a, b in zip(plans, mine, theirs):
            lines = [m.line for m in r]
            if STOPPED.search(a.split(MARK + "0")[0]):
                self.flag("stops under the primary selection, where it runs without it", lines,
                          " / ".join(a.split(MARK + "0")[0].strip().splitlines()[-3:]))
                continue
            got, expected = (tuple(tuple(line for line in answer if not TRUNCATION.search(line))
                                   for answer in answers(t, set())[0]) for t in (a, b))
            if got != expected:
                self.flag("stores or answers other than without the primary selection", lines,
                          first_difference(obs, (got, ()), (expected, ())))
            for command, answer in zip(obs, got):
                matrix = formula(list(answer))
                if command.startswith("browse bulk_invariant ") and matrix:
                    matrices[matrix].append((lines, command.split()[-1]))
        # Each matrix stored, checked on the theory without its selection.
        checks = sorted(matrices)
        if checks:
            setup = [line for line in other["setup"] if not line.startswith("select orientifold")]
            text = self.shared([script_of(setup, (), ["check invariant " + f for f in checks])])[0]
            for f, answer in zip(checks, answers(text, set())[0]):
                if "Modular invariance OK" not in answer:
                    for lines, stored in matrices[f]:
                        self.flag("stores a matrix that is no modular invariant", lines,
                                  "%s: %s (%s)" % (stored, f[:100], " / ".join(answer[-1:])))

    def grouped(self, name, theory, movers, first, once):
        """The quick sweep, two processes a group: the movers that change something fall in groups
        where none resets, reads or chooses the part of another; each group runs in its order
        after the movers meant to change nothing, and reversed before them, so that each pair of
        the group runs in both orders and each mover beside each one meant to change nothing.
        The movers meant to change nothing, and each setting given a new value and then its own,
        run as a block in both orders against the set-up's answers. A mover a run stops at is
        taken out of it."""
        base = answers(first, once)
        noops, changers, units = quick_plan(movers, theory)
        stopped = set()
        # The movers meant to change nothing first, after each setting given a new value and
        # then its own: all answer as the set-up. Each group runs beside those that ran there.
        self.exempt += sum(1 for c in changers for m in noops if c.name.lower() ==
                           m.name.lower()) - sum(1 for u in units if len(u) > 1)
        done = self.blocks(name, theory, [{"units": units, "base": base}], stopped, once)
        noops = [m for m in noops if m not in stopped]
        def apart(a, b):
            # A pair the program answers by its order as it means to, in either order.
            return prescribed(name, "%s ; %s" % (a.line, b.line)) or \
                prescribed(name, "%s ; %s" % (b.line, a.line))

        groups = []
        for c in [c for c in changers if c not in stopped]:
            group = next((g for g in groups if not any(interact(c, m) or apart(c, m)
                                                       for m in g)), None)
            if group is None:
                groups.append([c])
            else:
                group.append(c)
        if self.verbose:
            print("ORDER %s: %d movers meant to change nothing; %d groups of %s" % (
                name, len(noops), len(groups), ", ".join(str(len(g)) for g in groups)))
        checks = [{"units": [(c,) for c in g], "keep": [m for m in noops if not any(
            same_part(c, m) or wiped(c, m, theory) or apart(c, m) for c in g)]} for g in groups]
        done += self.blocks(name, theory, checks, stopped, once)
        # A mover a run stopped at is not run alone to tell whether it is refused alone or
        # beside another: the sweep without --quick tells.
        self.refused += [(name, m.line) for m in stopped]
        usable = {m.line for units in done for u in units for m in u}
        return len(usable), self.pairs

    def blocks(self, name, theory, checks, stopped, once):
        """Runs each check: its units (tuples of movers) in one order and in the reverse, the
        first of each unit before the second; with "base", both answer as the set-up, else
        both alike, the check's "keep" run before the first order and after the second. A unit
        whose mover a run stops at is taken out (its mover added to stopped) and the check run
        again. Returns each check's units that ran."""
        skip = len(theory["setup"])
        todo = list(range(len(checks)))
        while todo:
            orders = []
            for n in todo:
                orders += globals()["orders"](checks[n]["units"], checks[n].get("keep", []))
            texts = self.many([later_script(theory, o) for o in orders])
            if self.verbose:
                print("ORDER %s: %d runs of %d blocks" % (name, len(orders), len(todo)))
            again = []
            for k, n in enumerate(todo):
                check = checks[n]
                got, at = [], []
                for o, text in zip(orders[2 * k:2 * k + 2], texts[2 * k:2 * k + 2]):
                    head = text.split(MARK + "0")[0]
                    line = re.search(r"Error occurred on line (\d+)", head)
                    i = int(line.group(1)) - 1 - skip if line else -1
                    if STOPPED.search(head) and 0 <= i < len(o):
                        at.append(o[i])
                    elif STOPPED.search(head) or not answers(text, once)[0]:
                        at.append(None)
                    got.append(answers(text, once))
                what = "; ".join(m.line for u in check["units"] for m in u)
                if None in at:
                    self.differences.append((name, what, "stops at no mover it names: " +
                                             first_difference(theory["later"], got[0], got[1])))
                    check["units"] = []
                    continue
                if at:
                    for m in at:
                        if m in check.get("keep", []):
                            check["keep"].remove(m)
                            self.refused_pairs += 1
                            if self.verbose:
                                print("ORDER %s: \"%s\" stops beside %s" % (name, m.line, what))
                        else:
                            stopped.add(m)
                            check["units"] = [u for u in check["units"] if m not in u]
                    again.append(n)
                    continue
                units, keep = check["units"], check.get("keep", [])
                k = len(units)
                self.pairs += k * (k - 1) // 2 + k * len(keep)
                expected = [check["base"]] * 2 if "base" in check else [got[1], got[0]]
                for g, e, order in zip(got, expected, ("", " (reversed)")):
                    if g != e:
                        self.locate(name, theory, keep + [m for u in units for m in u], what +
                                    order, first_difference(theory["later"], g, e))
                        break
            todo = again
        return [c["units"] for c in checks]

    def locate(self, name, theory, movers, what, why):
        """The pairs of a few movers whose runs differed together, swept pair by pair; many, or a
        difference no pair shows, are named together."""
        before = len(self.differences)
        if len(movers) <= LOCATE:
            self.pairwise(name, theory, movers, *self.prepared)
        if len(self.differences) == before:
            self.differences.append((name, what, why + (
                "" if len(movers) <= LOCATE else " (the sweep without --quick names the pair)")))

    def pairwise(self, name, theory, movers, first, once):
        """Each mover alone, and in pairs with each other one; returns the number of movers run
        and of pairs."""
        alone = self.many([later_script(theory, [m]) for m in movers])
        usable = []
        for m, text in zip(movers, alone):
            if STOPPED.search(text.split(MARK + "0")[0]):
                self.refused.append((name, m.line))
            else:
                usable.append(m)
        reference = {m.line: answers(t, once) for m, t in zip(movers, alone)}
        reference[""] = answers(first, once)
        noops = [m for m in usable if m.effect[0] == "noop"]
        changers = [m for m in usable if m.effect[0] != "noop"]
        # The settings given a new value that reset nothing: each its own part, so that they
        # are run as one block beside each other mover, in both orders.
        block = [m for m in changers if m.line.startswith("set ") and m.effect[0] == "state" and
                 m.part.startswith("setting ")]
        others = [m for m in changers if m not in block]
        self.pairs += len(noops) * len(changers) + len(noops) * (len(noops) - 1) // 2 + \
            len(block) * len(others) + len(block) * (len(block) - 1) // 2 + \
            len(others) * (len(others) - 1) // 2

        def differ(what, why, got, expected):
            if got == expected:
                return False
            if prescribed(name, what):
                self.exempt += 1
                return False
            self.differences.append((name, what, why + ": " + first_difference(
                theory["later"], got, expected)))
            return True

        def find(groups):
            """Each group (movers, script of a part of them, expected answers of that part, what
            a difference says): the movers whose pair differs, by halving the groups that
            differ."""
            while groups:
                # An expected answer is given, or a script to run for it.
                wanted = [expect(part) for part, _, expect, _ in groups]
                scripts = [w for w in wanted if isinstance(w, list)]
                texts = self.many([make(part) for part, make, _, _ in groups] + scripts)
                ran = iter(texts[len(groups):])
                wanted = [answers(next(ran), once) if isinstance(w, list) else w for w in wanted]
                halves = []
                for (part, make, expect, say), text, expected in zip(groups, texts, wanted):
                    got = answers(text, once)
                    if len(part) == 1 and (not got[0] or not expected[0]):
                        self.refused_pairs += 1
                        continue
                    if got == expected:
                        continue
                    if len(part) == 1:
                        differ(*say(part[0]), got, expected)
                    else:
                        k = len(part) // 2
                        halves += [(part[:k], make, expect, say), (part[k:], make, expect, say)]
                groups = halves

        # The movers meant to change nothing, as a block before and after each other mover (a
        # setting's own value not beside its new one: that pair is run alone below).
        groups = []
        # One that changes the answers alone is not run beside the others: it differs there too.
        before = len(self.differences)
        find([(noops, lambda part: later_script(theory, part), lambda part: reference[""],
               lambda m: (m.line, "changes the answers, meant to change nothing"))])
        faulty = {what for _, what, _ in self.differences[before:]}
        noops = [m for m in noops if m.line not in faulty]
        for c in changers:
            keep = [m for m in noops if not same_part(c, m)]
            pre = [c] if c else []
            expected = reference[c.line if c else ""]
            groups.append((keep, lambda part, pre=pre: later_script(theory, part + pre),
                           lambda part, e=expected: e,
                           lambda m, c=c: ("%s%s" % (m.line, " ; " + c.line if c else ""),
                                           "changes the answers, meant to change nothing")))
            if c:
                groups.append((keep, lambda part, pre=pre: later_script(theory, pre + part),
                               lambda part, e=expected: e,
                               lambda m, c=c: ("%s ; %s" % (c.line, m.line),
                                               "changes the answers, meant to change nothing")))
        find(groups)
        # A setting's new value, then its own: the own value's answers alone.
        pairs = [(c, m) for c in changers for m in noops if c.name.lower() == m.name.lower()]
        for (c, m), text in zip(pairs, self.many([later_script(theory, [c, m])
                                                 for c, m in pairs])):
            if not answers(text, once)[0]:
                self.refused_pairs += 1
                continue
            # A real change that the program answers with a reset or rebuild: putting the value
            # back is a second one, and the set-up's state is not restored by it.
            if reset_of(c.line) is not None:
                self.exempt += 1
                continue
            differ("%s ; %s" % (c.line, m.line), "the value put back answers other than the "
                   "set-up", answers(text, once), reference[m.line])
        # The settings' block beside each other mover, in both orders; where the mover resets
        # them, the block before it answers as the mover alone.
        groups = []
        for c in others:
            # What the mover resets or builds with is left out of its block (run only).
            mine = [m for m in block if not c.resets(m) and not reads(c, m)]
            self.exempt += len(block) - len(mine)
            if c.effect[0] == "reset" and c.effect[2] == ALL_PARTS:
                groups.append((mine, lambda part, c=c: later_script(theory, part + [c]),
                               lambda part, c=c: reference[c.line],
                               lambda m, c=c: ("%s ; %s" % (m.line, c.line),
                                               "answers other than \"%s\" alone, which resets it"
                                               % c.line)))
                continue
            groups.append((mine, lambda part, c=c: later_script(theory, part + [c]),
                           lambda part, c=c: later_script(theory, [c] + part),
                           lambda m, c=c: ("%s ; %s" % (m.line, c.line),
                                           "answers other than the other order")))
        groups.append((block, lambda part: later_script(theory, part),
                       lambda part: later_script(theory, list(reversed(part))),
                       lambda m: (m.line, "the settings' block answers other than in the other "
                                          "order")))
        find(groups)
        # The other movers, in pairs.
        plan = [(a, b) for i, a in enumerate(others) for b in others[i + 1:]]
        texts = self.many([later_script(theory, list(p)) for p in plan] +
                          [later_script(theory, list(reversed(p))) for p in plan])
        for (a, b), ab, ba in zip(plan, texts[:len(plan)], texts[len(plan):]):
            ab, ba = answers(ab, once), answers(ba, once)
            done = False
            # A reset the program prescribes, beside what it resets, two movers that store (each
            # numbers its invariant after the other's, or finds it stored) or one that stores
            # beside one that empties the store, and a pair whose second command is refused after
            # the first (in a "-b" run the refusal ends it), are run only.
            if a.resets(b) or b.resets(a) or (a.part == b.part and a.part in ORDERED_PARTS) or \
                    reads(a, b) or reads(b, a) or (stores(a) and (stores(b) or empties(b))) or \
                    (stores(b) and empties(a)):
                self.exempt += 1
                continue
            if not ab[0] or not ba[0]:
                self.refused_pairs += 1
                continue
            if builds_on(a, b) or builds_on(b, a) or a.effect[0] == b.effect[0] == "edit":
                # An edit beside a choice of its part, or beside an edit of another field: what
                # each order leaves in force.
                left = [canonical(reduced(p)) for p in ([a, b], [b, a])]
                for (first, second, got), kept in zip(((a, b, ab), (b, a, ba)), left):
                    if len(kept) < 2:
                        differ(first.line + " ; " + second.line, "answers other than \"%s\", "
                               "which is what it leaves in force" % (" ; ".join(kept) or
                                                                      "the set-up"),
                               got, reference[kept[0]] if kept else reference[""])
                if left[0] == left[1] and len(left[0]) == 2:
                    differ(a.line + " ; " + b.line, "answers other than \"%s ; %s\"" % (
                        b.line, a.line), ab, ba)
                elif len(left[0]) == len(left[1]) == 2:
                    self.exempt += 1
                continue
            if a.part == b.part:
                for x, y, got in ((a, b, ab), (b, a, ba)):
                    differ(x.line + " ; " + y.line, "a second choice of one part answers other "
                           "than itself alone", got, reference[y.line])
            else:
                differ(a.line + " ; " + b.line, "answers other than \"%s ; %s\"" % (
                    b.line, a.line), ab, ba)
        return len(usable), self.pairs


def first_difference(later, got, expected):
    (a, sa), (b, sb) = got, expected
    if sa != sb:
        return "ends %s; expected %s" % (" ".join(sa) or "as expected", " ".join(sb) or "at its "
                                         "end")
    for n in range(max(len(a), len(b))):
        x = a[n] if n < len(a) else ("(stopped before it)",)
        y = b[n] if n < len(b) else ("(stopped before it)",)
        if x != y:
            k = 0
            while k < len(x) and k < len(y) and x[k] == y[k]:
                k += 1
            return '"%s" line %d: %s; expected %s' % (
                later[n] if n < len(later) else "?", k + 1,
                " / ".join(s.strip()[:80] for s in x[k:k + 2]) or "(nothing)",
                " / ".join(s.strip()[:80] for s in y[k:k + 2]) or "(nothing)")
    return "?"


# ---- Known faults ----

# Pairs that differ on the code as it is, each to be mended: (theory pattern, pair pattern,
# why). Reported, and failing only with --strict; a listed pair that no longer differs is named,
# so that it is taken off the list.
KNOWN_FAULTS = [
]

# Pairs that differ as the program is meant to answer: (theory pattern, pair pattern, why). Run,
# and counted beside the prescribed resets.
PRESCRIBED = [
    (r".*", r"set Autostore on ; (check invariant|browse bulk_invariant|browse mipf) \d+",
     "an invariant given by a number that is not stored is built by the search, which stores "
     "what it accepts while \"Autostore\" is on"),
]

# Runs of pairs and triples that may differ from their class in the lines given alone: (theory
# pattern, run pattern, lines, why).
DESCRIBED = [
    (r".*", r"(.* ; )?select invariant Invariant_0( ; .*)?", r"Subgroup label: \d+",
     "the diagonal invariant selected from the store by its name is described without the "
     "subgroup label the one built anew shows: one invariant, and the invariant in force "
     "selected again changes nothing, so that the label shown is of the route that made it"),
]


def prescribed(theory, pair):
    return any(re.fullmatch(t, theory) and re.fullmatch(p, pair) for t, p, _ in PRESCRIBED)


def described(theory, run, got, expected):
    """Whether a run's answers differ from its class's in lines DESCRIBED allows it alone."""
    def without(answer, lines):
        return tuple(tuple(line for line in a if not re.fullmatch(lines, line.strip()))
                     for a in answer[0]), answer[1]
    return any(re.fullmatch(t, theory) and re.fullmatch(p, run) and
               without(got, lines) == without(expected, lines)
               for t, p, lines, _ in DESCRIBED)


def known(theory, pair):
    return next((why for t, p, why in KNOWN_FAULTS
                 if re.fullmatch(t, theory) and re.fullmatch(p, pair)), None)


def main(args, table):
    """The order sweep on the theories asked for; prints its figures and returns 1 on a
    difference not known (or any, with args.strict)."""
    names = [t for t in args.theory or THEORIES if t in THEORIES]
    if args.quick:
        names = [t for t in names if THEORIES[t]["quick"] or THEORIES[t]["quick_sequences"] or
                 THEORIES[t]["quick_twin"]]
    # The quick part runs its theories side by side, sharing the processes asked for: most of
    # its time is spent waiting for the last run of a step.
    side = len(names) if args.quick and names else 1
    shared = concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs)
    sweeps = [OrderSweep(args.tarvik, args.jobs, args.verbose, args.limit, shared)
              for _ in names]
    failed = 0

    def one(name, sweep):
        setting_list = settings(args.tarvik, THEORIES[name]["setup"])
        if not setting_list:
            return None
        return sweep.theory(name, THEORIES[name], table, setting_list, args.quick)[0]

    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=side) as pool:
            done = pool.map(one, names, sweeps)
            for name, sweep, movers in zip(names, sweeps, done):
                if movers is None:
                    print("ORDER %s: the program listed no settings" % name)
                    failed = 1
                    continue
                for theory, pair, why in sweep.differences:
                    print("%s %s: %s\n        %s" % ("KNOWN" if known(theory, pair) else "DIFF ",
                                                     theory, pair, why), flush=True)
                print("ORDER %s: %d movers, %d pairs, %d runs of pairs and triples, %d stored "
                      "compared, %d differ" % (name, movers, sweep.pairs, sweep.sequences_run,
                                               sweep.twins, len(sweep.differences)), flush=True)
    finally:
        shared.shutdown()
    sweep = OrderSweep.merged(sweeps)
    seen = set()
    new = 0
    for theory, pair, why in sweep.differences:
        reason = known(theory, pair)
        if reason:
            seen.add(reason)
        else:
            new += 1
    for t, p, why in KNOWN_FAULTS:
        if why not in seen and any(re.fullmatch(t, n) for n in names):
            print("FIXED %s / %s (%s): no longer differs; take it off KNOWN_FAULTS" % (t, p, why))
    if args.verbose:
        for theory, line in sweep.refused:
            print("REFUSED %s: %s (stops alone; not paired)" % (theory, line))
    print("order sweep: %d theories, %d runs, %d pairs (%d beside a prescribed reset or adding "
          "up in order: run only; %d refused in a pair or sequence), %d runs of pairs and "
          "triples in every order, %d sequences stored with and without a primary selection, %d "
          "movers refused alone, %d differ (%d known)" % (
              len(names), sweep.runs, sweep.pairs, sweep.exempt, sweep.refused_pairs,
              sweep.sequences_run, sweep.twins, len(sweep.refused), len(sweep.differences),
              len(sweep.differences) - new))
    if new or (args.strict and sweep.differences):
        failed = 1
    return failed
