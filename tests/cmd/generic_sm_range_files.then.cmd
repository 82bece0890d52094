# A range that ends beyond the 40 usable boundaries is cut to them, and so are the names tried
# once the boundaries are known: the folder in the place of "[30:40].models" refuses it.
build cy 122224
set Selection symmetric on
set Reject permutations on
collect simple_current_invariants
select invariant 43
set SM_search Nfamily 0
search generic_sm 30 99
