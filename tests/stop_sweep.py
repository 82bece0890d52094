#!/usr/bin/env python3
"""Ctrl-C sweep: is every stop heard, and is what follows it as if it had never come?

The commands come from the program's command table: every command that can run longer than a
second on some theory is stopped in a group, on the theories where its longest loops run
(the largest products, invariants of a collection, simple-current invariants that the boundary
searches treat as exceptional), and every other command is listed as short, with the reason. A
command of the table in neither list fails the sweep; --check-list does only that check.

Each command of a group is stopped at several moments after it starts (early in its set-up,
0.1 s, up to 1.5 s), as a user at the prompt would with Ctrl-C. Each stop runs in a process of
its own: the set-up of its group, the command and the stop.

Each answer to each question a command asks is a route of its own, swept as the command is: a
question may choose another loop (rows of S kept in memory after "No", written to disk after
"Yes"), and a stop heard on one route may be unheard on another. The routes are found by running
the command: its default route answers every question with its first answer (or, for a group
whose "answer" is "stop", with the answer that stops); each question it asks gives a route for
each of its other answers (but "Help", which asks again, and "Auto", which answers every later
question of the session too), and a route that meets a question no earlier run met gives routes
for that question's answers in turn. On a route, the command's questions before the stop, and
those of what follows it, are answered as the route says, others with the default answer; the
moment of a stop counts from the last answer given (a question asked after the stop is answered
with the answer that stops, as a user who stopped it would). A stop is heard when the prompt
takes the next line within two seconds, a listing goes on for at most the line in hand, nothing
the command prints after the stop is a count or a verdict (a stopped command says only that it
was interrupted), and a short probe of the theory prints what it prints in a process that met
no stop; a heard stop of which the command says nothing ("interrupted", "stopped", "aborted";
the closing line of a progress display it cut short is the display's) is a silent one.

Then the sweep runs the commands that use what the stopped command builds (for a product: the
orientifold and boundary lists, the invariants, ...), the stopped command again to its end, and
those commands once more. Fresh processes run the same set-up and the same commands with no
stop (once per group and command; their results are kept in a cache file for the next sweep
with the same program). Each output and each file written below the home folder (the output folder
and the library) is compared with the fresh run's:

- after the stop, before the rerun: each output and each file is either what the fresh process
  has before it runs the command, or what it has after it (a stop leaves the state before the
  command or its whole result, never something in between);
- after the rerun: the same as in the fresh process after the command run twice.

Progress and timing lines, and the notices shown once per process, are left out of the
comparison. Every difference is a failure, reported with the first lines that differ.

With --second-process, what the stopped command held is looked at instead: after each stop, while
the stopped session waits at its prompt, the set-up and the command run as a batch job
("tarvik -b") from another process in the same folders. A command the user stopped holds nothing:
the job is neither refused nor kept waiting by a claim, a lock or a record of the session, and
ends with exit code 0 (the comparisons with the fresh run are left out: the job wrote the files
too).

Just before the stop the program is paused and its output read to the end, so that what the
terminal still held of it is not taken for lines written after the stop.

Lines go to the program through a pipe, one at a time as the prompt asks for them (a question
is answered with its first answer, as a run without questions does), its output comes back
through a pseudo-terminal, so that it is written line by line and progress lines show. The
program is started with SIGINT at its default (a job started in the background of a script
inherits it ignored), in a process group of its own, to which the stop goes, as Ctrl-C at a
terminal goes to the foreground group: a shell command the program runs gets it too.

A developer tool, not a CTest test: it takes hours (an unheard stop runs its command to the end,
and every stop is a process of its own) and gigabytes on the large products (1544481 writes
rows of S and P of several GB in each process: check the free disk first). Run it from the
source folder with the release build:

    cmake --workflow --preset release
    python3 tests/stop_sweep.py                    # every group, a table on standard output
    python3 tests/stop_sweep.py --list             # the groups, their commands and what follows
    python3 tests/stop_sweep.py --check-list       # every command of the table in one list
    python3 tests/stop_sweep.py --group cy111111111 --command "check modular" --at 1 --at 7

Each process has a home folder of its own, made afresh and removed at its end.
"""

import argparse
import hashlib
import json
import os
import pty
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

# The moments of a stop, in seconds after the command line was sent.
MOMENTS = [0.1, 0.2, 0.3, 0.45, 0.6, 1.0, 1.5]

PRODUCT_COMMANDS = [
    "display", "s", "fusion", "pmatrix", "check modular", "check unitarity", "check fusion",
    "indices", "total boundaries", "total orientifolds", "browse Orientifolds",
    "collect simple_current_invariants", "supersymmetric", "Intersect 0 1", "branescan",
    "check tachyon", "compute heterotic",
]

# The orientifold and boundary lists, which most of the commands on a product build or use.
LISTS = ["browse Orientifolds", "total boundaries"]

# What runs after a stopped command of a product: the command again ("again"; none for a listing
# that prints the whole matrix) and the commands that use what it builds ("uses").
PRODUCT_FOLLOW = {
    "display": {"again": ["display"], "uses": ["total primaries"]},
    "s": {"again": [], "uses": ["s 0 1", "s 2 3"]},
    "fusion": {"again": [], "uses": ["fusion 1 2", "fusion 2 3 4"]},
    "pmatrix": {"again": [], "uses": ["pmatrix 0 1", "pmatrix 1 2", "total orientifolds"]},
    "indices": {"uses": []},
    "total boundaries": {"uses": ["total ishibashi", "browse orbit boundary 0"]},
    "total orientifolds": {"uses": ["browse Orientifolds"]},
    "browse Orientifolds": {"uses": ["total orientifolds"]},
    "collect simple_current_invariants": {"uses": ["total invariants", "select invariant 31"]},
    "Intersect 0 1": {"uses": ["Intersect 1 0"]},
    "branescan": {"uses": LISTS + ["browse orbit boundary 0"]},
    "check tachyon": {"uses": LISTS},
    "compute heterotic": {"uses": []},
}

DOCS_SEARCH_PREP = [
    "set SM_search Nfamily 3", "set SM_search new_search on", "set SM_search pati-salam on",
    "collect simple_current_invariants", "select invariant 31",
]

# The searches and scans leave their files to be resumed from when stopped, and say, run again,
# that they resume: only the files they end with are compared. A stopped quartet search is
# resumed with "new_search" off; its ".stat" and ".tpi" record the resumption and the times.
QUARTET_RESUME = {"again": ["set SM_search new_search off", "search standard_model"],
                  "uses": [], "again_output": False, "files_after_stop": False,
                  "ignore_files": r"\.(stat|tpi)$"}
# A stopped generic search is run again as it stands; files it moves aside keep a "_n" suffix.
GENERIC_RESUME = {"uses": [], "again_output": False, "files_after_stop": False,
                  "ignore_files": r"_\d+$"}
RESUMED = {"uses": [], "again_output": False, "files_after_stop": False}

# Four candidates of the generic search on 22266, invariant 31 (two with a solution), with the
# record of the switches the invariant was collected with, for the model scan.
SCAN_FILES = {
    "scan/Susy_MIPF__031.models":
        "6 22266 31 0 9 198 220 9 3 2 6 1 U4S2O6_VVV_1_6 0\n"
        "9 22266 31 0 9 198 222 9 3 2 2 1 U4S2O2_VVV_1_9 0\n"
        "2 22266 31 0 9 198 7 56 3 2 7 1 U3S2U7U1_VVVT_1_2 0\n"
        "1 22266 31 0 9 198 3 9 3 2 6 1 U4S2U6_VVV_1_1 0\n"
        "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name -1\n",
    "scan/Susy_MIPF__031.mipf_data":
        "set selection symmetric off\nset selection extension off\nset reject permutations\n"
        "select invariant 31\n",
}


# The diagonal annulus vectors of the E6 invariant of su(2) at level 10 with entries up to 2, and
# the candidates of its six boundaries, which "assemble" puts together.
TRY_E6 = "try boundary 1,0:1,0:2,0:2,0:2,0:2,0:2,0:2,0:2,0:2,0:1"
E6_CANDIDATES = ["try boundary " + a for a in [
    "1,1,0,0,0,0,0,0,1,1,0", "1,1,0,0,2,2,0,0,3,3,0", "0,1,0,0,0,0,0,0,1,0,0",
    "0,1,0,0,1,1,0,0,2,1,0", "1,0,0,0,0,0,0,0,0,1,0", "1,0,0,0,1,1,0,0,1,2,0"]]

