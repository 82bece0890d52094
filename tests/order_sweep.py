"""One command does not change what another answers: the order sweep of check_then_sweep.py.

The commands of the program's table that set, fix, select, collect, scan or reset, those that take
an invariant's name or number (each form), and each setting ("set NAME VALUE") given a new value
and given the value it has, are the "movers". Each mover A is run with each other mover B of a
theory in both orders (A then B, B then A), each pair in a "-b" run of its own after the theory's
set-up, followed by the theory's later commands (those that solve, browse, total and print). What
the later commands print must be what the same state prints when reached another way:
- a mover that is meant to change nothing (a check or browse given an invariant, a setting given
  the value it has, a selection of what is selected) leaves the answers of the other alone;
- two movers of different parts of the state give the same answers in either order;
- two of one part: the later one's answers (a second choice replaces the first);
- a mover whose part is reset by the other, before it: the reset's answers alone. Where the
  program prescribes such a reset it is named in RESETS with the reason.
The movers that change nothing are run as a block before and after each other mover, and one by
one only where a block differs. A mover of the table that is neither given here nor exempted with
its reason fails the sweep.

The quick part (--quick, what CTest runs) runs many pairs in one process, as each process costs
about a second under the sanitizers: the movers that change something fall in groups where none
resets, reads or chooses what another sets, and each group runs in its order and reversed, beside
the movers meant to change nothing (see OrderSweep.grouped). It pairs every mover it runs, but not
every pair: the sweep without --quick does.
"""

import concurrent.futures
import os
import re
import shutil
import subprocess
import tempfile

WAIT = 600
# The most movers whose differing runs the quick sweep sweeps pair by pair to name the pair.
LOCATE = 12

# ---- The theories ----

# Each: its set-up, the later commands, and the arguments its movers take ("FIX": multiplicities
# to fix, "ORI": an orientifold other than the one in force, "KLEIN": a Klein bottle current).
# "quick": the movers of the part CTest runs (see QUICK).
SU2_LATER = ["solve tadpole", "browse tadpole equations", "browse current orientifold",
             "browse Orientifolds", "total boundaries", "total invariants", "browse invariants",
             "klein 0", "annulus 0 0 0", "moebius 0 0", "display", "status parameters"]
PRODUCT_LATER = ["solve tadpole", "browse tadpole equations", "browse current orientifold",
                 "browse Orientifolds", "total boundaries", "total invariants",
                 "browse invariants", "annulus 0 0 4", "display", "status parameters"]


# The part CTest runs, on su(2) at levels 1 and 2: every mover meant to change nothing and every
# setting given a new value that resets nothing, and of the others those that begin as listed here
# (each process costs a second under the sanitizers, and a mover that resets what the others set
# needs two of its own): the tadpole solver's choices, and the resets the program prescribes,
# shared out between the two levels.
QUICK = {
    1: ("fix cpmult", "select orientifold", "set kleinbottle", "select invariant invariant_0",
        "collect simple_current_invariants", "reset tadpole", "store", "set use_orbits",
        "set znx_version", "set tadpole unitary_groups_only", "set primary_selection massless",
        "reset invariants"),
    2: ("select orientifold", "set kleinbottle", "select invariant 1", "set reject permutations",
        "set graded", "set orientifold off", "reset selection", "conjugate 1", "set forbid left",
        "set autostore",
        "set autoselect 1", "collect orientifolds", "reset bulk"),
}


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
            "values": {"NAME": "Invariant_0", "FIX": "0:2", "ORI": "1", "KLEIN": "1", "OWN_ORI": "0",
                       "NUMBER": "1", "CURRENT": "1"}}


def product(orientifold):
    return {"setup": ["set Super off", "tensor", "reset tensor", "g a 1 2", "g a 1 2",
                      "compute spectrum", "select orientifold %d" % orientifold,
                      "set Tadpole show_solution on"],
            "later": PRODUCT_LATER, "quick": (),
            "values": {"NAME": "Invariant_0", "FIX": "1:2", "ORI": "0" if orientifold else "1",
                       "OWN_ORI": str(orientifold), "KLEIN": "1", "NUMBER": "1",
                       "CURRENT": "1"}}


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
                  "quick": (),
                  "values": {"NAME": "Invariant_0", "FIX": "0:2", "ORI": "1", "OWN_ORI": "0", "KLEIN": "1",
                             "NUMBER": "1", "CURRENT": "1"}},
    # A Gepner model with a simple-current invariant and its one orientifold.
    "gepner": {"setup": ["build cy 33333", "collect simple_current_invariants",
                         "select invariant 1", "select orientifold 0",
                         "set Tadpole show_solution on"],
               "later": ["solve tadpole", "browse current orientifold", "total boundaries",
                         "total orientifolds", "total invariants", "annulus 0 0 1",
                         "status parameters"],
               "quick": (),
               "values": {"NAME": "Invariant_1", "FIX": "775:2", "ORI": "1", "OWN_ORI": "0", "KLEIN": "1",
                          "NUMBER": "2", "CURRENT": "1"}},
}

