# A number is one invariant on every route. On "build cy 12466" invariant 15, made alone or after
# the collection (which meets 54 invariants, 27 of them distinct, and stores each under the number
# it first had), is the one of 192 Ishibashi labels: it has no candidate for colour stack 18, and
# the ".none" its search writes is its answer on either route. Invariant 17 (120 labels) has nine;
# its files are its own on either route too, in this process and in the next (the file
# .then.cmd).
build cy 12466
set SM_search Nfamily 2
select invariant 15
search generic_sm 18 19
collect simple_current_invariants
select invariant 15
search generic_sm 18 19
select invariant 17
search generic_sm 18 19
system ls ~/N_Tensor12466
system wc -l < ~/N_Tensor12466/"Susy_MIPF__017[18:19].analysed"
# The same invariant again: its own files.
search generic_sm 18 19