# The commands of the boundary, crosscap and tadpole data stopped on 22266 with invariant 100.
MIPF100_COMMANDS = [
    "check trace_formula", "check oriented_annulus", "check hopf", "check open", "check full_open",
    "check orbits", "check closed", "check klein", "check annulus 0 0 0", "check reflection",
    "check completeness", "check pmat", "check susy_locality 0", "check unimrep klein 0 0",
    "check unimrep moebius 0 0 0", "check nimrep 0 0 0 0", "check conjugates",
    "check homomorphism", "check tachyon all", "check tachyon oriented",
    "check tachyon unoriented", "check tadpole parameters",
    "total ishibashi", "total all_orientifolds", "get reflection 0 0", "get crosscap 0",
    "get nimrep 0 0 0", "get bfusion 0 0", "get class_alg 0 0 0", "get schur 1", "annulus 0 0 0",
    "moebius 0 0", "klein 0", "pfusion 1 2 3", "browse boundary 0", "browse ishibashi 0",
    "browse metric 0", "browse orbit boundary 0", "browse orbit ishibashi 0",
    "browse conjugation boundary 0", "browse reps boundary 0", "browse current orientifold",
    "browse signs", "browse cp", "browse type-i", "compute boundary permutations",
    "identify orientifold", "localize boundary 0", "localize crosscap", "select orientifold 1",
    "collect orientifolds", "solve tadpole", "solve tadpole bounds", "solve tadpole kernel",
    "solve tadpole simple 1", "solve tadpole scb", "browse tadpole bounds",
    "browse tadpole kernel", "browse tadpole equations 0", "search crosscap", "search moebius",
    "search klein_bottle", "multiply close", "search mipf",
]

# The checks and amplitudes that run longest on a large product: sums over every field of terms
# that each cost a column of S, or a row of S per field.
UNORIENTED_LONG = ["check trace_formula", "check klein", "check closed", "moebius 0 0",
                   "check open", "klein 0", "get schur 1", "pfusion 1 2", "check reflection",
                   "check conjugates"]

EXCEPTIONAL_SEARCHES = ["search boundaries", "search NIMrep"]
KLEIN_SEARCHES = ["search Klein_bottle", "search Klein_bottle all", "search Klein_bottle kbc",
                  "search Klein_bottle trace"]
EXCEPTIONAL_FOLLOW = {"again": [], "uses": ["total boundaries", "annulus 0 0 0",
                                            "get reflection 0 0"]}

# The invariants of 22266: generated, scanned, searched and, once the collection stored them,
# combined and selected.
INVARIANT_COMMANDS = [
    "generate simple_current_invariants", "scan simple_current_invariants",
    "scan hodge_numbers", "scan mipf_data", "collect hodge_numbers", "collect mipf_data",
    "collect extensions", "search galois_invariants", "search mipf", "search mipf automorphism",
    "search mipf built_in", "search mipf extension", "search mipf simple_current",
    "select conjugation_invariant", "select diagonal_invariant", "select exceptional_invariant",
    "select simple_current_invariant 1", "check homomorphism", "check hopf", "create cft t22266",
    "search tachyons 22266", "compute heterotic", "compute filter", "account heterotic 1",
]
STORED_INVARIANT_COMMANDS = [
    "select invariant 100", "scan invariants 1 2 3", "multiply Invariant_1 Invariant_2",
    "multiply close", "multiply close display", "store", "conjugate", "transpose",
    "check invariant Invariant_3", "browse invariants", "browse mipf Invariant_3",
    "browse bulk_invariant", "total invariants", "total extensions",
]

# One value or line of a large product, each with what it needs made on first use.
PRODUCT_READS = [
    "get weight 1", "get conjugate 1", "get charge 1 1", "get order 1 1", "get twist 1 1 1",
    "get s_fix 1 1 1", "get s_ola 1 1 1", "get g_schur 1 2", "get permutation 0 1 1",
    "orbit 1 1", "simple_fusion 1 2", "display entry 1 1", "display massless", "display simple",
    "compute s_sum 1 2", "compute simple_current_spectrum", "compute massless_spectrum",
    "compute permutations 0 1", "total primaries", "total simple_currents", "chiral",
    "cancellabletachyon", "check symmetry", "check twists", "check twist_prod", "check eta",
    "check p-gauss 1 2", "browse integral_spin", "browse simple_currents", "browse fixed_points 1",
    "browse cft", "browse central_charge", "browse chiral_algebra", "browse permutations",
    "browse eta", "browse type-ii", "browse type-ii decomposition", "browse type-ii flipped",
    "browse type-ii flipped decomposition", "browse heterotic", "browse heterotic decomposition",
    "browse heterotic flipped", "browse heterotic flipped decomposition", "browse lorentz 4",
    "browse groundstate 1", "browse decomposition 1", "browse susy 4", "identify 1",
    "set kleinbottle 1", "set crosscap_signs 1 1", "record tachyon-free ~/tachyon-free",
    "check cp_instanton 0 10:4", "check tadpole solution", "browse brane-spectrum",
    "browse stat_simplesol", "solve tadpole loops", "check pmat",
]

LANGUAGE_LOOPS = ["while {i<2000000} {i=i+1}", "repeat 3000000 {j=1}",
                  "for {k=0} {k<1000000} {k=k+1} {j=2}", "system sleep 3"]


def product_group(name, product, extra=(), before=(), large=False, follow=None,
                  probe=("s 0 1", "fusion 1 2")):
    """The commands of a product, extra commands (with their preparation) after them and what
    follows those (follow); on a large product "display" runs again only over its first
    fields."""
    follows = {c: dict(f) for c, f in PRODUCT_FOLLOW.items()}
    if large:
        follows["display"] = {"again": ["display 0 20"], "uses": ["total primaries"]}
    follows.update(follow or {})
    return {
        "name": name,
        "setup": list(before) + ["build " + product],
        "probe": list(probe),
        "commands": [(c, []) for c in PRODUCT_COMMANDS] + list(extra),
        "follow": follows,
    }


