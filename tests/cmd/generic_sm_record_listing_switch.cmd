# "set Reject permutations off" after "select invariant 3" of 122224 (collected symmetric, with
# permutations rejected) keeps the invariant and lists its orientifolds anew: 16 where 12. The
# search's ".mipf_data" turns the switch off after the invariant's line, so that a fresh process
# run from it (the file .then.cmd) lists the 16 the search went over; its ".settings" records the
# switch as the invariant was collected and as the orientifolds were listed, so that a search of
# the invariant with permutations rejected moves those files aside instead of taking them for its
# own.
build cy 122224
set Selection symmetric on
collect simple_current_invariants
select invariant 3
Total All_orientifolds
set Reject permutations off
browse orientifolds
search generic_sm 0 1
system cat ~/N_Tensor122224/"Susy_MIPF__003[0:1].mipf_data"
system grep "^Reject" ~/N_Tensor122224/"Susy_MIPF__003[0:1].settings"
system grep -v spectrum_action ~/N_Tensor122224/"Susy_MIPF__003[0:1].mipf_data" > replay.cmd
set Reject permutations on
collect simple_current_invariants
select invariant 3
search generic_sm 0 1
