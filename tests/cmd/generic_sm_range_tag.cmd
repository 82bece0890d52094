# The colour range of a search names its own files only: the quartet search and the scan of a
# plain file that follow it write the whole range's names ("Susy_MIPF__016.stat", ".analysed"),
# not "[0:1]" ones.
build cy 14444
set Selection symmetric on
collect simple_current_invariants
select invariant 16
set SM_search Nfamily 1
search generic_sm 0 1
set SM_search Nfamily 3
search standard_model
system printf '1 14444 16 0 9000 -1 -1 -1 1 0 0 0 U1_V_0_1 0\n' > ~/m.txt
scan tadpoles ~/m.txt
system ls ~/N_Tensor14444