GROUPS = [
    {"name": "su2", "setup": ["algebra a 1 3"], "probe": ["s 1 2"],
     "commands": [(c, []) for c in ["display", "s", "fusion 2", "check unitarity"]]},
    {"name": "tadpoles", "setup": ["set Super off", "algebra e 6 1", "set Tadpole completeness 1"],
     "probe": ["s 1 2"], "commands": [("solve tadpole", [])]},
    {"name": "a1_10", "setup": ["algebra a 1 10", "select exceptional_invariant"],
     "probe": ["s 1 2"],
     "commands": [("search boundaries 3", []), ("annulus 0", ["search boundaries 3"]),
                  ("search NIMrep 3", []), ("search Moebius", ["search boundaries 3"]),
                  ("search crosscap", ["search boundaries 3"]),
                  ("search Klein_bottle", ["search boundaries 3"]),
                  (TRY_E6, []), ("assemble", E6_CANDIDATES)],
     "follow": {"search boundaries 3": {"uses": ["annulus 0"]},
                TRY_E6: {"uses": ["assemble", "annulus 0"]},
                "assemble": {"uses": ["annulus 0", "select boundary_set 0"]}}},
    {"name": "su2_28", "setup": ["algebra a 1 28", "select exceptional_invariant"],
     "probe": ["s 1 2"],
     "commands": [("search boundaries 9", []),
                  ("search boundaries 9", ["set Boundary_search capacity 2"]),
                  ("search NIMrep 7", ["set Boundary_search info_level 1"])],
     "follow": {"search boundaries 9": {"uses": ["annulus 0", "get NIMrep 2"]}}},
    # After a stopped build the probe starts from single-algebra mode, whatever the build left;
    # what the stopped build left is looked at only after it ran again.
    {"name": "builds", "setup": ["algebra a 1 3"], "probe": ["single", "algebra a 1 3", "s 1 2"],
     "commands": [(c, []) for c in ["build cy 33333", "build cy 222222", "build cy 22266",
                                    "build cy 1544481", "build cy 111111111",
                                    "build cy 1625214", "build non_susy_cy 33333",
                                    "build brane_configuration 133313 0 0 76:4 126:4 125:4 101:4"]],
     "uses_after_stop": False,
     "uses": ["total primaries", "total simple_currents", "s 0 1", "display 0 5"]},
    product_group("cy33333", "cy 33333", [("Intersect 0 133", ["supersymmetric"])]),
    product_group("cy222222", "cy 222222", [("Intersect 0 21", [])]),
    product_group("cy22266", "cy 22266", [
        ("search standard_model", DOCS_SEARCH_PREP),
        ("search generic_sm", DOCS_SEARCH_PREP),
        ("search sm_solution 0 1", DOCS_SEARCH_PREP),
        ("check CP 10:4 15:4 18:2 20:2 196:2 210:2 242:2",
         ["collect simple_current_invariants", "select invariant 31", "select orientifold 0",
          "set Tadpole show_solution on"]),
    ], follow={"search standard_model": QUARTET_RESUME, "search generic_sm": GENERIC_RESUME,
               "search sm_solution 0 1": QUARTET_RESUME}),
    # The same product with an invariant of the collection instead of the diagonal one: what a
    # stop leaves of its boundaries and orientifolds is used by the intersections.
    {"name": "cy22266_mipf31",
     "setup": ["build cy 22266", "collect simple_current_invariants", "select invariant 31"],
     "probe": ["s 0 1", "fusion 1 2"],
     "commands": [(c, []) for c in ["Intersect 0 1", "branescan", "total orientifolds",
                                    "browse Orientifolds", "total boundaries"]],
     "uses": ["Intersect 0 1", "total orientifolds", "total boundaries",
              "browse orbit boundary 0"]},
    # Its S rows pass "S_matrix maxdisk": the commands that need them ask whether they may take
    # the disk, and each answer is a route (rows written to disk, rows kept in memory). A fusion
    # coefficient needs all of S (75 s): the probe reads two elements. The checks and amplitudes
    # of the open and unoriented string run for hours on it: each is stopped at moments of its
    # own as well, and what it builds is used by the orientifold list and an element of P.
    product_group("cy1544481", "cy 1544481", large=True, probe=["s 0 1", "s 2 3"],
                  extra=[(c, []) for c in ["pmatrix 0 1"] + UNORIENTED_LONG],
                  follow={c: {"again": [], "uses": ["pmatrix 0 1", "total orientifolds"],
                              "later": [3, 8, 20]} for c in UNORIENTED_LONG}),
    product_group("cy1625214", "cy 1625214", large=True),
    product_group("cy111111111", "cy 111111111", large=True),
    # The scan builds the theory of its lines itself.
    {"name": "scan22266", "setup": ["algebra a 1 3"], "files": SCAN_FILES,
     "probe": ["single", "algebra a 1 3", "s 1 2"],
     "commands": [("scan tadpoles ~/scan/Susy_MIPF__031.models", []),
                  ("scan instanton ~/scan/Susy_MIPF__031.models 1",
                   ["set instanton intersection a 0 4"])],
     "follow": {"scan tadpoles ~/scan/Susy_MIPF__031.models": RESUMED,
                "scan instanton ~/scan/Susy_MIPF__031.models 1": RESUMED}},
    # "build non_susy_cy" only enters the product: its spectrum is the long part.
    {"name": "non_susy33333", "setup": ["build non_susy_cy 33333"], "probe": ["total primaries"],
     "commands": [("compute spectrum", [])],
     "uses": ["total primaries", "total simple_currents", "s 0 1", "display 0 5"]},
    # Its 400000 fields make each of these commands run longer than ten minutes: they are not
    # run again, and what a stop leaves is what was there before.
    # The boundary, crosscap and tadpole commands on an invariant of the collection: each makes
    # the labels, orbits and orientifolds of the invariant on first use (a second or two), and
    # the checks then run over every field and boundary (the trace formula, the oriented annulus
    # and the Hopf check for a minute or more).
    {"name": "cy22266_mipf100",
     "setup": ["build cy 22266", "collect simple_current_invariants", "select invariant 100"],
     "probe": ["s 0 1", "fusion 1 2"],
     "commands": [(c, []) for c in MIPF100_COMMANDS],
     "uses": ["total boundaries", "annulus 0 0 0", "browse current orientifold"]},
    # Simple-current invariants the boundary and NIM-representation searches treat as exceptional:
    # on 123418 (invariant 3 of the collection) the longest loops are the Moebius signs of each
    # candidate, on 33333 (its 4000 fields) the reduced basis over every primary. A whole search
    # runs for an hour or more: it is not run again, and what a stop leaves is what was there
    # before.
    {"name": "cy123418_mipf3",
     "setup": ["build cy 123418", "collect simple_current_invariants", "select invariant 3"],
     "probe": ["s 0 1", "fusion 1 2"],
     "commands": [(c, []) for c in EXCEPTIONAL_SEARCHES],
     "follow": {c: EXCEPTIONAL_FOLLOW for c in EXCEPTIONAL_SEARCHES}},
    # Made exceptional, the diagonal invariant of 33333 has thousands of consistent Klein bottles.
    {"name": "cy33333_exceptional", "setup": ["build cy 33333"], "probe": ["s 0 1", "fusion 1 2"],
     "commands": [(c, []) for c in EXCEPTIONAL_SEARCHES] +
                 [(c, ["make bulk exceptional"]) for c in KLEIN_SEARCHES],
     "follow": {c: EXCEPTIONAL_FOLLOW for c in EXCEPTIONAL_SEARCHES + KLEIN_SEARCHES}},
    # The spectrum of a building block of large rank and level (20 s and more), entered alone or
    # as a factor of a product.
    {"name": "algebras", "setup": ["algebra a 1 3"], "probe": ["single", "algebra a 1 3", "s 1 2"],
     "commands": [(c, []) for c in ["algebra a 4 40", "algebra e 6 30", "algebra minimal 2 2000",
                                    "algebra orbifold 40000", "algebra u 400000"]] +
                 [("g a 4 40", ["tensor"]), ("h a 4 41", ["tensor", "g a 1 2"])],
     "uses_after_stop": False, "uses": ["total primaries", "s 0 1"]},
    # The Weyl group of e7 (2.9 million elements) and what runs over it, and the Gauss sums of a
    # field over the 5,000 fields of e7 at level 3.
    {"name": "e7_3", "setup": ["algebra e 7 3"], "probe": ["s 1 2"],
     "commands": [(c, []) for c in ["weyl group", "weyl order", "weyl orbit 1", "weyl multiply 1 2",
                                    "compute gauss_sum 1", "compute gauss_sum orbits 1",
                                    "indices 1", "benchmark fusion", "create permutation"]],
     "uses": ["s 1 2", "weyl order"]},
    # The collections, scans and searches of invariants of 22266 and what they store.
    {"name": "invariants22266", "setup": ["build cy 22266"], "probe": ["s 0 1", "fusion 1 2"],
     "commands": [(c, []) for c in INVARIANT_COMMANDS] +
                 [(c, ["collect simple_current_invariants"]) for c in STORED_INVARIANT_COMMANDS] +
                 [(c, ["create cft t22266"]) for c in ["algebra cft t22266",
                                                       "algebra fcft t22266 1"]],
     "uses": ["total invariants", "browse bulk_invariant", "total boundaries"]},
    # The sign solver and the self-test of the fusing matrices, in a build that has them.
    {"name": "fusing", "registered_only": "with the fusing commands (the test preset)",
     "setup": ["algebra u 10"], "probe": ["s 1 2"],
     "commands": [("fusing solve 0 ~/flips", []), ("fusing signs ~/flips0 0",
                                                    ["fusing solve 0 ~/flips"]),
                  ("fusing polynomial 99", ["algebra orbifold 12"])],
     "uses": ["s 1 2"]},
    # The reads of one value or line of a large product: each makes what it reads from on first
    # use (the conjugates, orbits, charges and the labels of the boundaries).
    {"name": "cy1625214_reads", "setup": ["build cy 1625214"], "probe": ["s 0 1", "s 2 3"],
     "commands": [(c, []) for c in PRODUCT_READS],
     "uses": ["total primaries", "get conjugate 1", "total boundaries"]},
    # The loops of the command language and a shell command: as long as the user makes them.
    {"name": "language", "setup": ["algebra a 1 3", "i=0"], "probe": ["s 1 2"],
     "commands": [(c, []) for c in LANGUAGE_LOOPS], "uses": ["s 1 2"],
     "follow": {c: {"again": []} for c in LANGUAGE_LOOPS}},
    {"name": "non_susy33333_spectrum", "setup": ["build non_susy_cy 33333", "compute spectrum"],
     "probe": ["s 0 1"],
     "commands": [(c, []) for c in ["collect simple_current_invariants", "check modular",
                                    "total orientifolds", "total boundaries", "branescan"]],
     "uses": [], "follow": {"collect simple_current_invariants": {
         "again": [], "uses": ["total invariants"]}, **{
         c: {"again": []} for c in
         ["check modular", "total orientifolds", "total boundaries", "branescan"]}}},
]

# ---- Which commands of the program the sweep stops ----
#
# The program's command table lists every command it runs ("commands tex" names each with its
# words). A command that can run longer than a second on some theory is stopped in a group above,
# on the theories where its longest loops run; every other command is short, for the reason
# given below. A command of the table in neither list, or in both, fails the sweep (and
# --check-list, which does that check alone).

# Short commands, by a pattern of their words (lower case, one blank between words), with why.
SHORT = [
    (r"(set (?!kleinbottle$|crosscap_signs$)|show ).*",
     "sets or shows one setting; its action only marks what depends on it to be made again"),
    (r"define|undefine|evaluate|execute|float|global|print|procedure|return|break|continue|"
     r"extract|free .*|if|verify|load",
     "the command language: a value, a definition, or a line or file run once, whose commands "
     "are each stopped as typed (the loops of lines are in the group \"language\")"),
    (r"file( append| off| on)?|terminal( off| on)?|background|time|quit|prompt|finish|"
     r"save preferences|table .*|status.*|commands.*|help|apropos|find|browse datatypes|list|"
     r"unlist|new column|list cy",
     "the run and its output: files, the terminal, the time, and listings of a fixed size (the "
     "commands, tables, settings, memory, products)"),
    (r"reset .*", "empties a store or a choice; what depends on it is made again when next used"),
    (r"take up", "takes up the write record of one killed run: the few files it names put back "
     "or removed"),
    (r"current|tensor|single|add filter|filter random|pattern algebra|pattern reset|"
     r"fix cpmult|select rep|name rep|select klein( nr)?|select boundary_set|select extension|"
     r"assign extension_number|make bulk exceptional|start subgroup|"
     r"initialize simple_solution_stat",
     "enters a choice (a current, a filter, a pattern, multiplicities, a stored set, Klein "
     "bottle or extension by number) that the commands using it compute with; \"single\" "
     "returns to the block entered before, whose spectrum its entry made"),
    (r"dimension|dynkin|expand|grade|weyl reflection|weyl parity orbits|check simple|"
     r"check algebra|check classes|check fp_conj|browse cartan|browse lie|browse algebras|"
     r"browse stabilizer|browse twists|browse etatwists|get fcft|get fcft_shift|get fp_fusion|"
     r"compute s_analytic|compute galois_orbits|compute scale_orbits|find basis|"
     r"check compare_algebras|check branching",
     "one value or table of one building block, of the size of its algebra's rank or of the "
     "field's orbit, from the spectrum its entry made (measured on e7 level 3: 0.0 s)"),
    (r"initialize|fusing (matrix|entry|epsilon|pentagon|hexagon|show pentagon|show hexagon|"
     r"filter|fix)",
     "one entry, sign or family of equations of the fusing matrices, which exist for the small "
     "theories alone (the c=1 orbifold, the minimal models, the trivial theory), or a choice for "
     "the sign solver"),
]

