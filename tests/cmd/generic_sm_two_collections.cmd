# Invariant 43 of "build cy 122224" collected with permutations kept (200 boundaries) is another
# invariant than invariant 43 collected without them (40), with files of the same names. The record in ".settings"
# tells them apart: the files of the other are moved aside, with a line saying so, before the
# search takes them as its own ("already considered" by the other's ".none"), and the search runs.
build cy 122224
set Selection symmetric on
set Reject permutations off
collect simple_current_invariants
select invariant 43
search generic_sm 0 20
set Reject permutations on
collect simple_current_invariants
select invariant 43
search generic_sm 0 20
system ls ~/N_Tensor122224
# Now the files are this invariant's own.
search generic_sm 0 20
system cat ~/N_Tensor122224/"Susy_MIPF__043[0:20].mipf_data"
