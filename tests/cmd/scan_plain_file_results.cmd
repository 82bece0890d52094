# A scan of a plain file of model lines ("build cy 122224", invariant 43 of the symmetric,
# permutation-free collection) writes each result to the ".analysed" of the line's invariant but
# never its end line: that file is complete only once the invariant's own ".models", which holds
# every candidate, has been scanned to its end. Here the invariant's ".models" holds models 3 and
# 5, and the plain file model 3 and a line of invariant 41.
build cy 122224
set Selection symmetric on
set Reject permutations on
collect simple_current_invariants
system mkdir -p ~/N_Tensor122224
system printf '3 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_3 0\n5 122224 43 0 0 0 0 0 2 0 0 0 U2_V_0_5 0\n-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 name -1\n' > ~/N_Tensor122224/Susy_MIPF__043.models
system printf '3 122224 43 0 0 0 0 0 1 0 0 0 U1_V_0_3 0\n7 122224 41 0 0 0 0 0 1 0 0 0 U1_V_0_7 0\n' > part.txt
scan tadpoles part.txt
print scanned
system ls ~/N_Tensor122224
system cat ~/N_Tensor122224/Susy_MIPF__043.analysed ~/N_Tensor122224/Susy_MIPF__041.analysed
# The search on invariant 43 finds its ".analysed" not complete and its ".models" complete: it
# scans the ".models", solving model 5 and not model 3 again, and completes the ".analysed"
select invariant 43
search generic_sm
print searched
system ls ~/N_Tensor122224
system cat ~/N_Tensor122224/Susy_MIPF__043.analysed