# Commands that can run long but that the sweep does not stop, with why.
NOT_SWEPT = {
    "browse standard_model":
        "rebuilds one model of a published database (\"Models.list\" in ModelDir), of which the "
        "sweep has none; its long parts are \"build cy\" and the collection of invariants, "
        "which the groups stop",
    "search non_susy_sm":
        "runs on a non-supersymmetric product, whose spectrum alone takes minutes (the 400000 "
        "fields of 33333); its candidate loops are those of \"search generic_sm\", stopped "
        "on 22266",
}

# Commands whose loops are those of another command that a group stops: "algebra", "g" and "h"
# of every Lie algebra type compute the spectrum of the block in one loop over its weights, that
# of "algebra a"; "g" and "h" of the other kinds of block enter them as "algebra" does.
LIE_TYPES = {"at", "b", "bc", "bt", "c", "ct", "d", "e", "f", "ft", "g", "gt"}


def same_loops(name):
    words = name.split()
    if len(words) != 2 or words[0] not in ("algebra", "g", "h"):
        return None
    if words[1] in LIE_TYPES:
        return words[0] + " a"
    if words[0] != "algebra" and words[1] != "a":
        return "algebra " + words[1]
    return None


def command_entries(tarvik):
    """Every command of the program from "commands tex", whose entries hold a command's words,
    each followed by a blank, and then, after a blank, its arguments: (words in lower case, the
    arguments as the table writes them)."""
    home = tempfile.mkdtemp(prefix="tarvik_sweep_")
    try:
        lines = os.path.join(home, "table.cmd")
        with open(lines, "w") as f:
            f.write("commands tex\n")
        run = subprocess.run([tarvik, "-b", lines], env=dict(os.environ, HOME=home),
                             stdin=subprocess.DEVNULL, capture_output=True, text=True,
                             timeout=120)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    entries = []
    for line in run.stdout.splitlines():
        match = re.match(r"\\nextline\\leftline\{\\ttquad\\tt > (.*?)  (.*)\}$", line)
        if match:
            entries.append((match.group(1).replace("\\_", "_").lower(),
                            match.group(2).replace("\\_", "_")))
    return entries


def command_table(tarvik):
    """The words of every command of the program, lower case."""
    return [name for name, _ in command_entries(tarvik)]


def command_of(line, table):
    """The command of the table that a typed line runs: its longest run of leading words that
    names one, or None."""
    words = line.lower().split()
    for n in range(len(words), 0, -1):
        if " ".join(words[:n]) in table:
            return " ".join(words[:n])
    return None


def short_reason(name):
    return next((reason for pattern, reason in SHORT if re.fullmatch(pattern, name)), None)


def check_list(table, groups):
    """What is wrong with the two lists for the commands of the table: each line names a command
    of the table that is in neither list or in both, or a command of a group that the table
    does not hold."""
    table = set(table)
    long_in = {}
    problems = []
    for group in groups:
        for line, _ in group["commands"]:
            name = command_of(line, table)
            if name is not None:
                long_in.setdefault(name, []).append(group["name"])
            elif not group.get("registered_only"):
                problems.append('group %s stops "%s", which runs no command of the table' %
                                (group["name"], line))
    for name in sorted(table):
        reason = short_reason(name)
        twin = same_loops(name) if name not in long_in else None
        listed = [what for what, there in [("short (%s)" % reason, reason),
                                           ("not stopped by the sweep", name in NOT_SWEPT)]
                  if there]
        if name in long_in and listed:
            problems.append('"%s" is stopped in %s and listed as %s' % (
                name, ", ".join(sorted(set(long_in[name]))), " and ".join(listed)))
        elif len(listed) > 1:
            problems.append('"%s" is listed as %s' % (name, " and ".join(listed)))
        elif listed or name in long_in:
            continue
        elif twin and twin not in long_in:
            problems.append('"%s" runs the loops of "%s", which no group stops' % (name, twin))
        elif name not in long_in and not reason and not twin:
            problems.append('"%s" is in neither list: stop it in a group, on the theories '
                            "where it runs longest, or say why it is short" % name)
    return problems


# The listings without arguments: one that runs on after a stop prints for hours, so the sweep
# waits for it only --listing-limit seconds.
LISTINGS = {"display", "s", "fusion", "pmatrix"}

DISPLAY_LINES = re.compile(r"Total time|started$|Progress: |Expected total time|"
                           r"will not be repeated|primaries is|Too many primaries|slower execution|"
                           r"^Allocating \d+ Mb for |^Creating directory ")

# Notices a process gives once, whichever command needs them first: a stopped command may have
# given them already, so that its rerun does not.
ONCE_LINES = re.compile(r"will not be repeated|^Implicit E_8 factor assumed|"
                        r"^Allocated \d+ x \d+ integers for |^All previous modular data|"
                        # The question whether the rows of S or P may take the disk, asked
                        # once per process and theory: a stopped command may have had its answer.
                        r"-matrix rows of this theory would take about|Write them to disk\?|"
                        r"[SP]-matrix rows are written to disk|Reading existing [SP]-matrix|"
                        r"Creating directory .* for [SP] matrix")

# What a stopped command says of the stop.
STOP_WORDS = re.compile(r"interrupted|stopped|aborted")

# Lines a stop itself prints: they are no part of a listing that ran on.
STOP_LINES = re.compile(r"(interrupted|stopped|aborted|[Ii]nterrupt|[Rr]esume)|^\s*$|^> ")

# What makes a line printed after the stop a result: a number or a verdict.
RESULT = re.compile(r"[0-9]|\b(OK|TRUE|FALSE|[Tt]otal|[Ff]ailed|[Ss]ucce|[Ff]ound|[Nn]one|[Nn]o )")

# Times and dates in outputs and files: they differ from run to run.
TIMES = [
    (re.compile(r"-?\d+(\.\d+)?(\s*)(sec\b|seconds\b|s\b)"), r"#\2\3"),
    (re.compile(r"(Memory|memory):?\s*-?\d+(\.\d+)?\s*Mb"), r"\1 # Mb"),
    (re.compile(r"\b(Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|"
                r"Dec) +\d+ [\d:]+ \d{4}\b"), "<date>"),
    (re.compile(r"started at\s+-?\d+(\.\d+)?"), "started at #"),
    # A quartet solution's bar code is the time it was found, in ".hsol" and in ".msol" (before
    # the solution's number and the version, each after two blanks).
    (re.compile(r"^Bar code \d+"), "Bar code #"),
    (re.compile(r" \d{6,}(   \d+   \d+)$"), r" #\1"),
]

# Folders of rows of S and P: a process writes the rows it needed, so that a stopped one may
# have more of them than the fresh one; those must be whole.
ROW_FOLDER = re.compile(r"\.(sdir|pdir)(/|$)")
# Files below the home folder that are no result: the settings and the logs.
NOT_RESULTS = re.compile(r"^(\.Defaults|Logs)(/|$)")
# The form of a cache entry (References.fresh_run).
CACHE_FORM = 6
# The most files named in the differences of one snapshot.
FILES_NAMED = 8
# Files up to this size are compared line by line; larger ones by their digest.
LINE_LIMIT = 4 << 20


def shape(line):
    """A line with its numbers masked: lines of one listing share it (the blanks that align a
    number, and its sign, which may stand apart from it as in "0.5 - 0.25 i", too)."""
    return re.sub(r"\s*[-+]?\s*[0-9]+(\.[0-9]+)?", " #", line.strip())


def shown(text):
    """The lines as a terminal shows them: what came before a carriage return was overwritten."""
    lines = text.replace("\r\n", "\n").split("\n")
    return [line[line.rfind("\r") + 1:] for line in lines]


def masked(line, home):
    line = line.replace(home, "<home>")
    for pattern, replacement in TIMES:
        line = pattern.sub(replacement, line)
    return line.rstrip()


def compared_output(text, home):
    """The lines of an output that are compared: no echo of a command, no progress or timing
    line, no notice given once, no empty line; times and the home folder masked."""
    return [masked(l, home) for l in shown(text)
            if l.strip() and not l.startswith("> ") and l.strip() != ">" and
            not DISPLAY_LINES.search(l) and not ONCE_LINES.search(l)]


