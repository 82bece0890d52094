build cy 12466
set SM_search Nfamily 2
select invariant 17
search generic_sm 18 19
collect simple_current_invariants
select invariant 15
search generic_sm 18 19
