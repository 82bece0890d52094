# A search cut at a lower candidate limit than the search whose results it finds numbers the first
# of their candidates again, all analysed already: it says so, and that the results hold those of
# the candidates after them too. On 122224, invariant 43, colour stack 0: cut at 30 candidates the
# search has 31 (a whole last stack), cut at 10 it has 11.
build cy 122224
set Selection symmetric on
set Reject permutations on
collect simple_current_invariants
select invariant 43
set SM_search Nfamily 0
set SM_search maxconf 30
search generic_sm 0 1
set SM_search maxconf 10
search generic_sm 0 1
system grep -c -v name ~/N_Tensor122224/'Susy_MIPF__043[0:1].analysed'