def difference(got, expected, context=2):
    """Where got first differs from expected: the line number, and the lines about it in each."""
    n = 0
    while n < len(got) and n < len(expected) and got[n] == expected[n]:
        n += 1
    start = max(0, n - context)

    def part(lines):
        cut = lines[start:n + context + 1]
        return " / ".join(l.strip()[:100] for l in cut) if cut else "(nothing)"

    return n + 1, part(got), part(expected)


def first_difference(got, expected):
    return "line %d: after the stop: %s; fresh: %s" % difference(got, expected)


class Session:
    """One program fed through a pipe, its output read back through a pseudo-terminal."""

    def __init__(self, tarvik, memory_gb, group, route=None):
        """The program started for group: the files it names written below the home folder
        first, its questions answered as the route says (a dict from question to answer), the
        others as the group's "answer" says."""
        self.home = tempfile.mkdtemp(prefix="tarvik_sweep_")
        self.stop_answers = group.get("answer") == "stop"
        self.route = dict(route or {})
        # The questions met, in order: (question, its answers).
        self.asked = []
        files = group.get("files")
        for name, content in (files or {}).items():
            os.makedirs(os.path.dirname(os.path.join(self.home, name)), exist_ok=True)
            with open(os.path.join(self.home, name), "w") as f:
                f.write(content)
        master, slave = pty.openpty()
        limit = memory_gb << 30

        def child_setup():
            signal.signal(signal.SIGINT, signal.SIG_DFL)
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

        env = dict(os.environ, HOME=self.home, COLUMNS="200")
        self.proc = subprocess.Popen([tarvik], stdin=subprocess.PIPE, stdout=slave, stderr=slave,
                                     env=env, preexec_fn=child_setup, close_fds=True,
                                     start_new_session=True)
        os.close(slave)
        self.master = master
        self.chunks = []  # (time, text)
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.markers = 0

    def _read(self):
        while True:
            try:
                data = os.read(self.master, 1 << 16)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self.chunks.append((time.monotonic(), data.decode("utf-8", "replace")))

    def mark(self):
        """Forgets the output so far (a listing may run to gigabytes); later output counts from
        0."""
        with self.lock:
            self.chunks = []
        return 0

    def text_since(self, index, until=None):
        with self.lock:
            return "".join(t for when, t in self.chunks[index:] if until is None or when <= until)

    def send(self, lines):
        try:
            self.proc.stdin.write(("\n".join(lines) + "\n").encode())
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            pass

    def drain(self, quiet=0.3, limit=5.0):
        """Waits until no output came for quiet seconds (at most limit)."""
        end = time.monotonic() + limit
        while time.monotonic() < end:
            with self.lock:
                last = self.chunks[-1][0] if self.chunks else 0.0
            if time.monotonic() - last >= quiet:
                return
            time.sleep(0.05)

    def new_marker(self):
        self.markers += 1
        return "SWEEPMARK%d" % self.markers

    def scan(self, index, deadline, found, since=None, quiet=0.3):
        """Reads the output after index (and after time since) as it comes, keeping only its
        last few kilobytes; found(tail, quiet) tells when what is awaited has come, quiet being
        true once no output came for quiet seconds. The time of the chunk that brought it, or
        None."""
        seen, tail, last = index, "", None
        while True:
            with self.lock:
                new = self.chunks[seen:]
            seen += len(new)
            for when, chunk in new:
                if since is not None and when <= since:
                    continue
                tail = (tail + chunk.replace("\r", "\n"))[-8192:]
                last = when
                if found(tail, False):
                    return when
            if (last is not None and not new and time.monotonic() - last > quiet and
                    found(tail, True)):
                return last
            if time.monotonic() >= deadline or self.proc.poll() is not None:
                return None
            time.sleep(0.02)

    def await_input(self, index, deadline, since=None, quiet=0.1):
        """Waits until the program awaits a line: ("prompt", time) at the prompt, ("question",
        time) at a question, (None, None) when neither came before the deadline or the program
        ended. A listing line may begin with "> " too: such a prompt must stay the last output
        for a moment (the echo of a marker confirms it, see run_line)."""
        state = [None]

        def found(tail, quiet):
            if not quiet:
                return False
            if PROMPT_AT_END.search(tail):
                state[0] = "prompt"
            elif QUESTION_AT_END.search(tail):
                state[0] = "question"
            return state[0] is not None

        when = self.scan(index, deadline, found, since, quiet)
        return (state[0], when) if when is not None else (None, None)

    def run_line(self, line, limit, stop_answer=False):
        """Runs one line to its end, answering each question with its first answer (its answer
        that stops with stop_answer, or for a group whose "answer" is "stop"); the line's output
        without its echo, with the questions asked, or None when it did not end within limit or
        the program ended."""
        index = self.mark()
        deadline = time.monotonic() + limit
        sent = time.monotonic()
        self.send([line])
        marker = None
        while True:
            state, _ = self.await_input(index, deadline, since=sent)
            if state is None:
                return None
            text = self.text_since(index)
            sent = time.monotonic()
            if state == "question":
                self.send([self.answer(text, stop_answer)])
                continue
            if marker is not None:
                cut = text.find("> print " + marker)
                if cut >= 0 and re.search(r"\n" + marker + r"\r?\n", text[cut:]):
                    text = text[:cut]
                    if text.startswith(line):
                        text = text[text.find("\n") + 1:]
                    return text
            # A prompt, unless a listing line that begins with "> " paused: the echo of a
            # marker confirms it.
            marker = self.new_marker()
            self.send(["print " + marker])

    def answer(self, text, stop_answer=False):
        """The answer to the last question in text, as the route says, or the default one; the
        question is noted among those met."""
        question, answers = last_question(text, self.home)
        if question is not None:
            self.asked.append((question, answers))
        if not stop_answer and question in self.route:
            return self.route[question]
        return answer_to(text, stop_answer or self.stop_answers)

    def run(self, lines, limit):
        """Runs lines one after the other; their outputs, or None when one did not end."""
        outputs = []
        for line in lines:
            text = self.run_line(line, limit)
            if text is None:
                return None
            outputs.append(text)
        return outputs

    def ended(self):
        return self.proc.poll() is not None

    def signal(self, number):
        """Sends a signal to the program and what it started (a shell command of "system"), as
        Ctrl-C at a terminal reaches the whole foreground process group."""
        try:
            os.killpg(self.proc.pid, number)
        except ProcessLookupError:
            pass

    def close(self):
        if self.proc.poll() is None:
            self.signal(signal.SIGKILL)
        self.proc.wait()
        try:
            os.close(self.master)
        except OSError:
            pass
        shutil.rmtree(self.home, ignore_errors=True)


PROMPT_AT_END = re.compile(r"(^|\n)> $")
QUESTION_AT_END = re.compile(r"\(([^()\n/]+/)+Help\):\s*$")
QUESTION = re.compile(r"\n([^\n]*)\s*\n\(([A-Z][A-Za-z ]*(/[A-Z][A-Za-z ]*)+)\):")


# The answers that are no route: "Help" asks the question again, "Auto" answers every later
# question of the session with its first answer.
NO_ROUTE = {"Help", "Auto"}


def last_question(text, home):
    """The last question in text, as a route names it (its message: the line before the
    answers and the lines that this one continues, numbers and the home folder masked, so that
    it names the same question in every process), and its answers; (None, []) when text holds
    none."""
    t = text.replace("\r\n", "\n")
    found = None
    for match in re.finditer(r"\n\(([A-Z][A-Za-z ]*(/[A-Z][A-Za-z ]*)+)\):", t):
        found = match
    if not found:
        return None, []
    before = [l.replace("\x07", "").strip() for l in shown(t[:found.start()])]
    lines = [l for l in before if l and not l.startswith("> ")]
    message = lines[-1:]
    # A line that begins in lower case continues the one above it.
    while len(message) < 3 and len(lines) > len(message) and message[0][:1].islower():
        message.insert(0, lines[-1 - len(message)])
    question = re.sub(r"[0-9]+", "#", " ".join(message).replace(home, "<home>"))
    return question, found.group(1).split("/")


def route_name(route):
    """A route in words: each question it answers otherwise than the default, and the answer."""
    def short(question):
        return question if len(question) <= 60 else question[:30] + "..." + question[-27:]
    return "; ".join('"%s" %s' % (short(q), a) for q, a in sorted(route.items()))


def default_answer(answers, stop_answer):
    """Of a question's answers, its first, or the one that stops."""
    if stop_answer:
        for name in ("No", "Stop", "Interrupt", "Cancel"):
            if name in answers:
                return name
    return answers[0]


def answer_to(text, stop_answer):
    """The answer to the last question in text: its first, or the one that stops."""
    questions = list(QUESTION.finditer(text.replace("\r\n", "\n")))
    return default_answer(questions[-1].group(2).split("/") if questions else ["Yes"],
                          stop_answer)