# ---- The movers ----

# The first words of the commands that set, fix, select, collect, scan or reset, and the kinds of
# parameter that name an invariant: each such command of the table is a mover.
MOVER_WORDS = ("set", "fix", "select", "collect", "scan", "reset")
INVARIANT_KINDS = re.compile(r"invariant|name(_?\d)?$")

# What a mover does to the state: ("noop",) changes nothing; ("state", part); ("reset", part,
# parts) sets its part and resets those parts (what was set there before is gone).
NOOP = ("noop",)
BULK_RESETS = ("ori", "fix", "bset", "bulk")
BULK = ("state", "bulk")
# What emptying the invariant store puts back beside the store.
STORE_RESETS = ("store", "primaries", "setting loop start", "setting loop end")
# The filters of the collection of invariants: each adds to what the next collection keeps.
FILTER = ("state", "filter")
ALL_PARTS = "*"
# Parts where two movers add up, in the order given: the pair is only run.
ORDERED_PARTS = {"store": "each invariant stored is numbered in the order it came",
                 "filter": "the filters add up"}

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
                                      "one before is gone"),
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
    "set kleinbottle": [("KLEIN", ("state", "ori"))],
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
}

# Movers of the table that are not run in pairs, by a pattern of their words, with why.
EXEMPT = [
    (r"set (custom_perm|loop_command)|scan (tadpoles|instanton|hodge_numbers|mipf_data)|"
     r"collect (hodge_numbers|mipf_data)|set instanton intersection",
     "reads or writes a run's files (a permutation, a command line, a model or data file): no "
     "theory of the sweep has one"),
    (r"set crosscap_signs|select klein|select rep|select extension|name rep|scan invariants",
     "needs what a search found first (crosscap signs, a Klein bottle, a representation, an "
     "extension, a scan's selection) that the theories here do not search"),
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
          r"exceptional_invariant|extension)|conjugate|transpose|multiply|set autoselect|"
          r"collect orientifolds",
          r"filter|primaries|setting (selection .*|loop .*|autostore|mipf random|maxcurrent|"
          r"maxperm|reject .*|invariant .*)"),
         # "store" keeps the invariant in force; a number given to "select invariant" names the
         # stored invariant of that automatic name first, which a product stored may be.
         (r"store", r"bulk"), (r"select invariant", r"store")]


