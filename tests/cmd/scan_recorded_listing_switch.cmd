# "set Reject permutations off" after "select invariant 43" of 122224 (collected symmetric, with
# permutations rejected) keeps the invariant and lists its orientifolds anew: 16 where 12. A
# search for any number of families on them, colour stack 0, cut at its candidate limit, finds
# six candidates, each with a solution. Cut as a kill in its scan leaves it (".models" with every
# candidate and its end line, ".analysed" with the first three results), it is taken up by
# "scan tadpoles" in a fresh process (the file .then.cmd).
build cy 122224
set Selection symmetric on
set Reject permutations on
collect simple_current_invariants
select invariant 43
set SM_search Nfamily 0
set SM_search maxconf 5
set Reject permutations off
Total All_orientifolds
search generic_sm 0 1
system cd ~ && mkdir whole && cp N_Tensor122224/'Susy_MIPF__043[0:1].analysed' U4S2O2_VVV_0_1 U3S2O2U1_VVVV_0_2 whole
system cd ~ && grep -v name whole/*.analysed | sed 's/ -*[0-9]*$/ 0/' > cut.models && tail -1 whole/*.analysed >> cut.models && head -3 whole/*.analysed > cut.analysed
system cd ~/N_Tensor122224 && cp ~/cut.models 'Susy_MIPF__043[0:1].models' && cp ~/cut.analysed 'Susy_MIPF__043[0:1].analysed'