def snapshot(home):
    """The files below the home folder but the settings and logs: for each, its lines as
    compared (times and the home folder masked), or for a large file its size, digest and
    number of lines, for a row file (a row of S or P, numbers without line ends) its size,
    digest and number of numbers. A folder is there as an entry of its own."""
    files = {}
    for root, dirs, names in os.walk(home):
        dirs.sort()
        relroot = os.path.relpath(root, home)
        for name in dirs:
            rel = os.path.normpath(os.path.join(relroot, name))
            if not NOT_RESULTS.match(rel):
                files[rel + "/"] = ["(folder)"]
        for name in sorted(names):
            rel = os.path.normpath(os.path.join(relroot, name))
            if NOT_RESULTS.match(rel):
                continue
            path = os.path.join(root, name)
            try:
                size = os.path.getsize(path)
                if ROW_FOLDER.search(rel) and name.isdigit():
                    with open(path, "rb") as f:
                        data = f.read()
                    files[rel] = ["(%d bytes, %d words, sha1 %s)" % (
                        size, len(data.split()), hashlib.sha1(data).hexdigest())]
                    if ".pdir" in rel:
                        files[rel].append(computed_entries(data))
                elif size > LINE_LIMIT:
                    digest, lines = hashlib.sha1(), 0
                    with open(path, "rb") as f:
                        for block in iter(lambda: f.read(1 << 20), b""):
                            digest.update(block)
                            lines += block.count(b"\n")
                    files[rel] = ["(%d bytes, %d lines, sha1 %s)" % (size, lines,
                                                                   digest.hexdigest())]
                else:
                    with open(path, encoding="utf-8", errors="replace") as f:
                        files[rel] = [masked(l, home) for l in f.read().split("\n")]
            except OSError as error:
                files[rel] = ["(unreadable: %s)" % error]
    return files


def computed_entries(data):
    """The entries of a row of P that a process computed, "index:value" each: a row holds the
    entries the processes that wrote it needed, the others marked as not computed (below -2)."""
    entries = []
    for index, word in enumerate(data.split()):
        try:
            if float.fromhex(word.decode()) > -2.0:
                entries.append("%d:%s" % (index, word.decode()))
        except ValueError:
            entries.append("%d:%s" % (index, word.decode(errors="replace")))
    return " ".join(entries)


def same_p_row(mine, theirs):
    """Two snapshots of a row of P agree when they have as many numbers and every entry computed
    in both is the same."""
    if not mine or not theirs or len(mine) < 2 or len(theirs) < 2:
        return False
    if row_words(mine) != row_words(theirs):
        return False
    a = dict(e.split(":", 1) for e in mine[1].split())
    b = dict(e.split(":", 1) for e in theirs[1].split())
    return all(a[i] == b[i] for i in a.keys() & b.keys())


def row_words(entry):
    match = re.match(r"\(\d+ bytes, (\d+) words", entry[0]) if entry else None
    return int(match.group(1)) if match else None


def extra_row(name, got, allowed):
    """Whether name, found only in got, is a row file (named by its number), a file beside the
    rows or their folder that a process may have written beyond the fresh run's: every row of
    the folder whole (as many numbers as the others), and one at least (a folder is made with
    its first row)."""
    match = ROW_FOLDER.search(name)
    if not match:
        return False
    # The rows of P are as long as the columns from their least one on.
    if match.group(1) == "pdir":
        return True
    folder = name[:match.end(1)] + "/"
    rows = {k: v for snap in allowed + [got] for k, v in snap.items()
            if k.startswith(folder) and k[len(folder):].isdigit()}
    return len({row_words(v) for v in rows.values()}) == 1


def file_differences(got, allowed, ignore):
    """The files of got that are none of the allowed snapshots' (a file missing counts as a
    value too), but for rows beyond the fresh run's; ignore is a pattern of names left out."""
    failures = []
    names = set(got)
    for snap in allowed:
        names |= set(snap)
    for name in sorted(names):
        if ignore and re.search(ignore, name):
            continue
        mine = got.get(name)
        theirs = [snap.get(name) for snap in allowed]
        if mine in theirs or any(same_p_row(mine, t) for t in theirs if ".pdir/" in name):
            continue
        if all(t is None for t in theirs) and extra_row(name, got, allowed):
            continue
        expected = next((t for t in theirs if t is not None), None)
        if mine is None:
            failures.append("file %s missing (fresh: %s)" %
                            (name, " / ".join(l.strip()[:80] for l in expected[:2])))
        elif expected is None:
            failures.append("file %s made, not in the fresh run: %s" %
                            (name, " / ".join(l.strip()[:80] for l in mine[:3])))
        elif ROW_FOLDER.search(name) or mine[0].startswith("(") and mine[0].endswith(")"):
            failures.append("file %s: %s; fresh: %s" % (name, mine[0], expected[0]))
        else:
            failures.append("file %s: %s" % (name, first_difference(mine, expected)))
    if len(failures) > FILES_NAMED:
        failures[FILES_NAMED:] = ["(and %d files more)" % (len(failures) - FILES_NAMED)]
    return failures


def follow_of(group, command):
    """What runs after a stop of command: "again" (lines), "uses" (lines), "again_output"
    (whether the rerun's output is compared), "ignore_files" (a pattern of files left out) and
    "files_after_stop" (whether the files are compared before the rerun)."""
    follow = dict(group.get("follow", {}).get(command, {}))
    follow.setdefault("again", [command])
    follow.setdefault("uses", group.get("uses", []))
    follow.setdefault("again_output", True)
    follow.setdefault("ignore_files", None)
    follow.setdefault("files_after_stop", True)
    return follow


class References:
    """The fresh runs, one per group, preparation and command, kept in a cache file keyed by
    the program (its size and time), so that a later sweep with the same program reuses them."""

    def __init__(self, args):
        self.args = args
        self.path = args.cache
        stat = os.stat(args.tarvik)
        # The form of the entries is part of the key: a sweep that keeps more starts afresh.
        self.program = "%s:%d:%d:%d" % (os.path.realpath(args.tarvik), stat.st_size,
                                        int(stat.st_mtime), CACHE_FORM)
        self.entries = {}
        if self.path and os.path.exists(self.path):
            try:
                with open(self.path) as f:
                    stored = json.load(f)
                if stored.get("program") == self.program:
                    self.entries = stored.get("entries", {})
            except (OSError, ValueError):
                pass

    def save(self):
        if not self.path:
            return
        temporary = self.path + ".new"
        with open(temporary, "w") as f:
            json.dump({"program": self.program, "entries": self.entries}, f)
        os.replace(temporary, self.path)

    def get(self, group, prep, command, follow, route=None):
        """The fresh runs, in two processes. The first: set-up, preparation, the probe and the
        uses (the state before the command). The second: set-up, preparation, the probe, the
        command run as its rerun runs (timed), the uses (the state after it, which a stop that
        came too late leaves), the command once more, as a stopped process runs it twice, and
        the uses (the state after the rerun)."""
        key = json.dumps([group["setup"], group.get("files"), group.get("answer"), prep,
                          group["probe"], follow["uses"], follow["again"], command,
                          sorted((route or {}).items())])
        if key in self.entries:
            return self.entries[key]
        entry = {"error": None}
        for steps in ([("before", follow["uses"], "before_files")],
                      [("again", follow["again"], None), ("once", follow["uses"], "once_files"),
                       ("second", follow["again"], None),
                       ("after", follow["uses"], "after_files")]):
            session = Session(self.args.tarvik, self.args.memory_gb, group, route)
            try:
                error = self.fresh_run(session, group, prep, steps, entry)
            finally:
                session.close()
            if error:
                return {"error": error}
        self.entries[key] = entry
        self.save()
        return entry

    def routes(self, group, prep, command):
        """The routes of command: the default one ({}) first, then one for each other answer to
        each question met, found by running the command on each route until its prompt is back
        (at most --route-limit seconds)."""
        key = json.dumps(["routes", group["setup"], group.get("files"), group.get("answer"),
                          prep, command])
        if key in self.entries:
            return [dict(r) for r in self.entries[key]]
        routes, met = [{}], set()
        for route in routes:
            if len(routes) >= self.args.max_routes:
                break
            for question, answers in self.questions(group, prep, command, route):
                if question in met or question in route:
                    continue
                met.add(question)
                default = default_answer(answers, group.get("answer") == "stop")
                routes += [dict(route, **{question: a}) for a in answers
                           if a != default and a not in NO_ROUTE]
        routes = routes[:self.args.max_routes]
        self.entries[key] = [sorted(r.items()) for r in routes]
        self.save()
        return routes

    def questions(self, group, prep, command, route):
        """The questions command asks on route, in a process of its own, with their answers."""
        session = Session(self.args.tarvik, self.args.memory_gb, group, route)
        try:
            if session.run(group["setup"] + prep, self.args.setup_limit) is None:
                return []
            session.asked = []
            session.run_line(command, self.args.route_limit)
            return session.asked
        finally:
            session.close()

    def fresh_run(self, session, group, prep, steps, entry):
        """Runs the set-up, the probe and steps (name, lines, name of the snapshot after them)
        into entry; what went wrong, or None."""
        home, limit = session.home, self.args.setup_limit
        if session.run(group["setup"] + prep, limit) is None:
            return "the set-up did not end in the fresh run"
        probe = session.run(group["probe"], limit)
        if probe is None:
            return "the probe did not end in the fresh run"
        entry["probe"] = compared_output("".join(probe), home)
        for name, lines, files in steps:
            started = time.monotonic()
            outputs = session.run(lines, self.args.limit)
            if outputs is None:
                return "a command did not end in the fresh run"
            if name == "again":
                entry["took"] = time.monotonic() - started
            entry[name] = [compared_output(t, home) for t in outputs]
            if files:
                entry[files] = snapshot(home)
        return None


