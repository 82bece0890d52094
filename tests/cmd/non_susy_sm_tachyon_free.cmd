# The tachyon-free branch of "search non_susy_sm" on a real theory. The Gepner product 33333
# without the supersymmetry current, extended instead by the spinor current (1,5,5,5,5,5) and the
# scalar current (0,2,2,14,14,0) that "search tachyons 33333" tries, is chiral and has 4000
# primaries. Its first simple-current invariant pairs a tachyon with a field that is not its
# conjugate, so no orientifold can cancel it and nothing is searched.
build non_susy_cy 33333
current 1 5 5 5 5 5
current 0 2 2 14 14 0
compute spectrum
collect simple_current_invariants
select invariant 1
search non_susy_sm 2 3
# The eighth invariant has no closed-string tachyons: every orientifold is tachyon-free and the
# generic search runs on their list. With colour stack 2 alone it finds QCD branes but no weak
# brane, and leaves the ".none" marker of its range.
select invariant 8
chiral
set SM_search info_level 1
search non_susy_sm 2 3
system ls ~/N_Tensor33333
