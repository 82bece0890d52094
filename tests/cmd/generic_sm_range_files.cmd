# A search given a colour range tries the files it will write, which carry its range, before it
# computes anything. On "build cy 122224", invariant 43 (40 usable boundaries): a folder in the
# place of the whole range's ".spectra", which a ranged search does not write, leaves it be (one
# family: no candidate, the ".none" marker); a folder in the place of its own ".models" refuses it
# before a model is numbered into the shared "Models.list" (which the refusal ends the run with).
build cy 122224
set Selection symmetric on
set Reject permutations on
collect simple_current_invariants
select invariant 43
system mkdir -p ~/N_Tensor122224/Susy_MIPF__043.spectra ~/N_Tensor122224/"Susy_MIPF__043[0:1].models" ~/N_Tensor122224/"Susy_MIPF__043[30:40].models"
set SM_search Nfamily 1
search generic_sm 1 2
system ls ~/N_Tensor122224
set SM_search Nfamily 0
search generic_sm 0 1