def stop_one(session, command, at, limit):
    """Stops a command at seconds into it, or into what follows the last answer it got from the
    route; what it did."""
    index = session.mark()
    started = since = time.monotonic()
    session.send([command])
    while True:
        # The command ended before the moment when the prompt is back.
        ended = session.scan(index, since + at,
                             lambda tail, quiet: PROMPT_AT_END.search(tail) or
                             (quiet and QUESTION_AT_END.search(tail)), since=since, quiet=0.1)
        if ended is None:
            break
        said = session.text_since(index).replace("\r", "\n")
        if PROMPT_AT_END.search(said):
            session.drain()
            return {"ran": ended - started}
        # A question before the moment: answered as the route says.
        since = time.monotonic()
        session.send([session.answer(session.text_since(index))])
    # Paused, the program writes nothing more: what comes after the stop was written after it.
    session.signal(signal.SIGSTOP)
    session.drain()
    said = session.text_since(index)
    if PROMPT_AT_END.search(said[-100:].replace("\r", "\n")):
        # It ended as it was paused: a Ctrl-C at the prompt stops nothing.
        session.signal(signal.SIGCONT)
        return {"ran": time.monotonic() - started}
    before = shown(said[-20000:])
    # Written up to a line's end, or to a progress line's carriage return, or cut in a line.
    cut = before[-1].strip() != "" and not said.endswith(("\n", "\r"))
    # What it was doing: the line on the screen, a progress line as often as not.
    on_screen = [l.strip() for l in before if l.strip()]
    stopped = time.monotonic()
    session.signal(signal.SIGINT)
    session.signal(signal.SIGCONT)
    result = {"stopped": stopped, "prompt": None,
              "during": (on_screen[-1].replace(session.home, "<home>")[:70] if on_screen
                         else "(nothing shown yet)")}
    deadline = stopped + limit
    while True:
        state, when = session.await_input(index, deadline, since=stopped, quiet=0.3)
        if state != "question":
            break
        # A question after the stop: the sweep answers as a user who stopped it would.
        said = session.text_since(index).replace("\r\n", "\n")
        asked = list(QUESTION.finditer(said))
        result.setdefault("questions", []).append(
            asked[-1].group(1).replace("\x07", "").strip() if asked else "?")
        session.send([answer_to(said, True)])
        if len(result["questions"]) > 10:
            break
    if state != "prompt":
        session.drain()
        with session.lock:
            after = "".join(t for w, t in session.chunks[index:] if stopped < w)
        result["said"] = [l for l in shown(after[-3000:]) if l.strip()][-8:]
        if session.ended():
            result["exit"] = session.proc.returncode
        return result
    result["prompt"] = when - stopped
    # Lines the command finished after the stop: a listing that ran on.
    with session.lock:
        after = "".join(t for w, t in session.chunks[index:] if stopped < w <= when)
    if len(after) > 1000000:
        result["lines_after"] = after.count("\n")
        result["said"] = ["..."] + shown(after[-1000:])[-3:-1]
        return result
    complete = shown(after)[:-1]
    result["said"] = [l for l in complete if l.strip()]
    # A progress display ended by the stop says so, not the command.
    result["silent"] = not any(STOP_WORDS.search(l) and not DISPLAY_LINES.search(l)
                               for l in complete)
    # A notice given once ("Implicit E_8 factor assumed") is no line of the listing, nor a
    # result, whichever command gives it first.
    more = [l for l in complete if not STOP_LINES.search(l) and not ONCE_LINES.search(l)]
    result["lines_after"] = len(more)
    # The line in hand ends the listing as it began before the stop; any other line with a
    # number or a verdict, but for the end of a progress display, is a result of a stopped
    # command.
    last = [l for l in before[:-1] if l.strip() and not STOP_LINES.search(l)]
    # A line the program was writing when paused goes on after the stop: its rest is the line
    # in hand.
    in_hand = 1 if more and (cut or last and shape(more[0]) == shape(last[-1])) else 0
    result["results"] = [l.strip() for l in more[in_hand:]
                         if RESULT.search(l) and not DISPLAY_LINES.search(l)]
    return result


def describe(result, probe_ok):
    """The stop in words, and the verdict: "heard", "UNHEARD", "SILENT" (heard but not said)
    or "-" (the command ended before it)."""
    if "ran" in result:
        return "ended by itself in %.1f s" % result["ran"], "-"
    notes = "; during \"%s\"" % result["during"]
    if result.get("questions"):
        notes += "; asked after the stop \"%s\"" % "\" / \"".join(result["questions"][:3])
    if result["prompt"] is None:
        if "exit" in result:
            return "the program ended (exit code %d)" % result["exit"] + notes, "UNHEARD"
        return "no prompt within the limit" + notes, "UNHEARD"
    results = result.get("results", [])
    heard = (result["prompt"] <= 2.0 and result["lines_after"] <= 1 and not results and probe_ok
             and not result.get("questions"))
    text = "prompt %.1f s, %d line(s) after the stop, next command %s" % (
        result["prompt"], result["lines_after"], "works" if probe_ok else "FAILS")
    if results:
        notes += "; printed after the stop: " + " / ".join(r[:60] for r in results[:3])
        if len(results) > 3:
            notes += " (and %d more)" % (len(results) - 3)
    if heard and result.get("silent"):
        return text + notes + "; said nothing of the stop", "SILENT"
    return text + notes, "heard" if heard else "UNHEARD"


def without(lines, once):
    return [l for l in lines if l not in once]


def compare_outputs(what, lines, got, fresh_before, fresh_after, home):
    """Failures of the outputs of lines against the fresh run's after the command, or before
    it when fresh_before is given. What the fresh run prints before the command but no longer
    after it (what the command computed, said as it was computed) may be there or not."""
    failures = []
    for n, line in enumerate(lines):
        mine = compared_output(got[n], home)
        after = fresh_after[n]
        before = fresh_before[n] if fresh_before is not None else after
        once = set(before) - set(after)
        if mine in (before, after) or without(mine, once) in (without(before, once), after):
            continue
        if before == after:
            failures.append('%s "%s": %s' % (what, line, first_difference(mine, after)))
            continue
        n, got_lines, after_lines = difference(mine, after)
        m, _, before_lines = difference(mine, before)
        failures.append('%s "%s": line %d: after the stop: %s; fresh after the command: %s; '
                        'fresh before it (line %d): %s' % (what, line, n, got_lines, after_lines,
                                                          m, before_lines))
    return failures


def compare_reruns(lines, got, fresh, home):
    """Failures of the rerun's outputs against the fresh run's first and second: the rerun
    may leave out what the second run leaves out of the first (notices given once, which the
    stopped run may have given), and nothing else."""
    failures = []
    for n, line in enumerate(lines):
        mine = compared_output(got[n], home)
        first, second = fresh["again"][n], fresh["second"][n]
        once = set(first) - set(second)
        if mine in (first, second) or without(mine, once) == without(first, once):
            continue
        failures.append('rerun "%s": %s' % (line, first_difference(mine, first)))
    return failures


def unended(session, what):
    """Why what did not end: the program ended (a crash names its signal, with the last lines
    it printed), or the limit passed."""
    if not session.ended():
        return what + " did not end within the limit"
    code = session.proc.returncode
    cause = "signal %d" % -code if code < 0 else "exit code %d" % code
    last = [l.strip()[:80] for l in shown(session.text_since(0)[-2000:]) if l.strip()][-3:]
    return "%s: the program ended (%s) after: %s" % (what, cause, " / ".join(last))


def after_stop(session, group, command, follow, fresh, args):
    """Runs what follows a heard stop and compares it with the fresh run: the probe, the uses,
    the command again, the uses again. The failures."""
    home = session.home
    limit = args.setup_limit
    failures = []
    probe = session.run(group["probe"], limit)
    if probe is None:
        return [unended(session, "the probe")]
    mine = compared_output("".join(probe), home)
    if mine != fresh["probe"]:
        failures.append('probe "%s": %s' % ("; ".join(group["probe"]),
                                            first_difference(mine, fresh["probe"])))
    if group.get("uses_after_stop", True):
        before = session.run(follow["uses"], limit)
        if before is None:
            return failures + [unended(session, "a use before the rerun")]
        failures += compare_outputs("before the rerun,", follow["uses"], before,
                                    fresh["before"], fresh["once"], home)
        if follow["files_after_stop"]:
            failures += ["before the rerun, " + f for f in file_differences(
                snapshot(home), [fresh["before_files"], fresh["once_files"]],
                follow["ignore_files"])]
    again = session.run(follow["again"], args.limit)
    if again is None:
        return failures + [unended(session, "the rerun")]
    if follow["again_output"]:
        failures += compare_reruns(follow["again"], again, fresh, home)
    after = session.run(follow["uses"], limit)
    if after is None:
        return failures + [unended(session, "a use after the rerun")]
    failures += compare_outputs("after the rerun,", follow["uses"], after, None, fresh["after"],
                                home)
    failures += ["after the rerun, " + f for f in file_differences(
        snapshot(home), [fresh["after_files"]], follow["ignore_files"])]
    return failures


