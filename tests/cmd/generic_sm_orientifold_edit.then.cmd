# The same search without the edit, in a fresh process and database: the same files.
build cy 12466
set SM_search Nfamily 2
collect simple_current_invariants
select invariant 17
search generic_sm 18 19
system cmp ~/edited/"Susy_MIPF__017[18:19].analysed" ~/N_Tensor12466/"Susy_MIPF__017[18:19].analysed" && echo same
system cmp ~/edited/"Susy_MIPF__017[18:19].spectra" ~/N_Tensor12466/"Susy_MIPF__017[18:19].spectra" && echo same
system cmp ~/edited/Models.list ~/Models.list && echo same
