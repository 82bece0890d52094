build cy 12466
set SM_search Nfamily 2
select invariant 15
search generic_sm 18 19
select invariant 17
search generic_sm 18 19
system ls ~/N_Tensor12466