def same_part(c, m):
    """Whether a mover meant to change nothing, m, is one beside c: a choice of what is chosen is
    one only while nothing of its part changed."""
    return c is not None and (m.name.lower() == c.name.lower() or (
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
        (a.part is not None and a.part == b.part) or reads(a, b) or reads(b, a)


def reads(a, b):
    return any(re.match(who, a.name.lower()) and b.part and re.fullmatch(what, b.part.lower())
               for who, what in READS)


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

    def resets(self, other):
        if self.effect[0] != "reset" or other.part is None:
            return False
        return self.effect[2] == ALL_PARTS or other.part in self.effect[2] or \
            other.part == self.part


def movers_of(table, theory, setting_list):
    values = theory["values"]
    lines = []
    for name, _ in table:
        for args, effect in MOVERS.get(name, []):
            words = [values.get(w, w) for w in args.split()]
            # A command given no part here has one of its own.
            lines.append(Mover((name + " " + " ".join(words)).strip(),
                               effect or ("state", name), name))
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


# ---- Running ----

MARK = "ZZLATER"
TIMES = re.compile(r"-?\d+(\.\d+)?\s*(sec\b|seconds\b)|CPU time used.*|"
                   r"(?<=^Error occurred on line )\d+")
ONCE = re.compile(r"will not be repeated|^Implicit E_8 factor assumed|"
                  r"^Allocated \d+ x \d+ integers for |^All previous modular data|"
                  r"^WARNING: MIPF selection numbers")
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
        text = run.stdout.decode(errors="replace")
        if run.returncode < 0 or run.returncode > 1:
            text += "\n@@exit %d" % run.returncode
        return text
    finally:
        shutil.rmtree(root, ignore_errors=True)


def later_script(theory, movers):
    lines = list(theory["setup"]) + [m.line for m in movers]
    for n, line in enumerate(theory["later"]):
        lines += ["print %s%d" % (MARK, n), line]
    return lines + ["print %s_end" % MARK]


def answers(text, once):
    """What each later command printed, without times and notices given once."""
    # A line the program overwrites at the terminal ends where the carriage return is.
    parts = re.split(r"^%s" % MARK, text.replace("\r", "\n"), flags=re.M)
    got = []
    for n, part in enumerate(parts[1:]):
        if part.startswith("_end"):
            break
        body = part.split("\n")[1:]
        got.append(tuple(TIMES.sub("#", l).rstrip() for l in body
                         if l.strip() and not ONCE.search(l) and l.rstrip() not in once))
    stopped = [l for l in text.splitlines() if l.startswith("@@")]
    return tuple(got), tuple(stopped)


class OrderSweep:
    def __init__(self, tarvik, jobs, verbose=False, limit=WAIT, pool=None):
        self.tarvik, self.jobs, self.verbose, self.limit = tarvik, jobs, verbose, limit
        self.pool = pool or concurrent.futures.ThreadPoolExecutor(max_workers=jobs)
        self.runs = 0
        self.pairs = 0
        self.differences = []
        self.refused = []
        self.refused_pairs = 0
        self.exempt = 0
        self.ahead = {}

    @staticmethod
    def merged(sweeps):
        """One sweep's figures of several."""
        total = OrderSweep.__new__(OrderSweep)
        for key in ("runs", "pairs", "refused_pairs", "exempt"):
            setattr(total, key, sum(getattr(s, key) for s in sweeps))
        for key in ("differences", "refused"):
            setattr(total, key, [x for s in sweeps for x in getattr(s, key)])
        return total

    def many(self, scripts, ahead=()):
        """The output of each script; those of ahead are run beside them and kept for a later
        call that asks for the same script."""
        wanted = [s for s in scripts if tuple(s) not in self.ahead]
        self.runs += len(wanted) + len(ahead)
        texts = list(self.pool.map(lambda s: run_lines(self.tarvik, s, self.limit),
                                   wanted + list(ahead)))
        self.ahead.update((tuple(s), t) for s, t in zip(ahead, texts[len(wanted):]))
        got = iter(texts)
        return [self.ahead.pop(tuple(s)) if tuple(s) in self.ahead else next(got)
                for s in scripts]

    def theory(self, name, theory, table, setting_list, quick=False):
        """Sweeps one theory; returns the number of movers and of pairs run."""
        theory = dict(theory)
        movers = movers_of(table, theory, setting_list)
        while True:
            # The run of the later commands twice goes with the first: it is wanted as it is
            # unless a later command stops.
            base = later_script(theory, [])
            # The quick sweep's first runs go with them too: they are wanted as they are unless
            # a later command stops.
            ahead = [later_script(theory, o) for o in orders(
                quick_plan(movers, theory)[2], [])] if quick and theory["later"] == \
                THEORIES[name]["later"] else []
            first, twice = self.many([base, base + theory["later"]], ahead)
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
        if quick:
            self.prepared = first, once
            return self.grouped(name, theory, movers, first, once)
        return self.pairwise(name, theory, movers, first, once)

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
            # A reset the program prescribes, beside what it resets, and a pair whose second
            # command is refused after the first (in a "-b" run the refusal ends it), are run
            # only.
            if a.resets(b) or b.resets(a) or (a.part == b.part and a.part in ORDERED_PARTS) or \
                    reads(a, b) or reads(b, a):
                self.exempt += 1
                continue
            if not ab[0] or not ba[0]:
                self.refused_pairs += 1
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
    (r".*", r"select orientifold \d+ ; set kleinbottle .*|"
            r"set kleinbottle .* ; select orientifold \d+",
     "the Klein bottle current is set on the orientifold in force, which after a selection is the "
     "listed one: its row of \"browse Orientifolds\" shows the current set, also after another "
     "is selected"),
    (r".*", r"set Autostore on ; (check invariant|browse bulk_invariant|browse mipf) \d+",
     "an invariant given by a number that is not stored is built by the search, which stores "
     "what it accepts while \"Autostore\" is on"),
]


def prescribed(theory, pair):
    return any(re.fullmatch(t, theory) and re.fullmatch(p, pair) for t, p, _ in PRESCRIBED)


def known(theory, pair):
    return next((why for t, p, why in KNOWN_FAULTS
                 if re.fullmatch(t, theory) and re.fullmatch(p, pair)), None)


def main(args, table):
    """The order sweep on the theories asked for; prints its figures and returns 1 on a
    difference not known (or any, with args.strict)."""
    names = [t for t in args.theory or THEORIES if t in THEORIES]
    if args.quick:
        names = [t for t in names if THEORIES[t]["quick"]]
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
                print("ORDER %s: %d movers, %d pairs, %d differ" % (
                    name, movers, sweep.pairs, len(sweep.differences)), flush=True)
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
          "up in order: run only; %d refused in a pair), %d movers refused alone, %d differ "
          "(%d known)" % (len(names), sweep.runs, sweep.pairs, sweep.exempt, sweep.refused_pairs,
                          len(sweep.refused), len(sweep.differences),
                          len(sweep.differences) - new))
    if new or (args.strict and sweep.differences):
        failed = 1
    return failed