class Report:
    """The table on standard output and in the report file, the failures after it."""

    def __init__(self, path):
        self.path = path
        self.rows = ["| group | command | stop at | what followed | stop | after |",
                     "|---|---|---|---|---|---|"]
        self.details = []
        self.failed = False
        for row in self.rows:
            print(row, flush=True)
        self.write()

    def add(self, row, failures=()):
        self.failed = (self.failed or bool(failures) or "| UNHEARD |" in row or
                       "| SILENT |" in row or "| LIST |" in row or "did not" in row)
        print(row, flush=True)
        self.rows.append(row)
        if failures:
            head = row.split("|")
            self.details.append("- %s, %s, %s:" % (head[1].strip(), head[2].strip(),
                                                    head[3].strip()))
            for failure in failures:
                print("    - " + failure, flush=True)
                self.details.append("    - " + failure)
        self.write()

    def write(self):
        with open(self.path, "w") as report:
            report.write("\n".join(self.rows) + "\n")
            if self.details:
                report.write("\n## Failures\n\n" + "\n".join(self.details) + "\n")


# What a job kept off by another process's claim, lock or record says.
REFUSED = re.compile(r"Another process|left to that one|Waiting for process|holds the claim|"
                     r"holds the record lock|unfinished group|cannot be claimed")


def second_process(session, group, prep, command, args):
    """The set-up and the command run as a batch job in the session's folders while the session
    waits: the failures (refused, kept waiting, or not ended with exit code 0)."""
    job = os.path.join(session.home, ".second_process.cmd")
    with open(job, "w") as f:
        f.write("\n".join(group["setup"] + prep + [command]) + "\n")
    try:
        run = subprocess.run([args.tarvik, "-b", job], env=dict(os.environ, HOME=session.home),
                             stdin=subprocess.DEVNULL, capture_output=True, text=True,
                             timeout=args.limit)
    except subprocess.TimeoutExpired:
        return ["a second process running the command did not end within the limit"]
    finally:
        os.remove(job)
    lines = (run.stdout + run.stderr).splitlines()
    refused = [l.strip()[:120] for l in lines if REFUSED.search(l)]
    if refused or run.returncode != 0:
        return ["a second process running the command ended %d: %s" % (
            run.returncode, " / ".join(refused or [l.strip()[:120] for l in lines[-3:]]))]
    return []


def run_command(group, command, prep, args, references, report):
    routes = references.routes(group, prep, command) if args.routes else [{}]
    for route in routes:
        run_route(group, command, prep, route, args, references, report)


def run_route(group, command, prep, route, args, references, report):
    follow = follow_of(group, command)
    # A second process looks at what the stop left held, not at what a fresh run computes.
    fresh = {} if args.second_process else references.get(group, prep, command, follow, route)
    name = command + (" [%s]" % route_name(route) if route else "") + (
        " (after: %s)" % "; ".join(prep) if prep else "")
    if fresh.get("error"):
        report.add("| %s | %s | | %s | | |" % (group["name"], name, fresh["error"]))
        return
    limit = args.listing_limit if command in LISTINGS else args.limit
    moments = list(args.at)
    if args.later and fresh.get("took", 0) > 2 * moments[-1]:
        # A long command is stopped in its later stages too.
        moments += [round(fresh.get("took", 0) * part, 1) for part in (0.25, 0.5, 0.75)]
    if args.later:
        # A command that runs for hours, which no fresh run waits for: moments of its own.
        moments += follow.get("later", [])
    for at in moments:
        session = Session(args.tarvik, args.memory_gb, group, route)
        result = {}
        try:
            if session.run(group["setup"] + prep, args.setup_limit) is None:
                report.add("| %s | %s | %g s | the set-up did not end | | |" %
                           (group["name"], name, at))
                continue
            result = stop_one(session, command, at, limit)
            failures = []
            if result.get("prompt", 0) is None:
                probe_ok = False
            elif args.second_process:
                failures = second_process(session, group, prep, command, args)
                probe_ok = True
            else:
                failures = after_stop(session, group, command, follow, fresh, args)
                probe_ok = not any(f.startswith("probe") for f in failures)
            text, verdict = describe(result, probe_ok)
            if result.get("prompt", 0) is None:
                after = "not run"
            else:
                after = "same as fresh" if not failures else "DIFFERS (%d)" % len(failures)
            row = "| %s | %s | %g s | %s | %s | %s |" % (group["name"], name, at, text,
                                                         verdict, after)
            if result.get("said") and (verdict in ("UNHEARD", "SILENT") or args.verbose):
                said = result["said"]
                failures.insert(0, "after the stop it printed: " + " / ".join(
                    l.strip()[:100] for l in said[:8]) + (" ..." if len(said) > 8 else ""))
            report.add(row, failures)
        finally:
            session.close()
        # Later moments would find the command ended as well.
        if "ran" in result:
            break


def main():
    # Ended by a signal, the sweep still ends its programs and removes their folders.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(1))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tarvik", default="build/release/tarvik")
    parser.add_argument("--group", action="append", help="only these groups (repeatable)")
    parser.add_argument("--command", action="append",
                        help="only these commands of the groups (repeatable)")
    parser.add_argument("--at", action="append", type=float,
                        help="seconds into each command to stop it (repeatable; default %s)" %
                        " ".join("%g" % m for m in MOMENTS))
    parser.add_argument("--later", action=argparse.BooleanOptionalAction, default=None,
                        help="also stop a command that runs longer than twice the last moment "
                        "at a quarter, a half and three quarters of its time in the fresh run "
                        "(the default without --at)")
    parser.add_argument("--limit", type=float, default=600,
                        help="seconds to wait for the prompt after a stop, and for a rerun")
    parser.add_argument("--listing-limit", type=float, default=30,
                        help="the same for the listings without arguments")
    parser.add_argument("--setup-limit", type=float, default=900)
    parser.add_argument("--memory-gb", type=int, default=10)
    parser.add_argument("--report", default="stop_sweep.md", help="the table, also written here")
    parser.add_argument("--cache", default="stop_sweep_cache.json",
                        help="the fresh runs are kept here for a later sweep with the same "
                        "program ('' for none)")
    parser.add_argument("--routes", action=argparse.BooleanOptionalAction, default=True,
                        help="sweep each answer to each question a command asks as a route of "
                        "its own (--no-routes: the default answers only)")
    parser.add_argument("--max-routes", type=int, default=8,
                        help="the most routes of one command")
    parser.add_argument("--route-limit", type=float, default=60,
                        help="seconds a run that looks for a command's questions waits for it "
                        "to end")
    parser.add_argument("--second-process", action="store_true",
                        help="after each stop, run the command from another process in the same "
                        "folders, which the stopped command must not keep off")
    parser.add_argument("--verbose", action="store_true",
                        help="name what each stopped command printed after its stop")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--check-list", action="store_true",
                        help="only check that every command of the program's table is stopped "
                        "in a group or listed as short, and say which are not")
    args = parser.parse_args()
    if args.later is None:
        args.later = not args.at
    args.at = sorted(args.at or MOMENTS)
    groups = [g for g in GROUPS if not args.group or g["name"] in args.group]
    if args.list:
        for g in groups:
            print(g["name"] + ": " + "; ".join(g["setup"]))
            for command, prep in g["commands"]:
                follow = follow_of(g, command)
                print("    " + command + ("   (after: " + "; ".join(prep) + ")" if prep else ""))
                print("        then: %s | again: %s | then: %s" % (
                    "; ".join(follow["uses"]) if g.get("uses_after_stop", True) else "",
                    "; ".join(follow["again"]), "; ".join(follow["uses"])))
        return 0
    if not os.access(args.tarvik, os.X_OK):
        sys.exit("no program at " + args.tarvik + "; build the release preset first")
    table = command_table(args.tarvik)
    problems = check_list(table, GROUPS) if table else ["the program listed no commands"]
    if args.check_list:
        return say_list_check(table, problems)
    references = References(args)
    report = Report(args.report)
    for problem in problems:
        report.add("| | | | %s | LIST | |" % problem)
    for group in groups:
        registered = all(command_of(c, table) for c, _ in group["commands"])
        if not registered:
            report.add("| %s | | | not registered in this program; it needs a build %s | - | |" %
                       (group["name"], group.get("registered_only", "")))
            continue
        for command, prep in group["commands"]:
            if args.command and command not in args.command:
                continue
            run_command(group, command, prep, args, references, report)
    return 1 if report.failed else 0


def say_list_check(table, problems):
    """The outcome of --check-list on standard output; the exit code."""
    for problem in problems:
        print(problem)
    for name, reason in sorted(NOT_SWEPT.items()):
        if name in table:
            print('note: "%s" is not stopped by the sweep: %s' % (name, reason))
    stopped = {command_of(c, table) for g in GROUPS for c, _ in g["commands"]} - {None}
    print("%d commands: %d stopped in the groups, %d running the loops of one stopped, %d "
          "short, %d not stopped; %d not listed" % (
              len(table), len(stopped),
              sum(1 for n in table if n not in stopped and same_loops(n)),
              sum(1 for n in table if n not in stopped and short_reason(n)),
              sum(1 for n in table if n in NOT_SWEPT), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
