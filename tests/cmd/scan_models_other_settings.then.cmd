# A fresh search for two families in another folder writes what the one after the scan wrote.
set SM_search Nfamily 2
build cy 122224
set Selection symmetric on
set Reject permutations on
collect simple_current_invariants
select invariant 43
set OutputDir ~/fresh
search generic_sm 0 1
system ls ~/N_Tensor122224 ~/fresh/N_Tensor122224
